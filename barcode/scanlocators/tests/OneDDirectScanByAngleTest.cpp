/*
 * Draws bar and space runs on a page tilted by five degrees and checks how the locator grows a
 * matched six-run core outwards along two slanted lines. SlantedCode keeps the axes it drew with,
 * so a pixel the locator returns can be projected back to a run offset and compared with the
 * lists. Extend keeps the order the call needs: match both lines against the core, take corners,
 * widths and threshold from them, then extend and copy out the results. One test varies what ends
 * the walk on the right, the other counts ratio violations on the left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/VTContourImg.h"
#include "scanlocators/KJQ1DDirectScanLocator.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

constexpr double kDegrees = 5.0;
constexpr int kHeight = 60;
// Bar first; 2 (3 + 9) = 24 is the quiet-zone threshold.
const std::vector<int> kCore = {3, 3, 9, 3, 3, 9};
// The core continued cyclically to eight entries: after its closing 9 come its first two runs
// again, 3 and 3.
int g_ring[8] = {3, 3, 9, 3, 3, 9, 3, 3};

// Colour is not stored, it follows from position: a list keeps its intended colours only if the
// number of runs before it has the right parity. The ten left runs are even in number, so the core
// after them starts on a bar.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Runs (bar first) drawn from along-offset 0 along a direction tilted by
// kDegrees, kHeight pixels across.
struct SlantedCode {
    // The default initialisers of origin, u and v run before this body, so At works inside it.
    // With the origin at column 40 the tilt moves the lower left corner to about 34.8, which still
    // leaves more background than the threshold of 24.
    SlantedCode(const std::vector<int>& runs, int width) : bin(kHeight + 100, width, CV_8U, cv::Scalar(0))
    {
        float along = 0.0f;
        bool bar = true;
        for (int w : runs) {
            if (bar) {
                // Four fractional bits: corners are passed in sixteenths of a pixel, so the
                // slanted edges are not first snapped to whole pixels.
                const int shift = 4;
                auto fixed = [&](float a, float c) {
                    const cv::Point2f p = At(a, c);
                    return cv::Point(static_cast<int>(std::lround(p.x * 16)), static_cast<int>(std::lround(p.y * 16)));
                };
                const cv::Point quad[4] = {fixed(along, 0), fixed(along + w, 0), fixed(along + w, kHeight),
                                           fixed(along, kHeight)};
                cv::fillConvexPoly(bin, quad, 4, cv::Scalar(255), cv::LINE_8, shift);
            }
            along += static_cast<float>(w);
            bar = !bar;
        }
    }
    cv::Point2f At(float along, float across) const
    {
        return origin + along * u + across * v;
    }
    float AlongOf(const VTPoint_<int>& p) const
    {
        // Inverse of At for the along part: u and v are perpendicular unit vectors, so the
        // projection on u drops whatever the point has across.
        const cv::Point2f d = cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y)) - origin;
        return d.dot(u);
    }
    cv::Mat bin;
    cv::Point2f origin{40.0f, 40.0f};
    cv::Point2f u{static_cast<float>(std::cos(kDegrees * M_PI / 180)), static_cast<float>(std::sin(kDegrees * M_PI / 180))};
    // Must stay declared after u, since members are initialised in declaration order and this one
    // reads u.
    cv::Point2f v{-u.y, u.x};
};

VTPoint_<int> Pixel(const cv::Point2f& p)
{
    return VTPoint_<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

// If a line does not match the core, ok and fail both stay false and the lists stay empty, so a
// caller can tell that from a ratio failure, which sets fail.
struct Extension {
    bool ok = false;
    bool fail = false;
    VTPoint_<int> corners[4];
    std::vector<std::vector<int>> rowRuns;
    std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>> ends;
};

// The verification's hand-over: two lines across the core at 3/8 and 5/8 of
// the height, matched against the core as the reference window, then
// extended outward from the pixels beside their windows.
Extension Extend(const SlantedCode& code, float coreStart, bool checkRatios)
{
    VTContourImg image(MakeRef<VTMatrix>(code.bin));
    KJQ1DDirectScanLocator locator(&image, false, false);
    OneDBaseLineSegmentsInfo info;
    info.runWidths = g_ring;
    info.windowWidth = std::accumulate(kCore.begin(), kCore.end(), 0);
    const float coreEnd = coreStart + static_cast<float>(info.windowWidth);
    VTPoint_<int> pts[2][2];
    int widths[2][6], threshold = 0;
    Extension e;
    for (int k = 0; k < 2; ++k) {
        // Gives 22.5 and 37.5 of the 60 pixels across.
        const float across = kHeight * (k == 0 ? 3.0f : 5.0f) / 8.0f;
        // Starts and ends two pixels outside the core, so the line also cuts into the neighbouring
        // runs and the match has to find the window's own ends.
        const VT_LineSegmentEnhanced line(Pixel(code.At(coreStart - 2, across)), Pixel(code.At(coreEnd + 2, across)));
        int width = 0, sum = 0;
        if (!locator.IsOneLineAgreeCodeCharacter(line, &info, pts[k], widths[k], &width, nullptr, false, &sum))
            return e;
        // Each line reports its own threshold; the larger one serves both.
        threshold = std::max(threshold, width);
    }
    // The corners go round the quadrilateral: first line start and end, then second line end and
    // start. The sides are therefore 0 to 1 and 3 to 2.
    e.corners[0] = pts[0][0];
    e.corners[1] = pts[0][1];
    e.corners[2] = pts[1][1];
    e.corners[3] = pts[1][0];
    // Starts as true so that the false expected below can only come from the call.
    bool realigned = true;
    // Passed in as the request to check ratios and read back as the verdict.
    e.fail = checkRatios;
    e.ok = locator.ExtendOneDShortBoundaryByAngle(e.corners, e.rowRuns, widths, threshold, true, realigned, e.fail,
                                                  nullptr);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_FALSE(realigned);
    e.ends = locator.directDecodeRowEnds;
    return e;
}

}  // namespace

TEST(OneDDirectScanByAngle, EndsOfTheSides)
{
    // Nearest the core first: space, bar, ... ending on a bar.
    const std::vector<int> leftNear = {3, 6, 3, 3, 6, 3, 3, 3, 3, 6};
    const std::vector<int> left(leftNear.rbegin(), leftNear.rend());
    const std::vector<int> right = {3, 6, 3, 3, 9, 3, 3, 3, 6, 3, 3};
    const float coreStart = static_cast<float>(std::accumulate(left.begin(), left.end(), 0));
    const float coreEnd = coreStart + 30.0f;
    const float rightEnd = coreEnd + static_cast<float>(std::accumulate(right.begin(), right.end(), 0));
    struct Case {
        const char* name;
        std::vector<int> beyond;  // runs after the right list, a space first
        int width;                // 0: room for a quiet zone
        size_t rightRuns;         // runs kept on the right
    };
    // The border through the middle of the third bar after the right list,
    // half way across.
    const SlantedCode plain({}, 1);
    // The list ends at 39 + 30 + 45 = 114 and the cut lies 24 further, at 138. Half way across,
    // that is column 40 + 137.5 - 2.6, rounded to 175. Two whole bars with their spaces survive,
    // hence four extra runs; the cut bar and the space before it are dropped.
    const int cutAt = static_cast<int>(std::lround(plain.At(rightEnd + 3 + 6 + 3 + 6 + 3 + 3, kHeight / 2.0f).x));
    const Case cases[] = {
        {"quiet zones", {}, 0, right.size()},
        {"a black area", {3, 40}, 0, right.size()},
        {"cut by the image border", {3, 6, 3, 6, 3, 6, 3, 6, 3, 6}, cutAt, right.size() + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SlantedCode code(Join({left, kCore, right, c.beyond}), c.width > 0 ? c.width : 600);
        const Extension e = Extend(code, coreStart, false);
        ASSERT_TRUE(e.ok);
        std::vector<int> kept(right.begin(), right.end());
        for (size_t i = right.size(); i < c.rightRuns; ++i)
            kept.push_back(c.beyond[i - right.size()]);
        // For the 40 pixel bar, wider than the threshold of 24, this is still the end of the right
        // list: neither that bar nor the space before it is kept.
        const float end = coreEnd + static_cast<float>(std::accumulate(kept.begin(), kept.end(), 0));
        // Corners on the outermost pixels of the first and last bar.
        for (const int k : {0, 3})
            EXPECT_NEAR(code.AlongOf(e.corners[k]), 0.5f, 1.5f) << "corner " << k;
        for (const int k : {1, 2})
            EXPECT_NEAR(code.AlongOf(e.corners[k]), end - 0.5f, 1.5f) << "corner " << k;
        ASSERT_EQ(e.ends.size(), 2u);
        EXPECT_EQ(e.ends[0].first, e.corners[0]);
        EXPECT_EQ(e.ends[0].second, e.corners[1]);
        EXPECT_EQ(e.ends[1].first, e.corners[3]);
        EXPECT_EQ(e.ends[1].second, e.corners[2]);
        const std::vector<int> all = Join({left, kCore, kept});
        ASSERT_EQ(e.rowRuns.size(), 2u);
        for (const std::vector<int>& runs : e.rowRuns) {
            ASSERT_EQ(runs.size(), all.size());
            for (size_t i = 0; i < runs.size(); ++i)
                EXPECT_LE(std::abs(runs[i] - all[i]), 1) << "run " << i;
        }
    }
}

TEST(OneDDirectScanByAngle, RatioViolationsOnTheFirstLine)
{
    const std::vector<int> right = {3, 6, 3, 3, 9, 3, 3, 3, 6, 3, 3};
    // Two violating pairs are tolerated, the third makes the checked call fail.
    for (const int violations : {2, 3}) {
        // Left pairs nearest the core first (space, bar): (22, 2), drawn
        // about (21, 3), violates.
        std::vector<int> leftNear;
        for (int i = 0; i < 4; ++i) {
            // A space of 22 stays below the threshold of 24, so it counts as a bad ratio and does
            // not end the walk as a quiet zone.
            leftNear.push_back(i < violations ? 22 : 3);
            leftNear.push_back(i < violations ? 2 : 3);
        }
        const std::vector<int> left(leftNear.rbegin(), leftNear.rend());
        const float coreStart = static_cast<float>(std::accumulate(left.begin(), left.end(), 0));
        const SlantedCode code(Join({left, kCore, right}), 600);
        for (const bool check : {true, false}) {
            SCOPED_TRACE(std::to_string(violations) + (check ? " checked" : " unchecked"));
            const Extension e = Extend(code, coreStart, check);
            // Without the check, three violations must pass too. A core that did not match is also
            // caught: it leaves fail false and rowRuns empty.
            EXPECT_EQ(e.fail, check && violations == 3);
            if (e.fail)
                EXPECT_FALSE(e.ok);
            else
                EXPECT_FALSE(e.rowRuns.empty());
        }
    }
}
