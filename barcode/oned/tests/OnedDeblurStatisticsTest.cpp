#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeblurRowFixtures.h"
#include "api/KJQModuleLoader.h"
#include "api/KJQ_CodeArea.h"
#include "oned/OneD_Debluring.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

class OnedDeblurStatistics : public DeblurRowTest {};

const char* const kEan = "501234567890";

TEST_F(OnedDeblurStatistics, EanGuardsGiveTheModuleAndInkSpreadItsSign)
{
    struct Case {
        const char* magick;
        double sigma;
        double tolerance;  // share of the module
        int amendSign;     // spaces minus bars: ink spread makes it negative
    };
    // Blur draws the edges of one-module guards apart whatever their ink,
    // so the spread is read on sharp renderings.
    const Case cases[] = {
        {"", 0.0, 0.05, 0},
        {"", 0.6, 0.1, 0},
        {"-morphology Erode Rectangle:3x1", 0.0, 0.1, -1},
        {"-morphology Dilate Rectangle:3x1", 0.0, 0.1, 1},
    };
    for (const Case& c : cases) {
        GreyRowOptions options;
        options.pixelsPerModule = 6.0;
        options.blurModules = c.sigma;
        options.magick = c.magick;
        const GreyRow row = Render(13, kEan, options);
        ASSERT_TRUE(row.grey);
        const std::string where = std::string(c.magick) + " sigma " + std::to_string(c.sigma);
        OneD_Debluring d(row.grey);
        d.SplitBarSegments(false);
        ASSERT_EQ(RealSegments(d), 59) << where;
        d.targetFormat = 160;
        const float module = d.StatisticModuleSizeByFormatType(d.segments) / d.imageScale;
        EXPECT_NEAR(module, options.pixelsPerModule, c.tolerance * options.pixelsPerModule) << where;
        EXPECT_EQ(d.targetFormat, 160u) << where;
        if (c.amendSign != 0)
            EXPECT_GT(d.blackWhiteAmend * c.amendSign, 1.0f) << where;
        else
            EXPECT_LT(std::fabs(d.blackWhiteAmend), 1.0f) << where;

        // The guard statistics of a count that is no EAN-13 drop the target.
        std::vector<Bar> shorter(d.segments.begin() + 2, d.segments.end());
        EXPECT_FLOAT_EQ(d.StatisticModuleSizeByFormatType(shorter), -1.0f) << where;
        EXPECT_EQ(d.targetFormat, 0u) << where;
    }
}

TEST_F(OnedDeblurStatistics, EdgeSteepnessTellsSharpFromBlurred)
{
    GreyRowOptions options;
    options.pixelsPerModule = 6.0;
    options.noise = 0.3;
    const GreyRow sharp = Render(13, kEan, options);
    options.blurModules = 1.0;
    const GreyRow blurred = Render(13, kEan, options);
    ASSERT_TRUE(sharp.grey && blurred.grey);
    OneD_Debluring a(sharp.grey);
    a.SplitBarSegments(false);
    EXPECT_FALSE(a.NeedSplitSmallPeak());
    EXPECT_GE(a.edgeSteepness, 75);
    OneD_Debluring b(blurred.grey);
    b.SplitBarSegments(false);
    EXPECT_TRUE(b.NeedSplitSmallPeak());
    EXPECT_LT(b.edgeSteepness, 75);
    EXPECT_GE(b.edgeSteepness, 0);
    EXPECT_LT(b.maxPeakLevel, a.maxPeakLevel);
    EXPECT_GT(b.minValleyLevel, a.minValleyLevel);
}

// Bars of a few grey levels: too faint for a profile peak, so the
// steepness stays unknown and the gradient threshold sits at its floor,
// which a peak-to-valley step of 4 passes and one of 2 does not.
TEST(OnedDeblurFaintBars, UnknownSteepnessLeavesTheThresholdAtItsFloor)
{
    struct Case {
        int contrast;
        bool cut;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        auto image = MakeRef<VTMatrix>(30, 200, CV_8UC1, 200, true);
        const int bars = 9;
        for (int k = 0; k < bars; ++k)
            for (int y = 0; y < 30; ++y)
                for (int x = 40 + 12 * k; x < 46 + 12 * k; ++x)
                    image->GetMat().at<unsigned char>(y, x) = static_cast<unsigned char>(200 - c.contrast);
        OneD_Debluring d(image);
        d.SplitBarSegments(false);
        EXPECT_EQ(d.edgeSteepness, -1) << c.contrast;
        EXPECT_EQ(RealSegments(d), c.cut ? 2 * bars - 1 : 0) << c.contrast;
        EXPECT_FLOAT_EQ(d.imageScale, 1.0f) << c.contrast;
    }
}

TEST(OnedDeblurFormats, SegmentCountsNameTheirFormats)
{
    struct Case {
        int count;
        std::vector<int> formats;
    };
    const Case cases[] = {
        {59, {160, 1}}, {33, {256}}, {27, {16}}, {19, {2, 4, 1}}, {49, {2, 4, 1}}, {12, {}}, {67, {2, 4, 16}},
    };
    for (const Case& c : cases) {
        std::vector<int> formats{99};
        GetPossibleFormatBySegmentCount(formats, c.count);
        std::vector<int> expected{99};
        expected.insert(expected.end(), c.formats.begin(), c.formats.end());
        EXPECT_EQ(formats, expected) << c.count;
    }
}

TEST(OnedDeblurFormats, TrimmedMeansOfSortedLists)
{
    EXPECT_FLOAT_EQ(CalcFloatSetAverVal({}, 0.0f, 0.2f), -1.0f);
    const std::vector<float> widths{1, 2, 3, 4, 5, 6, 7, 8, 9, 30};
    EXPECT_FLOAT_EQ(CalcFloatSetAverVal(widths, 0.1f, 0.3f), 3.0f);  // indices 1..3
    EXPECT_FLOAT_EQ(CalcFloatSetAverVal(widths, 0.9f, 2.0f), 30.0f);
    float mean = 0.0f;
    float deviation = 0.0f;
    CalcFloatSetAverAndVar(widths, mean, deviation, 0.0f, 0.5f);  // indices 0..5
    EXPECT_FLOAT_EQ(mean, 3.5f);
    EXPECT_FLOAT_EQ(deviation, 1.5f);
    CalcFloatSetAverAndVar(widths, mean, deviation, -1.0f, 0.5f);  // the whole list
    EXPECT_FLOAT_EQ(mean, 7.5f);
}

TEST(OnedDeblurFormats, DirectionComesFromTheFormatScores)
{
    std::vector<OnedFormatInfo> infos(3);
    infos[0].format = 2;
    infos[0].directionScore[0] = 5;
    infos[0].directionScore[1] = 3;
    infos[1].format = 1;
    infos[1].directionScore[0] = 10;  // too weak to vote
    infos[1].directionScore[1] = 15;
    infos[2].format = 1;
    infos[2].directionScore[0] = 12;
    infos[2].directionScore[1] = 40;
    OneD_Debluring d(MakeRef<VTMatrix>(4, 4, CV_8UC1, 255, true));
    EXPECT_EQ(d.GetSpecifiedFormatDir(), 0);
    d.formatInfos = &infos;
    d.targetFormat = 2;
    EXPECT_EQ(d.GetSpecifiedFormatDir(), 1);
    d.targetFormat = 1;
    d.formatTypeApplied = true;
    EXPECT_EQ(d.GetSpecifiedFormatDir(), -1);
    EXPECT_FALSE(d.formatTypeApplied);
    d.targetFormat = 4;
    EXPECT_EQ(d.GetSpecifiedFormatDir(), 0);
    d.targetFormat = 160;
    EXPECT_EQ(d.GetSpecifiedFormatDir(), 0);
}

// The limit search runs on a crop with quiet zones and the digits below the
// bars; its outer edges are the outer edges of the bars.
TEST_F(OnedDeblurStatistics, CodeLimitsAreTheOuterBarEdges)
{
    struct Case {
        int type;
        const char* data;
        double sigma;
    };
    // A blurred EAN-13 keeps its leading digit, which stands in the quiet
    // zone, closer than the gap rule tells from a space; EAN-8 has none.
    const Case cases[] = {
        {20, "LIMITS-2024", 0.0}, {20, "LIMITS-2024", 0.5}, {13, kEan, 0.0}, {10, "1234567", 0.0}, {10, "1234567", 0.5},
    };
    for (const Case& c : cases) {
        GreyRowOptions options;
        options.pixelsPerModule = 3.0;
        options.blurModules = c.sigma;
        options.quietModules = 10;
        options.text = true;
        const GreyRow row = Render(c.type, c.data, options);
        ASSERT_TRUE(row.grey);
        const std::string where = std::string(c.data) + " sigma " + std::to_string(c.sigma);
        std::vector<int> edges;
        ASSERT_TRUE(segmentGrad(row.grey.get(), edges, row.grey->cols(), row.grey->cols() / 2)) << where;
        ASSERT_GE(edges.size(), 3u) << where;
        // A rising step at k darkens column k + 1; a falling one ends at k.
        EXPECT_NEAR(edges.front() + 1, row.firstBarColumn, 1.0) << where;
        EXPECT_NEAR(edges.back() + 1, row.lastBarColumn, 1.0) << where;
    }
    std::vector<int> edges{5};
    auto blank = MakeRef<VTMatrix>(20, 100, CV_8UC1, 255, true);
    EXPECT_FALSE(segmentGrad(blank.get(), edges, 100, 50));
    EXPECT_TRUE(edges.empty());
}

// The table's deblur entries work on a real object: parameters land in it,
// and a row whose module counts cannot be assigned fails rather than
// reporting an empty success.
TEST_F(OnedDeblurStatistics, EntryTableDeblurEntriesWorkOnARealInstance)
{
    KJQModuleLoader::m_Instance.Init();
    KJQModuleLoader& table = KJQModuleLoader::m_Instance;
    EXPECT_FALSE(table.KJQ_InitDeblurInstance(VTRef<VTMatrix>()));

    GreyRowOptions options;
    options.pixelsPerModule = 4.0;
    options.blurModules = 0.6;
    const GreyRow row = Render(29, "0950110153001", options);
    ASSERT_TRUE(row.grey);
    entry::ObjectRef instance = table.KJQ_InitDeblurInstance(row.grey);
    auto* deblur = dynamic_cast<OneD_Debluring*>(instance.get());
    ASSERT_NE(deblur, nullptr);
    EXPECT_EQ(deblur->GetImage().get(), row.grey.get());

    table.KJQ_SetDeblurParameters(instance, 3.0f, -1.0f, 0.2f, -0.5f);
    EXPECT_FLOAT_EQ(deblur->minModuleSize, 3.0f);
    EXPECT_FLOAT_EQ(deblur->moduleSizeLowRatio, 0.1f);
    EXPECT_FLOAT_EQ(deblur->moduleSizeHighRatio, 0.2f);
    EXPECT_FLOAT_EQ(deblur->gradHeightFactor, 0.25f);

    KJQ_CodeArea zone(row.grey->cols(), row.grey->rows());
    std::vector<DeblurResultUnit> units(1);
    units[0].barSize = 42;
    std::vector<DeblurResultCandidateUnit> candidates;
    int moduleSize = 17;
    EXPECT_EQ(table.KJQ_Deblur1DInstance(instance, &zone, 0, units, candidates, moduleSize), 0);
    // Without the driver's reset the segments share their border columns.
    EXPECT_NEAR(moduleSize, options.pixelsPerModule, 2.0);
    ASSERT_FALSE(units.empty());
    for (const DeblurResultUnit& u : units)
        EXPECT_NE(u.barSize, 42);
    EXPECT_EQ(RealSegments(*deblur), static_cast<int>(row.moduleRuns.size()));
    EXPECT_EQ(deblur->maxBarModules, 8);
    EXPECT_EQ(deblur->maxSpaceModules, 8);
    EXPECT_EQ(deblur->codeArea, &zone);
}

}  // namespace
