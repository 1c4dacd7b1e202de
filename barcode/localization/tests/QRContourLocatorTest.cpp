/*
 * Runs the contour-based QR locator over generated pages and compares the zones it returns with
 * the known corners of the symbols drawn there. LocateQR is the one path into the locator: it
 * wraps the binary page, sets the wanted formats, classifies the contours and only then asks for
 * assembled zones. ZonesOn and Gap judge zones by distance to the true corners, with limits that
 * scale with the module size. OpenCV's own detector, run on the grey version of the same page,
 * sets a lower bound for how many symbols must be found.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/objdetect.hpp>

#include "QRSymbolsPage.h"
#include "localization/KJQQRContourLocator.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

constexpr std::uint64_t kQR = 0x4000000ULL;
constexpr std::uint64_t kMicroQR = 0x40000000ULL;

std::vector<VTRef<KJQ_CodeArea>> LocateQR(const cv::Mat& binary, std::uint64_t formats)
{
    // The contour image must outlive the locator, which holds a pointer to it, so both stay local
    // here and only the zones leave.
    VTContourImg image(MakeRef<VTMatrix>(binary));
    image.SetOptionBarcodeFormat(formats);
    image.ClassifyContours();
    KJQQRContourLocator locator(&image);
    std::vector<VTRef<KJQ_CodeArea>> zones;
    locator.GetAssembledQRCodeArea(zones);
    return zones;
}

float Gap(const VTPoint_<int>& a, const cv::Point2f& b)
{
    return std::hypot(static_cast<float>(a.x) - b.x, static_cast<float>(a.y) - b.y);
}

// The zones whose three finder corners lie within 1.5 modules of the
// symbol's. The fourth corner is where the finders' far edges meet: a small
// tilt of a 21-pixel finder edge moves it by up to 8 % of the side.
int ZonesOn(const std::vector<VTRef<KJQ_CodeArea>>& zones, const qrpages::SymbolTruth& truth, int format, int score)
{
    const float side = std::hypot(truth.corners[1].x - truth.corners[0].x, truth.corners[1].y - truth.corners[0].y);
    int count = 0;
    for (const auto& zone : zones) {
        // A zone has to carry the format bit and reach the score; a zone with the right corners
        // but a lower score, such as one built from fewer finders, does not count.
        if (!(zone->formatContainer.locatedType & format) || zone->formatContainer.GetFormatScore(format) < score)
            continue;
        bool near = true;
        for (int i = 0; i < 4; ++i) {
            // For a symbol 105 pixels wide with modules of 5, corner 2 may be off by max(7.5, 8.4)
            // = 8.4 pixels, while the other three get 7.5. The wider limit matters more as symbols
            // grow: at 291 pixels and modules of 3 it is about 23 against 4.5.
            const float limit = i == 2 ? std::max(1.5f * truth.module, 0.08f * side) : 1.5f * truth.module;
            // Vertex i is compared with corner i directly, so a zone in the right place but
            // starting at another corner is not counted.
            near = near && Gap(zone->GetVertex(i), truth.corners[static_cast<std::size_t>(i)]) <= limit;
        }
        count += near ? 1 : 0;
    }
    return count;
}

int OpenCVCount(const cv::Mat& grey)
{
    cv::QRCodeDetector detector;
    std::vector<cv::Point2f> points;
    // detectMulti appends four corner points for each symbol, hence the division; a false return
    // counts as no symbol.
    return detector.detectMulti(grey, points) ? static_cast<int>(points.size() / 4) : 0;
}

struct PageCase {
    const char* name;
    std::vector<qrpages::PlacedSymbol> symbols;
};

std::vector<PageCase> Pages()
{
    return {
        {"one upright", {{"HELLO QR ONE", "-v 1 -l M", 5, {640, 480}, 0, 0}}},
        {"three turned",
         {{"turned thirty degrees", "-v 3 -l M", 5, {300, 300}, 30, 0},
          {"fifteen degrees with perspective", "-v 6 -l Q", 4, {850, 320}, 15, 0.08},
          {"forty five", "-v 2 -l L", 6, {600, 720}, 45, 0}}},
        {"six mixed",
         {{"version one", "-v 1 -l H", 6, {160, 160}, 10, 0},
          {"version five at four", "-v 5 -l M", 4, {480, 180}, 40, 0.05},
          {"version eight at three", "-v 8 -l M", 3, {820, 200}, 5, 0.1},
          {"version twenty at three pixels", "-v 20 -l L", 3, {1050, 650}, 20, 0},
          {"version ten at three", "-v 10 -l M", 3, {250, 680}, 35, 0.06},
          {"version four", "-v 4 -l Q", 4, {620, 650}, 0, 0.1}}},
    };
}

TEST(QRContourLocator, EachSymbolOfAQRPageGivesOneFullZone)
{
    for (const PageCase& c : Pages()) {
        const qrpages::QRSymbolsPage page = qrpages::makeQRSymbolsPage(c.symbols, 1280, 960, 0.7);
        ASSERT_FALSE(page.binary.empty()) << c.name;
        // The loop below indexes c.symbols and page.symbols alike, so a symbol the page maker
        // dropped must stop the test here.
        ASSERT_EQ(page.symbols.size(), c.symbols.size()) << c.name;
        const auto zones = LocateQR(page.binary, kQR);
        int located = 0;
        for (std::size_t s = 0; s < page.symbols.size(); ++s) {
            const int on = ZonesOn(zones, page.symbols[s], LBF_QR_CODE, 100);
            // Exactly one is required: zero means a missed symbol and two means the same symbol
            // was reported twice.
            EXPECT_EQ(on, 1) << c.name << ", symbol " << s;
            // Counts a symbol once however many zones lie on it, so duplicates cannot help reach
            // OpenCV's total.
            located += on > 0 ? 1 : 0;
        }
        EXPECT_GE(located, OpenCVCount(page.grey)) << c.name;
    }
}

TEST(QRContourLocator, MicroQRSymbolsGiveMicroZones)
{
    const std::vector<qrpages::PlacedSymbol> symbols = {
        {"MICRO1", "-M -v 2 -l L", 6, {300, 300}, 0, 0},
        {"micro turned", "-M -v 3 -l L", 5, {800, 400}, 30, 0},
        {"12345678", "-M -v 4 -l M", 4, {500, 700}, 15, 0.05},
    };
    const qrpages::QRSymbolsPage page = qrpages::makeQRSymbolsPage(symbols, 1280, 960, 0.7);
    ASSERT_FALSE(page.binary.empty());
    // Both formats are enabled, so the locator has to tell Micro QR from QR by itself.
    const auto zones = LocateQR(page.binary, kQR | kMicroQR);
    for (std::size_t s = 0; s < page.symbols.size(); ++s) {
        bool found = false;
        for (const auto& zone : zones) {
            if ((zone->formatContainer.locatedType & LBF_MICRO_QR) == 0)
                continue;
            const cv::Point2f& tl = page.symbols[s].corners[0];
            // The centre serves as a loose target for the far vertex. The symbol's true far corner
            // lies exactly one reach from it, so the limit of 1.5 reaches leaves half a reach of
            // slack.
            const cv::Point2f centre = (page.symbols[s].corners[0] + page.symbols[s].corners[2]) * 0.5f;
            // The zone grows from the finder's outer corner over the symbol.
            const float reach = std::hypot(centre.x - tl.x, centre.y - tl.y);
            // The starting vertex of a micro zone is left open: each vertex is tried as the finder
            // corner, and the one two steps on, modulo 4, is its diagonal opposite.
            for (int i = 0; i < 4 && !found; ++i)
                found = Gap(zone->GetVertex(i), tl) <= 1.5f * page.symbols[s].module &&
                        Gap(zone->GetVertex((i + 2) % 4), centre) <= reach * 1.5f;
        }
        EXPECT_TRUE(found) << "symbol " << s;
    }
    // A Micro QR symbol has a single finder, so no zone here may hold the full QR score that the
    // test above demands of complete symbols.
    for (const auto& zone : zones)
        EXPECT_FALSE(zone->formatContainer.GetFormatScore(LBF_QR_CODE) == 100);
}

TEST(QRContourLocator, EmptyPageGivesNoZone)
{
    // Zero is background in these binary images, so the page has no contour to build on and the
    // result must be an empty list.
    const auto zones = LocateQR(cv::Mat(200, 300, CV_8UC1, cv::Scalar(0)), kQR | kMicroQR);
    EXPECT_TRUE(zones.empty());
}

}  // namespace
