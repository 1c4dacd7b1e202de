#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GridImages.h"
#include "SamplingImages.h"
#include "falvex/VTTransform.h"
#include "sampling/KJQQRModuleSampler.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

using Blocks = std::vector<std::vector<int>>;

// A version-7 candidate (positions 6, 22, 38) whose listed positions are
// unconfirmed.
VTRef<KJQSamplerResult> Version7Candidate(std::initializer_list<int> unconfirmed)
{
    auto c = MakeRef<KJQSamplerResult>(ResultPointList(), VTRef<VTMatrix>(), 4.0f, 180, 180, false);
    c->setDimension(45, 0);
    c->alignTableIndex = 5;
    const int p[3] = {6, 22, 38};
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 3; ++j)
            c->alignmentCentres.emplace_back(16.0f + 4.0f * p[j], 16.0f + 4.0f * p[r]);
    for (int index : unconfirmed)
        c->alignmentCentres[static_cast<std::size_t>(index)].x *= -1.0f;
    return c;
}

VTRef<KJQSamplerResult> Copy(const KJQSamplerResult& c, const VTRef<VTMatrix>& transform)
{
    auto copy = MakeRef<KJQSamplerResult>(c.points, transform, c.moduleSize, c.width, c.height, c.allowOutside);
    copy->setDimension(c.dimension, c.dimensionY);
    return copy;
}

}  // namespace

TEST(QRBlockSampling, Version7SplitsIntoFourInnerBlocks)
{
    auto sampler = MakeRef<KJQQRModuleSampler>(VTRef<VTMatrix>(), VTRef<VTMatrix>(), nullptr, false);
    Blocks blocks;
    sampler->getUsefullBlocks(Version7Candidate({}), blocks);
    EXPECT_EQ((Blocks{{0, 1, 0, 1, 1}, {0, 1, 1, 2, 1}, {1, 2, 0, 1, 1}, {1, 2, 1, 2, 1}}), blocks);

    // Without the middle centre the first cell takes the first enumerated
    // of the two smallest inner blocks, which covers the cell below it too.
    const VTRef<KJQSamplerResult> holed = Version7Candidate({4});
    std::vector<int> block;
    sampler->DetectBestReferenceBlock(0, 0, 3, holed->alignmentCentres, block);
    EXPECT_EQ((std::vector<int>{0, 2, 0, 1, 1}), block);
    blocks.clear();
    sampler->getUsefullBlocks(holed, blocks);
    EXPECT_EQ((Blocks{{0, 2, 0, 1, 1}, {0, 2, 1, 2, 1}}), blocks);

    // With only the finder corners usable, blocks reach the border.
    sampler->DetectBestReferenceBlock(0, 0, 3, Version7Candidate({1, 3, 4, 5, 7, 8})->alignmentCentres, block);
    ASSERT_EQ(5u, block.size());
    EXPECT_EQ(-1, block[4]);
}

TEST(QRBlockSampling, LargeSymbolsSampleThroughTheAlignmentGrid)
{
    // Versions 7 to 40 with the alignment partition: the grid is built and
    // the block-wise bits are the generator's modules.
    for (int version = 7; version <= 40; version += 3) {
        VTRef<zxing::BitMatrix> grid = samplingtest::QrencodeGrid("BLOCKS " + std::to_string(version), version,
                                                                  "LMQH"[version % 4], false);
        ASSERT_TRUE(grid);
        const samplingtest::GridImage image = samplingtest::RenderGrid(*grid, 3 + version % 3);
        auto sampler = MakeRef<KJQQRModuleSampler>(image.binary, image.grey, nullptr, false);
        const KJQ_CodeArea area = image.zone(true);
        SamplerResultList candidates = sampler->SupplementLocationInfo(&area, false, kQRPartitionAlignment);
        ASSERT_FALSE(candidates.empty()) << version;
        VTRef<KJQSamplerResult> c = candidates.front();
        EXPECT_EQ(version - 2, c->alignTableIndex) << version;
        VTRef<VTMatrix> greyOut;
        sampler->BarcodeModuleSampling(c, greyOut, false);
        ASSERT_TRUE(c) << version;
        EXPECT_EQ(0, samplingtest::DifferingModules(*c->getBits(), *grid)) << version;
        EXPECT_GT(c->getConfScore(), 90) << version;
    }
}

TEST(QRBlockSampling, BlocksFollowABarrelBetterThanOneTransform)
{
    samplingtest::Degradation d;
    d.barrel = -0.04;
    const samplingtest::SymbolImage symbol = samplingtest::MakeQrencode("BARREL 25", 25, 'L', 5, false, d);
    ASSERT_TRUE(symbol.ok());
    auto sampler = MakeRef<KJQQRModuleSampler>(symbol.binary, symbol.grey, nullptr, false);
    const KJQ_CodeArea area = symbol.zone(true);
    SamplerResultList candidates = sampler->SupplementLocationInfo(&area, false, 3);
    ASSERT_FALSE(candidates.empty());
    VTRef<KJQSamplerResult> blockWise = candidates.front();
    ASSERT_EQ(23, blockWise->alignTableIndex);
    VTRef<KJQSamplerResult> whole = Copy(*blockWise, blockWise->transform);
    VTRef<VTMatrix> greyOut;
    sampler->BarcodeModuleSampling(blockWise, greyOut, false);
    sampler->BarcodeModuleSampling(whole, greyOut, false);
    ASSERT_TRUE(blockWise);
    ASSERT_TRUE(whole);
    const int blockErrors = samplingtest::DifferingModules(*blockWise->getBits(), *symbol.modules);
    const int wholeErrors = samplingtest::DifferingModules(*whole->getBits(), *symbol.modules);
    EXPECT_LT(blockErrors, wholeErrors);
    EXPECT_GE(blockErrors, 0);
}

TEST(QRBlockSampling, WithoutGreyOnlyWholeSamplingScores)
{
    VTRef<zxing::BitMatrix> grid = samplingtest::QrencodeGrid("NO GREY", 8, 'M', false);
    ASSERT_TRUE(grid);
    const samplingtest::GridImage image = samplingtest::RenderGrid(*grid, 4);
    auto sampler = MakeRef<KJQQRModuleSampler>(image.binary, VTRef<VTMatrix>(), nullptr, false);
    const KJQ_CodeArea area = image.zone(true);
    SamplerResultList candidates = sampler->SupplementLocationInfo(&area, false, 3);
    ASSERT_FALSE(candidates.empty());
    VTRef<KJQSamplerResult> blockWise = candidates.front();
    ASSERT_GE(blockWise->alignTableIndex, 0);
    VTRef<KJQSamplerResult> whole = Copy(*blockWise, blockWise->transform);
    VTRef<VTMatrix> greyOut;
    sampler->BarcodeModuleSampling(blockWise, greyOut, false);
    sampler->BarcodeModuleSampling(whole, greyOut, false);
    ASSERT_TRUE(blockWise && whole);
    EXPECT_FALSE(greyOut);
    EXPECT_EQ(0, blockWise->getConfScore());
    EXPECT_EQ(100, whole->getConfScore());
    EXPECT_EQ(0, samplingtest::DifferingModules(*blockWise->getBits(), *whole->getBits()));
}

TEST(QRBlockSampling, ScoringAfterSamplingGivesTheScoreOfSampling)
{
    // A reader samples unscored and scores only the grid that reads: the
    // later score must be the one sampling would have given, whole or
    // block-wise, with grey values or without, on clean and rough photos.
    struct Case {
        const char* name;
        int version;
        int pixelsPerModule;
        bool rough;
        bool grey;
    };
    const Case cases[] = {
        {"small clean", 3, 5, false, true},
        {"small rough", 4, 3, true, true},
        {"large rough", 9, 4, true, true},
        {"large without grey", 9, 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        samplingtest::Degradation d;
        d.degrees = c.rough ? 11.0 : 0.0;
        d.blur = c.rough;
        d.noise = c.rough;
        const samplingtest::SymbolImage symbol = samplingtest::MakeQrencode(c.name, c.version, 'M', c.pixelsPerModule, false, d);
        ASSERT_TRUE(symbol.ok());
        auto sampler = MakeRef<KJQQRModuleSampler>(symbol.binary, c.grey ? symbol.grey : VTRef<VTMatrix>(), nullptr,
                                                   false);
        const KJQ_CodeArea area = symbol.zone(true);
        SamplerResultList candidates = sampler->SupplementLocationInfo(&area, false, kQRPartitionAlignment);
        ASSERT_FALSE(candidates.empty());
        const KJQSamplerResult& located = *candidates.front();
        VTRef<KJQSamplerResult> asWhole = Copy(located, located.transform);
        for (VTRef<KJQSamplerResult> candidate : {candidates.front(), asWhole}) {
            VTRef<KJQSamplerResult> scored = candidate;
            VTRef<KJQSamplerResult> later = Copy(*candidate, candidate->transform);
            later->alignTableIndex = candidate->alignTableIndex;
            later->alignmentCentres = candidate->alignmentCentres;
            later->setConfScore(-1);
            VTRef<VTMatrix> scoredGrey, laterGrey;
            sampler->BarcodeModuleSampling(scored, scoredGrey, false);
            sampler->BarcodeModuleSampling(later, laterGrey, false, false);
            ASSERT_TRUE(scored && later);
            EXPECT_EQ(-1, later->getConfScore()) << "left unscored";
            VTRef<zxing::BitMatrix> bits = later->getBits();
            EXPECT_EQ(scored->getConfScore(), KJQQRModuleSampler::SamplingScore(*later, laterGrey, bits))
                << "align table " << candidate->alignTableIndex;
        }
    }
}

TEST(QRBlockSampling, ListFormDropsFailedCandidatesAndSingleFormResetsThem)
{
    VTRef<zxing::BitMatrix> grid = samplingtest::QrencodeGrid("LIST", 3, 'M', false);
    ASSERT_TRUE(grid);
    const samplingtest::GridImage image = samplingtest::RenderGrid(*grid, 4);
    auto sampler = MakeRef<KJQQRModuleSampler>(image.binary, image.grey, nullptr, false);
    const KJQ_CodeArea area = image.zone(true);
    SamplerResultList located = sampler->SupplementLocationInfo(&area, false, 3);
    ASSERT_FALSE(located.empty());
    const KJQSamplerResult& first = *located.front();
    // The second candidate's grid lies far to the right of the image.
    VTMatrix shifted = first.transform->Clone();
    VTTransform::AddShiftToOperateMat(&shifted, -10 * image.binary->cols(), 0);
    SamplerResultList list = {Copy(first, first.transform), Copy(first, MakeRef<VTMatrix>(shifted)),
                              Copy(first, first.transform)};
    const KJQSamplerResult* firstPtr = list[0].get();
    const KJQSamplerResult* thirdPtr = list[2].get();
    VTRef<VTMatrix> greyOut;
    sampler->BarcodeModuleSampling(list, greyOut);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(firstPtr, list[0].get());
    EXPECT_EQ(thirdPtr, list[1].get());
    for (const auto& c : list) {
        ASSERT_TRUE(c->getBits());
        EXPECT_EQ(0, samplingtest::DifferingModules(*c->getBits(), *grid));
    }

    VTRef<KJQSamplerResult> failing = Copy(first, MakeRef<VTMatrix>(shifted));
    VTRef<KJQSamplerResult> kept = failing;
    sampler->BarcodeModuleSampling(kept, greyOut, true);
    EXPECT_EQ(failing.get(), kept.get());
    EXPECT_FALSE(kept->getBits());
    sampler->BarcodeModuleSampling(kept, greyOut, false);
    EXPECT_FALSE(kept);

    // The plain entry samples every candidate of the zone.
    SamplerResultList sampled;
    VTRef<VTMatrix> entryGrey;
    QRSampling(sampled, image.binary, image.grey, entryGrey, &area, nullptr);
    ASSERT_FALSE(sampled.empty());
    EXPECT_EQ(0, samplingtest::DifferingModules(*sampled.front()->getBits(), *grid));
    EXPECT_TRUE(entryGrey);
}
