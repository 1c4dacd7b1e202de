/*
 * Checks DMSampler's split-region path on generated Data Matrix symbols whose modules are known in
 * advance. MakeDM renders a symbol, ZoneOf turns it into the code area the sampler is given, and
 * SampleBySplitRegions runs the two steps in their order: locating gives a result with region
 * counts, sizes and alignment nodes, and reading then fills that same result with bits. The bits
 * are compared with the symbol's own modules and decoded back to text. The last two tests need no
 * symbol and drive the geometry helpers and the line search on hand-made coordinates.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "SamplingImages.h"
#include "sampling/DMSampler.h"
#include "twod/datamatrix/Decoder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using samplingtest::Degradation;
using samplingtest::SymbolImage;

namespace {

SymbolImage MakeDM(int index, const std::string& text, int pixels, const Degradation& d)
{
    // The size table counts from 0 and the generator's versions from 1, so index 9 asks for
    // --vers=10. Both must name the same size, because the column count passed beside it is read
    // from the table.
    return samplingtest::MakeZint(text, "-b 71 --vers=" + std::to_string(index + 1), pixels,
                                  DMSampler::SYMBOLCOLS()[index], d);
}

KJQ_CodeArea ZoneOf(const SymbolImage& symbol)
{
    KJQ_CodeArea area = symbol.zone(false);
    // The exact scale of the rendering, so a failing test cannot be blamed on a roughly estimated
    // module size.
    area.moduleSize = static_cast<float>(symbol.pixelsPerModule);
    return area;
}

std::string Decode(const VTRef<zxing::BitMatrix>& bits)
{
    // Missing bits and a failed decode both end as empty text, so a comparison with the expected
    // words fails in either case without a null being followed.
    if (!bits)
        return std::string();
    // Decoding works on a copy: the warped test counts differing modules after decoding and must
    // still see the matrix as it was sampled.
    VTRef<zxing::BitMatrix> copy = MakeRef<zxing::BitMatrix>(*bits);
    VTRef<zxing::DecoderResult> result = zxing::datamatrix::Decoder(zxing::MM_BOTH).decode(copy);
    return result ? result->getText() : std::string();
}

// The result can be set while sampled is false, when locating worked but reading did not. When
// sampled is true the result is not null, so a test that asserted it may follow the result freely.
struct Split {
    VTRef<KJQSamplerResult> result;
    bool sampled = false;
};

Split SampleBySplitRegions(const SymbolImage& symbol, VTRef<KJQSamplerResult> earlier = VTRef<KJQSamplerResult>())
{
    Split out;
    DMSampler sampler(symbol.binary, symbol.grey, nullptr, nullptr, false);
    const KJQ_CodeArea area = ZoneOf(symbol);
    out.result = sampler.SupplementLocationInfoBySplitRegions(&area, nullptr, nullptr, earlier);
    // Reading needs the located result, so a null one skips it and leaves sampled false.
    out.sampled = out.result && sampler.BarcodeModuleSamplingBySplitRegions(out.result);
    return out;
}

}  // namespace

// Regions and nodes of the multi-region sizes; a single-region symbol has
// no split path. Clean symbols give the generator's modules, row 0 along
// the solid bottom edge.
TEST(DMSplitRegions, RegionLayoutAndModules)
{
    struct Case {
        int index;  // in the size table
        // Both pairs run rows first: {1, 2} regions of {16, 24} modules make 1 * 16 = 16 rows and
        // 2 * 24 = 48 columns.
        int counts[2], sizes[2];
    } cases[] = {
        {9, {2, 2}, {16, 16}},    // 32 x 32
        {15, {4, 4}, {16, 16}},   // 64 x 64
        {23, {6, 6}, {24, 24}},   // 144 x 144
        {29, {1, 2}, {16, 24}},   // 16 x 48
    };
    for (const Case& c : cases) {
        const SymbolImage symbol = MakeDM(c.index, "SPLIT REGIONS", 4, Degradation());
        ASSERT_TRUE(symbol.ok()) << c.index;
        const Split s = SampleBySplitRegions(symbol);
        ASSERT_TRUE(s.result) << c.index;
        EXPECT_EQ(s.result->regionCounts[0], c.counts[0]) << c.index;
        EXPECT_EQ(s.result->regionCounts[1], c.counts[1]) << c.index;
        EXPECT_EQ(s.result->regionSizes[0], c.sizes[0]) << c.index;
        EXPECT_EQ(s.result->regionSizes[1], c.sizes[1]) << c.index;
        // Nodes stand at the region corners, the outer border included, so 2 x 2 regions have 3 *
        // 3 = 9 of them and 1 x 2 regions have 2 * 3 = 6.
        EXPECT_EQ(s.result->alignmentCentres.size(),
                  static_cast<size_t>((c.counts[0] + 1) * (c.counts[1] + 1)));
        ASSERT_TRUE(s.sampled) << c.index;
        // A data column as dark as the alignment line beside it can widen
        // the line's band by a module: a few modules may go astray there.
        const int wrong = samplingtest::DifferingModules(*s.result->getBits(), *symbol.modules);
        // A negative count would slip under the upper bound below, so it is ruled out first.
        EXPECT_GE(wrong, 0) << c.index;
        // One module in a hundred, rounded down: 32 * 32 / 100 allows 10 wrong modules.
        EXPECT_LE(wrong, symbol.dimension * symbol.dimension / 100) << c.index;
        EXPECT_EQ(Decode(s.result->getBits()), "SPLIT REGIONS") << c.index;
        EXPECT_GE(s.result->getConfScore(), 80) << c.index;
    }
    const SymbolImage single = MakeDM(7, "ONE", 4, Degradation());  // 24 x 24
    ASSERT_TRUE(single.ok());
    EXPECT_FALSE(SampleBySplitRegions(single).result);
}

// Bent symbols: every region gets its own transform, and reads where the
// one transform from the corners misreads modules or samples nothing.
TEST(DMSplitRegions, WarpedSymbolsDecodeRegionByRegion)
{
    struct Case {
        int index;
        double barrel;
    } cases[] = {{9, -0.06}, {15, -0.04}, {15, -0.06}, {23, -0.02}, {29, -0.02}};
    for (const Case& c : cases) {
        Degradation d;
        d.barrel = c.barrel;
        const SymbolImage symbol = MakeDM(c.index, "WARPED SPLIT", 5, d);
        ASSERT_TRUE(symbol.ok()) << c.index;
        const Split s = SampleBySplitRegions(symbol);
        ASSERT_TRUE(s.sampled) << c.index << " " << c.barrel;
        EXPECT_EQ(Decode(s.result->getBits()), "WARPED SPLIT") << c.index << " " << c.barrel;
        const int split = samplingtest::DifferingModules(*s.result->getBits(), *symbol.modules);
        DMSampler plainSampler(symbol.binary, symbol.grey, nullptr, nullptr, false);
        const KJQ_CodeArea area = ZoneOf(symbol);
        VTRef<KJQSamplerResult> plain = plainSampler.SupplementLocationInfo(&area, nullptr, nullptr, 0, 0);
        VTRef<VTMatrix> grey;
        // The plain path may locate or sample nothing on a bent symbol. There is nothing to
        // compare then, and the decoded text above is the whole check.
        if (plain && plainSampler.BarcodeModuleSampling(plain, grey)) {
            const int plainWrong = samplingtest::DifferingModules(*plain->getBits(), *symbol.modules);
            // A negative count is no measure of errors; every split count of 0 or more would lose
            // against it.
            if (plainWrong >= 0) {
                EXPECT_LE(split, plainWrong) << c.index << " " << c.barrel;
            }
        }
    }
}

// More than a quarter of the alignment lines missing: the earlier result
// comes back as it was.
TEST(DMSplitRegions, MissingAlignmentLinesGiveTheEarlierResultBack)
{
    SymbolImage symbol = MakeDM(9, "LOST LINES", 4, Degradation());
    ASSERT_TRUE(symbol.ok());
    DMSampler sampler(symbol.binary, symbol.grey, nullptr, nullptr, false);
    const KJQ_CodeArea area = ZoneOf(symbol);
    // Taken before the lines are blanked, while the symbol can still be located from the intact
    // image.
    VTRef<KJQSamplerResult> earlier = sampler.SupplementLocationInfo(&area, nullptr, nullptr, 0, 0);
    ASSERT_TRUE(earlier);
    // Coordinates are copied as numbers because the result holds references: a point moved in
    // place would otherwise change on both sides of the comparison and go unnoticed.
    std::vector<std::pair<float, float>> before;
    for (const auto& p : earlier->getPoints())
        before.emplace_back(p->getX(), p->getY());
    // Blank the inner alignment lines (modules 15 and 16 both ways).
    cv::Mat& m = symbol.binary->GetMat();
    // With two regions of 16 modules, 15 is the last module of the first region and 16 the first
    // of the second, so these two carry the whole inner border.
    for (int k = 15; k <= 16; ++k) {
        const cv::Point2f a = symbol.modulePoint(static_cast<float>(k), 0.0f);
        const cv::Point2f b = symbol.modulePoint(static_cast<float>(k + 1), 32.0f);
        cv::rectangle(m, cv::Point(static_cast<int>(a.x), static_cast<int>(a.y)),
                      cv::Point(static_cast<int>(b.x), static_cast<int>(b.y)), cv::Scalar(0), cv::FILLED);
        const cv::Point2f c = symbol.modulePoint(0.0f, static_cast<float>(k));
        const cv::Point2f e = symbol.modulePoint(32.0f, static_cast<float>(k + 1));
        cv::rectangle(m, cv::Point(static_cast<int>(c.x), static_cast<int>(c.y)),
                      cv::Point(static_cast<int>(e.x), static_cast<int>(e.y)), cv::Scalar(0), cv::FILLED);
    }
    DMSampler damaged(symbol.binary, symbol.grey, nullptr, nullptr, false);
    VTRef<KJQSamplerResult> out = damaged.SupplementLocationInfoBySplitRegions(&area, nullptr, nullptr, earlier);
    // The very same object must come back, not an equal copy; the loop below then shows that its
    // points were not moved on the way.
    EXPECT_EQ(out.get(), earlier.get());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_FLOAT_EQ(earlier->getPoints()[i]->getX(), before[i].first) << i;
        EXPECT_FLOAT_EQ(earlier->getPoints()[i]->getY(), before[i].second) << i;
    }
    // With nothing to fall back on, the same damage gives null.
    EXPECT_FALSE(damaged.SupplementLocationInfoBySplitRegions(&area, nullptr, nullptr, VTRef<KJQSamplerResult>()));
}

TEST(DMSplitRegions, NodeGridAndLineChoice)
{
    // Corners go row by row (top left, top right, bottom left, bottom right), not around the
    // outline.
    const VTPoint_<int> corners[4] = {{0, 0}, {90, 0}, {0, 60}, {90, 60}};
    std::vector<std::vector<VTPoint_<float>>> grid;
    EXPECT_TRUE(DMSampler::GetAllStdAlignPatternPos(corners, 4, 3, grid));
    ASSERT_EQ(grid.size(), 3u);
    ASSERT_EQ(grid[1].size(), 4u);
    // Four nodes across leave 3 gaps and three down leave 2, so node [row 1][column 2] lies at 90
    // * 2 / 3 = 60 and 60 * 1 / 2 = 30.
    EXPECT_FLOAT_EQ(grid[1][2].x, 60.0f);
    EXPECT_FLOAT_EQ(grid[1][2].y, 30.0f);
    VTPoint_<float> p;
    getSplitPointInLine(VTPoint_<int>(0, 0), VTPoint_<int>(10, 5), 1, 4, p);
    // One quarter of the way from (0, 0) to (10, 5); the fraction is kept although the ends are
    // whole pixels.
    EXPECT_FLOAT_EQ(p.x, 2.5f);
    EXPECT_FLOAT_EQ(p.y, 1.25f);

    // A band of equal dark shares: odd bands give their middle line, even
    // ones the mean of their ends.
    std::vector<VT_LineSegmentEnhanced> lines;
    for (int k = 0; k < 5; ++k)
        lines.emplace_back(VTPoint_<int>(10 * k, 0), VTPoint_<int>(10 * k, 50));
    std::vector<int> counts(5, 0);
    std::vector<float> ratios = {0.1f, 0.8f, 0.9f, 0.85f, 0.2f};
    VT_LineSegmentEnhanced out;
    getBestLineInLines(lines, counts, ratios, 2, 0, out);
    EXPECT_EQ(out.startPoint.x, 20);
    ratios = {0.1f, 0.8f, 0.9f, 0.2f, 0.2f};
    getBestLineInLines(lines, counts, ratios, 2, 0, out);
    EXPECT_EQ(out.startPoint.x, 15);
}

// A straightened image: the line search moves both ends independently
// onto the dark line.
TEST(DMSplitRegions, StraightenedImagesSearchByTranslation)
{
    cv::Mat m(120, 120, CV_8UC1, cv::Scalar(0));
    cv::line(m, cv::Point(50, 10), cv::Point(56, 110), cv::Scalar(255), 3);
    const VTRef<VTMatrix> image = MakeRef<VTMatrix>(m);
    DMSampler sampler(image, VTRef<VTMatrix>(), nullptr, nullptr, false);
    DecodeUnitSettings settings;
    settings.isDeformationResisted = true;
    // Starts upright at x = 45 while the drawn line leans from 50 to 56. Shifting both ends by one
    // amount could not pass: no single x is within 2 of both 50 and 56.
    VT_LineSegmentEnhanced line(VTPoint_<int>(45, 10), VTPoint_<int>(45, 110));
    ASSERT_TRUE(sampler.FindAlignPattern(image, &settings, line, 0, 2.0f, 0, nullptr));
    EXPECT_NEAR(line.startPoint.x, 50, 2);
    EXPECT_NEAR(line.endPoint.x, 56, 2);
}
