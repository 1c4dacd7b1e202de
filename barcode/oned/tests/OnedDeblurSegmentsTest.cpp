#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeblurRowFixtures.h"
#include "api/KJQ_CodeArea.h"
#include "oned/OneD_Debluring.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

class OnedDeblurSegments : public DeblurRowTest {};

struct Symbol {
    int type;
    const char* data;
};

const Symbol kSymbols[] = {
    {20, "DEBLUR-42"},         // Code 128
    {13, "501234567890"},      // EAN-13
    {8, "CODE39"},             // Code 39
    {29, "0950110153001"},     // DataBar Omnidirectional
};

int TotalModules(const GreyRow& row)
{
    int modules = 0;
    for (int r : row.moduleRuns)
        modules += r;
    return modules;
}

// Distance between the outer edges over the code's module count.
double EdgePitch(const OneD_Debluring& d, const GreyRow& row)
{
    const int n = RealSegments(d);
    return (d.segments[n - 1].endPos - d.segments[0].startPos) / d.imageScale / TotalModules(row);
}

// A module below four pixels enlarges the image once, one above ten halves
// it; every element of a blurred, noisy row stays a segment of its own.
TEST_F(OnedDeblurSegments, BlurredRowsGiveEveryElementAtTheRenderedPitch)
{
    for (const Symbol& symbol : kSymbols)
        for (double pixels : {1.5, 3.0, 6.0, 12.0})
            for (double sigma : {0.6, 0.8}) {
                // At 1.5 pixels a sigma of 0.8 module merges some one-module pairs.
                if (pixels < 2.0 && sigma > 0.7)
                    continue;
                GreyRowOptions options;
                options.pixelsPerModule = pixels;
                options.blurModules = sigma;
                options.noise = 0.3;
                const GreyRow row = Render(symbol.type, symbol.data, options);
                ASSERT_TRUE(row.grey) << symbol.data;
                const std::string where = std::string(symbol.data) + " at " + std::to_string(pixels) +
                                          " px, sigma " + std::to_string(sigma);
                OneD_Debluring d(row.grey);
                d.SplitBarSegments(false);
                ASSERT_EQ(RealSegments(d), static_cast<int>(row.moduleRuns.size())) << where;
                EXPECT_NEAR(EdgePitch(d, row), pixels, 0.1 * pixels) << where;
                EXPECT_NEAR(d.segments[0].startPos / d.imageScale, row.firstBarColumn, 0.75 * pixels + 1.0) << where;
                if (pixels < 2.0) {
                    EXPECT_GT(d.imageScale, 1.0f) << where;
                } else if (pixels == 6.0) {
                    EXPECT_FLOAT_EQ(d.imageScale, 1.0f) << where;
                } else if (pixels == 12.0) {
                    EXPECT_FLOAT_EQ(d.imageScale, 0.5f) << where;
                }
                EXPECT_EQ(d.GetImage()->cols(), static_cast<int>(row.grey->cols() * d.imageScale + 0.5f)) << where;
                for (const Bar& b : d.segments) {
                    EXPECT_EQ(b.origStartPos, b.startPos);
                    EXPECT_EQ(b.origEndPos, b.endPos);
                }
            }
}

// The enlargement runs once: a second estimate below the minimum is taken
// as it is, and the strict re-cut of split type 3 never rescales.
TEST_F(OnedDeblurSegments, RescalingHappensOnceAndNeverOnTheStrictCut)
{
    GreyRowOptions options;
    options.pixelsPerModule = 1.0;
    const GreyRow row = Render(20, "DEBLUR-42", options);
    ASSERT_TRUE(row.grey);
    OneD_Debluring d(row.grey);
    d.SplitBarSegments(false);
    ASSERT_EQ(RealSegments(d), static_cast<int>(row.moduleRuns.size()));
    EXPECT_GT(d.imageScale, 1.0f);
    EXPECT_LT(d.StatisticModuleSizeBySegment(d.segments, false, false, 0.0f, 0.2f), d.minModuleSize);
    EXPECT_EQ(d.scaleFactor, static_cast<int>(d.imageScale));

    const VTMatrix* image = d.GetImage().get();
    const float scale = d.imageScale;
    d.splitType = 3;
    d.SplitBarSegments(false);
    EXPECT_EQ(d.GetImage().get(), image);
    EXPECT_FLOAT_EQ(d.imageScale, scale);
    EXPECT_GT(RealSegments(d), 0);
}

// The finder hints of a DataBar row give the module size; after the halving
// of a large row they must still land on the finder.
TEST_F(OnedDeblurSegments, DataBarHintsApplyAfterTheHalving)
{
    GreyRowOptions options;
    options.pixelsPerModule = 12.0;
    options.blurModules = 0.6;
    const GreyRow row = Render(29, "0950110153001", options);
    ASSERT_TRUE(row.grey);
    // The left finder follows the guard bar and the first character.
    const int finder = 9;
    double column = row.firstBarColumn;
    for (int i = 0; i < finder; ++i)
        column += row.moduleRuns[i] * options.pixelsPerModule;
    column += row.moduleRuns[finder] * options.pixelsPerModule / 2.0;
    const int w = row.grey->cols();
    const int h = row.grey->rows();
    KJQ_CodeArea zone(w, h);
    const VTPoint_<int> corners[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    zone.SetVertices(corners);
    zone.formatContainer.locatedType = LBF_GS1_DATABAR;
    zone.dataBarInfo.rowCount = 1;
    zone.dataBarInfo.rowPatterns[0].count = 1;
    zone.dataBarInfo.rowPatterns[0].patterns[0].selectedRowIndex = 0;
    zone.dataBarInfo.rowPatterns[0].patterns[0].rowPositions[0] =
        static_cast<std::uint8_t>(column * 100.0 / (w - 1) + 0.5);

    OneD_Debluring d(row.grey);
    d.codeArea = &zone;
    d.dataBarRow = 0;
    d.SplitBarSegments(false);
    ASSERT_FLOAT_EQ(d.imageScale, 0.5f);
    ASSERT_EQ(RealSegments(d), static_cast<int>(row.moduleRuns.size()));
    const float hinted = d.StatisticModuleSizeBySegment(d.segments, false, false, 0.0f, 0.2f);
    EXPECT_NEAR(hinted / d.imageScale, options.pixelsPerModule, 0.1 * options.pixelsPerModule);
    // The finder alone decides: a hint on the guard bar (no five elements
    // before it fit) abandons the hint estimate.
    zone.dataBarInfo.rowPatterns[0].patterns[0].selectedRowIndex = 4;
    zone.dataBarInfo.rowPatterns[0].patterns[0].rowPositions[4] =
        static_cast<std::uint8_t>((row.firstBarColumn + 2.0 * options.pixelsPerModule) * 100.0 / (w - 1) + 0.5);
    const float general = d.StatisticModuleSizeBySegment(d.segments, false, false, 0.0f, 0.2f);
    d.codeArea = nullptr;
    EXPECT_FLOAT_EQ(general, d.StatisticModuleSizeBySegment(d.segments, false, false, 0.0f, 0.2f));
}

}  // namespace
