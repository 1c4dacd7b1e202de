/*
 * Decides whether each blurred segment of a row spans one, two or three modules by comparing it
 * with its neighbours. Even indices are bars and odd ones spaces, a higher peak level means
 * darker, and the loops stop short of the last entry of segments. The const judgements read
 * segments and the gradient and return a verdict; the three Diff methods turn verdicts into
 * counts, fixed flags or candidates, and AdjustBarMG may move a boundary shared with a neighbour.
 * A size fixed for one segment becomes evidence for the next ones, so the results depend on the
 * order of the visits and passes.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "oned/OneD_Debluring.h"

// The local rules that tell one-, two- and three-module segments apart from
// widths, centre-line distances, grey levels and gradient shapes.
namespace veltrosan {
namespace kjq {

namespace {

// Both edges are laid out again around an unchanged centre: three modules of size 4 centred at 50
// run from 44 to 56. Passing fix as false leaves an earlier sizeFixed standing, which the
// three-module branch of DiffBarSize1or2ByLocalInfo relies on.
void SetCount(Bar& b, int count, bool fix)
{
    b.computedBarSize = count;
    if (fix)
        b.sizeFixed = true;
    b.leftEdge = b.centerPos - count * b.moduleSize / 2.0;
    b.rightEdge = b.centerPos + count * b.moduleSize / 2.0;
}

// Peak levels of the one-module or of the wider bars near a bar, on the
// stack: the gradient judgement runs for many bars of every row. The window
// gives at most 16 and the widening 30 more.
struct NeighbourLevels {
    float levels[48];
    int count = 0;

    // There is no capacity check here, so a wider search window or a longer widening needs a
    // larger array.
    void Add(float level) { levels[count++] = level; }
};

}  // namespace

// Returns 1 or 2 when the peak level clearly belongs with the one-module or the wider neighbours
// of the same kind, and 0 when it is undecided. Callers must not read 0 as a size. The ratio is
// how far the level may lie from the nearer group, as a share of the distance between the groups;
// a larger one accepts more.
int OneD_Debluring::JudgeBarSize1or2ByGrayGrad(int i, float ratio) const
{
    const int last = static_cast<int>(segments.size()) - 2;
    if (last < 0)
        return 0;
    int hi = std::min(i < 15 ? 30 : i + 15, last);
    int lo = std::max(hi - 30, 0);
    NeighbourLevels ones, reserve, many;
    // Starting at the parity of i keeps bars compared with bars and spaces with spaces. For i = 20
    // in a long row the window is 5 to 35 and k starts at 6.
    for (int k = lo + (lo + i) % 2; k <= hi; k += 2) {
        const Bar& b = segments[static_cast<size_t>(k)];
        if (k == i || b.splitPiece)
            continue;
        const int c = OneD_Debluring::CurrentBarSize(b);
        if (c == 1)
            (b.sizeFixed ? ones : reserve).Add(b.peakLevel);
        else if (c > 1)
            many.Add(b.peakLevel);
    }
    // Sizes already fixed are the better reference, so unfixed one-module levels join only when
    // fewer than three fixed ones were found.
    if (ones.count < 3)
        for (int k = 0; k < reserve.count; ++k)
            ones.Add(reserve.levels[k]);
    // Widens one segment at a time on both sides while either group is short. Wide segments met
    // here are taken only once there are three one-module levels.
    for (int j = 1; j <= 15 && (ones.count < 3 || many.count < 3); ++j) {
        for (int k : {lo - j, hi + j}) {
            if (k < 0 || k > last || (k - i) % 2 != 0)
                continue;
            const Bar& b = segments[static_cast<size_t>(k)];
            if (b.splitPiece)
                continue;
            const int c = OneD_Debluring::CurrentBarSize(b);
            if (ones.count < 3) {
                if (c == 1)
                    ones.Add(b.peakLevel);
            } else if (c > 1) {
                many.Add(b.peakLevel);
            }
        }
    }
    if (ones.count < 3 || many.count < 3)
        return 0;
    std::sort(ones.levels, ones.levels + ones.count);
    std::sort(many.levels, many.levels + many.count);
    float a, da, b, db;
    CalcFloatSetAverAndVar(ones.levels, ones.count, a, da, -1.0f, -1.0f);
    CalcFloatSetAverAndVar(many.levels, many.count, b, db, -1.0f, -1.0f);
    const float v = segments[static_cast<size_t>(i)].peakLevel;
    const float d = std::fabs(a - b);
    const bool isBar = i % 2 == 0;
    // Near saturation a level above the one-module average cannot be told from a wide one, so no
    // verdict is given.
    if (b >= 250.0f && a >= 210.0f && a < v)
        return 0;
    // Both groups saturated or both faint: the levels say nothing about bars.
    const bool sameBand = a > 100.0f && b > 100.0f && d < 15.0f &&
                          ((a < 150.0f && b < 150.0f) || (a > 190.0f && b > 190.0f));
    if (sameBand && (isBar || d <= 5.0f))
        return 0;
    if (!sameBand) {
        if (d <= 5.0f)
            return 0;
        if (isBar) {
            if (v < a)
                return 1;
            if (v > b + db / 2.0f)
                return 2;
        }
    }
    // For spaces the order is reversed: a narrow space is filled in by blur and stays darker than
    // a wide one. Spaces also get here from the same band if the groups are more than 5 apart.
    if (!isBar) {
        if (v > a)
            return 1;
        if (v < b - db / 2.0f)
            return 2;
    }
    // The spreads of the two groups take up too much of the distance between them for a level in
    // the middle to be assigned.
    if (0.6f * d <= da + db)
        return 0;
    // By now d is above 5, so the divisions below cannot be by zero. For a bar with a = 100, b =
    // 180 and v = 120 the share is 20 / 80 = 0.25, which gives 1 at a ratio of 0.35 but 0 at 0.15.
    const bool nearerOnes = isBar ? v - a < b - v : a - v < v - b;
    if (nearerOnes)
        return std::fabs(v - a) / d <= ratio ? 1 : 0;
    return std::fabs(b - v) / d <= ratio ? 2 : 0;
}

// Measures how far the segment gets from the opposite extreme within a window of up to 20
// segments. With the darkest bar at 220, the lightest space at 20 and a ratio of 0.7, the span is
// 140: a bar passes up to 160 and a space from 80 upwards. A window of fewer than seven segments
// proves nothing and passes.
bool OneD_Debluring::IsGrayValidAsOneBarSizeSegment(int i, float ratio) const
{
    const int last = static_cast<int>(segments.size()) - 2;
    const int hi = std::min(i < 9 ? 19 : i + 10, last);
    const int lo = std::max(hi - 19, 0);
    if (hi - lo < 6)
        return true;
    float darkest = 0.0f;
    float lightest = 255.0f;
    for (int k = lo; k <= hi; ++k) {
        const float level = segments[static_cast<size_t>(k)].peakLevel;
        if (k % 2 == 0)
            darkest = std::max(darkest, level);
        else
            lightest = std::min(lightest, level);
    }
    const float level = segments[static_cast<size_t>(i)].peakLevel;
    const float span = ratio * (darkest - lightest);
    return i % 2 == 0 ? level - lightest <= span : darkest - level <= span;
}

bool OneD_Debluring::IsCenterLineDisValidAsMoreThanOneBarsizeSegment(int i, float extra) const
{
    const int n = static_cast<int>(segments.size());
    const Bar& b = segments[static_cast<size_t>(i)];
    for (int k : {i - 1, i + 1}) {
        if (k < 0 || k >= n - 1)
            continue;
        const Bar& o = segments[static_cast<size_t>(k)];
        const double s = std::fabs(o.centerPos - b.centerPos) + extra;
        if (s < 1.3 * b.moduleSize)
            return false;
        // What a fixed neighbour leaves of the centre distance is this segment's half width. With
        // modules of 4 and a fixed three-module neighbour, 6 columns go to the neighbour and the
        // distance must be at least 8.
        if (o.sizeFixed && s - OneD_Debluring::CurrentBarSize(o) / 2.0 * o.moduleSize < 0.5 * b.moduleSize)
            return false;
    }
    return true;
}

// The remaining half width is 0.5 modules for a one-module segment and 1.0 for two, hence the
// limit of 0.8; wide-narrow formats allow a full module. Only fixed neighbours can refute, so
// without one the answer is true.
bool OneD_Debluring::IsCenterLineDisValidAsOneBarsizeSegment(int i) const
{
    const int n = static_cast<int>(segments.size());
    const Bar& b = segments[static_cast<size_t>(i)];
    const double limit = (wideNarrowFormat ? 1.0 : 0.8) * b.moduleSize;
    for (int k : {i - 1, i + 1}) {
        if (k < 0 || k >= n - 1)
            continue;
        const Bar& o = segments[static_cast<size_t>(k)];
        if (o.sizeFixed && std::fabs(o.centerPos - b.centerPos) - OneD_Debluring::CurrentBarSize(o) * b.moduleSize / 2.0 > limit)
            return false;
    }
    return true;
}

// Estimates in columns how far blur carries the segment's edges into its neighbours. From each
// shared boundary it walks outwards until the gradient's slope turns or drops below a fifth of the
// previous one, and adds half the columns walked, rounded down: 5 columns give 2. A side where the
// gradient changes sign first adds nothing.
int OneD_Debluring::CalSegmentWidthDeviation(int i) const
{
    if (!gradient)
        return 0;
    const double* g = gradient->data();
    const int n = static_cast<int>(segments.size());
    const bool isBar = i % 2 == 0;
    auto inside = [&](int x) { return x >= 0 && x < gradientLength; };
    int sum = 0;
    if (i > 0) {
        const Bar& o = segments[static_cast<size_t>(i - 1)];
        const int end = o.origEndPos;
        if (inside(end) && inside(end - 1)) {
            double t = g[end - 1] - g[end];
            for (int x = end - 1; x >= o.origStartPos + 2 && inside(x + 1) && inside(x); --x) {
                if (isBar ? g[x] < 0.0 : g[x] > 0.0)
                    break;
                const double e = g[x] - g[x + 1];
                const bool turned = isBar ? e > 0.0 : e < 0.0;
                if ((turned || std::fabs(e) < 0.2 * std::fabs(t)) && std::fabs(t) > 1.0) {
                    sum += (end - x) / 2;
                    break;
                }
                t = e;
            }
        }
    }
    if (i + 1 < n - 1) {
        const Bar& o = segments[static_cast<size_t>(i + 1)];
        const int start = o.origStartPos;
        if (inside(start) && inside(start + 1)) {
            double t = g[start + 1] - g[start];
            for (int x = start + 1; x <= o.origEndPos - 2 && inside(x); ++x) {
                if (isBar ? g[x] > 0.0 : g[x] < 0.0)
                    break;
                const double e = g[x] - g[x - 1];
                const bool turned = isBar ? e < 0.0 : e > 0.0;
                if ((turned || std::fabs(e) < 0.2 * std::fabs(t)) && std::fabs(t) > 1.0) {
                    sum += (x - start) / 2;
                    break;
                }
                t = e;
            }
        }
    }
    return sum;
}

// Moves one boundary of a segment whose interior gradient hints at a hidden edge. The caller must
// have set computedBarSize to the intended count first, because the new boundary is chosen to fit
// it.
void OneD_Debluring::AdjustBarMG(int i)
{
    if (!gradient)
        return;
    const int n = static_cast<int>(segments.size());
    Bar& b = segments[static_cast<size_t>(i)];
    int first = -1;
    int second = -1;
    if (SeekTooBigSegSplitPos(b, 0.2f, first, second, 4.0f) && first > 0 && second > 0)
        return;
    const double* g = gradient->data();
    auto at = [&](int x) { return x >= 0 && x < gradientLength ? g[x] : 0.0; };
    const int e = b.computedBarSize > 3 ? 3 : 2;
    double inner = -1.0;
    for (int x = b.startPos + e; x <= b.endPos - e - 1; ++x)
        inner = std::max(inner, std::fabs(at(x)));
    // A flat interior hides no edge. End gradients of 15 and -15 ask for at least 8.4 inside, and
    // stronger ends for at most 12. A segment too short to have an interior keeps inner at -1 and
    // stops here too.
    if (inner < std::min(0.28 * std::fabs(at(b.startPos) - at(b.endPos)), 12.0))
        return;
    const bool startPositive = at(b.origStartPos) > 0.0;
    if (startPositive == (at(b.origEndPos) > 0.0))
        return;
    // The true edge is where the gradient is as steep as at the outer one.
    std::vector<int> collected;
    bool changed = false;
    for (int x = b.origStartPos + 1; x <= b.origEndPos - 1; ++x) {
        const bool positive = at(x) > 0.0;
        // The gradient may change sign only once, and columns collected before the change make the
        // case ambiguous. Candidates therefore come from one side alone, and changed tells which
        // boundary they could replace.
        if (!changed && positive != startPositive) {
            if (!collected.empty())
                return;
            changed = true;
        } else if (changed && positive == startPositive) {
            return;
        }
        const double reference = changed ? at(b.origEndPos) : at(b.origStartPos);
        if (std::fabs(std::fabs(at(x)) - std::fabs(reference)) < 1.0)
            collected.push_back(x);
    }
    // Widths are measured from the end that stays: the start when the candidates follow the sign
    // change, the end otherwise.
    const int r = changed ? b.origStartPos : b.origEndPos;
    int best = -1;
    double bestDistance = 100.0;
    for (int p : collected) {
        const double d = std::fabs(std::abs(r - p) / b.moduleSize - b.computedBarSize);
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    if (best <= 0)
        return;
    if (!changed && i >= 1) {
        // Shifts of up to one module are ignored. The neighbour's boundary moves along, so that
        // the two segments stay adjacent without gap or overlap.
        if (std::abs(best + 1 - b.startPos) > b.moduleSize) {
            b.startPos = best + 1;
            segments[static_cast<size_t>(i - 1)].endPos = best;
        }
    } else if (changed && i < n - 2) {
        if (std::abs(b.endPos - best) > b.moduleSize) {
            b.endPos = best;
            segments[static_cast<size_t>(i + 1)].startPos = best + 1;
        }
    }
}

// Runs up to three passes, since every size fixed or changed alters the references for the others,
// and stops after a pass without changes. In each pass the first loop confirms or reduces counts,
// then the second widens one-module segments that are still open.
void OneD_Debluring::DiffBarSize1or2ByLocalInfo()
{
    const int n = static_cast<int>(segments.size());
    for (int pass = 0; pass < 3; ++pass) {
        bool changed = false;
        for (int i = 0; i + 1 < n; ++i) {
            Bar& b = segments[static_cast<size_t>(i)];
            if (b.sizeFixed || b.formatMatchState == 1)
                continue;
            const bool isBar = i % 2 == 0;
            const double m = b.moduleSize;
            const double w = CalcSegWidthByMG(b, isBar, true);
            const int count = OneD_Debluring::CurrentBarSize(b);
            if (count == 2) {
                bool twoModules = IsCenterLineDisValidAsMoreThanOneBarsizeSegment(i, 0.0f);
                if (!twoModules)
                    twoModules = w >= 2.0 * m ||
                                 (!IsGrayValidAsOneBarSizeSegment(i, 0.7f) && JudgeBarSize1or2ByGrayGrad(i, 0.6f) != 1);
                const int judged = JudgeBarSize1or2ByGrayGrad(i, 0.35f);
                // A grey level fit for one module overrules even a centre distance or width that
                // spoke for two.
                if (!twoModules || IsGrayValidAsOneBarSizeSegment(i, 0.6f) || (judged == 1 && w < 2.3 * m)) {
                    SetCount(b, 1, true);
                    changed = true;
                } else if (judged == 2) {
                    b.minSizeLocked = true;
                }
            } else if (count == 1) {
                // Fixing the size here also keeps the second loop from widening the segment.
                if (IsGrayValidAsOneBarSizeSegment(i, 0.7f) ||
                    (!IsCenterLineDisValidAsMoreThanOneBarsizeSegment(i, 0.0f) &&
                     JudgeBarSize1or2ByGrayGrad(i, 0.5f) == 1)) {
                    b.sizeFixed = true;
                    changed = true;
                }
            } else if (count == 3) {
                // The start character and the stop end of Code 128 hold true three-module bars.
                const bool code128Guard =
                    targetFormat == kDeblurCode128 && ((i <= 5 && direction > 0) || (i > n - 7 && direction < 0));
                if ((w < 2.8 * m || wideNarrowFormat) && !code128Guard && JudgeBarSize1or2ByGrayGrad(i, 0.5f) == 1) {
                    int next = 2;
                    if (wideNarrowFormat) {
                        next = 1;
                        b.computedBarSize = 1;
                        // AdjustBarMG reads the count just stored, so it has to come after that
                        // assignment.
                        AdjustBarMG(i);
                    } else if (JudgeBarSize1or2ByGrayGrad(i, 0.0f) == 1) {
                        next = 1;
                        b.computedBarSize = 1;
                        b.sizeFixed = true;
                        AdjustBarMG(i);
                    }
                    SetCount(b, next, false);
                    changed = true;
                }
            }
        }
        for (int i = 0; i + 1 < n; ++i) {
            Bar& b = segments[static_cast<size_t>(i)];
            if (b.sizeFixed || OneD_Debluring::CurrentBarSize(b) != 1)
                continue;
            const bool isBar = i % 2 == 0;
            const double m = b.moduleSize;
            const double w = CalcSegWidthByMG(b, isBar, true);
            bool wider = false;
            if (!IsCenterLineDisValidAsOneBarsizeSegment(i) &&
                JudgeBarSize1or2ByGrayGrad(i, w < 1.1 * m ? 0.35f : 0.5f) == 2)
                wider = true;
            else if (JudgeBarSize1or2ByGrayGrad(i, 0.3f) == 2 &&
                     IsCenterLineDisValidAsMoreThanOneBarsizeSegment(i, static_cast<float>(CalSegmentWidthDeviation(i))))
                wider = isBar || w > 1.1 * m || !equalizedInput;
            if (!wider && !wideNarrowFormat && splitType != 0 && deblurType == 3 &&
                JudgeBarSize1or2ByGrayGrad(i, 0.15f) == 2)
                wider = true;
            if (wider) {
                // Wide-narrow formats have no two-module element, so their wide one counts three.
                SetCount(b, wideNarrowFormat ? 3 : 2, true);
                changed = true;
            }
        }
        if (!changed)
            break;
    }
}

// Promotes an open two-module bar to three when it is clearly wider than the other two-module bars
// around it. A promotion counts at once, so that bar no longer serves as a sample for the next
// ones.
void OneD_Debluring::DiffBarSize2or3ByLocalInfo()
{
    const int n = static_cast<int>(segments.size());
    const double* g = gradient ? gradient->data() : nullptr;
    for (int i = 0; i + 1 < n; i += 2) {
        Bar& b = segments[static_cast<size_t>(i)];
        if (OneD_Debluring::CurrentBarSize(b) != 2 || b.formatMatchState == 1 || b.sizeFixed)
            continue;
        // A bar hiding a thin space shows a gradient leaving its border values.
        if (splitType != 3 && g) {
            bool shaped = b.startPos >= 0 && b.endPos < gradientLength;
            for (int x = b.startPos + 1; shaped && x <= b.endPos - 1; ++x)
                shaped = g[x] <= g[b.startPos] && g[x] >= g[b.endPos];
            if (!shaped)
                continue;
        }
        const int window = splitType == 3 ? 32 : 16;
        int lo = std::max(i - window / 2, 0);
        const int hi = std::min(lo + window, n - 2);
        lo = std::max(hi - window, 0);
        std::vector<std::pair<float, double>> samples;
        for (int k = lo + lo % 2; k <= hi; k += 2) {
            const Bar& o = segments[static_cast<size_t>(k)];
            if (k != i && OneD_Debluring::CurrentBarSize(o) == 2)
                samples.emplace_back(CalcSegWidthByMG(o, true, true), o.moduleSize);
        }
        if (samples.size() < 3)
            continue;
        std::sort(samples.begin(), samples.end());
        const size_t gaps = samples.size() - 1;
        auto gap = [&](size_t k) { return samples[k + 1].first - samples[k].first; };
        size_t kept = samples.size();
        // Keeps an oversized top sample from raising the average. Widths 8, 8, 8, 11 lose the 11
        // because the gap below it follows an exact tie.
        if (gap(gaps - 1) != 0.0f && gaps >= 2 && gap(gaps - 2) == 0.0f) {
            kept = samples.size() - 1;
        } else if (!(gaps >= 2 && gap(gaps - 1) == 0.0f && gap(gaps - 2) == 0.0f)) {
            size_t j = 0;
            for (size_t k = 0; k < gaps; ++k)
                if (gap(k) > 10.0f)
                    j = k;
            // Otherwise the samples above the last gap of more than 10 are dropped, provided at
            // least three remain: 8, 9, 9.5, 21 keeps the first three.
            if (j > 1)
                kept = j + 1;
        }
        double widths = 0.0, modules = 0.0;
        for (size_t k = 0; k < kept; ++k) {
            widths += samples[k].first;
            modules += samples[k].second;
        }
        const double f = b.peakLevel > 250.0f ? 0.6 : 0.7;
        // With an average width of 8, an average module of 4 and a peak level of 200, the bar must
        // be wider than 8 + 0.7 * 4 = 10.8.
        if (CalcSegWidthByMG(b, true, true) > widths / kept + f * modules / kept)
            SetCount(b, 3, true);
    }
}

// Compares how many columns of a bar come close to its own peak with the average of the
// three-module bars. It needs six such bars and a peak of at least 160 among them.
void OneD_Debluring::DiffBarSize2or3ByHist()
{
    if (!profile)
        return;
    const double* p = profile->data();
    const int n = static_cast<int>(segments.size());
    auto darkColumns = [&](const Bar& b) {
        int count = 0;
        for (int x = std::max(b.startPos + 1, 0); x < b.endPos && x < profileLength; ++x)
            count += p[x] >= 0.88 * b.peakLevel ? 1 : 0;
        return count;
    };
    int total = 0;
    int bars = 0;
    int darkest = 0;
    for (int i = 0; i + 1 < n; i += 2) {
        const Bar& b = segments[static_cast<size_t>(i)];
        if (OneD_Debluring::CurrentBarSize(b) != 3)
            continue;
        total += darkColumns(b);
        ++bars;
        darkest = std::max(darkest, static_cast<int>(b.peakLevel));
    }
    if (darkest < 160 || bars < 6)
        return;
    int t = total / bars;
    // One column of tolerance, but never fewer than three: 50 columns over 8 bars average 6 and
    // give 5, while an average of 2 gives 3.
    t = t < 4 ? 3 : t - 1;
    for (int i = 0; i + 1 < n; i += 2) {
        Bar& b = segments[static_cast<size_t>(i)];
        if (OneD_Debluring::CurrentBarSize(b) != 2 || b.formatMatchState == 1 || darkColumns(b) < t)
            continue;
        // No count is set or fixed here; two and then three are passed on as candidates, in that
        // order.
        SegAddCandiValAsFirst(segments, i, 2);
        SegAddCandiValAsFirst(segments, i, 3);
    }
}

}  // namespace kjq
}  // namespace veltrosan
