/*
 * Checks the alignment pattern search against rendered QR symbols whose true pattern positions are
 * known. The version's table gives module positions, the symbol maps them to pixels, and a finder
 * limited to a window around that point must report the same centre. Upright symbols are also
 * checked for module size and ring points, turned ones for the centre alone. Windows holding no
 * pattern must give an empty reference.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QrTestImages.h"
#include "twod/detector/AlignmentPatternFinder.h"
#include "twod/qr/QRVersion.h"

using namespace zxing::qrcode;
using qrtest::kPixelsPerModule;

namespace {

// Alignment pattern centres of a version in module units, without the three
// that would overlap the finder patterns.
std::vector<std::pair<int, int>> AlignmentCentres(int version)
{
    std::vector<std::pair<int, int>> out;
    QRVersion* v = QRVersion::getVersionForNumber(version);
    if (v == nullptr)
        return out;
    const std::vector<int>& c = v->getAlignmentPatternCenters();
    // For version 7 the list is 6, 22, 38, so last is 2 and nine pairs shrink to six. An empty
    // list makes last -1 and neither loop runs.
    const int last = static_cast<int>(c.size()) - 1;
    for (int i = 0; i <= last; ++i)
        for (int j = 0; j <= last; ++j)
            if (!((i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0)))
                out.emplace_back(c[static_cast<size_t>(j)], c[static_cast<size_t>(i)]);
    return out;
}

veltrosan::VTRef<AlignmentPattern> Search(const qrtest::RotatedSymbol& symbol, cv::Point2f estimate,
                                          float halfModules)
{
    const float half = halfModules * kPixelsPerModule;
    const int width = symbol.image->cols(), height = symbol.image->rows();
    // Clamped before the cast to size_t below, where a negative origin would wrap to a huge value.
    // The estimate must lie close enough to the image that right and bottom do not fall below left
    // and top, as those differences are cast too.
    const int left = std::max(static_cast<int>(estimate.x - half), 0);
    const int top = std::max(static_cast<int>(estimate.y - half), 0);
    const int right = std::min(static_cast<int>(estimate.x + half), width - 1);
    const int bottom = std::min(static_cast<int>(estimate.y + half), height - 1);
    auto finder = veltrosan::MakeRef<AlignmentPatternFinder>(
        symbol.image, static_cast<size_t>(left), static_cast<size_t>(top), static_cast<size_t>(right - left),
        static_cast<size_t>(bottom - top), static_cast<float>(kPixelsPerModule));
    return finder->find();
}

}  // namespace

TEST(QRAlignmentSearch, FindsEveryPatternOfVersions2To10)
{
    for (int version = 2; version <= 10; ++version) {
        qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(version, 0);
        ASSERT_TRUE(symbol.image) << "qrencode failed";
        ASSERT_EQ(version, symbol.version);
        const auto centres = AlignmentCentres(version);
        ASSERT_FALSE(centres.empty()) << version;
        for (const auto& c : centres) {
            // A table entry is a module index, and the module's centre is half a module further:
            // 18 becomes 18.5.
            const cv::Point2f truth =
                symbol.modulePoint(static_cast<float>(c.first) + 0.5f, static_cast<float>(c.second) + 0.5f);
            // The sampler's estimate is a little off the true centre.
            auto found = Search(symbol, truth + cv::Point2f(2.5f, -1.5f), 4.0f);
            const std::string what = "version " + std::to_string(version) + " at module (" +
                                     std::to_string(c.first) + ", " + std::to_string(c.second) + ")";
            ASSERT_TRUE(found) << what;
            EXPECT_NEAR(truth.x, found->getX(), 1.0f) << what;
            EXPECT_NEAR(truth.y, found->getY(), 1.0f) << what;
            EXPECT_NEAR(kPixelsPerModule, found->getEstimatedModuleSize(), 0.5f) << what;
            // The ring points are the first dark pixels beyond the light ring.
            const auto& ring = found->getRingPoints();
            ASSERT_TRUE(ring);
            // From its centre the pattern has half a dark module, then one light module, so the
            // outer dark ring begins 1.5 modules away. Downwards that boundary is the first dark
            // pixel; upwards it is the pixel before, hence the extra 1.
            EXPECT_NEAR(truth.y - 1.5f * kPixelsPerModule - 1.0f, ring->top.y, 1.5f) << what;
            EXPECT_NEAR(truth.y + 1.5f * kPixelsPerModule, ring->bottom.y, 1.5f) << what;
        }
    }
}

TEST(QRAlignmentSearch, FindsPatternsInTurnedSymbols)
{
    for (double degrees : {15.0, 30.0}) {
        qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(5, degrees);
        ASSERT_TRUE(symbol.image);
        for (const auto& c : AlignmentCentres(5)) {
            const cv::Point2f truth =
                symbol.modulePoint(static_cast<float>(c.first) + 0.5f, static_cast<float>(c.second) + 0.5f);
            auto found = Search(symbol, truth, 4.0f);
            ASSERT_TRUE(found) << degrees;
            EXPECT_NEAR(truth.x, found->getX(), 1.0f) << degrees;
            EXPECT_NEAR(truth.y, found->getY(), 1.0f) << degrees;
        }
    }
}

TEST(QRAlignmentSearch, NothingInAWindowWithoutPattern)
{
    // The first window reaches 1.5 modules around column -2, from -3.5 to -0.5, and so ends before
    // the symbol begins.
    qrtest::RotatedSymbol symbol = qrtest::MakeSymbol(2, 0);
    ASSERT_TRUE(symbol.image);
    // The quiet zone, and the inside of a finder pattern (its 3:1 core is not 1:1:1).
    EXPECT_FALSE(Search(symbol, symbol.modulePoint(-2.0f, 10.0f), 1.5f));
    auto blank = qrtest::BlankImage(40, 40);
    auto finder = veltrosan::MakeRef<AlignmentPatternFinder>(blank, 0, 0, 40, 40, 4.0f);
    EXPECT_FALSE(finder->find());
}
