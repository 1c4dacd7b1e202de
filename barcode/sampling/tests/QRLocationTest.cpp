/*
 * Tests how the QR sampler turns a located zone into candidates, before any module is sampled.
 * Most tests draw or generate a module grid, render it at a known pixel size, and pass it through
 * Locate to SupplementLocationInfo; they then check the dimensions, ids, alignment table index and
 * centres of the candidates. To provoke a certain branch, helpers damage a grid on purpose by
 * cutting rows, erasing patterns or rewriting a version block. The last two tests call the
 * sampler's transform and run-length methods directly and compare them with hand-computed
 * geometry.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GridImages.h"
#include "SamplingImages.h"
#include "falvex/VTTransform.h"
#include "sampling/KJQQRModuleSampler.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using samplingtest::GridImage;

namespace {

void PaintFinder(zxing::BitMatrix& grid, int left, int top)
{
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            // Distance from the centre in square rings: 0 and 1 make the dark 3 x 3 core, 2 the
            // light ring and 3 the dark border.
            const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
            if (ring != 2)
                grid.set(left + x, top + y);
        }
}

// Clears a square of modules.
void Erase(zxing::BitMatrix& grid, int left, int top, int size)
{
    // The grid is cleared and rebuilt from a copy, leaving out the modules inside the square. The
    // square may reach over the edge, since its bounds are compared and never used as indices.
    auto copy = MakeRef<zxing::BitMatrix>(grid);
    grid.clear();
    for (int y = 0; y < static_cast<int>(grid.getHeight()); ++y)
        for (int x = 0; x < static_cast<int>(grid.getWidth()); ++x)
            if (copy->get(x, y) && !(x >= left && x < left + size && y >= top && y < top + size))
                grid.set(x, y);
}

// The grid without the given middle rows and columns.
VTRef<zxing::BitMatrix> WithoutMiddle(const zxing::BitMatrix& grid, int from, int count)
{
    const int d = static_cast<int>(grid.getWidth());
    auto out = MakeRef<zxing::BitMatrix>(d - count, d - count);
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) {
            // Light modules need no work, as the new matrix starts clear. The rest move up by
            // count once past the gap: with from = 50 and count = 2, column 49 stays, 52 becomes
            // 50 and 100 becomes 98.
            if ((x >= from && x < from + count) || (y >= from && y < from + count) || !grid.get(x, y))
                continue;
            out->set(x >= from ? x - count : x, y >= from ? y - count : y);
        }
    return out;
}

// Writes an 18-bit version word into the bottom-left version block.
void WriteBottomLeftVersion(zxing::BitMatrix& grid, unsigned int word)
{
    const int d = static_cast<int>(grid.getWidth());
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) {
            // The top bit 17 goes to (5, d - 9), bit 16 to the cell above it, and bit 0 ends at
            // (0, d - 11). In a 99-module grid the block covers rows 88 to 90.
            const int x = 5 - i, y = d - 9 - j;
            const bool bit = ((word >> (17 - (3 * i + j))) & 1u) != 0;
            // Flipping just the cells that differ overwrites whatever version stood there before,
            // so the block needs no clearing first.
            if (bit != grid.get(x, y))
                grid.flip(x, y);
        }
}

// The zone comes with finder records. Pass samplerOut to go on using the sampler that built the
// candidates.
SamplerResultList Locate(const GridImage& image, int partitionModes, bool withDetails = false,
                         VTRef<KJQQRModuleSampler>* samplerOut = nullptr)
{
    auto sampler = MakeRef<KJQQRModuleSampler>(image.binary, image.grey, nullptr, false);
    const KJQ_CodeArea area = image.zone(true);
    if (samplerOut)
        *samplerOut = sampler;
    return sampler->SupplementLocationInfo(&area, withDetails, partitionModes);
}

// A candidate id is 16 * estimate + alignment variant: 0 is estimate 0 with variant 0, 17 is
// estimate 1 with variant 1. Taking variant 0 alone lists each dimension of the estimate once, in
// candidate order.
std::vector<int> Dimensions(const SamplerResultList& candidates, int estimate)
{
    std::vector<int> dims;
    for (const auto& c : candidates)
        if (c->candidateId / 16 == estimate && c->candidateId % 16 == 0)
            dims.push_back(c->getDimension());
    return dims;
}

// Sends one point in module units through a transform into image pixels.
VTPoint_<float> Map(const VTRef<VTMatrix>& t, float x, float y)
{
    std::vector<VTPoint_<float>> out;
    VTTransform::VTPerspectiveTransform({VTPoint_<float>(x, y)}, out, t.get());
    return out.at(0);
}

}  // namespace

TEST(QRLocationSupplement, DistanceDimensionWithRemainderThreeGivesTwoCandidates)
{
    // Finders 16 modules apart: e + 7 = 23, a size no QR symbol has.
    zxing::BitMatrix grid(23, 23);
    PaintFinder(grid, 0, 0);
    PaintFinder(grid, 16, 0);
    PaintFinder(grid, 0, 16);
    const SamplerResultList candidates = Locate(samplingtest::RenderGrid(grid, 4), kQRPartitionWholeBarcode);
    // QR sizes are 17 + 4 * version, so they leave remainder 1 when divided by 4. 23 leaves 3 and
    // lies midway between 21 and 25, and both must be offered, the smaller first.
    EXPECT_EQ((std::vector<int>{21, 25}), Dimensions(candidates, 0));
    for (const auto& c : candidates) {
        EXPECT_EQ(0, c->getDimensionY());
        EXPECT_EQ(-1, c->alignTableIndex);
    }
}

TEST(QRLocationSupplement, VersionInformationSettlesLargeDimensions)
{
    // A version-21 symbol (101 modules) without two middle rows and columns:
    // the finder distances give 99, the version blocks still say 21.
    VTRef<zxing::BitMatrix> v21 = samplingtest::QrencodeGrid("VERSION BLOCKS", 21, 'M', false);
    ASSERT_TRUE(v21);
    ASSERT_EQ(101u, v21->getWidth());
    VTRef<zxing::BitMatrix> cut = WithoutMiddle(*v21, 50, 2);
    const SamplerResultList agreed = Locate(samplingtest::RenderGrid(*cut, 4), kQRPartitionWholeBarcode);
    ASSERT_FALSE(agreed.empty());
    for (const auto& c : agreed) {
        EXPECT_EQ(101, c->getDimension());
        EXPECT_LE(c->candidateId / 16, 1);  // 81..100: estimates 0 and 1 only
    }

    // The bottom-left block saying 20: the distance dimension stands.
    WriteBottomLeftVersion(*cut, zxing::qrcode::QRVersion::versionDecodeInfo()[20 - 7]);
    // The top-right block still says 21, so the two blocks now contradict each other and neither
    // may override the distance. 99 leaves remainder 3 and gives 97 and 101.
    const GridImage disagreeing = samplingtest::RenderGrid(*cut, 4);
    // Read where the sampler reads it: from (0.5, d - 8.5) to (5.5, d - 8.5) modules.
    const zxing::qrcode::QRVersion* read = KJQQRModuleSampler::ReadBLVersionInfo(disagreeing.binary.get(), {disagreeing.quiet + 2,
                                                                                   disagreeing.quiet + 4 * 90 + 2},
                                                        {disagreeing.quiet + 4 * 5 + 2, disagreeing.quiet + 4 * 90 + 2},
                                                        4.0f);
    ASSERT_TRUE(read);
    EXPECT_EQ(20, read->getVersionNumber());
    EXPECT_EQ((std::vector<int>{97, 101}), Dimensions(Locate(disagreeing, kQRPartitionWholeBarcode), 0));
}

TEST(QRLocationSupplement, CandidatesComeVariantZeroFirst)
{
    int variants = 0;
    for (int version = 2; version <= 6; ++version) {
        samplingtest::Degradation d;
        d.perspective = 0.02 * version;
        d.degrees = version % 2 ? 7 : -5;
        const samplingtest::SymbolImage symbol =
            samplingtest::MakeQrencode("ORDER " + std::to_string(version), version, 'L', 4, false, d);
        ASSERT_TRUE(symbol.ok());
        auto sampler = MakeRef<KJQQRModuleSampler>(symbol.binary, symbol.grey, nullptr, false);
        const KJQ_CodeArea area = symbol.zone(true);
        const SamplerResultList candidates = sampler->SupplementLocationInfo(&area, false, 3);
        ASSERT_FALSE(candidates.empty()) << version;
        for (std::size_t i = 1; i < candidates.size(); ++i) {
            const int a = candidates[i - 1]->candidateId, b = candidates[i]->candidateId;
            // Variant is the first sort key and estimate the second. The ids 0, 16, 1, 17 pass; 0,
            // 1, 16 fail, because variant 0 of estimate 1 then comes after a variant 1.
            EXPECT_TRUE(a % 16 < b % 16 || (a % 16 == b % 16 && a / 16 <= b / 16)) << version << ": " << a << ", " << b;
        }
        for (const auto& c : candidates)
            variants += c->candidateId % 16;
    }
    // Without a candidate of variant 1 or higher the order check above would hold trivially.
    EXPECT_GT(variants, 0) << "no second alignment variant was built";
}

TEST(QRLocationSupplement, AlignmentGridNeedsLargeSymbolsOrDetails)
{
    const GridImage v5 = samplingtest::RenderGrid(*samplingtest::QrencodeGrid("FIVE", 5, 'Q', false), 5);
    // At 37 modules the alignment mode by itself must not build the grid; asking for details is
    // what makes the difference in the next call.
    for (const auto& c : Locate(v5, kQRPartitionAlignment, false))
        EXPECT_EQ(-1, c->alignTableIndex);
    const SamplerResultList detailed = Locate(v5, kQRPartitionAlignment, true);
    ASSERT_FALSE(detailed.empty());
    const auto& c = detailed.front();
    // The index is 3 for version 5 here and 5 for version 7 in the next test, the version less 2.
    // Version 5 has alignment positions 6 and 30 on both axes, hence four centres enclosing a
    // single block.
    EXPECT_EQ(3, c->alignTableIndex);
    ASSERT_EQ(4u, c->alignmentCentres.size());
    ASSERT_EQ(1u, c->blockModuleSizes.size());
    EXPECT_NEAR(5.0f, c->blockModuleSizes[0].first, 0.3f);
    EXPECT_NEAR(5.0f, c->blockModuleSizes[0].second, 0.3f);
    for (const auto& f : c->finderPatterns)
        EXPECT_TRUE(f);
    // The confirmed bottom-right centre near its true place, (30.5, 30.5) modules in.
    EXPECT_NEAR(v5.quiet + 30.5f * 5, c->alignmentCentres[3].x, 2.0f);
    EXPECT_NEAR(v5.quiet + 30.5f * 5, c->alignmentCentres[3].y, 2.0f);
    // The whole-barcode mode alone builds no grid even with details.
    for (const auto& w : Locate(v5, kQRPartitionWholeBarcode, true))
        EXPECT_EQ(-1, w->alignTableIndex);
}

TEST(QRLocationSupplement, TooFewConfirmedAlignmentPatternsMeanWholeSampling)
{
    VTRef<zxing::BitMatrix> v7 = samplingtest::QrencodeGrid("SEVEN SEVEN", 7, 'H', false);
    ASSERT_TRUE(v7);
    // The undamaged symbol must give a grid first, to show that the erasing alone causes the
    // fallback further down.
    const SamplerResultList all = Locate(samplingtest::RenderGrid(*v7, 4), kQRPartitionAlignment);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(5, all.front()->alignTableIndex);
    // Positions 6, 22, 38: keep (22, 22) and (38, 38), erase the other four
    // searchable ones; 2 x 2 < 9 - 3.
    for (const auto& rc : {std::pair<int, int>{6, 22}, {22, 6}, {22, 38}, {38, 22}})
        Erase(*v7, rc.second - 2, rc.first - 2, 5);
    // Three of the nine positions lie under finders, which leaves six to search for. Two confirmed
    // ones are fewer than half of them, so the candidates must carry neither a table index nor
    // centres.
    const SamplerResultList few = Locate(samplingtest::RenderGrid(*v7, 4), kQRPartitionAlignment);
    ASSERT_FALSE(few.empty());
    for (const auto& c : few) {
        EXPECT_EQ(-1, c->alignTableIndex);
        EXPECT_TRUE(c->alignmentCentres.empty());
    }
}

TEST(QRLocationSupplement, TransformFormsDifferByHalfAPixelAtTheAlignment)
{
    // The images are null on purpose: createTransform needs the points and dimensions alone.
    auto sampler = MakeRef<KJQQRModuleSampler>(VTRef<VTMatrix>(), VTRef<VTMatrix>(), nullptr, false);
    auto tl = MakeRef<zxing::ResultPoint>(20.0f, 20.0f);
    auto tr = MakeRef<zxing::ResultPoint>(120.0f, 24.0f);
    auto bl = MakeRef<zxing::ResultPoint>(18.0f, 122.0f);
    auto ap = MakeRef<zxing::ResultPoint>(104.0f, 101.0f);
    const int d = 29;
    // The overload taking raw pointers puts the alignment centre half a pixel further right and
    // down than the one taking references. Code that switches from one to the other shifts its
    // sampling by that much.
    const VTPoint_<float> withPointer =
        Map(sampler->createTransform(tl.get(), tr.get(), bl.get(), ap.get(), d, d), d - 6.5f, d - 6.5f);
    EXPECT_NEAR(104.5f, withPointer.x, 1e-3f);
    EXPECT_NEAR(101.5f, withPointer.y, 1e-3f);
    const VTPoint_<float> withRef = Map(sampler->createTransform(tl, tr, bl, ap, d, d), d - 6.5f, d - 6.5f);
    EXPECT_NEAR(104.0f, withRef.x, 1e-3f);
    EXPECT_NEAR(101.0f, withRef.y, 1e-3f);
    // With no alignment point the fourth corner completes the parallelogram: tr + bl - tl = (120 +
    // 18 - 20, 24 + 122 - 20) = (118, 126). It belongs to module (d - 3.5, d - 3.5), where a
    // fourth finder's centre would be.
    const VTPoint_<float> corner =
        Map(sampler->createTransform(tl, tr, bl, VTRef<zxing::ResultPoint>(), d, d), d - 3.5f, d - 3.5f);
    EXPECT_NEAR(118.0f, corner.x, 1e-3f);
    EXPECT_NEAR(126.0f, corner.y, 1e-3f);
    const VTPoint_<float> origin = Map(sampler->createTransform(tl, tr, bl, ap, d, d), 3.5f, 3.5f);
    EXPECT_NEAR(20.0f, origin.x, 1e-3f);
    EXPECT_NEAR(20.0f, origin.y, 1e-3f);
}

TEST(QRLocationSupplement, RunLengthModuleSizeBetweenFinders)
{
    VTRef<zxing::BitMatrix> grid = samplingtest::QrencodeGrid("RUNS", 2, 'M', false);
    ASSERT_TRUE(grid);
    for (int pixels : {3, 5, 8}) {
        const GridImage image = samplingtest::RenderGrid(*grid, pixels);
        auto sampler = MakeRef<KJQQRModuleSampler>(image.binary, image.grey, nullptr, false);
        // Version 2 has 25 modules, so the finder centres lie 3.5 and 21.5 modules in. At 3 pixels
        // that is 10.5 and 64.5 pixels past the quiet zone.
        const float c = image.quiet + 3.5f * pixels;
        const float far = image.quiet + (25 - 3.5f) * pixels;
        const zxing::ResultPoint topLeft(c, c), topRight(far, c), bottomLeft(c, far);
        EXPECT_NEAR(pixels, sampler->calculateModuleSizeOneWay(topLeft, topRight), 0.35f) << pixels;
        EXPECT_NEAR(pixels, sampler->calculateModuleSizeOneWay(topLeft, bottomLeft), 0.35f) << pixels;
        // Diagonally the runs cross the pattern corner to corner.
        EXPECT_NEAR(pixels * std::sqrt(2.0f), sampler->calculateModuleSizeOneWay(topRight, bottomLeft), 0.6f) << pixels;
        // From the centre towards the right: 1.5 modules of core, 1 light, 1 dark.
        EXPECT_NEAR(3.5f * pixels, sampler->sizeOfBlackWhiteBlackRun(static_cast<int>(c), static_cast<int>(c),
                                                                    static_cast<int>(far), static_cast<int>(c)),
                    1.0f);
    }
    // A walk that ends in the quiet zone completes no run pair.
    const GridImage image = samplingtest::RenderGrid(*grid, 4);
    auto sampler = MakeRef<KJQQRModuleSampler>(image.binary, image.grey, nullptr, false);
    // The walk runs down column 1 from row 1 to row 6 and meets no dark pixel; -1 marks that no
    // size was found, so callers must not average it in.
    EXPECT_FLOAT_EQ(-1.0f, sampler->sizeOfBlackWhiteBlackRun(1, 1, 1, 6));
}
