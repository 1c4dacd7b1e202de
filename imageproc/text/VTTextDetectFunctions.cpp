/*
 * Free functions that measure how contour sizes cluster and reclassify contours by rewriting their
 * typeFlags. They share no state: callers pass the records with lists of indices into them, and
 * results come back through the records and the reference parameters. The two rejudge functions
 * bring contours that were first sorted out by size back into the character list, then count the
 * peaks again so that later steps see sizes that match the new list.
 */
#include <algorithm>
#include <vector>

#include "falvex/ContourSizeStatistics.h"
#include "falvex/VTTextDetection.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

float Ratio(float a, float b)
{
    const float hi = std::max(a, b);
    // The result lies between 0 and 1 for lengths that are not negative; two zero lengths give 0
    // instead of a division by zero.
    return hi > 0 ? std::min(a, b) / hi : 0.0f;
}

// Joins every candidate carrying one of the flags and passing the test to
// the working list as a plain character; maxSize grows to its sides.
template <typename Test>
bool JoinCandidates(std::vector<ContourInfo>& records, std::vector<int>& chars, const std::vector<int>& candidates,
                    int& maxSize, uint32_t flag, Test test)
{
    bool joined = false;
    for (int idx : candidates) {
        ContourInfo& r = records[static_cast<size_t>(idx)];
        if (!(r.typeFlags & flag) || !test(r.boundBox))
            continue;
        // Overwriting the flags also removes the one tested above, so a second run does not add
        // the same contour again.
        r.typeFlags = CTF_CHARACTER;
        chars.push_back(idx);
        maxSize = std::max({maxSize, r.boundBox.width, r.boundBox.height});
        joined = true;
    }
    return joined;
}

void RecomputePeaks(std::vector<ContourInfo>& records, const std::vector<int>& chars, int& width, int& height,
                    int maxSize)
{
    // Zeroing first means that a count which finds no peak cannot leave the old sizes in place.
    width = 0;
    height = 0;
    CountAllContour(records, chars, width, height, maxSize, 2, false, false);
}

}  // namespace

void VTTextDetect_VerifyStickyText(ContourInfo& record)
{
    // A direction of -1 means not judged yet. A contour without any extent keeps -1 and is looked
    // at again on the next call, while 0 is a final no.
    if (record.stickyTextDir != -1)
        return;
    ContourInfoCalcSideLengths(record);
    const float* s = record.sideLengths;
    const float f = (s[1] + s[3]) / 2, g = (s[0] + s[2]) / 2;
    if (f == g && f == 0)
        return;  // no shape to judge
    const float h = Ratio(f, g), d = Ratio(s[0], s[2]), e = Ratio(s[1], s[3]);
    record.stickyTextDir = 0;
    if (h > 0.4f)
        return;
    // The long pair of sides must agree closely (above 0.8), the short pair only roughly (above
    // 0.5). Sides 10, 60, 12, 58 give f = 59, g = 11 and h of about 0.19, with d about 0.83 and e
    // about 0.97, so the direction is 1.
    if (f > g && d > 0.5f && e > 0.8f) {
        record.stickyTextDir = 1;
        record.typeFlags |= CTF_STICKY_TEXT;
    } else if (f < g && d > 0.8f && e > 0.5f) {
        record.stickyTextDir = 2;
        record.typeFlags |= CTF_STICKY_TEXT;
    }
}

int VTTextDetect_CalculateWidthOrHeightRatioForRect(ContourInfo& record, bool width, int peakWidth, int peakHeight)
{
    ContourInfoCalcSideLengths(record);
    const float* s = record.sideLengths;
    const int peak = width ? peakWidth : peakHeight;
    if (peak <= 0)
        return 0;  // no peak to measure against
    const float sides = width ? s[1] + s[3] : s[0] + s[2];
    // This is the mean of the two opposite sides divided by the peak, cut to a whole number: sides
    // 45 and 47 against a peak of 20 give 2.3, so 2.
    return static_cast<int>(sides / static_cast<float>(peak) * 0.5f);
}

// The three arrays must each have room for one entry per candidate, as they are written by
// candidate position. The thread count is just logged.
void VTTextDetect_GetCenterPointSet(VTPoint_<int>* centre, VTPoint_<int>* start, VTPoint_<int>* end,
                                    const std::vector<int>& candidates, std::vector<ContourInfo>& records, int threads,
                                    int code)
{
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "GetCenterPointSet maxThreads %d", threads);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const VTRect_<int>& b = records[static_cast<size_t>(candidates[i])].boundBox;
        const VTPoint_<int> c(b.x + b.width / 2, b.y + b.height / 2);
        centre[i] = c;
        // Code 1 gives the horizontal midline of the box, any other code the vertical one. The end
        // lies one past the last pixel: x = 10 with width 5 runs from 10 to 15.
        if (code == 1) {
            start[i] = VTPoint_<int>(b.x, c.y);
            end[i] = VTPoint_<int>(b.x + b.width, c.y);
        } else {
            start[i] = VTPoint_<int>(c.x, b.y);
            end[i] = VTPoint_<int>(c.x, b.y + b.height);
        }
    }
}

// Returns 1 if only side 0 clusters around its peak, 2 if side 3 does so alone or clearly more
// strongly, 3 if both do about equally, and 0 if neither does. An empty list returns 0 and leaves
// both peaks untouched.
int VTTextDetect_CountAllContourWith4Vertices(std::vector<ContourInfo>& records, const std::vector<int>& ids,
                                              int& side0Peak, int& side3Peak)
{
    if (ids.empty())
        return 0;
    int m = 0;
    for (int idx : ids) {
        ContourInfo& r = records[static_cast<size_t>(idx)];
        ContourInfoCalcSideLengths(r);
        m = std::max({m, static_cast<int>(r.sideLengths[0]), static_cast<int>(r.sideLengths[3])});
    }
    const size_t bins = static_cast<size_t>(m) + 1;
    std::vector<int> h0(bins, 0), h3(bins, 0), smoothed(bins, 0);
    for (int idx : ids) {
        const ContourInfo& r = records[static_cast<size_t>(idx)];
        const int a = static_cast<int>(r.sideLengths[0]), b = static_cast<int>(r.sideLengths[3]);
        if (a >= 0 && a <= m)
            ++h0[static_cast<size_t>(a)];
        if (b >= 0 && b <= m)
            ++h3[static_cast<size_t>(b)];
    }
    int p0 = 0, p3 = 0;
    StatisticPeakValue(h0.data(), smoothed.data(), static_cast<int>(bins), p0, 2);
    StatisticPeakValue(h3.data(), smoothed.data(), static_cast<int>(bins), p3, 2);
    side0Peak = p0;
    side3Peak = p3;
    auto band = [m](const std::vector<int>& h, int p, bool upperIncluded) {
        // A peak at 20 gives 13 to 27. The caller includes 27 for side 0 but stops at 26 for side
        // 3.
        const int lo = std::min(m, static_cast<int>(0.65 * p)), hi = std::min(m, static_cast<int>(1.35 * p + 0.5));
        int sum = 0;
        for (int k = lo; upperIncluded ? k <= hi : k < hi; ++k)
            sum += h[static_cast<size_t>(k)];
        return sum;
    };
    const double n = static_cast<double>(ids.size());
    const double a = band(h0, p0, true) / n, b = band(h3, p3, false) / n;
    if (a > 0.6 && b < 0.6)
        return 1;
    if (a < 0.6 && b > 0.6)
        return 2;
    // Shares of 0.65 and 0.85 differ by 0.2 and give 2; 0.9 and 0.65 give 3, because a lead of
    // side 0 makes the difference negative.
    if (a > 0.6 && b > 0.6)
        return b - a <= 0.15 ? 3 : 2;
    return 0;
}

void VTTextDetect_RejudgeSmallContour(std::vector<ContourInfo>& records, std::vector<int>& chars,
                                      const std::vector<int>& candidates, int& width, int& height, int& maxSize,
                                      int code, int minSize)
{
    // Half the peak is taken as the smallest believable character. With code 1, a height peak of
    // 14 and minSize 9, t is 7, so contours rejected as too small come back if their shorter side
    // is at least 7. A peak of 18 gives 9 and changes nothing.
    const int t = code == 1 ? height / 2 : code == 2 ? width / 2 : std::min(width, height) / 2;
    if (t >= minSize)
        return;
    JoinCandidates(records, chars, candidates, maxSize, CTF_SMALLER_THAN_CHAR, [&](const VTRect_<int>& b) {
        return (code == 2 ? b.height : std::min(b.width, b.height)) >= t;
    });
    RecomputePeaks(records, chars, width, height, maxSize);
}

void VTTextDetect_RejudgeLargeContour(std::vector<ContourInfo>& records, std::vector<int>& chars,
                                      const std::vector<int>& candidates, int& width, int& height, int& maxSize,
                                      int code, int maxCharSize)
{
    // Twice the peak is taken as the largest believable character. With maxCharSize 40, a peak of
    // 30 gives t = 60 and lets in contours with a longer side below 60. A peak of 15 is already
    // covered by the limit, and one of 45 gives 90, which is past the cap of 80.
    const int t = code == 1 ? 2 * width : code == 2 ? 2 * height : 2 * std::max(width, height);
    if (!(maxCharSize < t && t < 2 * maxCharSize))
        return;
    JoinCandidates(records, chars, candidates, maxSize, CTF_LARGER_THAN_CHAR,
                   [&](const VTRect_<int>& b) { return std::max(b.width, b.height) < t; });
    RecomputePeaks(records, chars, width, height, maxSize);
}

// The score is written only once a direction with a positive peak is found, so the caller must
// initialise it.
void ClassifyStickyTextByStatisticLargeContours(std::vector<ContourInfo>& records, const std::vector<int>& ids,
                                                int& direction, float& score)
{
    std::vector<VTRect_<int>> boxes;
    int maxW = 0, maxH = 0;
    for (int idx : ids) {
        const ContourInfo& r = records[static_cast<size_t>(idx)];
        if ((r.typeFlags & (CTF_LARGER_THAN_CHAR | CTF_STICKY_TEXT)) && r.boundBox.width >= 1) {
            boxes.push_back(r.boundBox);
            maxW = std::max(maxW, r.boundBox.width);
            maxH = std::max(maxH, r.boundBox.height);
        }
    }
    if (boxes.empty()) {
        direction = -1;
        return;
    }
    std::vector<int> widths(static_cast<size_t>(maxW) + 1, 0), heights(static_cast<size_t>(maxH) + 1, 0);
    std::vector<int> smoothW(widths.size(), 0), smoothH(heights.size(), 0);
    for (const VTRect_<int>& b : boxes) {
        ++widths[static_cast<size_t>(b.width)];
        ++heights[static_cast<size_t>(b.height)];
    }
    int pw = 0, ph = 0;
    StatisticPeakValue(widths.data(), smoothW.data(), static_cast<int>(widths.size()), pw, 2);
    StatisticPeakValue(heights.data(), smoothH.data(), static_cast<int>(heights.size()), ph, 2);
    const float n = static_cast<float>(boxes.size());
    const float fW = smoothW[static_cast<size_t>(pw)] / n, fH = smoothH[static_cast<size_t>(ph)] / n;
    int winner = -1;  // 1 heights, 0 widths
    if (fH > 0.55f && fW > 0.55f) {
        // When both dimensions cluster, one must lead clearly: 0.8 against 0.6 decides, 0.8
        // against 0.75 leaves the direction at -1.
        if (Ratio(fW, fH) < 0.9f)
            winner = fH > fW ? 1 : 0;
    } else if (fH > 0.55f) {
        winner = 1;
    } else if (fW > 0.55f) {
        winner = 0;
    }
    direction = winner;
    if (winner < 0)
        return;
    const int peak = winner == 1 ? ph : pw;
    if (peak <= 0)
        return;
    score = 0;
    for (int idx : ids) {
        ContourInfo& r = records[static_cast<size_t>(idx)];
        if (!(r.typeFlags & (CTF_LARGER_THAN_CHAR | CTF_CHARACTER)) || r.boundBox.width < 1)
            continue;
        const int along = winner == 1 ? r.boundBox.height : r.boundBox.width;
        const int across = winner == 1 ? r.boundBox.width : r.boundBox.height;
        // The contour must be about one character thick and more than two long. With a height peak
        // of 20, a box 100 wide and 22 high qualifies and adds 100 / 40 = 2.5, so longer runs
        // weigh more.
        if (along >= static_cast<int>(0.7 * peak) && along <= static_cast<int>(1.3 * peak) && across > 2 * peak) {
            r.typeFlags = CTF_STICKY_TEXT;
            score += static_cast<float>(across) / static_cast<float>(2 * peak);
        }
    }
}

// Ranges 1 and 3 are near horizontal and near vertical; 20 to 70 gives 2 and 110 to 160 gives 4.
int CharStringAngleRangeOf(int angle)
{
    if (angle < 20 || angle > 160)
        return 1;
    if (angle >= 71 && angle <= 109)
        return 3;
    return angle < 90 ? 2 : 4;
}

}  // namespace veltrosan
