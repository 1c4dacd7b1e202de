// Measuring a confirmed start place: module size, three probe lines and their
// bounds, their alignment and the tests that accept a candidate.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "classification/OneDBarcodeClassifier.h"
#include "scanlocators/FastScanLocator.h"

namespace veltrosan {
namespace kjq {

namespace {

using Segments = FastScanLocator::Segments;
using Segment = FastScanLocator::Segment;

constexpr int kLight = 255;
constexpr int kDark = 0;
constexpr float kDegrees = 57.29578f;

// Keeps the sign and cuts towards zero: a tangent of 0.5 gives 26, and -0.5 gives -26.
int Angle(float tangent) { return static_cast<int>(std::atan(tangent) * kDegrees); }

// (mean of the first k + 1 sorted lengths + the length at position at) / 2.
float ShortRunWidth(std::vector<int> lengths, float meanShare, float atShare)
{
    if (lengths.empty())
        return 0.0f;
    std::sort(lengths.begin(), lengths.end());
    const int n = static_cast<int>(lengths.size());
    // For the ten lengths 2, 2, 3, 4, 6, 6, 8, 9, 9, 12 and both shares 0.3, k and at are 3: the
    // mean of the first four is 2.75, the length at 3 is 4, and the result is 3.375.
    const int k = std::min(n - 1, static_cast<int>(meanShare * static_cast<float>(n)));
    const int at = std::min(n - 1, static_cast<int>(atShare * static_cast<float>(n)));
    const float mean = static_cast<float>(std::accumulate(lengths.begin(), lengths.begin() + k + 1, 0)) /
                       static_cast<float>(k + 1);
    return (mean + static_cast<float>(lengths[static_cast<size_t>(at)])) / 2.0f;
}

// Runs alternate in colour, so even and odd positions separate bars from spaces. Lines may be
// pooled over several calls only if they all start with the same colour.
void SplitByPosition(const Segments& s, std::vector<int>& even, std::vector<int>& odd)
{
    for (size_t i = 0; i < s.size(); ++i)
        (i % 2 == 0 ? even : odd).push_back(s[i].length);
}

}  // namespace

// Makes the cleaned binary row for a known module size and returns the barcode-like stretch around
// centreX, or nothing. The work images are reused by the next call, but the returned runs are a
// list of their own, so several probe lines can be held at once.
FastScanLocator::Segments FastScanLocator::GetFinalProbeLine(VTMatrix* gray, float moduleSize, int row, int x0,
                                                              int x1, int centreX, int halfWindow, const Path& path)
{
    BinaryLine(gray, m_LineBinImg.get(), row, x0, x1, 0, path);
    BinaryLine(gray, m_FillImgA.get(), row, x0, x1, halfWindow, path);
    FillHollow(gray, row, x0, x1, path, moduleSize, halfWindow);
    return FindBound(m_FillImgB.get(), x0, x1, row, centreX, path);
}

namespace {

// Tests the eight runs from first on, all of which must exist in s. widest is reset each time, and
// isDataBar is asked only when the general test has failed.
bool Barcodelike(const Segments& s, int first, int& widest)
{
    int w[8];
    for (int k = 0; k < 8; ++k)
        w[k] = s[static_cast<size_t>(first + k)].length;
    widest = -1;
    return FastScanLocator::IsInterest(w) || FastScanLocator::isDataBar(s, first, widest);
}

// These step to the neighbouring run when the given one is light. At the ends of a line the result
// can be n or -1, so it has to be checked before it is used as an index.
int DarkAtOrAfter(const Segments& s, int i) { return s[static_cast<size_t>(i)].color == kLight ? i + 1 : i; }
int DarkAtOrBefore(const Segments& s, int i) { return s[static_cast<size_t>(i)].color == kLight ? i - 1 : i; }

}  // namespace

// Slides a window of eight runs along the line in steps of four. The first window that looks like
// a barcode opens a stretch and the first that does not closes it. The first closed stretch that
// covers centreX is returned, trimmed to start and end on a dark run; otherwise the result is
// empty.
FastScanLocator::Segments FastScanLocator::FindBound(const VTMatrix* binary, int x0, int x1, int row, int centreX,
                                                      const Path& path)
{
    const Segments s = getSegments(binary, row, x0, x1, path);
    const int n = static_cast<int>(s.size());
    std::vector<int> widest;
    int open = -1;
    // t is the last run of the window. The loop goes on past the end while a stretch is open, so
    // that a code reaching the end of the line is closed too.
    for (int t = 7; t < n || open >= 0; t += 4) {
        int hi = -1;
        int w = -1;
        const bool inLine = t < n;
        const bool like = inLine && Barcodelike(s, t - 7, w);
        if (like && w >= 0)
            widest.push_back(w);
        if (open < 0) {
            if (like)
                open = DarkAtOrAfter(s, t - 7);
            continue;
        }
        if (like)
            continue;
        // The last good window ended four runs earlier: if the window 12 to 19 fails, the one
        // before was 8 to 15, so the stretch ends at 15, or at 14 when 15 is light.
        hi = inLine ? DarkAtOrBefore(s, t - 4) : DarkAtOrBefore(s, n - 1);
        int lo = open;
        open = -1;
        // Refine outwards one run at a time.
        int st = lo - 1;
        for (; st >= 0; --st)
            if (!Barcodelike(s, st, w))
                break;
        // st stopped at the first start that failed, or at -1, so the stretch begins one run after
        // it.
        lo = st < 0 ? DarkAtOrAfter(s, 0) : DarkAtOrAfter(s, st + 1);
        int en = hi + 1;
        for (; en < n; ++en)
            if (en - 7 < 0 || !Barcodelike(s, en - 7, w))
                break;
        hi = en >= n ? DarkAtOrBefore(s, n - 1) : DarkAtOrBefore(s, en - 1);
        // A DataBar finder's wide element at an end is not part of the code.
        for (int x : widest) {
            if (x >= lo && x <= lo + 3 && x + 1 < n)
                lo = DarkAtOrAfter(s, x + 1);
            if (x <= hi && x >= hi - 3 && x - 1 >= 0)
                hi = DarkAtOrBefore(s, x - 1);
        }
        // A stretch beside centreX is dropped and the search goes on to the right. The index tests
        // come first because the steps to a dark run may have left the line.
        if (lo >= 0 && hi < n && lo <= hi && s[static_cast<size_t>(lo)].startPixel.x <= centreX &&
            centreX <= s[static_cast<size_t>(hi)].endPixel.x)
            return Segments(s.begin() + lo, s.begin() + hi + 1);
        if (!inLine)
            break;
    }
    return {};
}

// Returns true only for verdict 1, which makes the caller reject the candidate. Verdict 2 is no
// rejection but is noted in the zone's status, if there is a zone.
bool FastScanLocator::CheckTexture(const Segments& segments, CodeInf& code, int first, int last,
                                   float moduleSize) const
{
    using Stats = OneDBarcodeClassifier::SegmentsLengthAndFrequencyStruct;
    // The classifier counts bars as "white": the fast scan's dark runs.
    Stats white, black;
    Stats* stats[2] = {&white, &black};
    first = std::max(0, first);
    last = std::min(static_cast<int>(segments.size()) - 1, last);
    for (int i = first; i <= last; ++i) {
        Stats& st = *stats[segments[static_cast<size_t>(i)].color == kDark ? 0 : 1];
        ++st.total;
        // The base length is the shortest run of its colour. Runs over 255 count towards the total
        // but cannot become the base.
        if (segments[static_cast<size_t>(i)].length <= 255)
            st.baseLength = std::min(st.baseLength, segments[static_cast<size_t>(i)].length);
    }
    // The bases must be complete before the second pass, which measures every run against them.
    // The other pointers lead into white and black, so the counts land directly in what the
    // classifier is given.
    int bases[2] = {white.baseLength, black.baseLength};
    int* frequencies[2] = {white.frequencies, black.frequencies};
    int* distinct[2] = {white.distinctLengths, black.distinctLengths};
    int* counts[2] = {&white.distinctCount, &black.distinctCount};
    for (int i = first; i <= last; ++i) {
        const Segment& s = segments[static_cast<size_t>(i)];
        AddSegLengthToStatisticInfo(s.length, s.color == kDark ? 0 : 1, bases, frequencies, distinct, counts);
    }
    const int verdict = OneDBarcodeClassifier::CheckIsTexture(white, black, last - first + 1, moduleSize, nullptr,
                                                              0.8f, 4.5f, nullptr);
    if (verdict == 2 && code.area)
        code.area->status = 2;
    return verdict == 1;
}

// Finds the place in other where eight runs match those of reference from start on, and returns
// its index or -1. The search stays near the column that the tilt predicts, so a similar pattern
// elsewhere in the code is not taken.
int FastScanLocator::CheckFit(const Segments& other, const Segments& reference, int start, float tilt,
                              bool tolerant, bool useRowDifference, int rowDifference)
{
    if (start < 0 || static_cast<int>(reference.size()) < start + 8 || other.size() < 8)
        return -1;
    int ref[8];
    int widestPos = 0;
    for (int k = 0; k < 8; ++k) {
        ref[k] = reference[static_cast<size_t>(start + k)].length;
        if (ref[k] > ref[widestPos])
            widestPos = k;
    }
    const Segment& first = reference[static_cast<size_t>(start)];
    const int dy = useRowDifference ? rowDifference : other.front().startPixel.y - first.startPixel.y;
    // Moves the expected start along the bars: a run at x 100 on row 200 with tilt 0.5 is expected
    // at 110 on row 180, since dy is -20.
    const float predStart = static_cast<float>(first.startPixel.x) - static_cast<float>(dy) * tilt;
    const float predEnd =
        static_cast<float>(reference[static_cast<size_t>(start + 7)].endPixel.x) - static_cast<float>(dy) * tilt;
    // The other line must cover the whole predicted range, or there is nothing to compare at one
    // of its ends.
    if (static_cast<float>(other.back().endPixel.x) < predEnd ||
        static_cast<float>(other.front().startPixel.x) > predStart)
        return -1;
    const int n = static_cast<int>(other.size());
    int t = 0;
    while (t < n && static_cast<float>(other[static_cast<size_t>(t)].startPixel.x) < predStart)
        ++t;
    const int predicted = static_cast<int>(predStart);
    float best = -1.0f;
    int bestAt = -1;
    int obs[8];
    // Seven starts around the predicted one are considered, and the colour test leaves every
    // second of them.
    for (int c = t - 4; c <= t + 2; ++c) {
        if (c < 0 || c + 8 > n || other[static_cast<size_t>(c)].color != first.color)
            continue;
        const float r = static_cast<float>(other[static_cast<size_t>(c + widestPos)].length) /
                        static_cast<float>(std::max(1, ref[widestPos]));
        // A cheap test on the widest run comes first: if it is 10 long in the reference, 7 to 13
        // pass.
        if (r <= 0.6f || r >= 1.4f)
            continue;
        for (int k = 0; k < 8; ++k)
            obs[k] = other[static_cast<size_t>(c + k)].length;
        const float similarity = CheckIsInterest(ref, obs, 0, tolerant, 8);
        if (similarity < 0.64f)
            continue;
        const int distance = std::abs(other[static_cast<size_t>(c)].startPixel.x - predicted);
        // Nearness counts as much as likeness: 0.9 at distance 3 weighs 0.3 and loses to 0.7 at
        // distance 1. A direct hit counts double, which also avoids dividing by zero.
        const float weight = distance == 0 ? 2.0f : 1.0f / static_cast<float>(distance);
        if (similarity * weight > best) {
            best = similarity * weight;
            bestAt = c;
        }
    }
    return bestAt;
}

// Rates each run position by how well the three probe lines agree on its length, from 10 to 100.
// Only positions that all three lines have are rated.
void FastScanLocator::CalcStartScore(const CodeInf& code, std::vector<float>& scores)
{
    scores.clear();
    const size_t n = std::min({code.probeLines[0].size(), code.probeLines[1].size(), code.probeLines[2].size()});
    for (size_t p = 0; p < n; ++p) {
        int v[3] = {code.probeLines[0][p].length, code.probeLines[1][p].length, code.probeLines[2][p].length};
        int sorted[3] = {v[0], v[1], v[2]};
        std::sort(sorted, sorted + 3);
        const int m = sorted[1];
        float dev = 0.0f;
        for (int x : v) {
            const int d = std::abs(x - m);
            // In runs of up to three pixels a difference of one is ignored, so 2, 3, 3 scores 100.
            // For 4, 5, 9 the median is 5, the mean deviation 5 / 3, and the score about 67.
            dev += d == 1 && m <= 3 ? 0.0f : static_cast<float>(d);
        }
        dev /= 3.0f;
        scores.push_back(100.0f * std::max(0.1f, 1.0f - dev / static_cast<float>(std::max(1, m))));
    }
}

// Moves the upper and lower edge outwards by up to four steps each, as long as a row has nearly
// the same number of runs as the centre line. The zone must already have its vertices;
// centreWidths supplies the expected count, and when it is empty the top row is counted instead.
void FastScanLocator::ExpandArea(VTMatrix* gray, CodeInf& code, int halfWindow, float stepFactor)
{
    KJQ_CodeArea& zone = *code.area;
    const int rows = gray->rows();
    const int cols = gray->cols();
    const int g = Grid(rows);
    const int lastRow = LastRow(rows);
    const float tilt = code.tilt;
    const float module = zone.moduleSize > 0 ? zone.moduleSize : code.moduleSize;
    const int step = std::max(1, static_cast<int>(stepFactor * module));
    VTPoint_<int> p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = zone.GetVertex(i);
    // x of a vertex moved to row r along the bars.
    auto along = [tilt](const VTPoint_<int>& v, int r) {
        return static_cast<int>(static_cast<float>(v.x) + static_cast<float>(v.y - r) * tilt);
    };
    auto count = [&](int r, int xl, int xr) {
        xl = std::max(0, std::min(cols - 1, xl));
        xr = std::max(0, std::min(cols, xr + 1));
        BinaryLine(gray, m_LineBinImg.get(), r, xl, xr, 0, {});
        BinaryLine(gray, m_FillImgA.get(), r, xl, xr, halfWindow, {});
        FillHollow(gray, r, xl, xr, {}, module, halfWindow);
        return static_cast<int>(getSegments(m_FillImgB.get(), r, xl, xr, {}).size());
    };
    int top = std::min(p[0].y, p[1].y);
    int bottom = std::max(p[2].y, p[3].y);
    int n = static_cast<int>(code.centreWidths.size());
    if (n == 0)
        n = count(top, along(p[0], top), along(p[1], top));
    for (int k = 0; k < 4 && top > 0; ++k) {
        int r = GetStandardRow(top - step, g, true);
        if (r < 1)
            r = 0;
        // The tolerance is an integer division: 35 runs allow a difference of 3, and fewer than 10
        // allow none.
        if (std::abs(count(r, along(p[0], r), along(p[1], r)) - n) > n / 10)
            break;
        top = r;
    }
    for (int k = 0; k < 4 && bottom < lastRow; ++k) {
        const int r = std::min(lastRow, GetStandardRow(bottom + step, g, false));
        if (std::abs(count(r, along(p[3], r), along(p[2], r)) - n) > n / 10)
            break;
        bottom = r;
    }
    const VTPoint_<int> q[4] = {{along(p[0], top), top},
                                {along(p[1], top), top},
                                {along(p[2], bottom), bottom},
                                {along(p[3], bottom), bottom}};
    zone.SetVertices(q);
}

// Turns a rough area into a measured candidate, or returns false at the first test that fails. By
// then result may be partly filled, so its contents count only when true is returned. The vertices
// run upper left, upper right, lower right, lower left.
bool FastScanLocator::GetProportionNew(VTMatrix* scanImage, int firstColumn, int lastColumn,
                                       VTRef<KJQ_CodeArea>& area, CodeInf& result, const std::vector<CodeInf>& found)
{
    const int rows = scanImage->rows();
    const int cols = scanImage->cols();
    const int g = Grid(rows);
    const int lastRow = LastRow(rows);
    VTPoint_<int> P[4];
    for (int i = 0; i < 4; ++i)
        P[i] = area->GetVertex(i);
    // The height divides the tilt below, so an area without height has to leave here.
    if (P[2].y == P[0].y)
        return false;
    // 1. Tilt and centre.
    const float tilt = static_cast<float>((P[0].x + P[1].x) - (P[2].x + P[3].x)) / static_cast<float>(2 * (P[2].y - P[0].y));
    // Tilt is the sideways shift per row going up: upper x values 100 and 300, lower ones 80 and
    // 280 and a height of 40 give (400 - 360) / 80 = 0.5.
    result.tilt = tilt;
    const int cx = (P[0].x + P[1].x + P[2].x + P[3].x) / 4;
    const int W = GetStandardRow((P[0].y + P[2].y) / 2, g, true);
    // 2. Bound on the centre row.
    BinaryLine(scanImage, m_LineBinImg.get(), W, firstColumn, lastColumn, 0, {});
    // This first bound uses the plain binary row, because the cleaned one needs the module size
    // that is only derived from it below.
    const Segments bound = FindBound(m_LineBinImg.get(), firstColumn, lastColumn, W, cx, {});
    if (bound.size() < 8)
        return false;
    // 3. Module size from the narrow runs of each colour.
    std::vector<int> even, odd;
    SplitByPosition(bound, even, odd);
    const float mEven = ShortRunWidth(even, 0.3f, 0.3f);
    const float mOdd = ShortRunWidth(odd, 0.3f, 0.3f);
    // Widths of 2 and 4 give their mean, 3. When the odd runs are at least three times as wide, as
    // with 2 and 7, the larger width is taken alone.
    float module = mOdd >= 3 * mEven ? std::max(mEven, mOdd) : (mEven + mOdd) / 2;
    module = std::max(1.0f, module);
    result.moduleSize = module;
    result.score = -1.0f;
    const int h = static_cast<int>(module * 15 * 0.1f);
    // 4. Centre probe line.
    const Segments C = GetFinalProbeLine(scanImage, module, W, firstColumn, lastColumn, cx, h, {});
    const int countC = static_cast<int>(C.size());
    // The start handed over leaves eight runs to its right: with 12 runs it is min(6, 4) = 4. The
    // count is tested first so that it cannot be negative.
    if (countC < 8 || CheckRepeat2(found, C, std::min(countC / 2, countC - 8)))
        return false;
    // 5. Upper and lower probe lines.
    int sumC = 0;
    for (const Segment& s : C)
        sumC += s.length;
    // The probe rows lie about half a mean run length from the centre, and further with tilt: 400
    // pixels in 40 runs without tilt give 5 rows.
    const int d = std::max(1, static_cast<int>((tilt * tilt + 0.5f) * static_cast<float>(sumC) / static_cast<float>(countC)));
    auto probe = [&](int r) {
        return GetFinalProbeLine(scanImage, module, r, firstColumn, lastColumn,
                                 static_cast<int>(static_cast<float>(cx) + static_cast<float>(W - r) * tilt), h, {});
    };
    // The first try is held inside the image. If it finds too few runs, rows two to four times as
    // far away are tried, and leaving the image then ends the measurement.
    int rowU = std::max(0, GetStandardRow(W - d, g, true));
    Segments U = probe(rowU);
    for (int k = 2; U.size() < 8 && k <= 4; ++k) {
        rowU = GetStandardRow(W - k * d, g, true);
        if (rowU < 0)
            return false;
        U = probe(rowU);
    }
    int rowL = std::min(GetStandardRow(W + d, g, false), lastRow);
    Segments L = probe(rowL);
    for (int k = 2; L.size() < 8 && k <= 4; ++k) {
        rowL = GetStandardRow(W + k * d, g, false);
        if (rowL >= rows)
            return false;
        rowL = std::min(rowL, lastRow);
        L = probe(rowL);
    }
    if (U.size() < 8 || L.size() < 8)
        return false;
    // 6. A fresh zone and the texture test.
    result.area = new KJQ_CodeArea(cols, rows);
    result.area->status = 0;
    if (C.size() + U.size() + L.size() >= 20) {
        Segments all(C);
        all.insert(all.end(), U.begin(), U.end());
        all.insert(all.end(), L.begin(), L.end());
        if (CheckTexture(all, result, 0, static_cast<int>(all.size()) - 1, module))
            return false;
    }
    // 7. Align the three lines from both ends.
    int s = std::max(2, countC / 16);
    // An even step keeps i and j on the colour they started with: 59 runs give 3, raised to 4.
    s += s % 2;
    int i = 0, j = countC - 1;
    int a = -1, b = -1, c = -1, e = -1;
    bool leftFixed = false, rightFixed = false;
    // Each end moves inwards until the upper and the lower line both match the centre line there.
    // An end that is found stays put while the other goes on, and every pass moves an open end, so
    // the loop comes to a stop.
    while (!(leftFixed && rightFixed)) {
        if (j <= i + 7)
            return false;
        if (!leftFixed) {
            a = CheckFit(U, C, i, tilt, false, false, 0);
            c = CheckFit(L, C, i, tilt, false, false, 0);
            leftFixed = a >= 0 && c >= 0;
        }
        if (!rightFixed) {
            // b and e are the starts of the last eight runs, which is why the right end of those
            // lines is written as b + 7 and e + 7.
            b = CheckFit(U, C, j - 7, tilt, false, false, 0);
            e = CheckFit(L, C, j - 7, tilt, false, false, 0);
            rightFixed = b >= 0 && e >= 0;
        }
        if (!leftFixed)
            i += s;
        if (!rightFixed)
            j -= s;
    }
    if (j <= i + 7)
        return false;
    // 8. Line maps and the quadrilateral.
    LineMap maps[2];
    // The left and the right extension each get a map of their own: key 0 is the centre line, 1
    // the upper and 2 the lower.
    for (LineMap& m : maps) {
        m.emplace(0, NewScanLine(C, i, j, 0));
        m.emplace(1, NewScanLine(U, a, b + 7, 0));
        m.emplace(2, NewScanLine(L, c, e + 7, 0));
    }
    auto seg = [](const Segments& v, int k) { return v[static_cast<size_t>(k)]; };
    if (b + 7 >= static_cast<int>(U.size()) || e + 7 >= static_cast<int>(L.size()))
        return false;
    VTPoint_<int> Q[4] = {seg(U, a).startPixel, seg(U, b + 7).endPixel, seg(L, e + 7).endPixel,
                          seg(L, c).startPixel};
    Segments fitted;
    const int last8 = countC - 8;
    if (i == 0 && j == countC - 1 && a == 0 && b == last8 && c == 0 && e == last8 &&
        static_cast<int>(U.size()) == countC && static_cast<int>(L.size()) == countC) {
        // 9. The three lines agree from end to end.
        for (auto* side : {&result.leftLines, &result.rightLines})
            for (int key = 0; key < 3; ++key)
                side->push_back(maps[0].at(key));
        result.probeLines[0] = C;
        result.probeLines[1] = U;
        result.probeLines[2] = L;
        fitted = C;
        result.score = 100.0f;
    } else {
        // 10. Equal fitted ranges, trimmed by agreement, then extended.
        if (j - i != (b + 7) - a || j - i != (e + 7) - c)
            return false;
        result.probeLines[0].assign(C.begin() + i, C.begin() + j + 1);
        result.probeLines[1].assign(U.begin() + a, U.begin() + b + 8);
        result.probeLines[2].assign(L.begin() + c, L.begin() + e + 8);
        fitted = result.probeLines[0];
        std::vector<float> scores;
        CalcStartScore(result, scores);
        const int n = static_cast<int>(scores.size());
        int m = -1, k = -1;
        // Only every second position is tried from either end, so the trimmed range keeps the
        // colour at both of its ends.
        for (int p = 0; p < n; p += 2)
            if (scores[static_cast<size_t>(p)] >= 80.0f) {
                m = p;
                break;
            }
        for (int p = n - 1; p >= 0; p -= 2)
            if (scores[static_cast<size_t>(p)] >= 80.0f) {
                k = p;
                break;
            }
        if (m < 0 || k < 0 || m > k)
            return false;
        if (m > 0 || k < n - 1) {
            for (LineMap& map : maps)
                for (auto& kv : map) {
                    // Both new ends count from the old start, so it is saved before being
                    // overwritten: start 4 with m 2 and k 30 becomes 6 to 34.
                    const int start = kv.second.fitStart;
                    kv.second.fitStart = start + m;
                    kv.second.fitEnd = start + k;
                }
            const NewScanLine& u = maps[0].at(1);
            const NewScanLine& l = maps[0].at(2);
            Q[0] = seg(u.segments, u.fitStart).startPixel;
            Q[1] = seg(u.segments, u.fitEnd).endPixel;
            Q[2] = seg(l.segments, l.fitEnd).endPixel;
            Q[3] = seg(l.segments, l.fitStart).startPixel;
            for (Segments& line : result.probeLines)
                line = Segments(line.begin() + m, line.begin() + k + 1);
            fitted = Segments(fitted.begin() + m, fitted.begin() + k + 1);
            // Scores are cut like the runs, so that an index still means the same run in both.
            scores = std::vector<float>(scores.begin() + m, scores.begin() + k + 1);
        }
        for (int side = 0; side < 2; ++side) {
            const bool left = side == 0;
            // The state points to the shared fitted runs, corners, result and scores. The left
            // side goes first, so the right one starts from whatever it leaves there.
            ExtendState st{scanImage, module, tilt, left, rowU, rowL, 3, d, h, &fitted, Q, &result, &scores};
            ExtendProportion(st, left ? tilt >= 0 : tilt <= 0, maps[side]);
        }
        if (scores.empty())
            return false;
        const float mean = std::accumulate(scores.begin(), scores.end(), 0.0f) / static_cast<float>(scores.size());
        const float low = *std::min_element(scores.begin(), scores.end());
        // One poor position lowers the score noticeably: a mean of 90 with a lowest value of 60
        // gives 72 + 12 = 84.
        result.score = 0.8f * mean + 0.2f * std::min(100.0f, low);
    }
    // 11. Acceptance.
    if (result.leftLines.empty() || result.rightLines.empty() || fitted.size() < 19)
        return false;
    Segments three;
    for (const Segments& line : result.probeLines)
        three.insert(three.end(), line.begin(), line.end());
    // The earlier texture test saw the whole probe lines; this one sees only the runs that were
    // aligned.
    if (CheckTexture(three, result, 0, static_cast<int>(three.size()) - 1, module))
        return false;
    // Set before CheckRepeat4, which is handed result; FillMask later takes these runs as its
    // reference pattern.
    result.centreSegments = fitted;
    // The height tests also protect the divisions by the edge heights in the next step, so they
    // must stay ahead of it.
    if (CheckRepeat4(found, result, module) || Q[3].y == Q[0].y || Q[2].y == Q[1].y)
        return false;
    // 12. The two edges lean like the bars.
    const int A = Angle(tilt);
    const int B = Angle(static_cast<float>(Q[0].x - Q[3].x) / static_cast<float>(Q[3].y - Q[0].y));
    const int E = Angle(static_cast<float>(Q[1].x - Q[2].x) / static_cast<float>(Q[2].y - Q[1].y));
    if (std::abs(A - B) > 30 || std::abs(A - E) > 30 || std::abs(B - E) > 30)
        return false;
    // 13. Bars and spaces give one module size.
    std::vector<int> ev, ov;
    for (const Segments& line : result.probeLines)
        SplitByPosition(line, ev, ov);
    const float me = ShortRunWidth(ev, 0.3f, 0.2f);
    const float mo = ShortRunWidth(ov, 0.3f, 0.2f);
    // Bars of 3 and spaces of 4 at a module of 3.5 give the factor 1 - 1 / 7, about 0.86; it does
    // not fall below 0.5.
    result.score *= std::max(0.5f, 1.0f - std::abs(me - mo) / (2.0f * module));
    // 14. The result.
    result.centreWidths.clear();
    // The number of widths is the run count that ExpandArea and FillMask expect of a row, so this
    // list must be filled before the growing below.
    for (const Segment& sg : fitted)
        result.centreWidths.push_back(sg.length);
    KJQ_CodeArea& zone = *result.area;
    zone.formatContainer.locatedType |= LBF_ONED | LBF_GS1_DATABAR;
    zone.moduleSize = module;
    zone.SetVertices(Q);
    result.centreRow = (std::max(Q[3].y, Q[2].y) + std::min(Q[0].y, Q[1].y)) / 2;
    // 15. A flat candidate must grow taller along its bars.
    bool accepted = true;
    const float height = static_cast<float>(std::max(Q[3].y - Q[0].y, Q[2].y - Q[1].y));
    if (height <= 4 * module) {
        // Steps of one module, at most four each way. The new height is read from the zone,
        // because ExpandArea moves its vertices and leaves Q alone.
        ExpandArea(scanImage, result, h, 1.0f);
        const int h2 = std::max(zone.GetVertex(3).y - zone.GetVertex(0).y, zone.GetVertex(2).y - zone.GetVertex(1).y);
        accepted = static_cast<float>(h2) > 4 * module;
    }
    // Nearly upright codes with small modules then grow in steps of eight modules, 24 rows for a
    // module of 3. This comes after the height test and does not change the verdict.
    if (std::abs(tilt) < 0.13f && module <= 4)
        ExpandArea(scanImage, result, h, 8.0f);
    return accepted;
}

}  // namespace kjq
}  // namespace veltrosan
