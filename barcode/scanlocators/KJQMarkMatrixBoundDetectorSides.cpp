/*
 * Measures how clearly a candidate boundary line separates its two sides and how marks are spread
 * along it. The side-mean and gradient methods share one path: the line becomes pixels, SideStep
 * picks a step across it from its angle, SampleSides sums gray values on both sides, and the
 * sorted per-pixel results are averaged over a share of them. A pixel list passed in non-empty is
 * reused, so it must belong to the same line. The scoring method instead walks the line itself in
 * the binary image and judges the runs of marks and gaps.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "ostrune/MathUtils.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/MarkMatrixStatistics.h"

namespace veltrosan {
namespace kjq {
namespace {

// One pixel per depth towards the direction-1 side, straight or diagonal
// by the line's angle.
VTPoint_<int> SideStep(int angle)
{
    // The double modulo brings negative angles into 0..359: -45 becomes 315 and gets the diagonal
    // step {1, 1}.
    const int a = ((angle % 360) + 360) % 360;
    // Straight steps cover 61 whole degrees around each axis and diagonal ones the 29 between, so
    // 30 still steps straight and 31 steps diagonally.
    if (a <= 30 || a >= 330)
        return {0, 1};
    if (a <= 59)
        return {-1, 1};
    if (a <= 120)
        return {-1, 0};
    if (a <= 149)
        return {-1, -1};
    if (a <= 210)
        return {0, -1};
    if (a <= 239)
        return {1, -1};
    if (a <= 300)
        return {1, 0};
    return {1, 1};
}

// Inner lies on the +step side of the line and outer on the -step side. One count serves both
// sums, because a depth is added to both or to neither.
struct SideSums {
    int outer = 0;
    int inner = 0;
    int count = 0;
};

// Per pixel, the sums of the outer and inner samples over depths 1..depth;
// perDepth, when given, receives the same per depth over all pixels.
std::vector<SideSums> SampleSides(const cv::Mat& image, const std::vector<VTPoint_<int>>& pixels, VTPoint_<int> step,
                                  int depth, std::vector<SideSums>* perDepth)
{
    std::vector<SideSums> sums(pixels.size());
    // Entry 0 belongs to depth 1. A negative depth gives an empty vector, and the sampling loop
    // then does not run.
    if (perDepth)
        perDepth->assign(static_cast<size_t>(std::max(0, depth)), SideSums());
    const int width = image.cols, height = image.rows;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const VTPoint_<int>& p = pixels[i];
        for (int k = 1; k <= depth; ++k) {
            const int ix = std::max(0, p.x + k * step.x), iy = std::max(0, p.y + k * step.y);
            const int ox = std::min(width - 1, p.x - k * step.x), oy = std::min(height - 1, p.y - k * step.y);
            // One sample outside the image drops the depth for both sides, which keeps the two
            // sums comparable. With step {0, 1} and p.y = 2, depth 3 puts outer at y = -1 and is
            // skipped.
            if (ix >= width || iy >= height || ox < 0 || oy < 0)
                continue;
            const int inner = image.at<unsigned char>(iy, ix), outer = image.at<unsigned char>(oy, ox);
            sums[i].inner += inner;
            sums[i].outer += outer;
            ++sums[i].count;
            if (perDepth) {
                SideSums& d = (*perDepth)[static_cast<size_t>(k - 1)];
                d.inner += inner;
                d.outer += outer;
                ++d.count;
            }
        }
    }
    return sums;
}

// Lets several measurements of one line share its pixels. A list left over from another line would
// be sampled as it is, so clear it when the line moves.
void PixelsOf(const VT_LineSegmentEnhanced& line, std::vector<VTPoint_<int>>& pixels)
{
    if (pixels.empty())
        line.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
}

}  // namespace

// Pixels outside the image are dropped, not padded, so the profile can be shorter than the pixel
// list and its indexes need not match.
std::vector<double> KJQMarkMatrixBoundDetector::LineProfile(const std::vector<VTPoint_<int>>& pixels) const
{
    const cv::Mat& image = grayImage->GetMat();
    std::vector<double> profile;
    for (const VTPoint_<int>& p : pixels)
        if (p.x >= 0 && p.y >= 0 && p.x < image.cols && p.y < image.rows) {
            const int v = image.at<unsigned char>(p.y, p.x);
            profile.push_back(isDotCode ? 255 - v : v);
        }
    return profile;
}

// Averages each line pixel over its depths, sorts these means and reduces them once per ratio; the
// depth vectors get the mean over the pixels for depth 1, 2 and so on. ratios, outer and inner
// must hold two entries each.
void KJQMarkMatrixBoundDetector::CalcMeanValOfTwoSidesOfLine(const VT_LineSegmentEnhanced& line,
                                                             std::vector<VTPoint_<int>>& pixels, int depth,
                                                             const float* ratios, float* outer, float* inner,
                                                             std::vector<float>& outerByDepth,
                                                             std::vector<float>& innerByDepth)
{
    outerByDepth.clear();
    innerByDepth.clear();
    PixelsOf(line, pixels);
    std::vector<SideSums> perDepth;
    const std::vector<SideSums> sums =
        SampleSides(grayImage->GetMat(), pixels, SideStep(line.CalcAngle()), depth, &perDepth);
    auto level = [this](float m) { return isDotCode ? 255.0f - m : m; };
    std::vector<float> outerMeans, innerMeans;
    for (const SideSums& s : sums) {
        const float n = static_cast<float>(s.count);
        // A pixel without samples enters as gray 0 before level is applied, so it counts as 0
        // normally and as 255 for a dot code.
        outerMeans.push_back(level(s.count > 0 ? static_cast<float>(s.outer) / n : 0.0f));
        innerMeans.push_back(level(s.count > 0 ? static_cast<float>(s.inner) / n : 0.0f));
    }
    for (const SideSums& s : perDepth) {
        const float n = static_cast<float>(s.count);
        // -1 lies outside the gray range and marks a depth at which no pixel had both samples in
        // the image.
        outerByDepth.push_back(s.count > 0 ? level(static_cast<float>(s.outer) / n) : -1.0f);
        innerByDepth.push_back(s.count > 0 ? level(static_cast<float>(s.inner) / n) : -1.0f);
    }
    std::sort(outerMeans.begin(), outerMeans.end());
    std::sort(innerMeans.begin(), innerMeans.end());
    for (int j = 0; j < 2; ++j) {
        outer[j] = CalcMeanValOfVector(outerMeans, ratios[j]);
        inner[j] = CalcMeanValOfVector(innerMeans, ratios[j]);
    }
}

// Works on raw gray levels without the dot code inversion. The integer division drops fractions: a
// sum of 50 over 3 samples gives 16.
void KJQMarkMatrixBoundDetector::CalcMeanValOfTwoSidesOfLineSimple(const VT_LineSegmentEnhanced& line,
                                                                   std::vector<VTPoint_<int>>& pixels, int depth,
                                                                   float ratio, float& outer, float& inner)
{
    PixelsOf(line, pixels);
    const std::vector<SideSums> sums =
        SampleSides(grayImage->GetMat(), pixels, SideStep(line.CalcAngle()), depth, nullptr);
    std::vector<int> outerMeans, innerMeans;
    for (const SideSums& s : sums) {
        outerMeans.push_back(s.count > 0 ? s.outer / s.count : 0);
        innerMeans.push_back(s.count > 0 ? s.inner / s.count : 0);
    }
    std::sort(outerMeans.begin(), outerMeans.end());
    std::sort(innerMeans.begin(), innerMeans.end());
    outer = CalcMeanValOfVector(outerMeans, ratio);
    inner = CalcMeanValOfVector(innerMeans, ratio);
}

// Averages the strongest share of the per-pixel differences between the sides, so a few clear
// steps count even where the rest of the line is flat. ratio must not exceed 1, since it sets how
// many sorted entries are read.
float KJQMarkMatrixBoundDetector::CalcGradientOfTwoSidesOfLine(const VT_LineSegmentEnhanced& line,
                                                               std::vector<VTPoint_<int>>& pixels, int depth,
                                                               float ratio, bool useGray)
{
    PixelsOf(line, pixels);
    const VTRef<VTMatrix>& image = useGray ? grayImage : binaryImage;
    // Folding the angle by 180 may swap inner and outer, which does not matter here because the
    // difference is taken without its sign.
    const std::vector<SideSums> sums =
        SampleSides(image->GetMat(), pixels, SideStep(line.CalcAngle() % 180), depth, nullptr);
    std::vector<float> steps;
    for (const SideSums& s : sums)
        steps.push_back(s.count > 0 ? static_cast<float>(std::abs(s.inner - s.outer)) / static_cast<float>(s.count)
                                    : 0.0f);
    std::sort(steps.begin(), steps.end(), std::greater<float>());
    const int n = static_cast<int>(static_cast<float>(steps.size()) * ratio);
    // With ratio 0.1, 50 pixels average the 5 largest steps, while 9 pixels give n = 0 and a
    // gradient of 0 instead of a division by zero.
    if (n <= 0)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += steps[static_cast<size_t>(i)];
    return sum / static_cast<float>(n);
}

// Derives two results from the runs under the line: scores stored in line, written even when the
// line is rejected, and a verdict on whether the runs look like a row of separate marks.
bool KJQMarkMatrixBoundDetector::CalcScoreOfBoundaryInBinImg(LineSegmentInfos& line, bool darkMarks,
                                                            const std::vector<VTPoint_<int>>& markPoints,
                                                            int lineModuleSize, bool)
{
    std::vector<VTPoint_<int>> pixels;
    line.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
    const cv::Mat& image = binaryImage->GetMat();
    const int n = static_cast<int>(pixels.size());
    const int markValue = darkMarks ? 0 : 255;
    const int shortRun = std::max(4, MathUtils::round(static_cast<float>(n) / 40));
    std::vector<int> markRuns, gapRuns, markIndexes;
    int run = 0;
    bool inMark = false;
    // The extra step at i == n has no pixel and closes the last run. Pixels outside the image
    // count as gap.
    for (int i = 0; i <= n; ++i) {
        const VTPoint_<int>* p = i < n ? &pixels[static_cast<size_t>(i)] : nullptr;
        const bool mark = p && p->x >= 0 && p->y >= 0 && p->x < image.cols && p->y < image.rows &&
                          image.at<unsigned char>(p->y, p->x) == markValue;
        if (i > 0 && (i == n || mark != inMark)) {
            (inMark ? markRuns : gapRuns).push_back(run);
            run = 0;
        }
        if (i == n)
            break;
        if (mark)
            markIndexes.push_back(i);
        inMark = mark;
        ++run;
    }
    const float length = static_cast<float>(std::max(1, n));
    int shortRuns = 0, markPixels = 0, longRuns = 0;
    // The two limits are independent. With n = 70 shortRun is 4 and longRun 2, so a run of 3 adds
    // to both counters; with n = 280 they are 7 and 8, and a run of 8 adds to neither.
    const int longRun = std::max(2, MathUtils::round(static_cast<float>(n) / 35));
    for (int r : markRuns) {
        shortRuns += r <= shortRun ? 1 : 0;
        longRuns += r > longRun ? 1 : 0;
        markPixels += r;
    }
    int longestGap = gapRuns.empty() ? 0 : *std::max_element(gapRuns.begin(), gapRuns.end());
    if (longestGap <= 4)
        longestGap = 0;
    int gapPixels = 0;
    for (int r : gapRuns)
        gapPixels += r;
    const float markShare = static_cast<float>(markPixels) / length;
    // This is the mean gap length relative to the line, not the total gap share: ten gaps of 5
    // pixels on 100 pixels give 0.05.
    const float gapShare =
        gapRuns.empty() ? 0.0f : static_cast<float>(gapPixels) / static_cast<float>(gapRuns.size()) / length;
    float spread = 0.0f;
    // Pairs the first three mark pixels with the last three and averages their larger axis
    // distance. Requiring more than 6 keeps the two groups apart.
    if (markIndexes.size() > 6) {
        for (size_t j = 0; j < 3; ++j) {
            const VTPoint_<int>& a = pixels[static_cast<size_t>(markIndexes[j])];
            const VTPoint_<int>& b = pixels[static_cast<size_t>(markIndexes[markIndexes.size() - 1 - j])];
            spread += static_cast<float>(std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)));
        }
        spread = spread / 3 / length;
    }
    // Integer division, then limited to 1..3: a module size of 12 gives 2, and a mark point must
    // lie closer than that to count as near.
    const float tolerance = static_cast<float>(std::min(3, std::max(1, lineModuleSize / 5)));
    float sumDistance = 0.0f;
    int near = 0;
    for (const VTPoint_<int>& p : markPoints) {
        const float d = std::fabs(line.CalcDistanceToPoint(p));
        sumDistance += d;
        near += d < tolerance ? 1 : 0;
    }
    line.markBalance = markShare - gapShare;
    line.markRatioScore = 10 * markShare;
    // A near point gains 3, but each point costs 0.2 per pixel of distance. Four near points with
    // a total distance of 2 and a mark share of 0.5 score 12 + 5 - 0.4 = 16.6.
    line.score = 3.0f * static_cast<float>(near) + 10 * markShare - 0.2f * sumDistance;
    const float meanMarkRun =
        markRuns.empty() ? 0.0f : static_cast<float>(markPixels) / static_cast<float>(markRuns.size());
    if (markShare < 0.2f || spread < 0.3f)
        return false;
    // A solid line fails because it has one long run instead of five, and a speckled one because
    // of too many short runs or a mean run of 2.7 or less.
    return !(static_cast<float>(longestGap) > 0.6f * length || shortRuns > 8 || meanMarkRun <= 2.7f ||
             longRuns < 5);
}

}  // namespace kjq
}  // namespace veltrosan
