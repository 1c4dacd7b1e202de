/*
 * Checks a bound adjuster's measuring steps and a run noise filter against fixed numbers. The
 * adjuster tests draw a binary image, lay a four-corner zone over it, wrap the zone in a bounds
 * record and give record and image to a new adjuster, whose results are compared. Zone fields such
 * as mode, module size and side flags steer the outcome, and some tests change them between calls
 * on one adjuster. The filter test renders a real barcode instead, salts one pixel row and expects
 * the original run lengths back.
 */
#include <gtest/gtest.h>

#include "falvex/KJQ_ProbeLineInfoStatistics.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "scanlocators/bounds/BdAdjusterBase.h"
#include "testsupport/SymbolPage.h"

#include "BoundTestSupport.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A 100 x 100 image with bars, a zone (20,20)..(80,80) and the module size
// from three horizontal scan lines at y = 65, 50 and 35 between edges 3 and 1.
struct BarsCase {
    const char* name;
    bool tallBarAtEnd;  // a bar on the y = 65 line reaching the right edge
    // Goes into the zone's locationMode: 4 is the statistics mode with result 0, while 16 lets the
    // runs decide.
    int mode;
    float expected;
    int maxRun;
};

TEST(LinearBoundMeasure, SimilarModuleSizeFromScanLines)
{
    // The first two rows sit on either side of the switch from mean to sorted pick. The run that
    // reaches the right edge is not counted: y = 50 gives 10, 4, 16 and 6 and drops the last 25.
    // With the same on y = 35 and only 10 and 4 on y = 65, the sum is 36 + 36 + 14 = 86.
    const BarsCase cases[] = {
        // 4 + 4 + 2 runs: their mean, 86 / 10.
        {"ten runs", false, 16, 8.6f, 16},
        // 4 + 4 + 3 runs: sorted 4 4 4 6 6 10 10 10 16 16 36, index 7 plus 1.
        {"eleven runs", true, 16, 11.0f, 36},
        // Statistics zones take no mean.
        {"ten runs, statistics", false, 4, 0.0f, 16},
    };
    for (const BarsCase& c : cases) {
        cv::Mat m(100, 100, CV_8UC1, cv::Scalar(0));
        // Filled rectangles include both corners, so this bar is 4 px wide and crosses all three
        // scan lines; the next, 6 px wide, ends at y = 55 and misses y = 65.
        cv::rectangle(m, cv::Point(30, 20), cv::Point(33, 80), cv::Scalar(255), cv::FILLED);
        cv::rectangle(m, cv::Point(50, 30), cv::Point(55, 55), cv::Scalar(255), cv::FILLED);
        // Ends the gap on y = 65 at x = 69, which makes it a counted run of 36 and the new
        // maximum; the bar itself is the uncounted last run.
        if (c.tallBarAtEnd)
            cv::rectangle(m, cv::Point(70, 60), cv::Point(80, 70), cv::Scalar(255), cv::FILLED);
        const VTMatrix image(m);
        const VTPoint_<int> v[4] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
        auto zone = boundtest::zoneOn(100, 100, v);
        zone->formatContainer.locatedType = LBF_ONED;
        zone->locationMode = c.mode;
        AreaBoundsInfo bounds(zone.get());
        VTRef<BdAdjusterBase> adjuster(new BdAdjusterBase(&bounds, &image));
        const int sides[2] = {3, 1};
        int maxRun = 0;
        EXPECT_FLOAT_EQ(adjuster->CalcSimilar1DModuleSize(sides, &maxRun), c.expected) << c.name;
        // The longest run is reported even in the statistics row, where the returned size is 0.
        EXPECT_EQ(maxRun, c.maxRun) << c.name;
    }
}

TEST(LinearBoundMeasure, SimilarModuleSizeWithoutRuns)
{
    const VTMatrix blank = boundtest::squareImage(100, 100, 0, 0, -1, -1);
    // An edge outside the image that runs parallel to the border it would
    // be brought onto.
    const VTPoint_<int> outside[4] = {{-5, 20}, {80, 20}, {80, 80}, {-5, 80}};
    auto zone = boundtest::zoneOn(100, 100, outside);
    AreaBoundsInfo bounds(zone.get());
    VTRef<BdAdjusterBase> adjuster(new BdAdjusterBase(&bounds, &blank));
    const int sides[2] = {3, 1};
    EXPECT_FLOAT_EQ(adjuster->CalcSimilar1DModuleSize(sides, nullptr), -1.0f);

    // Inside the image but nothing to cross: -1, or 0 at once for statistics.
    const VTPoint_<int> v[4] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
    auto plain = boundtest::zoneOn(100, 100, v);
    AreaBoundsInfo plainBounds(plain.get());
    VTRef<BdAdjusterBase> plainAdjuster(new BdAdjusterBase(&plainBounds, &blank));
    EXPECT_FLOAT_EQ(plainAdjuster->CalcSimilar1DModuleSize(sides, nullptr), -1.0f);
    // The adjuster already exists, so the changed mode has to be read from the zone at call time.
    plain->locationMode = 4;
    EXPECT_FLOAT_EQ(plainAdjuster->CalcSimilar1DModuleSize(sides, nullptr), 0.0f);

    // An edge end outside on a slanted edge is pulled onto the border.
    cv::Mat m(100, 100, CV_8UC1, cv::Scalar(0));
    // The bar spans the full height so that scan lines meet it wherever the cut edge ends up.
    cv::rectangle(m, cv::Point(30, 0), cv::Point(33, 99), cv::Scalar(255), cv::FILLED);
    const VTMatrix bars(m);
    // Edge 3 runs from (-10, 80) to (10, 20) and meets the border x = 0 at y = 50.
    const VTPoint_<int> slanted[4] = {{10, 20}, {80, 20}, {80, 80}, {-10, 80}};
    auto cut = boundtest::zoneOn(100, 100, slanted);
    AreaBoundsInfo cutBounds(cut.get());
    VTRef<BdAdjusterBase> cutAdjuster(new BdAdjusterBase(&cutBounds, &bars));
    EXPECT_GT(cutAdjuster->CalcSimilar1DModuleSize(sides, nullptr), 0.0f);
}

struct DataBarCase {
    const char* name;
    int outermostX;  // the largest-position finder point, on y = 40
    bool reversed;
    int status;
    // In pixels, measured inward from edge 1, so a point past the edge gives a negative value.
    int distance;
};

TEST(LinearBoundMeasure, DataBarLeftRightStatusByFinderDistance)
{
    const DataBarCase cases[] = {
        {"16 modules inside edge 1", 268, false, 3, 32},
        {"25 modules inside", 250, false, 2, 50},
        {"10 modules inside", 280, false, 1, 20},
        {"beyond the edge", 310, false, 1, -10},
        // Reversed: edge 1 takes the smallest-position point at x = 50.
        {"reversed", 268, true, 2, 250},
    };
    for (const DataBarCase& c : cases) {
        const VTPoint_<int> v[4] = {{20, 20}, {300, 20}, {300, 60}, {20, 60}};
        auto zone = boundtest::zoneOn(400, 100, v);
        // Scales distances to modules: 300 - 268 = 32 px is 16 modules, status 3, while 50 px is
        // 25 modules, status 2.
        zone->moduleSize = 2.0f;
        zone->dataBarInfo.isFlipped = c.reversed;
        zone->dataBarInfo.rowCount = 1;
        DataBarRow& row = zone->dataBarInfo.rowPatterns[0];
        row.count = 2;
        // Positions rank the finder points, not x: 40 is the largest, so its end point is measured
        // from edge 1. Reversed, position 10 at x = 50 is taken, giving 300 - 50 = 250.
        row.patterns[0].startPosition = 10;
        row.patterns[0].startPoint = VTPoint_<int>(50, 40);
        row.patterns[0].endPosition = 20;
        row.patterns[0].endPoint = VTPoint_<int>(70, 40);
        row.patterns[1].startPosition = 30;
        row.patterns[1].startPoint = VTPoint_<int>(200, 40);
        row.patterns[1].endPosition = 40;
        row.patterns[1].endPoint = VTPoint_<int>(c.outermostX, 40);
        const VTMatrix image = boundtest::squareImage(400, 100, 0, 0, -1, -1);
        AreaBoundsInfo bounds(zone.get());
        VTRef<BdAdjusterBase> adjuster(new BdAdjusterBase(&bounds, &image));
        // Index 0 belongs to edge 1, index 1 to edge 3. No case expects -1, so an entry left
        // unwritten shows up.
        int status[2] = {-1, -1}, distance[2] = {-1, -1};
        adjuster->JudgeDatabarLeftRightBdStatus(zone.get(), status, distance);
        EXPECT_EQ(status[0], c.status) << c.name;
        EXPECT_EQ(distance[0], c.distance) << c.name;
    }
}

TEST(LinearBoundMeasure, DataBarStatusNeedsModuleSizeAndSideFlags)
{
    const VTPoint_<int> v[4] = {{20, 20}, {300, 20}, {300, 60}, {20, 60}};
    auto zone = boundtest::zoneOn(400, 100, v);
    zone->dataBarInfo.rowCount = 1;
    zone->dataBarInfo.rowPatterns[0].count = 1;
    zone->dataBarInfo.rowPatterns[0].patterns[0].startPosition = 5;
    zone->dataBarInfo.rowPatterns[0].patterns[0].startPoint = VTPoint_<int>(60, 40);
    zone->dataBarInfo.rowPatterns[0].patterns[0].endPosition = 9;
    zone->dataBarInfo.rowPatterns[0].patterns[0].endPoint = VTPoint_<int>(250, 40);
    const VTMatrix image = boundtest::squareImage(400, 100, 0, 0, -1, -1);
    AreaBoundsInfo bounds(zone.get());
    VTRef<BdAdjusterBase> adjuster(new BdAdjusterBase(&bounds, &image));
    int status[2], distance[2];
    adjuster->JudgeDatabarLeftRightBdStatus(zone.get(), status, distance);
    EXPECT_EQ(status[0], 0);  // no module size
    zone->moduleSize = 2.0f;
    // The point at x = 250 lies 50 px, or 25 modules, inside edge 1, so a status of 0 now comes
    // from the flag and not from the distance.
    zone->sideFlags[1] = zone->sideFlags[3] = false;
    adjuster->JudgeDatabarLeftRightBdStatus(zone.get(), status, distance);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 0);
    zone->sideFlags[3] = true;
    adjuster->JudgeDatabarLeftRightBdStatus(zone.get(), status, distance);
    EXPECT_EQ(status[0], 0);
    // The smallest-position point lies 20 modules inside edge 3.
    EXPECT_EQ(status[1], 3);
    // 60 - 20 = 40 px, at 2 px a module.
    EXPECT_EQ(distance[1], 40);
}

std::vector<int> Lengths(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs)
{
    std::vector<int> lengths;
    for (const auto& run : runs)
        lengths.push_back(run.length);
    return lengths;
}

TEST(LinearBoundMeasure, NoiseFilterGivesBackTheCleanCode128Row)
{
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.options = "-b 20 --height=10";
    request.data = "BOUNDS-47";
    request.moduleSize = 6;  // --scale=3
    request.pageWidth = 700;
    request.pageHeight = 120;
    request.left = 40;
    request.top = 30;
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(page.page.empty()) << "zint or convert failed";
    cv::Mat bin = symboltools::binarize(page.page);
    const int y = request.top + page.inkSize.height / 2;
    // The line starts and ends 30 px outside the symbol, so its first and last runs are
    // background.
    const VTPoint_<int> from(10, y), to(request.left + page.inkSize.width + 30, y);
    // The clone keeps the clean image apart from bin, whose pixels are changed below.
    const VTMatrix clean(bin.clone());
    VT_BinaryImageProbeLine::ParameterObject cleanParams(&clean, from, to);
    const auto cleanRuns = VT_BinaryImageProbeLine(cleanParams, 0).GetSegmentInfoVector();
    ASSERT_GT(cleanRuns.size(), 40u);

    // Salt: flip one pixel in the middle of every third run.
    int flipped = 0;
    // Skips the two background runs. As colours alternate, the odd step salts bars and gaps in
    // turn and leaves two whole runs between salted ones.
    for (size_t i = 1; i + 1 < cleanRuns.size(); i += 3) {
        const auto& run = cleanRuns[i];
        const int x = run.startPixel.x + run.length / 2;
        bin.at<unsigned char>(y, x) = run.color == 255 ? 0 : 255;
        ++flipped;
    }
    const VTMatrix noisy(bin);
    VT_BinaryImageProbeLine::ParameterObject noisyParams(&noisy, from, to);
    auto runs = VT_BinaryImageProbeLine(noisyParams, 0).GetSegmentInfoVector();
    // Each flipped pixel splits its run into three, which adds two; this proves the salt is there
    // before the filter runs.
    ASSERT_EQ(runs.size(), cleanRuns.size() + 2 * flipped);
    // For a 6 px module this is 2, above the 1 px salt and well below the narrowest real run.
    const int third = static_cast<int>(std::lround(page.moduleSize / 3.0f));
    // The filter edits the runs in place and returns how many it removed, so it must come before
    // the length comparison.
    EXPECT_EQ(KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(runs, third, third), flipped);
    EXPECT_EQ(Lengths(runs), Lengths(cleanRuns));
}

}  // namespace
