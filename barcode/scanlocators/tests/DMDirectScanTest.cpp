/*
 * Exercises the Data Matrix part of the direct scan from two sides. One test renders real symbols
 * with dmtxwrite, scans a single row through the driver locator, and then asks the entry functions
 * for the zone and search directions that this row left in the same driver. Two others draw plain
 * bars with OpenCV and call the half-line walk directly, to pin down its length limits and its
 * choice between solid and dashed. The remaining one reads the search directions when no row has
 * been scanned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "DirectScanPages.h"
#include "falvex/BarcodeFormats.h"
#include "scanlocators/DirectScanEntries.h"
#include "scanlocators/KJQDMDirectScanLocator.h"
#include "scanlocators/KJQ_BarcodeZoneDirectScanLocator.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using directscantest::NearestVertex;
using directscantest::ScanImage;

namespace {

constexpr std::uint64_t kDataMatrix = BF_DATAMATRIX;
// Pixels per module. Besides setting the drawn size, it is the corner tolerance and fixes which
// pixel row is scanned.
constexpr int kPpm = 4;

// The size string is rows by columns, so 16x36 lies with its long sides level at 0 and 2 turns and
// upright at 1 and 3. The page comes back empty if a tool fails, so check it before use.
symboltools::SymbolPage QuarterTurned(const std::string& size, int turns)
{
    symboltools::SymbolPageRequest request;
    request.tool = "dmtxwrite";
    request.data = "DIRECT SCAN DM";
    request.options = "-s " + size;
    request.moduleSize = kPpm;
    request.pageWidth = 360;
    request.pageHeight = 360;
    request.left = 110;
    request.top = 120;
    request.turns = turns;
    return symboltools::makeSymbolPage(request);
}

}  // namespace

TEST(DMDirectScanLocator, SymbolsFromARowAlongADashedSide)
{
    // The symbol's own top and right sides are dashed: at 0 and 270 degrees
    // one of them lies along the page's top, at 90 and 180 along its bottom.
    struct Turn {
        int turns;
        bool dashedAtTop;
        std::vector<int> directions;
    };
    // Each list is a permutation of 0 to 3 and is compared element by element, so its order
    // matters. Both symbol sizes share the lists, though the rectangle only reaches those for 0
    // and 2 turns.
    const Turn turnsTable[] = {
        {0, true, {0, 3, 1, 2}},
        {1, false, {3, 1, 2, 0}},
        {2, false, {1, 2, 0, 3}},
        {3, true, {2, 0, 3, 1}},
    };
    for (const char* size : {"16x16", "16x36"}) {
        for (const Turn& t : turnsTable) {
            // A rectangle's short side is too short for the row: its long
            // dashed side is met by the pass over the turned page.
            const bool rectangle = std::string(size) != "16x16";
            if (rectangle && t.turns % 2 == 1)
                continue;
            SCOPED_TRACE(std::string(size) + ", quarter turns " + std::to_string(t.turns));
            const symboltools::SymbolPage symbol = QuarterTurned(size, t.turns);
            ASSERT_FALSE(symbol.page.empty()) << "dmtxwrite or ImageMagick failed";
            ScanImage scan(symbol.page);
            const VTRef<KJQ_BarcodeZoneDirectScanLocator> driver =
                MakeRef<KJQ_BarcodeZoneDirectScanLocator>(&scan.image, kDataMatrix, false);
            // Refers to the same driver object through its base class, the type the entry
            // functions take; a second driver would not hold the zone found by this one's scan.
            const VTRef<VTObjectBase> entry(driver.get());
            float top = 1e9f, bottom = -1e9f;
            for (const cv::Point2f& c : symbol.corners) {
                top = std::min(top, c.y);
                bottom = std::max(bottom, c.y);
            }
            // Steps from the symbol's edge to the middle of its outermost module row. With 4-pixel
            // modules half is 1.5, so a top at 120 gives 121.5, which lround takes to row 122,
            // within the module's rows 120 to 123.
            const float half = 0.5f * static_cast<float>(kPpm) - 0.5f;
            const int row = static_cast<int>(std::lround(t.dashedAtTop ? top + half : bottom - half));
            // The scan has to come before the zone is fetched: it records the zone that the next
            // call hands out for this character.
            ASSERT_EQ(driver->CalcScanRowCodeCharacter(row, 0, scan.bin.cols - 1, false), CC_DataMatrixBorder);
            VTRef<KJQ_CodeArea> zone;
            GetInitCodeAreaByCodeCharacter(entry, CC_DataMatrixBorder, zone);
            ASSERT_TRUE(zone);
            EXPECT_EQ(zone->locationMode, 16);
            EXPECT_TRUE(zone->formatContainer.locatedType & LBF_DATAMATRIX);
            EXPECT_NEAR(zone->moduleSize, static_cast<float>(kPpm), 0.5f);
            // Vertex order is left open here; the search directions below are what tie the zone to
            // the symbol's turn.
            for (const cv::Point2f& c : symbol.corners)
                EXPECT_LE(NearestVertex(*zone, c), static_cast<float>(kPpm)) << c;
            const std::vector<int>* directions = GetDMBoundarySearchDirections(entry);
            ASSERT_NE(directions, nullptr);
            EXPECT_EQ(*directions, t.directions);
            // The same side again repeats the recorded zone.
            EXPECT_EQ(driver->CalcScanRowCodeCharacter(row, 0, scan.bin.cols - 1, false), CC_None);
        }
    }
}

TEST(DMDirectScanLocator, SearchDirectionsAreZeroBeforeAnyZone)
{
    const cv::Mat page(60, 60, CV_8UC1, cv::Scalar(255));
    ScanImage scan(page);
    const VTRef<VTObjectBase> driver(MakeRef<KJQ_BarcodeZoneDirectScanLocator>(&scan.image, kDataMatrix, false).get());
    // The pointer is valid even with no zone found, so a non-null result alone does not tell that
    // a symbol was located.
    const std::vector<int>* directions = GetDMBoundarySearchDirections(driver);
    ASSERT_NE(directions, nullptr);
    EXPECT_EQ(*directions, std::vector<int>(4, 0));
    // Without the DataMatrix format there is nothing to hand out.
    const VTRef<VTObjectBase> other(MakeRef<KJQ_BarcodeZoneDirectScanLocator>(&scan.image, BF_PDF417, false).get());
    EXPECT_EQ(GetDMBoundarySearchDirections(other), nullptr);
}

namespace {

// Result of one walk. In kind, 1 is a solid side, 0 a dashed one and -1 neither; ends holds the
// first and last points of the side.
struct Walk {
    bool found;
    int kind;
    VTPoint_<int> ends[2];
};

// Runs (pixels, ink first) drawn down column 20 from row y, walked down
// from two pixels above them.
Walk WalkDown(const std::vector<int>& runs, int y, int minLength, int maxLength, int mode)
{
    cv::Mat page(200, 40, CV_8UC1, cv::Scalar(255));
    bool ink = true;
    int at = y;
    for (const int r : runs) {
        if (ink)
            cv::rectangle(page, cv::Rect(18, at, 5, r), cv::Scalar(0), cv::FILLED);
        at += r;
        ink = !ink;
    }
    ScanImage scan(page);
    KJQDMDirectScanLocator locator(&scan.image);
    Walk w{};
    // kind goes in as the filter and comes out as the verdict: -1 lets both kinds pass, 0 only
    // dashed, 1 only solid.
    w.kind = mode;
    // The 3 after the module size makes the walk go down; the upward walk in the last test passes
    // 1. Column 20 is the middle of the bar, which covers columns 18 to 22.
    w.found = locator.JudgeHalfLineIsDataMatrixDashedOrSolidBorder(20, y - 2, w.ends, minLength, maxLength, 12, 4.0f,
                                                                   3, w.kind, false);
    return w;
}

}  // namespace

TEST(DMDirectScanLocator, SideWalkTellsSolidFromDashed)
{
    struct Case {
        const char* name;
        std::vector<int> runs;
        int mode;
        bool found;
        int kind;
    };
    // Runs alternate from ink, so the last number means different things: in the five-run case the
    // 30 is light after ink at 40-43, 48-51 and 56-59, while in the four-run case it is a long ink
    // bar from row 56. A failed walk must set kind to -1 even when it went in as 0 or 1.
    const Case cases[] = {
        {"bar of exactly the shortest solid length", {16}, -1, true, 1},
        {"bar one pixel shorter", {15}, -1, false, -1},
        {"five dashed runs", {4, 4, 4, 4, 4, 30}, -1, true, 0},
        {"four dashed runs", {4, 4, 4, 4, 30}, -1, false, -1},
        {"solid bar where only dashed may pass", {16}, 0, false, -1},
        {"dashed runs where only solid may pass", {4, 4, 4, 4, 4, 30}, 1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Walk w = WalkDown(c.runs, 40, 16, 60, c.mode);
        EXPECT_EQ(w.found, c.found);
        EXPECT_EQ(w.kind, c.kind);
        if (c.found && c.kind == 1) {
            // Both ends are inclusive: 16 pixels from row 40 end at row 55.
            EXPECT_EQ(w.ends[0].y, 40);
            EXPECT_EQ(w.ends[1].y, 40 + c.runs[0] - 1);
        }
    }
}

TEST(DMDirectScanLocator, SideWalkStopsShortOfTheBorderItWalksTowards)
{
    // A bar from row 1 to row last, walked up from three rows below it.
    for (const int last : {4, 5}) {
        SCOPED_TRACE(last);
        cv::Mat page(60, 40, CV_8UC1, cv::Scalar(255));
        // Both bars are longer than the minimum of 3, yet only the 5-pixel one may pass. That fits
        // a walk that leaves rows 1 and 2 uncounted: rows 3 to 5 make the minimum, rows 3 to 4 do
        // not.
        cv::rectangle(page, cv::Rect(18, 1, 5, last), cv::Scalar(0), cv::FILLED);
        ScanImage scan(page);
        KJQDMDirectScanLocator locator(&scan.image);
        VTPoint_<int> ends[2];
        int kind = 1;
        const bool found =
            locator.JudgeHalfLineIsDataMatrixDashedOrSolidBorder(20, last + 3, ends, 3, 20, 8, 4.0f, 1, kind, false);
        EXPECT_EQ(found, last >= 5);
    }
}
