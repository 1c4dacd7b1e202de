// The pattern check through a centre against a plain reference: every
// crossing line probed in its round, the kept lines filtered by module size
// and averaged. The check itself keeps its lines in short records and stops
// a round once too few lines are left; neither may change what it decides
// or measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>

#include "QrTestImages.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "twod/detector/FinderPatternFinder.h"

using namespace zxing::qrcode;
using veltrosan::VT_LineSegmentEnhanced;
using veltrosan::VTMatrix;
using veltrosan::VTPoint_;
using veltrosan::VTRef;

namespace {

// One accepted crossing line. Centres are positions along the line, negative where not measured;
// kind is 5 for a full match and 3 for dark, light, dark through the inner ring.
struct Line {
    float score;
    float centres[3];
    float moduleSize;
    int kind;
};

// The average over one axis's lines. Each centre has its own count because a line may leave one
// unmeasured; a count of 0 leaves that centre at 0.
struct Axis {
    float score = 0.0f;
    float moduleSize = 0.0f;
    float centres[3] = {0.0f, 0.0f, 0.0f};
    int centreCounts[3] = {0, 0, 0};
    bool five = false;
};

struct Reference {
    bool passed = false;
    Axis horizontal, vertical;
    float score = 0.0f;
};

// The reference size sits at 70% of the sorted list, and lines more than 8% away from it go. Sizes
// 3.0, 3.9, 4.0, 4.1, 4.2 give index 3, so 4.1 is the reference, about 3.77 to 4.43 is kept and
// 3.0 is dropped. The reference line itself stays, so a filled list never becomes empty.
void FilterByModuleSize(std::vector<Line>& lines)
{
    if (lines.empty())
        return;
    // Combine adds floats in this order and the results are compared exactly, so lines of equal
    // size must keep their probing order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.moduleSize < b.moduleSize; });
    const float reference = lines[static_cast<size_t>(0.7 * static_cast<double>(lines.size()))].moduleSize;
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [reference](const Line& l) {
                                   return l.moduleSize < 0.92f * reference || l.moduleSize > 1.08f * reference;
                               }),
                lines.end());
}

Axis Combine(const std::vector<Line>& lines)
{
    Axis axis;
    // A kind 3 line counts a tenth less when the threshold is set, yet enters the average with its
    // full score. At 0.9 it counts 0.81 against a kind 5 line at 0.85, so the threshold is 0.8 x
    // 0.85 = 0.68.
    float best = 0.0f;
    for (const Line& l : lines)
        best = std::max(best, l.kind == 3 ? 0.9f * l.score : l.score);
    const float threshold = std::max(0.8f * best, 0.55f);
    float scoreSum = 0.0f, sizeSum = 0.0f, centreSums[3] = {0.0f, 0.0f, 0.0f};
    int contributors = 0;
    for (const Line& l : lines) {
        if (l.score < threshold)
            continue;
        ++contributors;
        scoreSum += l.score;
        sizeSum += l.moduleSize;
        for (int k = 0; k < 3; ++k) {
            // Unmeasured centres are negative and would pull the average down; a centre at exactly
            // 0 is left out too.
            if (l.centres[k] > 0) {
                centreSums[k] += l.centres[k];
                ++axis.centreCounts[k];
            }
        }
        // Only a line that reached the threshold can set this, so a weak kind 5 line does not help
        // the axis.
        axis.five = axis.five || l.kind == 5;
    }
    if (contributors > 0) {
        axis.score = scoreSum / static_cast<float>(contributors);
        axis.moduleSize = sizeSum / static_cast<float>(contributors);
    }
    for (int k = 0; k < 3; ++k)
        axis.centres[k] = axis.centreCounts[k] > 0 ? centreSums[k] / static_cast<float>(axis.centreCounts[k]) : 0.0f;
    return axis;
}

// Makes a size ratio count alike in both directions: 1.25 and 0.8 both give 0.8.
float Fold(float r)
{
    return r > 1.0f ? 1.0f / r : r;
}

// The check as first written: both rounds probe all their lines.
Reference Check(FinderPatternFinder& prober, int w, int h, float cx, float cy, float msX, float msY)
{
    // Line offsets in modules from the centre: the first five belong to the first round, the last
    // four to the second.
    const float offsets[9] = {0.0f, 1.0f, -1.0f, 2.2f, -2.1f, 0.6f, -0.6f, 1.9f, -1.8f};
    auto clampTo = [](int v, int hi) { return std::min(std::max(v, 0), hi); };
    // Rounds the distance before applying the sign, so both sides round alike. With 4 pixel
    // modules, -2.1 is a distance of 8.4, which gives 8 pixels back.
    auto offsetLine = [](int base, float offset, float ms) {
        const int step = static_cast<int>(std::fabs(offset) * ms + 0.5f);
        return offset < 0 ? base - step : base + step;
    };
    auto edgeMode = [](int start, int end, int last) -> char { return start == 0 ? 1 : end == last ? 2 : 0; };
    // Probes reach 5.5 modules to each side, past the 3.5 of a pattern seven modules wide, and are
    // cut at the image border.
    const int left = clampTo(static_cast<int>(cx - 5.5f * msX), w - 1);
    const int right = clampTo(static_cast<int>(cx + 5.5f * msX), w - 1);
    const int top = clampTo(static_cast<int>(cy - 5.5f * msY), h - 1);
    const int bottom = clampTo(static_cast<int>(cy + 5.5f * msY), h - 1);
    std::vector<Line> lists[2];
    auto probe = [&](int first, int last) {
        for (int axis = 0; axis < 2; ++axis) {
            if (axis == 1 && lists[0].empty())
                return;
            const float ms = axis == 0 ? msX : msY;
            for (int l = first; l <= last; ++l) {
                VTPoint_<int> from, to;
                char mode = 0;
                if (axis == 0) {
                    const int row = offsetLine(static_cast<int>(cy + 0.5f), offsets[l], msY);
                    // Rows off the image are skipped rather than moved to the border, which could
                    // count one row several times.
                    if (row < 0 || row >= h)
                        continue;
                    from = VTPoint_<int>(left, row);
                    to = VTPoint_<int>(right, row);
                    mode = edgeMode(left, right, w - 1);
                } else {
                    const int column = offsetLine(static_cast<int>(cx + 0.5f), offsets[l], msX);
                    if (column < 0 || column >= w)
                        continue;
                    from = VTPoint_<int>(column, top);
                    to = VTPoint_<int>(column, bottom);
                    mode = edgeMode(top, bottom, h - 1);
                }
                Line line{};
                char kind = 0;
                OneDimensionPatternInfo info;
                line.score = prober.FindProbeLineSatisifyQRPatternRatioIntervalPts(
                    VT_LineSegmentEnhanced(from, to), line.centres, line.moduleSize, kind, 7.0f * ms, axis, mode, info);
                line.kind = kind;
                // The measured size may differ from the expected one within limits: for 4 pixels,
                // 2.8 to 6 is accepted.
                if (line.score >= 0.55f && line.moduleSize >= 0.7f * ms && line.moduleSize <= 1.5f * ms)
                    lists[axis].push_back(line);
            }
        }
    };
    Reference r;
    probe(0, 4);
    // An axis with nothing after the first five lines ends the check; the second round is not
    // tried.
    if (lists[0].empty() || lists[1].empty())
        return r;
    FilterByModuleSize(lists[0]);
    FilterByModuleSize(lists[1]);
    // One short axis is enough to probe the extra lines on both. They join the lines that survived
    // and the reference size is taken anew, so a line kept before may now go, while one dropped
    // before does not return.
    if (lists[0].size() < 3 || lists[1].size() < 3) {
        probe(5, 8);
        FilterByModuleSize(lists[0]);
        FilterByModuleSize(lists[1]);
        const size_t nh = lists[0].size(), nv = lists[1].size();
        // Three lines on each axis are enough, and so are 1 and 4; 2 and 2 are not.
        if (!((nh >= 3 && nv >= 3) || (nh >= 1 && nv >= 1 && nh + nv >= 5)))
            return r;
    }
    r.horizontal = Combine(lists[0]);
    r.vertical = Combine(lists[1]);
    if (!r.horizontal.five && !r.vertical.five)
        return r;
    const cv::Point2f centres[3] = {
        {r.horizontal.centres[0], r.vertical.centres[0]},
        {r.horizontal.centres[1], r.vertical.centres[1]},
        r.horizontal.centreCounts[2] > 0 && r.vertical.centreCounts[2] > 0
            ? cv::Point2f(r.horizontal.centres[2], r.vertical.centres[2])
            : cv::Point2f(-1.0f, -1.0f)};
    auto distance = [&](const cv::Point2f& p) { return std::sqrt((p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy)); };
    int choice = distance(centres[1]) <= distance(centres[0]) ? 1 : 0;
    if (distance(centres[2]) <= distance(centres[choice]))
        choice = 2;
    const float d = distance(centres[choice]);
    const float limit = 0.6f * (r.horizontal.moduleSize + r.vertical.moduleSize);
    const cv::Point2f& c = centres[0];
    const bool inside = c.x >= -0.5f && c.y >= -0.5f && c.x <= static_cast<float>(w) - 0.5f &&
                        c.y <= static_cast<float>(h) - 0.5f;
    if (d > limit || !inside)
        return r;
    r.passed = true;
    // d is at most limit here, so the distance part lies between 0.2 and 0.4. With d = 0, both
    // sizes exact and line scores of 0.9, the sum is 0.4 + 0.3 + 0.27 = 0.97.
    r.score = 0.4f * (1.0f - d / (2.0f * limit)) +
              0.3f * (Fold(r.horizontal.moduleSize / msX) + Fold(r.vertical.moduleSize / msY)) / 2.0f +
              0.3f * (r.horizontal.score + r.vertical.score) / 2.0f;
    return r;
}

// Both ways of checking every centre of a grid over the image, at the
// module sizes given; returns how many passed.
int CompareOverGrid(const VTRef<VTMatrix>& image, const std::vector<float>& sizes, int step)
{
    FinderPatternFinder finder(image, false);
    FinderPatternFinder prober(image, false);
    const int w = image->cols(), h = image->rows();
    int passed = 0;
    for (float ms : sizes) {
        for (int y = 0; y < h; y += step) {
            for (int x = 0; x < w; x += step) {
                // The fractions bring rounding into play: the middle column probed is x, while the
                // middle row is y + 1.
                const float cx = static_cast<float>(x) + 0.3f, cy = static_cast<float>(y) + 0.6f;
                const float msY = 1.1f * ms;
                const Reference expected = Check(prober, w, h, cx, cy, ms, msY);
                QRPatternInfoByHorVerScan out;
                const bool found = finder.CheckIsQRPatternByCenterPtsAndMoudleSize(out, cx, cy, ms, msY);
                EXPECT_EQ(expected.passed, found) << "centre " << cx << ", " << cy << " module " << ms;
                if (!found || !expected.passed)
                    continue;
                ++passed;
                EXPECT_EQ(expected.horizontal.moduleSize, out.horizontal.moduleSize);
                EXPECT_EQ(expected.vertical.moduleSize, out.vertical.moduleSize);
                EXPECT_EQ(expected.horizontal.score, out.horizontal.score);
                EXPECT_EQ(expected.vertical.score, out.vertical.score);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(expected.horizontal.centres[k], out.horizontal.centres[k]);
                    EXPECT_EQ(expected.vertical.centres[k], out.vertical.centres[k]);
                }
                EXPECT_EQ(expected.score, out.score);
            }
        }
    }
    return passed;
}

}  // namespace

TEST(QRFinderPatternCheck, DecidesAndMeasuresAsEveryLineProbed)
{
    // Turned symbols: the true patterns pass, and lines near them pass or
    // fail in every round.
    for (double degrees : {0.0, 9.0, 33.0}) {
        SCOPED_TRACE(degrees);
        const qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(3, degrees);
        ASSERT_TRUE(symbol.image && !symbol.image->empty()) << "qrencode failed";
        const float ms = static_cast<float>(symbol.pixelsPerModule);
        // A count above 0 shows that measurements were compared and not just refusals.
        EXPECT_GT(CompareOverGrid(symbol.image, {ms, 0.8f * ms}, 2), 0);
    }
    // Binarised noise: almost every check ends in the second round.
    cv::Mat noise(90, 110, CV_8UC1);
    // The upper bound is exclusive, so the fill gives 0 and 1, and the fixed seed repeats the same
    // noise each run.
    cv::RNG(5).fill(noise, cv::RNG::UNIFORM, 0, 2);
    noise *= 255;
    CompareOverGrid(veltrosan::MakeRef<VTMatrix>(noise), {1.0f, 1.4f, 2.3f}, 1);
}
