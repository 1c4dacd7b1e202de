/*
 * Checks how KJQOnedDecoder measures the module size of linear barcodes from run widths, and what
 * it derives from that size. A percentile window over the widths gives the size of one set; the
 * statistic over mProbeRows does this by quarter of the code and by colour, and leaves its results
 * in mQuarterModuleSizes and mModuleSizeStatus. Averages, pattern match size, amendments and final
 * score are worked out from those fields, so their tests write the fields by hand. The fixture
 * tests render symbols with zint instead; there the row numbers have to be set before the rows are
 * made, and the rows before the statistic runs.
 */
#include <cmath>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/WidthHistogram.h"
#include "oned/tests/OnedTestDecoder.h"
#include "oned/tests/ZintLinearSymbols.h"
#include "ostrune/MathUtils.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// Second index of mQuarterModuleSizes: even fields are spaces, odd ones bars. Code 128 fills the
// module pair and Code 39 the wide and narrow pairs; a field the statistic doesn't write holds -1.
constexpr int kSpaceModule = 0, kBarModule = 1, kSpaceWide = 2, kBarWide = 3, kSpaceNarrow = 4, kBarNarrow = 5;

TEST(OnedWindowSize, TenWidthsAreMeasuredNineAreNot)
{
    // Both pointers can stay null, because the call measures the widths handed to it and takes
    // just the format from the decoder.
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_93;
    // -7 is no possible size, so an output left alone can be told from one written as 0. Nine
    // widths must leave it, ten must replace it.
    float size = -7.0f;
    decoder.StatisticModuleSizeForSingleSegmentSet(std::vector<int>(9, 4), size, true, 20, false, -1.0f, false);
    EXPECT_FLOAT_EQ(size, -7.0f);
    decoder.StatisticModuleSizeForSingleSegmentSet(std::vector<int>(10, 4), size, true, 20, false, -1.0f, false);
    EXPECT_FLOAT_EQ(size, 4.0f);
    // A window the widths all fall out of gives 0, not 0/0.
    size = -7.0f;
    // Twelve widths are enough to measure, but a minimum width of 5 shuts out every 4 among them.
    decoder.StatisticModuleSizeForSingleSegmentSet(std::vector<int>(12, 4), size, true, 20, false, 5.0f, false);
    EXPECT_FLOAT_EQ(size, 0.0f);
}

TEST(OnedWindowSize, LowPercentilesOfMixedWidths)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    // There are 50 threes, 30 sixes and 20 nines, 100 widths together, so a count is also a
    // percentile: the threes end at the 50th and the sixes at the 80th.
    std::vector<int> widths;
    for (int i = 0; i < 100; ++i)
        widths.push_back(i < 50 ? 3 : (i < 80 ? 6 : 9));
    // With fromTop the percent is counted from the widest end, so 15 means the 85th percentile. A
    // minWidth of -1 sets no lower limit.
    struct Case {
        std::uint64_t format;
        int percent;
        bool fromTop;
        float minWidth;
        float expected;
    };
    // The low window of Code 39 reaches ten sixes past the threes: (150 + 60) / 60 = 3.5. In the
    // wide one 4.5 keeps the threes out, and 30 sixes with 15 nines give (180 + 135) / 45 = 7. At
    // 20 percent Code 93 and Code 128 stay within the threes.
    const std::vector<Case> cases = {
        {BF_CODE_93, 20, false, -1.0f, 3.0f},
        {BF_CODE_39, 30, false, -1.0f, (50 * 3 + 10 * 6) / 60.0f},  // window up to the 60th percentile
        {BF_CODE_39, 15, true, 4.5f, (30 * 6 + 15 * 9) / 45.0f},     // the wide window round the 85th
        {BF_CODE_128, 20, false, -1.0f, 3.0f},
    };
    for (const Case& c : cases) {
        decoder.mBarcodeFormat = c.format;
        float size = -1.0f;
        decoder.StatisticModuleSizeForSingleSegmentSet(widths, size, true, c.percent, c.fromTop, c.minWidth, false);
        EXPECT_NEAR(size, c.expected, 0.01f) << c.format << " " << c.percent;
    }
}

TEST(OnedWindowSize, FewWideElementsHint)
{
    // One decoder serves the three calls on purpose: mFewWideElements is expected false, then
    // true, then false, and nothing in the test resets it, so the last call has to clear what the
    // second one set.
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_39;
    std::vector<int> narrowOnly(40, 3);
    float size = 0.0f;
    decoder.StatisticModuleSizeForSingleSegmentSet(narrowOnly, size, false, 30, false, -1.0f, true);
    EXPECT_FALSE(decoder.mFewWideElements);  // the window holds 60 of 100
    // More than 80 in 100 widths inside the window: few wide elements.
    decoder.mBarcodeFormat = BF_CODE_93;
    decoder.StatisticModuleSizeForSingleSegmentSet(narrowOnly, size, false, 80, false, -1.0f, true);
    EXPECT_TRUE(decoder.mFewWideElements);
    // Half of these widths are nines. A minimum width of 4.5 lets at most those 20 of 40 into the
    // window, which is far from the 80 in 100 that raise the hint.
    std::vector<int> mixed;
    for (int i = 0; i < 40; ++i)
        mixed.push_back(i % 2 ? 3 : 9);
    decoder.StatisticModuleSizeForSingleSegmentSet(mixed, size, true, 15, true, 4.5f, true);
    EXPECT_FALSE(decoder.mFewWideElements);
}

// The quarters of the probe rows are pooled as sums of their width
// histograms: a sum must measure as the joined widths do, whichever part
// holds the widest width and with zero widths among them.
TEST(OnedWindowSize, PooledHistogramsMeasureAsTheJoinedWidths)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_39;
    struct Case {
        std::vector<int> a, b;
    };
    // Joined, the pairs hold 15, 12, 14 and 12 widths, so each reaches the ten that a measurement
    // needs. A case with fewer would leave both sizes at -1 and fail the check for a size above 0.
    const std::vector<Case> cases = {
        {{3, 3, 4, 9, 3, 10, 3, 3}, {3, 4, 3, 3, 9, 9, 40}},  // the second holds the quiet zone
        {{3, 3, 9, 3, 9, 30, 3, 3, 9, 3}, {4, 4}},            // the first holds it
        {{0, 3, 3, 0, 9, 3, 9, 3}, {3, 9, 3, 0, 9, 3}},        // zero widths
        {{}, {3, 3, 9, 3, 9, 3, 3, 9, 3, 9, 3, 3}},            // one part empty
    };
    for (const Case& c : cases) {
        std::vector<int> joined = c.a;
        joined.insert(joined.end(), c.b.begin(), c.b.end());
        // The total has to count zero widths too. The third pair has 8 + 6 = 14 entries, three of
        // them zero, and a sum that dropped those would take its percentiles from another count
        // than the joined widths do.
        const WidthHistogram pooled = WidthHistogram(c.a) + WidthHistogram(c.b);
        EXPECT_EQ(pooled.total, static_cast<int>(joined.size()));
        for (const auto& [percent, fromTop, minWidth] :
             {std::tuple<int, bool, float>{20, false, -1.0f}, {30, false, -1.0f}, {15, true, 4.5f}}) {
            float fromWidths = -1.0f, fromPool = -1.0f;
            decoder.StatisticModuleSizeForSingleSegmentSet(joined, fromWidths, true, percent, fromTop, minWidth,
                                                           false);
            decoder.StatisticModuleSizeForSingleSegmentSet(pooled, fromPool, true, percent, fromTop, minWidth, false);
            EXPECT_GT(fromWidths, 0.0f) << percent;
            EXPECT_FLOAT_EQ(fromPool, fromWidths) << percent << " " << fromTop;
        }
    }
    // Widths that count but fall in no bin measure as missing.
    WidthHistogram negative;
    for (int i = 0; i < 12; ++i)
        negative.Add(-1);
    // Twelve counted entries pass the minimum of ten, so the -7 has to be overwritten. If it
    // stayed, the set would have been taken for one too small to measure.
    float size = -7.0f;
    decoder.StatisticModuleSizeForSingleSegmentSet(negative, size, false, 20, false, -1.0f, false);
    EXPECT_FLOAT_EQ(size, 0.0f);
}

TEST(OnedTwoSets, UniformWithinAQuarterOfTheSmaller)
{
    // count is the size of each set. Without vector data 175 widths each are compared but 174 are
    // not: the call then returns false and leaves -5 in both outputs, so false alone doesn't mean
    // that a common size was found. With mFromVectorData set, 174 and even 20 are enough.
    struct Case {
        int a, b;
        size_t count;
        bool vectorData;
        bool differ;
        float outA, outB;
    };
    // Widths in tenths: 100 and 124 are 0.24 apart, 100 and 126 0.26.
    const std::vector<Case> cases = {
        {100, 124, 175, false, false, 112.0f, 112.0f},
        {100, 126, 175, false, true, 100.0f, 126.0f},
        {100, 126, 174, false, false, -5.0f, -5.0f},
        {100, 126, 174, true, true, 100.0f, 126.0f},
        {124, 100, 20, true, false, 112.0f, 112.0f},
    };
    for (const Case& c : cases) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = BF_CODE_93;
        decoder.mFromVectorData = c.vectorData;
        float a = -5.0f, b = -5.0f;
        // The call returns true when the sets differ, and each output then holds its own set's
        // size. When they agree both outputs get the joint mean, (100 + 124) / 2 = 112, in
        // whichever order the sets are given.
        EXPECT_EQ(decoder.JudgeIfTwoSegmentSetHasUniformModuleSize(std::vector<int>(c.count, c.a),
                                                                   std::vector<int>(c.count, c.b), a, b, false, true),
                  c.differ)
            << c.b << " " << c.count;
        EXPECT_FLOAT_EQ(a, c.outA);
        EXPECT_FLOAT_EQ(b, c.outB);
    }
}

TEST(OnedQuarterStatistics, IndustrialFillsNoSpaceFields)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_INDUSTRIAL_25;
    std::vector<int> widths;
    // Every fourth run is 9 and the others 3. Those wide runs all have even indexes, so one colour
    // mixes wide and narrow in equal parts while the other is 3 throughout.
    for (int i = 0; i < 60; ++i)
        widths.push_back(i % 4 == 0 ? 9 : 3);
    for (int r = 0; r < 8; ++r)
        decoder.mProbeRows.push_back(decoder.CreateRowDecoder(widths, false));
    for (bool byColour : {false, true}) {
        decoder.StatisticOnedModuleSize(byColour, nullptr, false, nullptr, false);
        for (int q = 0; q < 4; ++q) {
            EXPECT_FLOAT_EQ(decoder.mQuarterModuleSizes[q][kSpaceNarrow], -1.0f);
            EXPECT_FLOAT_EQ(decoder.mQuarterModuleSizes[q][kSpaceWide], -1.0f);
            EXPECT_FLOAT_EQ(decoder.mQuarterModuleSizes[q][kSpaceModule], -1.0f);
            EXPECT_GT(decoder.mQuarterModuleSizes[q][kBarNarrow], 0.0f);
        }
        // With the space fields at -1 the average for spaces has to be 0, not a mean of the
        // markers. The bars average to their narrow width, 3, although half of one colour's runs
        // may be 9.
        EXPECT_FLOAT_EQ(decoder.GetAverModuleSize(0, -1), 0.0f);
        EXPECT_NEAR(decoder.GetAverModuleSize(1, -1), 3.0f, 0.01f);
    }
}

// A DataBar zone is cropped to its symbol, so a row's first and last runs
// are cut by the crop: whatever their widths, the quarters measure the same.
// Other formats count them like any run.
TEST(OnedQuarterStatistics, DataBarLeavesTheRowsEndRunsOut)
{
    struct Case {
        std::uint64_t format;
        bool endsCount;
    };
    for (const Case c : {Case{BF_GS1_DATABAR_EXPANDED_STACKED, false}, Case{BF_CODE_128, true}}) {
        for (bool byColour : {false, true}) {
            // Ten runs of 3 and 6 pixels between end runs of the given width:
            // a short row, where the end runs are a sixth of each end quarter.
            const auto quarters = [&](int endWidth) {
                // Each width gets a new decoder, so no rows or quarter values carry over from the
                // thin ends to the wide ones.
                KJQOnedDecoder decoder(nullptr, nullptr);
                decoder.mBarcodeFormat = c.format;
                std::vector<int> widths = {endWidth};
                for (int i = 0; i < 10; ++i)
                    widths.push_back(i % 3 == 0 ? 6 : 3);
                widths.push_back(endWidth);
                for (int r = 0; r < 6; ++r)
                    decoder.mProbeRows.push_back(decoder.CreateRowDecoder(widths, false));
                decoder.StatisticOnedModuleSize(byColour, nullptr, false, nullptr, false);
                // The 4 x 6 fields are laid out in one vector, -1 markers included, so two results
                // can be compared as a whole.
                std::vector<float> values;
                for (const auto& q : decoder.mQuarterModuleSizes)
                    values.insert(values.end(), std::begin(q), std::end(q));
                return values;
            };
            // The inner runs are 3 and 6, so ends of 1 lie below them and ends of 40 far above.
            // Ends that count must change at least one field for Code 128; for DataBar not a
            // single field may move.
            const std::vector<float> thin = quarters(1), wide = quarters(40);
            if (c.endsCount)
                EXPECT_NE(thin, wide) << c.format << " " << byColour;
            else
                EXPECT_EQ(thin, wide) << c.format << " " << byColour;
        }
    }
}

TEST(OnedQuarterStatistics, PatternMatchSizeNeedsAUniformCodeAboveThreePixels)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    decoder.mNormalizeLength = 400;
    // Both colours of the four quarters get the same value, so the size and mModuleSizeStatus can
    // be varied independently of each other.
    auto setModules = [&](float v) {
        for (auto& q : decoder.mQuarterModuleSizes)
            q[kSpaceModule] = q[kBarModule] = v;
    };
    // Here 0 stands for no usable size: 3 pixels is still too small, since the module has to be
    // above 3.
    setModules(3.0f);
    EXPECT_FLOAT_EQ(decoder.GetPatternMatchModuleSize(false, -1, -1), 0.0f);
    setModules(4.0f);
    EXPECT_FLOAT_EQ(decoder.GetPatternMatchModuleSize(false, -1, -1), 4.0f);
    // The normalised size is in ten-thousandths of mNormalizeLength: 4 of 400 pixels is 4 * 10000
    // / 400 = 100.
    EXPECT_FLOAT_EQ(decoder.GetPatternMatchModuleSize(true, -1, -1), 100.0f);
    // Either of the bits 2 and 4 is enough to refuse a size for the whole code, although the
    // fields still hold a uniform 4.
    for (int status : {2, 4}) {
        decoder.mModuleSizeStatus = status;
        EXPECT_FLOAT_EQ(decoder.GetPatternMatchModuleSize(false, -1, -1), 0.0f);
    }
    // Bit 1 says that bars and spaces differ. Naming one colour in the second argument still gets
    // a size, because no common size for both is needed then.
    decoder.mModuleSizeStatus = 1;
    EXPECT_TRUE(decoder.IsBlackWhiteModuleSizeDiff());
    EXPECT_FLOAT_EQ(decoder.GetPatternMatchModuleSize(false, 0, -1), 4.0f);
}

TEST(OnedQuarterStatistics, AveragesBySelector)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    // One row for each quarter, spaces first, then bars. The narrow fields get the same values
    // plus 1, so a result shows which pair it came from. The -1 markers turn into 0 there, and
    // those may not count as sizes either.
    const float modules[4][2] = {{2, 6}, {4, -1}, {8, 10}, {-1, 12}};
    for (int q = 0; q < 4; ++q) {
        decoder.mQuarterModuleSizes[q][kSpaceModule] = modules[q][0];
        decoder.mQuarterModuleSizes[q][kBarModule] = modules[q][1];
        decoder.mQuarterModuleSizes[q][kSpaceNarrow] = modules[q][0] + 1;
        decoder.mQuarterModuleSizes[q][kBarNarrow] = modules[q][1] + 1;
    }
    decoder.mBarcodeFormat = BF_CODE_128;
    // Spaces are 2, 4 and 8, and the expected 3 is the mean of 2 and 4 with 8 left out. Bars are
    // 6, 10 and 12, and (10 + 12) / 2 = 11 leaves out the 6. Selector 2 takes both colours and
    // leaves nothing out: 2 + 4 + 8 + 6 + 10 + 12 = 42 over six sizes is 7.
    EXPECT_FLOAT_EQ(decoder.GetAverModuleSize(0, -1), 3.0f);
    EXPECT_FLOAT_EQ(decoder.GetAverModuleSize(1, -1), 11.0f);
    EXPECT_FLOAT_EQ(decoder.GetAverModuleSize(2, -1), 42.0f / 6.0f);
    decoder.mBarcodeFormat = BF_CODE_32;  // averaged as a two-width format
    // Taken from the narrow fields, this is (3 + 5) / 2 = 4 for spaces and (11 + 13) / 2 = 12 for
    // bars.
    EXPECT_FLOAT_EQ(decoder.GetAverModuleSize(0, -1), 4.0f);
    EXPECT_FLOAT_EQ(decoder.GetAverModuleSize(1, -1), 12.0f);
    decoder.mBarcodeFormat = BF_PHARMACODE_ONE_TRACK;
    for (auto& q : decoder.mQuarterModuleSizes)
        q[kSpaceModule] = q[kBarModule] = -1.0f;
    // The narrow fields still hold their sizes here, so a 0 also shows that this format is
    // averaged from the module fields.
    EXPECT_FLOAT_EQ(decoder.GetAverModuleSize(-1, -1), 0.0f);
}

TEST(OnedQuarterStatistics, EanHalvesGetTheirOwnAmendment)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_EAN_13;
    decoder.mNormalizeLength = 500;
    // The amendment is half of space minus bar, negative where bars are too wide. Over the whole
    // code the spaces average 4 and the bars 5.5, so both entries are (4 - 5.5) / 2 = -0.75.
    const float spaces[4] = {3, 3, 5, 5}, bars[4] = {5, 5, 6, 6};
    for (int q = 0; q < 4; ++q) {
        decoder.mQuarterModuleSizes[q][kSpaceModule] = spaces[q];
        decoder.mQuarterModuleSizes[q][kBarModule] = bars[q];
    }
    decoder.mModuleSizeStatus = 1;
    decoder.GetAmendedVal();
    EXPECT_FLOAT_EQ(decoder.mBarSpaceAmend[0], -0.75f);
    EXPECT_FLOAT_EQ(decoder.mBarSpaceAmend[1], -0.75f);
    // Status 3 adds bit 2 to the colour bit, and each half is then amended from its own two
    // quarters: (3 - 5) / 2 = -1 and (5 - 6) / 2 = -0.5.
    decoder.mModuleSizeStatus = 3;
    // The returned pointer is untyped and the argument decides what it points to: floats in pixels
    // for false, ints in normalised units for true. The cast has to match the argument, or the
    // bits are read as the wrong type.
    auto* amend = static_cast<float*>(decoder.GetBlackWhiteAmendedVal(false));
    EXPECT_FLOAT_EQ(amend[0], -1.0f);
    EXPECT_FLOAT_EQ(amend[1], -0.5f);
    // Values written by hand test the conversion apart from the calculation: 2.5 * 10000 / 500 =
    // 50 and 1 * 10000 / 500 = 20.
    decoder.mBarSpaceAmend[0] = 2.5f;
    decoder.mBarSpaceAmend[1] = 1.0f;
    auto* normalised = static_cast<int*>(decoder.GetBlackWhiteAmendedVal(true));
    EXPECT_EQ(normalised[0], 50);
    EXPECT_EQ(normalised[1], 20);
    // Industrial 2 of 5 gets no correction.
    KJQOnedDecoder industrial(nullptr, nullptr);
    industrial.mBarcodeFormat = BF_INDUSTRIAL_25;
    industrial.mModuleSizeStatus = 1;
    // By the rule for EAN these sizes would give (2 - 6) / 2 = -2, so the 0 below can't come from
    // equal bars and spaces.
    industrial.mQuarterModuleSizes[0][kSpaceNarrow] = 2.0f;
    industrial.mQuarterModuleSizes[0][kBarNarrow] = 6.0f;
    industrial.GetAmendedVal();
    EXPECT_FLOAT_EQ(industrial.mBarSpaceAmend[0], 0.0f);
}

TEST(OnedQuarterStatistics, FinalScoreScaledBySmallModules)
{
    // The decoders in the loop are given a pointer to this area, so it has to live longer than
    // they do.
    KJQ_CodeArea area(100, 40);
    area.moduleSize = 1.5f;
    // factor is what mScoreFactor must hold afterwards. It stays at the first 0.75 even where the
    // score itself is scaled two or three times.
    struct Case {
        std::uint64_t format;
        int score, expected;
        float factor;
    };
    // Average module 1.5 (no decode rows): d = 0.75.
    const std::vector<Case> cases = {
        {BF_CODE_39, 80, 45, 0.75f},   // 80 * .75 = 60, then * .75 again
        {BF_CODE_39, 100, 56, 0.75f},  // 75, then 75 * .75
        {BF_CODE_39, 40, 16, 0.75f},   // 30 -> 22 (< 60 and b < 4), then 16
        {BF_CODE_128, 80, 80, 1.0f},
        {BF_GS1_DATABAR_LIMITED, 80, 80, 1.0f},
    };
    for (const Case& c : cases) {
        KJQOnedDecoder decoder(nullptr, &area, nullptr);
        decoder.mBarcodeFormat = c.format;
        // Both the narrow and the module fields are filled, so two-width and other formats alike
        // find an average of 1.5.
        for (auto& q : decoder.mQuarterModuleSizes)
            q[kSpaceNarrow] = q[kBarNarrow] = q[kSpaceModule] = q[kBarModule] = 1.5f;
        int score = c.score;
        decoder.AdjustFinalScoreByModuleSize(score, {13, 13, 13});
        EXPECT_EQ(score, c.expected) << c.format << " " << c.score;
        EXPECT_FLOAT_EQ(decoder.mScoreFactor, c.factor);
    }
}

// Probe rows over zint symbols: module sizes near the rendered ones, the
// colour bit only with print gain.
class OnedZintStatistics : public symboltools::ScratchDirTest {};

TEST_F(OnedZintStatistics, RenderedModuleSizesWithAndWithoutGain)
{
    // Eroding takes the darkest neighbour, so with dark bars a 3x1 rectangle adds a pixel on
    // either side of a bar. Each bar gains 2 pixels and each space loses 2.
    struct Case {
        int type;
        const char* data;
        std::uint64_t format;
        int pixels;
        const char* magick;
        float gain;  // pixels each bar grows by
    };
    // A case with gain needs more than 2 pixels a module, or the narrow spaces would close, 2 - 2
    // = 0. At 3 pixels they are still 1 wide beside narrow bars of 5.
    const std::vector<Case> cases = {
        {20, "HELLO WORLD", BF_CODE_128, 2, "", 0.0f},
        {20, "HELLO WORLD", BF_CODE_128, 3, "", 0.0f},
        {20, "HELLO WORLD", BF_CODE_128, 5, "", 0.0f},
        {20, "HELLO WORLD", BF_CODE_128, 5, "-rotate 2 -blur 0x0.7", 0.0f},
        {20, "HELLO WORLD", BF_CODE_128, 5, "-morphology Erode Rectangle:3x1", 2.0f},
        {8, "CODE39", BF_CODE_39, 2, "", 0.0f},
        {8, "CODE39", BF_CODE_39, 3, "", 0.0f},
        {8, "CODE39", BF_CODE_39, 5, "", 0.0f},
        {8, "CODE39", BF_CODE_39, 5, "-rotate -2 -blur 0x0.7", 0.0f},
        {8, "CODE39", BF_CODE_39, 3, "-morphology Erode Rectangle:3x1", 2.0f},
        {8, "CODE39", BF_CODE_39, 5, "-morphology Erode Rectangle:3x1", 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + std::to_string(c.pixels) + " px " + c.magick);
        const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, c.type, c.data, c.pixels, c.magick);
        ASSERT_TRUE(symbol.binary);
        VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver(symbol.binary, c.format);
        // The sixteen rows spread over the middle half of the height, away from the upper and
        // lower edges. With h = 160 they run from 40 to 40 + 15 * 80 / 16 = 115.
        const int h = symbol.binary->rows();
        for (int i = 0; i < 16; ++i)
            decoder->mProbeLineRowNos.push_back(h / 4 + i * (h / 2) / 16);
        decoder->CreateDecodeRows(false, 0);
        decoder->StatisticOnedModuleSize(true, &decoder->mModuleSizeStatus, false, nullptr, false);

        const bool twoWidth = c.format == BF_CODE_39;
        const int spaceField = twoWidth ? kSpaceNarrow : kSpaceModule;
        const int barField = twoWidth ? kBarNarrow : kBarModule;
        const float bar = static_cast<float>(c.pixels) + c.gain;
        const float space = static_cast<float>(c.pixels) - c.gain;
        // Only print gain makes bars and spaces differ; a uniform code is
        // uniform in its halves and quarters too.
        EXPECT_EQ(decoder->IsBlackWhiteModuleSizeDiff(), c.gain > 0.0f);
        // The mask 6 takes in the bits 2 and 4 and leaves out bit 1, the colour bit tested above.
        if (c.gain == 0.0f) {
            EXPECT_EQ(decoder->mModuleSizeStatus & 6, 0);
        }
        // Sizes over the whole code (the quarters of a gained code follow
        // their own mix of widths).
        decoder->StatisticOnedModuleSize(true, &decoder->mModuleSizeStatus, false, nullptr, true);
        EXPECT_EQ(decoder->IsBlackWhiteModuleSizeDiff(), c.gain > 0.0f);
        for (int q = 0; q < 4; ++q) {
            EXPECT_NEAR(decoder->mQuarterModuleSizes[q][barField], bar, 0.5f) << q;
            EXPECT_NEAR(decoder->mQuarterModuleSizes[q][spaceField], space, 0.5f) << q;
            // The pair that doesn't belong to the format has to keep its -1, or later averages
            // could pick up a size that was not measured.
            const int unwritten = twoWidth ? kBarModule : kBarNarrow;
            EXPECT_FLOAT_EQ(decoder->mQuarterModuleSizes[q][unwritten], -1.0f);
        }
        // Gain adds the same 2 pixels to wide and narrow elements alike, it doesn't scale them: at
        // 5 pixels a wide bar is 10 + 2 = 12 and a wide space 10 - 2 = 8.
        if (twoWidth) {
            // zint draws Code 39 with wide elements of two modules.
            EXPECT_NEAR(decoder->mQuarterModuleSizes[0][kBarWide], 2.0f * c.pixels + c.gain, 1.0f);
            EXPECT_NEAR(decoder->mQuarterModuleSizes[0][kSpaceWide], 2.0f * c.pixels - c.gain, 1.0f);
        }
        // With module p and gain g, half of space minus bar is ((p - g) - (p + g)) / 2 = -g, the
        // gain with its sign turned.
        const auto* amend = static_cast<const float*>(decoder->GetBlackWhiteAmendedVal(false));
        EXPECT_NEAR(amend[0], -c.gain, 0.5f);
        EXPECT_NEAR(amend[1], -c.gain, 0.5f);
        // The pooled and quick statistics agree with the full one on a uniform code.
        if (c.gain == 0.0f) {
            // -5 is neither of the two answers, so a call that doesn't write the flag fails the
            // comparison below.
            int oneModule = -5;
            decoder->StatisticOnedModuleSize(false, nullptr, true, &oneModule, false);
            const float a = decoder->GetAverModuleSize(-1, -1);
            EXPECT_NEAR(a, c.pixels, 0.5f);
            // One-module bars against the threshold of the measured module.
            int ones = 0, bars = 0;
            // The runs alternate and begin with a bar, so stepping by two visits the bars alone.
            for (size_t i = 0; i < symbol.moduleRuns.size(); i += 2, ++bars)
                ones += symbol.moduleRuns[i] == 1;
            // The share of one-module bars asked for grows with the module: a = 2 gives t = 0.6
            // and a threshold of 0.36, a = 3 gives 0.8 and 0.48, and a = 5 gives 1.2, which is
            // capped at 0.6.
            const float t = 0.2f * a + 0.2f;
            const float threshold = t < 0.2f ? 0.12f : (t > 1.0f ? 0.6f : 0.6f * t);
            EXPECT_EQ(oneModule, static_cast<float>(ones) / static_cast<float>(bars) >= threshold ? 1 : 0);
        }
    }
}

// Probe rows made of one keeping of runs share it: the statistic counts the
// first of a sequence of them for all, and must measure as it does counting
// each. The stacked symbols pair a plain half with one of print gain, so the
// two kinds of rows weigh by how many of each there are.
TEST_F(OnedZintStatistics, RowsOfOneKeepingMeasureAsEachCounted)
{
    struct Case {
        int type;
        const char* data;
        std::uint64_t format;
        const char* magick;
    };
    // Copies the symbol, widens the bars of the copy and sets it below the original, so the upper
    // half is plain and the lower half has the gain.
    const char* stacked = "\\( +clone -morphology Erode Rectangle:3x1 \\) -append";
    const std::vector<Case> cases = {
        {3, "1234567890", BF_ITF, ""},
        {3, "1234567890", BF_ITF, stacked},
        {47, "1234567", BF_MSI_CODE, stacked},
        {13, "5901234123457", BF_EAN_13, ""},
        {20, "HELLO WORLD", BF_CODE_128, stacked},
        {20, "HELLO WORLD", BF_CODE_128, "-rotate 2 -blur 0x0.7"},
        {29, "0123456789012", BF_GS1_DATABAR_OMNIDIRECTIONAL, stacked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.magick);
        const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, c.type, c.data, 3, c.magick);
        ASSERT_TRUE(symbol.binary);
        const int h = symbol.binary->rows();
        VTRef<KJQOnedDecoder> made[2];
        int status[2] = {0, 0};
        // Both decoders get the same image and the same rows; the last argument of the statistic
        // is the one thing that differs, so unequal results can come from nothing but the way
        // shared rows are counted.
        for (int k = 0; k < 2; ++k) {
            // The rows cover three quarters of the height so that they reach both halves of a
            // stacked symbol. With h = 160 they run from 20 to 20 + 15 * 120 / 16 = 132, and the
            // lower half starts at 80.
            made[k] = onedtest::DecoderOver(symbol.binary, c.format);
            // A row of the border between bar rows breaks their sequence.
            for (int i = 0; i < 16; ++i)
                made[k]->mProbeLineRowNos.push_back(i == 5 ? 2 : h / 8 + i * (3 * h / 4) / 16);
            made[k]->CreateDecodeRows(false, 0);
            made[k]->StatisticOnedModuleSize(true, &status[k], false, nullptr, false, k == 1);
        }
        const std::vector<VTRef<KJQOnedRowDecoder>>& rows = made[1]->mProbeRows;
        bool shared = false;
        for (size_t i = 1; i < rows.size(); ++i) {
            const KJQOnedRowDecoder& a = *rows[i - 1];
            const KJQOnedRowDecoder& b = *rows[i];
            // A serial of 0 stands for runs that are not shared, so two zeros side by side don't
            // make a pair.
            if (a.keptRunsSerial == 0 || a.keptRunsSerial != b.keptRunsSerial)
                continue;
            shared = true;
            ASSERT_EQ(a.segments.size(), b.segments.size()) << i;
            for (size_t j = 0; j < a.segments.size(); ++j) {
                EXPECT_EQ(a.segments[j].length, b.segments[j].length) << i << " " << j;
                EXPECT_EQ(a.segments[j].color, b.segments[j].color) << i << " " << j;
            }
        }
        // Upright rows cross the same pixels.
        if (std::string(c.magick).find("rotate") == std::string::npos) {
            // Without sharing, the two ways of counting would be the same and the test would show
            // nothing. Rotated rows may cross different pixels, so sharing isn't demanded of them.
            EXPECT_TRUE(shared);
        }
        EXPECT_EQ(status[0], status[1]);
        EXPECT_EQ(made[0]->mModuleSizeStatus, made[1]->mModuleSizeStatus);
        // The sizes are compared exactly, with no float tolerance, and the -1 markers have to
        // match too.
        for (int q = 0; q < 4; ++q)
            for (int f = 0; f < 6; ++f)
                EXPECT_EQ(made[0]->mQuarterModuleSizes[q][f], made[1]->mQuarterModuleSizes[q][f]) << q << " " << f;
    }
}

// The probe rows' noise screen, taken over from the row before where both
// are made of one keeping of runs, leaves every row as its own screen does:
// on a clean symbol and on one whose every row holds the same speck.
TEST_F(OnedZintStatistics, ProbeRowsScreenNoiseAsEachAlone)
{
    // The second case draws a thin vertical white line at x = 22, so the rows meet it at the same
    // place and a bar there would be split alike in each of them.
    const char* cases[] = {"", "-fill white -draw \"line 22,0 22,1000\""};
    for (const char* magick : cases) {
        SCOPED_TRACE(magick);
        const onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, 3, "1234567890", 6, magick);
        ASSERT_TRUE(symbol.binary);
        const int h = symbol.binary->rows();
        VTRef<KJQOnedDecoder> made[2];
        for (VTRef<KJQOnedDecoder>& decoder : made) {
            decoder = onedtest::DecoderOver(symbol.binary, BF_ITF);
            for (int i = 0; i < 12; ++i)
                decoder->mProbeLineRowNos.push_back(i == 4 ? 2 : h / 4 + i * (h / 2) / 12);
        }
        // This one call makes the rows, measures them and screens them. For the other decoder the
        // same steps are taken one by one below.
        made[0]->StatisticProbeLineStartEndPattern(false, true);
        // Each row screened alone, with the limits the probe rows take.
        made[1]->CreateDecodeRows(false, 0);
        made[1]->StatisticOnedModuleSize(true, &made[1]->mModuleSizeStatus, false, nullptr, false);
        // The averages come from the quarter sizes, so the statistic has to run first. A module of
        // 6 pixels gives 6 / 3 + 0.425 = 2.425, rounded to 2: a speck of one pixel lies below the
        // limit, a narrow element of 6 well above it.
        const int minSpace = MathUtils::round(made[1]->GetAverModuleSize(0, -1) / 3.0f + 0.425f);
        const int minBar = MathUtils::round(made[1]->GetAverModuleSize(1, -1) / 3.0f + 0.425f);
        // The screen changes the rows in place, so it has to be done before they are compared. The
        // clean symbol must merge nothing and the drawn line something, or the second case would
        // not exercise the screen.
        int merged = 0;
        for (const VTRef<KJQOnedRowDecoder>& row : made[1]->mProbeRows)
            merged += row->FilterSegmentNoise(minSpace, minBar);
        EXPECT_EQ(merged > 0, magick[0] != '\0');
        ASSERT_EQ(made[0]->mProbeRows.size(), made[1]->mProbeRows.size());
        for (size_t i = 0; i < made[0]->mProbeRows.size(); ++i) {
            const KJQOnedRowDecoder& a = *made[0]->mProbeRows[i];
            const KJQOnedRowDecoder& b = *made[1]->mProbeRows[i];
            // Merged runs leave fewer segments, so the last segment and the segment indexes are
            // compared along with lengths and colours: a row that takes over its neighbour's
            // result has to take these over as well.
            EXPECT_EQ(a.lastSeg, b.lastSeg) << i;
            ASSERT_EQ(a.segments.size(), b.segments.size()) << i;
            for (size_t j = 0; j < a.segments.size(); ++j) {
                EXPECT_EQ(a.segments[j].index, b.segments[j].index) << i << " " << j;
                EXPECT_EQ(a.segments[j].length, b.segments[j].length) << i << " " << j;
                EXPECT_EQ(a.segments[j].color, b.segments[j].color) << i << " " << j;
            }
        }
    }
}

}  // namespace
