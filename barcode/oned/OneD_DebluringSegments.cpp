/*
 * Cuts a grey barcode image into alternating bars and spaces. The image is projected to a profile
 * of levels, the profile is differenced into a gradient, and strong rising and falling gradient
 * extremes become the borders of the segments. Profile, gradient, peak lists and segments are
 * shared members, so the order matters: profile first, then its peaks and valleys, then the cut.
 * SplitBarSegments drives that order and rescales the image when the modules come out too small or
 * too large. Even indexes in the segment list are bars, odd ones are spaces, and a finished cut
 * ends with one extra closing entry.
 */
#include <algorithm>
#include <cmath>

#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"
#include "oned/OneD_Debluring.h"

// The darkness profile, its gradient and the cutting of the gradient into
// bar and space segments.
namespace veltrosan {
namespace kjq {

namespace {

// Tests the step from column v to v + 1, so v + 1 must still be a valid index. Both comparisons
// include equality: a flat pair lying exactly on the level counts as a crossing.
bool CrossesUp(const double* p, int v, double level)
{
    return p[v] <= level && level <= p[v + 1];
}

// 0 to 100: 100 is a jump within one column, 0 a transition that turns.
int TransitionScore(const double* p, int open, int close)
{
    // Has to come first, as the slope below divides by close - open.
    if (open == close)
        return 100;
    bool rise = false;
    bool fall = false;
    for (int k = open; k < close; ++k) {
        rise |= p[k + 1] > p[k];
        fall |= p[k + 1] < p[k];
    }
    // The interval both rises and falls, so a mean slope would mean nothing. The negative value
    // lets NeedSplitSmallPeak tell this case from a real score.
    if (rise && fall)
        return -1;
    // The angle of the mean slope is mapped to 0 to 100. One level per column is 45 degrees and
    // scores 50; about 2.4 levels per column scores 75, the limit used by NeedSplitSmallPeak.
    const double slope = std::fabs(p[open] - p[close]) / std::abs(close - open);
    return static_cast<int>(std::atan(slope) * 200.0 / 3.141592653);
}

double EdgeStrength(const double* g, const Bar& b)
{
    return std::fabs(g[b.startPos]) + std::fabs(g[b.endPos]);
}

}  // namespace

OneD_Debluring::OneD_Debluring(VTRef<VTMatrix> source) : image(std::move(source)) {}

OneD_Debluring::~OneD_Debluring() = default;

// The last entry of a finished cut is the closing sentinel and is not counted. The empty case is
// caught first because size() is unsigned.
int OneD_Debluring::RealSegmentCount() const
{
    return segments.empty() ? 0 : static_cast<int>(segments.size()) - 1;
}

// The results are cleared before any check, so a missing image or a failed projection leaves null
// arrays and zero lengths instead of data from an earlier image.
void OneD_Debluring::ComputeProfileAndGradient()
{
    profile = VTArrayRef<double>();
    gradient = VTArrayRef<double>();
    profileLength = gradientLength = 0;
    if (!image || image->empty() || image->rows() < 1 || image->cols() < 1)
        return;
    profile = VT_ImageProcess::GetImgGrayProjection(image.get(), 0, image->cols() - 1, 0, image->rows() - 1, true);
    if (!profile)
        return;
    profileLength = gradientLength = profile->size();
    gradient = VTArrayRef<double>(gradientLength);
    const double* p = profile->data();
    double* g = gradient->data();
    // Entry i is the jump from column i to i + 1: levels 10, 10, 200 give 0, 190, 0. The last
    // entry has no right neighbour and is set to 0, which keeps both arrays the same length and
    // their indexes interchangeable.
    for (int i = 0; i + 1 < profileLength; ++i)
        g[i] = p[i + 1] - p[i];
    if (gradientLength > 0)
        g[gradientLength - 1] = 0.0;
}

// Replaces the image only when scaling gave a result. Profile, gradient and segments still
// describe the old image afterwards, so the caller must compute them again.
void OneD_Debluring::ScaleSrcGrayImg(double fx, double fy)
{
    if (!image)
        return;
    auto scaled = MakeRef<VTMatrix>();
    const bool binary = image->IsBinaryImage();
    VTTransform::Scale(image.get(), scaled.get(), fx, fy, binary ? 0 : 1);
    if (scaled->empty())
        return;
    scaled->SetBinaryImage(binary);
    scaled->UpdateMatInfo();
    image = scaled;
}

// Measures how steeply the profile passes between its typical valley and peak levels. Besides the
// answer it stores minValleyLevel, maxPeakLevel and edgeSteepness, and SegmentImgByGradientHist
// reads the last one for its threshold. When it returns before the final division, edgeSteepness
// keeps its former value.
bool OneD_Debluring::NeedSplitSmallPeak()
{
    if (!profile || profileLength < 2)
        return false;
    const double* p = profile->data();
    double lowest = 256.0;
    double highest = 0.0;
    double valleySum = 0.0;
    double peakSum = 0.0;
    for (int v : profileValleys) {
        lowest = std::min(lowest, p[v]);
        valleySum += p[v];
    }
    for (int v : profilePeaks) {
        highest = std::max(highest, p[v]);
        peakSum += p[v];
    }
    minValleyLevel = static_cast<float>(lowest);
    maxPeakLevel = static_cast<float>(highest);
    if (profileValleys.empty() || profilePeaks.empty())
        return false;
    const double avgValley = valleySum / profileValleys.size();
    const double avgPeak = peakSum / profilePeaks.size();
    // Splits the range between the average valley and peak into thirds. Averages of 40 and 190
    // give g = 50 and the levels 90 and 140. A difference below 3 leaves g at 0, too little
    // contrast to measure.
    const int g = static_cast<int>((avgPeak - avgValley) / 3.0);
    if (g < 1)
        return false;
    const double upper = static_cast<int>(avgPeak - g);
    const double lower = static_cast<int>(g + avgValley);

    int sum = 0;
    int transitions = 0;
    int open = -1;
    double closing = 0.0;
    // Opens a transition at one level and remembers the other as the level that closes it. If
    // neither is crossed, open stays at -1.
    auto tryOpen = [&](int v) {
        if (CrossesUp(p, v, upper)) {
            open = v;
            closing = lower;
        } else if (CrossesUp(p, v, lower)) {
            open = v;
            closing = upper;
        }
    };
    for (int v = 0; v + 1 < profileLength; ++v) {
        if (open < 0)
            tryOpen(v);
        // Not an else of the opening above: a column that opens a transition may also close it. A
        // jump from 50 to 200 crosses both 90 and 140 at once and scores 100.
        if (open < 0 || !CrossesUp(p, v, closing))
            continue;
        const int score = TransitionScore(p, open, v);
        // Counted before the score is checked, so a turning transition adds nothing to the sum but
        // still lowers the mean.
        ++transitions;
        open = -1;
        if (score >= 0) {
            sum += score;
            continue;
        }
        // A turning transition: its closing column may open the next one.
        tryOpen(v);
        if (open >= 0 && CrossesUp(p, v, closing)) {
            sum += 100;
            ++transitions;
            open = -1;
        }
    }
    if (transitions == 0)
        return false;
    edgeSteepness = sum / transitions;
    return edgeSteepness < 75;
}

// Fills peakPos, peakLevel and levelSum of one segment from the profile. It takes the first listed
// extreme inside the segment, a peak for bars and a valley for spaces, and leaves the segment
// untouched if its range does not fit the profile.
void OneD_Debluring::StatisticSegHistPeakValley(Bar& segment, bool isBar)
{
    if (!profile || segment.startPos < 0 || segment.endPos >= profileLength)
        return;
    const double* p = profile->data();
    const std::vector<int>& extremes = isBar ? profilePeaks : profileValleys;
    segment.peakPos = -1;
    for (int e : extremes)
        if (e >= segment.startPos && e <= segment.endPos) {
            segment.peakPos = e;
            segment.peakLevel = static_cast<float>(p[e]);
            break;
        }
    if (segment.peakPos < 0) {
        // Without a listed extreme the columns themselves are scanned. The start values lie
        // outside 0 to 255, so the first column wins at once, and the strict comparison keeps the
        // earliest column on a tie.
        double best = isBar ? -1.0 : 256.0;
        for (int k = segment.startPos; k <= segment.endPos; ++k)
            if (isBar ? p[k] > best : p[k] < best) {
                best = p[k];
                segment.peakPos = k;
            }
        segment.peakLevel = static_cast<float>(best);
    }
    double sum = 0.0;
    // Spaces are summed inverted, so that a more pronounced element has the larger sum whichever
    // kind it is: bar levels 200 and 210 give 410, space levels 40 and 50 give 215 + 205 = 420.
    for (int k = segment.startPos; k <= segment.endPos; ++k)
        sum += isBar ? p[k] : 255.0 - p[k];
    segment.levelSum = static_cast<float>(sum);
}

void OneD_Debluring::StatisticSegmentsHistPeakValley()
{
    for (size_t i = 0; i < segments.size(); ++i)
        if (segments[i].endPos >= segments[i].startPos)
            StatisticSegHistPeakValley(segments[i], i % 2 == 0);
}

// Builds the segment list from the gradient and returns 0 with a positive module size, or 2 if no
// usable cut was found. The early returns leave moduleSize unset by this call and the segment list
// empty.
int OneD_Debluring::SegmentImgByGradientHist(double& moduleSize)
{
    segments.clear();
    if (!gradient || gradientLength < 3)
        return 2;
    const double* g = gradient->data();
    const bool strict = splitType == 3;

    // 1. Threshold from the steepest edge, scaled down for soft transitions.
    const bool blurred = NeedSplitSmallPeak();
    double highest = 0.0;
    double lowest = 0.0;
    for (int i = 0; i < gradientLength; ++i) {
        highest = std::max(highest, g[i]);
        lowest = std::min(lowest, g[i]);
    }
    // The steepness was refreshed by the NeedSplitSmallPeak call above, which therefore has to run
    // first. With a steepest edge of 80 and a steepness of 50, t is 80 * 0.25 * 0.5 = 10; with a
    // steepness of 100 it would be 40.
    const double s = edgeSteepness / 100.0;
    const double t = std::clamp(std::max(std::fabs(highest), std::fabs(lowest)) * s * s * 0.5, 2.7, 100.0);

    // 2. Rising edges (peaks) and falling edges (valleys) of the gradient.
    std::vector<int> peaks;
    std::vector<int> valleys;
    if (strict)
        SeekPeakValleys(g, gradientLength, static_cast<float>(t), peaks, valleys, 2, false, 0.0f, 0.0f);
    else
        SeekPeakValleys(g, gradientLength, static_cast<float>(t), peaks, valleys, 2, true, -256.0f, 256.0f);
    // The list must open with a rising edge, because segment 0 is taken as a bar and peaks[i] is
    // paired with valleys[i] from here on.
    while (!valleys.empty() && (peaks.empty() || valleys.front() <= peaks.front()))
        valleys.erase(valleys.begin());

    // 3. The strict cut moves edges to the inner end of a flat shoulder.
    if (strict && valleys.size() > 10) {
        // Narrows the space between a falling edge and the next rising one. A falling edge of -20
        // may move to a local dip of -18, which is less than 3 weaker, but not to one of -16. The
        // second scan starts behind the falling edge as already moved, so the two edges cannot
        // change order.
        for (size_t j = 0; j + 1 < valleys.size() && j + 1 < peaks.size(); ++j) {
            const int next = peaks[j + 1];
            for (int k = next - 1; k > valleys[j] + 1; --k)
                if (g[k] < 0.0 && g[k] - g[k + 1] < -0.2 && g[k] - g[k - 1] < -0.2 && g[k] < -1.0 &&
                    g[valleys[j]] - g[k] > -3.0) {
                    valleys[j] = k;
                    break;
                }
            for (int k = valleys[j] + 1; k <= next - 2; ++k)
                if (g[k] > 0.0 && g[k] - g[k + 1] > 0.0 && g[k] - g[k - 1] > 0.0 && g[k] > 1.0 &&
                    g[next] - g[k] < 3.0) {
                    peaks[j + 1] = k;
                    break;
                }
        }
    }

    // 4. Alternating edges and the typical edge strength.
    std::vector<PeakValleyInfo> edges;
    edges.reserve(2 * std::min(peaks.size(), valleys.size()));
    for (size_t i = 0; i < peaks.size() && i < valleys.size(); ++i) {
        edges.push_back({peaks[i], 0, 0, 0, 0});
        edges.push_back({valleys[i], 1, 0, 0, 0});
    }
    if (edges.size() < 2)
        return 2;
    std::vector<double> strengths;
    strengths.reserve(edges.size() - 1);
    for (size_t k = 0; k + 1 < edges.size(); ++k)
        strengths.push_back(std::fabs(g[edges[k].position] - g[edges[k + 1].position]));
    std::sort(strengths.begin(), strengths.end());
    // Averages the upper 60 percent, so that weak noise edges do not pull the typical strength
    // down: of ten strengths the six largest count. At least one always remains, which keeps the
    // division valid.
    const size_t from = static_cast<size_t>(0.4 * strengths.size());
    double typical = 0.0;
    for (size_t k = from; k < strengths.size(); ++k)
        typical += strengths[k];
    typical /= static_cast<double>(strengths.size() - from);

    // 5. Weakest acceptable edge pair.
    double minimum;
    // Blurred images get a much lower bar: a typical strength of 45 needs 0.001 * 1600 + 2.5 =
    // 4.1, while a sharp image needs 13.5. Weak blurred edges are examined once more in step 8.
    if (blurred)
        minimum = typical < 5.0 ? 2.0 : 0.001 * (typical - 5.0) * (typical - 5.0) + 2.5;
    else
        minimum = std::min(0.3 * typical, 15.0);

    // 6. One segment per pair of neighbouring edges.
    segments.reserve(edges.size());
    // Neighbours share their border: the end of one segment is the start of the next. Edges come
    // in pairs, so the number of segments is odd and the list starts and ends with a bar.
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        Bar b;
        b.startPos = edges[k].position;
        b.endPos = edges[k + 1].position;
        b.leftEdge = b.startPos;
        segments.push_back(b);
    }
    StatisticSegmentsHistPeakValley();

    // 7. Level statistics of bars and spaces.
    double barMax = 0.0, barMin = 255.0, spaceMax = 0.0, spaceMin = 255.0;
    int lightSpaces = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const double level = segments[i].peakLevel;
        if (i % 2 == 0) {
            barMax = std::max(barMax, level);
            barMin = std::min(barMin, level);
        } else {
            spaceMax = std::max(spaceMax, level);
            spaceMin = std::min(spaceMin, level);
            lightSpaces += level < 80.0;
        }
    }
    // Bar peaks from 100 to 200 and a darkest space value of 50 give spaceHigh 170, barFloor 80
    // and, in the strict cut, barLow 125. Outside the strict cut barLow and spaceTop are set so
    // wide that levels of 0 to 255 never trigger a refusal in the merge.
    const double spaceHigh = 0.7 * (barMax - barMin) + barMin;
    const double contrast = barMax - spaceMin;
    const double barFloor = barMax - 0.8 * contrast;
    const double barLow = strict ? 0.25 * (barMax - barMin) + barMin : -255.0;
    const double spaceTop = strict ? spaceMax - 0.2 * (spaceMax - spaceMin) : 255.0;
    const bool pale = contrast > 100.0 && lightSpaces > 4 && spaceMin < 80.0;

    // 8. Validity of each segment's edges.
    for (size_t i = 0; i < segments.size(); ++i) {
        Bar& b = segments[i];
        const bool isBar = i % 2 == 0;
        // The two borders normally have gradients of opposite sign, so the difference adds up
        // their strengths.
        const double e = std::fabs(g[b.startPos] - g[b.endPos]);
        b.valid = e >= minimum;
        // Second look at edges that passed only because of the lower blurred minimum. They must
        // also hold against the local threshold and have a level that fits their kind.
        if (b.valid && blurred && e < 0.3 * typical) {
            if (CalcLocalGradDeltaThresh(edges, static_cast<int>(i), g) > e ||
                (isBar ? b.peakLevel < barFloor : b.peakLevel > spaceHigh))
                b.valid = false;
        }
        if (b.valid && isBar && pale && b.peakLevel < 1.2 * spaceMin)
            b.valid = false;
        if (b.valid && !isBar && ((pale && b.peakLevel > 0.78 * barMax) || g[b.endPos] < -10.0))
            b.valid = false;
        if (strict && (std::fabs(g[b.startPos]) < 3.0 || std::fabs(g[b.endPos]) < 3.0))
            b.valid = false;
    }

    // 9. Weak segments are merged into their neighbours.
    MergeInvalidSegments(typical, static_cast<float>(barLow), static_cast<float>(spaceTop));

    // 10. Closing sentinel.
    if (!segments.empty()) {
        Bar sentinel;
        sentinel.leftEdge = segments.back().endPos;
        segments.push_back(sentinel);
    }

    // 11. Module size of the cut.
    moduleSize = StatisticModuleSizeBySegment(segments, false, false, 0.0f, 0.2f);
    return moduleSize > 0.0 ? 0 : 2;
}

// Removes weak segments by joining three neighbours into one. Among an invalid segment and its two
// neighbours the one with the weakest edges disappears, and the segments on both sides of it
// become one. Each merge takes away two entries, so bars stay on even indexes. The gradient must
// exist, as it is read without a check.
void OneD_Debluring::MergeInvalidSegments(float edgeStrength, float barLow, float spaceTop)
{
    const double* g = gradient->data();
    const bool strict = splitType == 3;
    const double typical = edgeStrength;
    enum Target { kNone, kSelf, kPredecessor, kSuccessor };

    // A neighbour whose gradient keeps turning is a real element: no merge.
    auto blocks = [&](const Bar& n) {
        const double sign = g[std::min(n.startPos + 1, gradientLength - 1)] - g[n.endPos];
        for (int k = n.startPos + 1; k <= n.endPos - 2; ++k) {
            const double step = g[k] - g[k - 1];
            if (std::fabs(step) > 0.2 && step * sign > 0.0)
                return true;
        }
        return false;
    };

    for (size_t i = 0; i < segments.size();) {
        const size_t last = segments.size() - 1;
        Bar& seg = segments[i];
        if (seg.valid || i == 0 || i == last) {
            ++i;
            continue;
        }
        const double o = EdgeStrength(g, seg);
        const double n = EdgeStrength(g, segments[i - 1]);
        const double p = EdgeStrength(g, segments[i + 1]);
        Target target = kNone;
        // The comparisons are strict, so a tie for the weakest gives no target and the segment
        // stays. Near the ends of the list the choice is shifted to another target where a triple
        // would reach over the border.
        if (o < n && o < p)
            target = kSelf;
        else if (n < o && n < p)
            target = i == 1 ? (p <= o ? kSuccessor : kSelf) : kPredecessor;
        else if (p < o && p < n)
            target = i + 1 == last ? (o < n ? kSelf : kPredecessor) : kSuccessor;
        // In a list of three, segment 1 can still pick its successor, which would need a fourth
        // entry.
        if (target == kSuccessor && i + 2 > last)
            target = kNone;
        if (target == kNone) {
            ++i;
            continue;
        }
        const bool isBar = i % 2 == 0;
        double limit = 255.0;
        if (strict) {
            limit = 5.0;
            const Bar* side = target == kPredecessor ? &segments[i - 1]
                              : target == kSuccessor ? &segments[i + 1]
                                                     : nullptr;
            if (side && !side->valid && typical > 35.0)
                limit = 8.0;
            if (target == kSelf)
                limit = typical > 60.0 ? 13.0 : 5.0;
            // A faint bar among otherwise strong edges is removed even if a neighbour would block
            // the merge.
            const bool forced = target == kSelf && isBar && seg.peakLevel < barLow && typical > 60.0;
            const bool blocked = (target != kSuccessor && blocks(segments[i - 1])) ||
                                 (target != kPredecessor && blocks(segments[i + 1]));
            if (blocked && !forced) {
                ++i;
                continue;
            }
        }
        // The three segments that become one, and the kind they leave.
        const size_t first = target == kSelf ? i - 1 : target == kPredecessor ? i - 2 : i;
        const Bar& edgeOwner = target == kSelf ? seg : target == kPredecessor ? segments[i - 1] : segments[i + 1];
        if (!(limit > std::fabs(g[edgeOwner.startPos]) && limit > std::fabs(g[edgeOwner.endPos]))) {
            ++i;
            continue;
        }
        const bool leavesSpace = target == kSelf ? isBar : !isBar;
        float highest = -1.0f;
        float lowest = 256.0f;
        for (size_t k = first; k < first + 3; ++k) {
            highest = std::max(highest, segments[k].peakLevel);
            lowest = std::min(lowest, segments[k].peakLevel);
        }
        // The result must still look like its kind: a space may not contain a level above
        // spaceTop, and a bar may not fall below barLow.
        const bool refused = leavesSpace ? highest > spaceTop : (target == kSelf ? lowest : highest) < barLow;
        if (refused) {
            ++i;
            continue;
        }
        // A reference into the vector, so the new border and the statistics have to be finished
        // before the erase. The keeper's valid flag is not computed again.
        Bar& keeper = target == kSuccessor ? segments[i + 2] : segments[first];
        if (target == kSuccessor)
            keeper.startPos = segments[i].startPos;
        else
            keeper.endPos = segments[first + 2].endPos;
        keeper.leftEdge = keeper.startPos;
        StatisticSegHistPeakValley(keeper, first % 2 == 0);
        const size_t erase = target == kSuccessor ? i : first + 1;
        segments.erase(segments.begin() + static_cast<long>(erase), segments.begin() + static_cast<long>(erase) + 2);
        // Both erased entries lie at or before i, so stepping back one puts i on the segment that
        // follows the merged one.
        if (target == kPredecessor)
            i = i - 1;
    }
}

// Either resets the sizes of the present segments or makes a new cut. The reset relies on the
// borders saved at the end of an earlier full run and does not touch the image or the number of
// segments.
void OneD_Debluring::SplitBarSegments(bool resetOnly)
{
    if (resetOnly) {
        for (Bar& b : segments) {
            b.barSize = 0;
            b.width = 0.0f;
            b.altBarSize = 0;
            b.altWidth = 0.0f;
            b.computedBarSize = 0;
            // A gradient index marks the jump to the next column, so the element itself starts one
            // column later. Borders 10 and 14 stand for the columns 11 to 14.
            b.startPos = b.origStartPos + 1;
            b.endPos = b.origEndPos;
            b.centerAdjustPending = true;
            b.formatMatchState = 0;
            b.sizeFixed = false;
            b.minSizeLocked = false;
        }
        blackWhiteAmend = 0.0f;
        return;
    }
    targetFormat = 0;
    smallPeaks.clear();
    smallValleys.clear();
    smallPeaksInserted = false;
    double m = 0.0;
    // The strict cut works on the profile and gradient already present and never rescales.
    if (splitType == 3) {
        SegmentImgByGradientHist(m);
    } else {
        scaleFactor = 1;
        bool retried = false;
        for (;;) {
            blackWhiteAmend = 0.0f;
            // Computed anew on each pass, because a rescaled image makes the former profile and
            // peak lists useless.
            ComputeProfileAndGradient();
            if (!profile)
                break;
            SeekGrayImgPeakValleys(profile->data(), profileLength, profilePeaks, profileValleys, smallPeaks,
                                   smallValleys, true, 3);
            if (SegmentImgByGradientHist(m) == 2)
                break;
            if (m < minModuleSize) {
                if (retried)
                    break;
                int f = 2;
                // With a minModuleSize of 3, a module of 1.4 gives c = 3 and is enlarged by 3,
                // while one of 0.8 gives c = 4 and is also enlarged by 3. Below 0.1 the quotient
                // would explode, so a plain 2 is used.
                if (m >= 0.1) {
                    const int c = static_cast<int>(std::ceil(minModuleSize / m));
                    f = c > 3 ? c - 1 : c;
                }
                ScaleSrcGrayImg(f, f);
                scaleFactor *= f;
                imageScale *= static_cast<float>(f);
            } else if (m > 10.0 && !retried) {
                ScaleSrcGrayImg(0.5, 0.5);
                imageScale *= 0.5f;
                scaleFactor = static_cast<int>(scaleFactor * 0.5);
            } else {
                break;
            }
            // Allows one rescaling at most: the second pass ends the loop whatever module size it
            // finds.
            retried = true;
        }
    }
    // Kept so that a later call with resetOnly can restore the borders after sizes and positions
    // have been changed.
    for (Bar& b : segments) {
        b.origStartPos = b.startPos;
        b.origEndPos = b.endPos;
    }
}

}  // namespace kjq
}  // namespace veltrosan
