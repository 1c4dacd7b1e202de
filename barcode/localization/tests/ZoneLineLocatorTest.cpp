/*
 * Line-based zone location runs here on drawn scenes and on pages made by qrencode and zint. The
 * fixture swaps the 1D and DataMatrix group locators for doubles that note what they receive and
 * report no success, so those tests judge what the line walk hands over instead of finished zones.
 * The QR test reads the returned zones directly. The doubles are plain functions, so they reach
 * the running fixture's records through a global pointer that is valid only between SetUp and
 * TearDown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "LineScene.h"
#include "QRSymbolsPage.h"
#include "TurnedZintPage.h"
#include "falvex/BarcodeFormats.h"
#include "localization/KJQBarcodeZoneLineLocator.h"
#include "localization/LineGroupLocators.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTSourceImageObject.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using linescene::LineScene;

constexpr std::uint64_t kQR = BF_QR_CODE;
constexpr std::uint64_t kCode128 = BF_CODE_128;
constexpr std::uint64_t kITF = BF_ITF;
constexpr std::uint64_t kDataMatrix = BF_DATAMATRIX;

// What the 1D and DataMatrix line-locator doubles were handed.
struct Handed {
    struct Group {
        int lines = 0;
        int seed = -1;
        VTPoint_<int> corners[4];
    };
    std::vector<Group> groups;
    std::vector<int> dataMatrixLines;
};

// Must point at live records for as long as the doubles are installed, since they write through it
// unchecked.
Handed* g_handed = nullptr;

// Copies the corners, so the record does not depend on the caller's array later. Returning false
// and leaving the zone list alone means that no zone comes from here.
bool RecordOneD(VTContourImg*, unsigned char*, std::uint64_t, std::vector<VTRef<KJQ_CodeArea>>&,
                std::vector<IdAndDistanceAndDirection>& positions, VTPoint_<int>* corners, int& lineId, bool, int)
{
    Handed::Group g;
    g.lines = static_cast<int>(positions.size());
    g.seed = lineId;
    std::copy(corners, corners + 4, g.corners);
    g_handed->groups.push_back(g);
    return false;
}

bool RecordDataMatrix(VTContourImg*, unsigned char*, int, std::vector<VTRef<KJQ_CodeArea>>&, NearbyLinePropety*,
                      int& lineId)
{
    g_handed->dataMatrixLines.push_back(lineId);
    return false;
}

class ZoneLineLocator : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the doubles are installed; TearDown goes the other way and clears it only
        // after they are gone.
        g_handed = &handed;
        LineGroupLocators doubles;
        doubles.isOneDOrPdf417 = &RecordOneD;
        doubles.isDataMatrix = &RecordDataMatrix;
        SetLineGroupLocators(doubles);
    }
    void TearDown() override
    {
        // The locators are global to the process, so a default set is put back for whichever test
        // runs next.
        SetLineGroupLocators(LineGroupLocators());
        g_handed = nullptr;
    }

    // Builds a fresh locator and zone list on each call, but the handed records carry on. Tests
    // that call this in a loop clear them first.
    std::vector<VTRef<KJQ_CodeArea>> Locate(LineScene& scene, std::uint64_t formats)
    {
        std::vector<VTRef<KJQ_CodeArea>> zones;
        KJQBarcodeZoneLineLocator locator(scene.get());
        locator.IterateLinesToAssembleCode(zones, formats, false);
        return zones;
    }

    Handed handed;
};

float Gap(const VTPoint_<int>& a, const cv::Point2f& b)
{
    return std::hypot(static_cast<float>(a.x) - b.x, static_cast<float>(a.y) - b.y);
}

// Zones whose four corners each lie within limit of a distinct true corner.
bool Matches(const KJQ_CodeArea& zone, const std::array<cv::Point2f, 4>& truth, float limit)
{
    // Each zone corner is compared with all four true corners, so the zone may start at another
    // corner or run the other way round.
    for (int i = 0; i < 4; ++i) {
        bool near = false;
        for (const cv::Point2f& t : truth)
            near = near || Gap(zone.GetVertex(i), t) <= limit;
        if (!near)
            return false;
    }
    return true;
}

TEST_F(ZoneLineLocator, QRSymbolsGiveOneZoneEach)
{
    const std::vector<std::vector<qrpages::PlacedSymbol>> pages = {
        {{"LINES MODE UPRIGHT", "-v 2 -l M", 6, {320, 240}, 0, 0}},
        {{"turned by twelve degrees", "-v 3 -l M", 5, {260, 260}, 12, 0},
         {"and one by thirty", "-v 2 -l Q", 6, {720, 300}, 30, 0}},
    };
    for (std::size_t n = 0; n < pages.size(); ++n) {
        SCOPED_TRACE(n);
        const qrpages::QRSymbolsPage page = qrpages::makeQRSymbolsPage(pages[n], 960, 540, 0.6);
        ASSERT_FALSE(page.binary.empty());
        LineScene scene(page.binary);
        const std::vector<VTRef<KJQ_CodeArea>> zones = Locate(scene, kQR);
        for (const qrpages::SymbolTruth& truth : page.symbols) {
            int found = 0;
            for (const VTRef<KJQ_CodeArea>& zone : zones) {
                // The tolerance is one and a half modules: 9 px for the 6 px symbols and 7.5 px
                // for the 5 px one.
                if (!Matches(*zone, truth.corners, 1.5f * truth.module))
                    continue;
                ++found;
                EXPECT_EQ(zone->locationMode, 8);
            }
            // Exactly one, so a missed symbol and a doubled zone both fail.
            EXPECT_EQ(found, 1);
        }
    }
}

TEST_F(ZoneLineLocator, LinearSymbolsReachTheOneDLocator)
{
    struct Case {
        std::string name, options, data;
        std::uint64_t formats;
        double degrees;
    };
    const std::vector<Case> cases = {{"code 128", "-b 20 --height=40", "LINES128", kCode128, 0},
                                     {"turned code 128", "-b 20 --height=40", "TURNED 128", kCode128, 20},
                                     {"interleaved 2 of 5", "-b 3 --height=40", "12345678", kITF, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const symboltools::SymbolPage page = locator_test::TurnedZintPage(c.options, c.data, 4, 640, 400, c.degrees, false);
        ASSERT_FALSE(page.page.empty());
        LineScene scene(symboltools::binarize(page.page));
        handed.groups.clear();
        Locate(scene, c.formats);
        // Upright box around the true corners; for a turned symbol it is larger than the symbol
        // itself.
        cv::Rect box = cv::boundingRect(std::vector<cv::Point2f>(page.corners, page.corners + 4));
        int around = 0;
        for (const Handed::Group& g : handed.groups) {
            // Groups of a few lines may come from parts of the symbol and say nothing about the
            // whole.
            if (g.lines < 10)
                continue;
            bool inside = true;
            // The 12 px of slack are three modules at 4 px each.
            for (const VTPoint_<int>& p : g.corners)
                inside = inside && p.x >= box.x - 12 && p.x <= box.x + box.width + 12 && p.y >= box.y - 12 &&
                         p.y <= box.y + box.height + 12;
            // One group is enough, as the walk may hand over the same bars more than once.
            around += inside ? 1 : 0;
        }
        EXPECT_GE(around, 1);
    }
}

TEST_F(ZoneLineLocator, ShortBarsAreNeverAssembled)
{
    cv::Mat m(120, 300, CV_8UC1, cv::Scalar(0));
    // Twenty bars at an even pitch of 10 px look like a code in all but their height of 8 px, so
    // the height is what keeps them from the 1D locator.
    for (int i = 0; i < 20; ++i)
        cv::rectangle(m, cv::Rect(30 + 10 * i, 50, 4, 8), cv::Scalar(255), cv::FILLED);
    LineScene scene(m);
    Locate(scene, kCode128);
    EXPECT_TRUE(handed.groups.empty());
}

TEST_F(ZoneLineLocator, LCornersGoToTheDataMatrixLocatorOnlyWhenSearched)
{
    cv::Mat m(200, 200, CV_8UC1, cv::Scalar(0));
    // Two arms, 100 px long and 10 px thick, meet at the outer corner (40, 140), like the solid
    // border of a DataMatrix.
    cv::fillPoly(m, std::vector<std::vector<cv::Point>>{{{40, 40}, {50, 40}, {50, 130}, {140, 130}, {140, 140}, {40, 140}}},
                 cv::Scalar(255));
    // The same image is searched twice and only the format mask changes, so a difference in the
    // records comes from the mask.
    for (std::uint64_t formats : {kDataMatrix, kCode128}) {
        SCOPED_TRACE(formats);
        LineScene scene(m);
        handed.dataMatrixLines.clear();
        Locate(scene, formats);
        EXPECT_EQ(handed.dataMatrixLines.empty(), formats != kDataMatrix);
    }
}

TEST_F(ZoneLineLocator, ATimedOutImageStopsTheWalk)
{
    const symboltools::SymbolPage page = locator_test::TurnedZintPage("-b 20 --height=40", "TIMEOUT", 4, 640, 400, 0, false);
    ASSERT_FALSE(page.page.empty());
    LineScene scene(symboltools::binarize(page.page));
    VTRef<VTSourceImageObject> source(new VTSourceImageObject(nullptr, 0, 0, 0));
    source->AddElapsedTick();
    scene.get()->ResetSourceImageObject(source.get());
    Locate(scene, kCode128);
    // Locate returns only zones, so the timeout has to be read from the contour image.
    EXPECT_EQ(scene.get()->GetErrorCode(), EC_TIMEOUT);
}

}  // namespace
