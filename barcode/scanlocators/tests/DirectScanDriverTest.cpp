#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DirectScanPages.h"
#include "falvex/BarcodeFormats.h"
#include "DirectScanSheet.h"
#include "scanlocators/DirectScanEntries.h"
#include "scanlocators/KJQQRDirectScanLocator.h"
#include "scanlocators/KJQ_BarcodeZoneDirectScanLocator.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace directscantest;

TEST(DirectScanDriver, EverySymbolOfASheetIsFoundOnceByItsOwnCharacter)
{
    const Sheet sheet = MakeSheet();
    ASSERT_FALSE(sheet.grey.empty()) << "a symbol generator or ImageMagick failed";
    const std::vector<FoundZone> found = ScanSheet(sheet, PreparePasses(sheet));
    std::vector<int> times(sheet.symbols.size(), 0);
    for (const FoundZone& f : found) {
        cv::Point2f centre(0.0f, 0.0f);
        for (const cv::Point2f& c : f.corners)
            centre += c * 0.25f;
        const int s = SymbolAt(sheet, centre);
        ASSERT_GE(s, 0) << "a zone of character " << f.character << " in pass " << f.pass << " lies on no symbol, at "
                        << centre;
        const SheetSymbol& symbol = sheet.symbols[static_cast<size_t>(s)];
        SCOPED_TRACE(symbol.name + ", pass " + std::to_string(f.pass));
        ++times[static_cast<size_t>(s)];
        if (symbol.character == CC_PDF417StartPattern)
            EXPECT_TRUE(f.character >= CC_PDF417StartPattern && f.character <= CC_PDF417ReversedStopPattern)
                << f.character;
        else
            EXPECT_EQ(f.character, symbol.character);
        // The zones that span the whole symbol hold its corners.
        const std::map<std::string, float> spanning = {{"QR", 8.0f}, {"DataMatrix", 4.0f}};
        const auto tolerance = spanning.find(symbol.name);
        if (tolerance != spanning.end()) {
            const std::vector<cv::Point2f> quad(f.corners, f.corners + 4);
            for (const cv::Point2f& c : symbol.corners)
                EXPECT_GE(cv::pointPolygonTest(quad, c, true), -tolerance->second) << c;
        }
    }
    for (size_t i = 0; i < sheet.symbols.size(); ++i)
        EXPECT_EQ(times[i], 1) << sheet.symbols[i].name;
}

TEST(DirectScanDriver, ZonesByCodeCharacter)
{
    // A DataMatrix found, every other verifier but QR missing.
    const symboltools::SymbolPage symbol = TurnedSymbol("dmtxwrite", "-s 16x16", "BY CHARACTER", 4, 0.0, 200, 200);
    ASSERT_FALSE(symbol.page.empty());
    ScanImage scan(symbol.page);
    const VTRef<VTObjectBase> driver(
        MakeRef<KJQ_BarcodeZoneDirectScanLocator>(&scan.image, BF_DATAMATRIX | BF_QR_CODE, false).get());
    const int row = static_cast<int>(std::lround(symbol.corners[0].y + 1.5f));
    ASSERT_EQ(CalcScanRowCodeCharacter(driver, row, 0, scan.bin.cols - 1, 0), CC_DataMatrixBorder);
    struct Case {
        int code;
        bool zone;
    };
    const Case cases[] = {{CC_DataMatrixBorder, true}, {CC_QRFinderPattern, false}, {CC_OneDCode, false},
                          {CC_PostalCode, false},      {CC_None, false},            {11, false},
                          {-1, false}};
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone(MakeRef<KJQ_CodeArea>(1, 1));
        GetInitCodeAreaByCodeCharacter(driver, c.code, zone);
        EXPECT_EQ(static_cast<bool>(zone), c.zone) << c.code;
    }
    // After the reset for the turned pass there is no zone to hand out.
    RotatedInitialization(driver);
    VTRef<KJQ_CodeArea> zone;
    GetInitCodeAreaByCodeCharacter(driver, CC_DataMatrixBorder, zone);
    EXPECT_FALSE(zone);
    // The same side is new again to the reset verifier.
    EXPECT_EQ(CalcScanRowCodeCharacter(driver, row, 0, scan.bin.cols - 1, 1), CC_DataMatrixBorder);
}

TEST(DirectScanDriver, EntriesHandOutTheVerifiersLists)
{
    const cv::Mat page(80, 80, CV_8UC1, cv::Scalar(255));
    ScanImage scan(page);
    struct Case {
        std::uint64_t formats;
        bool oneDRestricted, decodeRows, searchDirections;
    };
    const std::uint64_t oneD = BF_CODE_39, pdf417 = BF_PDF417, dm = BF_DATAMATRIX;
    const Case cases[] = {
        {oneD, false, true, false},
        {oneD | pdf417, true, true, false},
        {pdf417, false, false, false},
        {dm, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formats);
        const VTRef<KJQ_BarcodeZoneDirectScanLocator> d = MakeRef<KJQ_BarcodeZoneDirectScanLocator>(&scan.image, c.formats, false);
        const VTRef<VTObjectBase> driver(d.get());
        EXPECT_EQ(GetOneDRestrictedArea(driver) != nullptr, c.oneDRestricted);
        if (c.oneDRestricted) {
            EXPECT_EQ(GetOneDRestrictedArea(driver), &d->oneDLocator->restrictedAreas);
        }
        EXPECT_EQ(GetOneDDecodeDirectlyStartAndEndPts(driver) != nullptr, c.decodeRows);
        EXPECT_EQ(GetDMBoundarySearchDirections(driver) != nullptr, c.searchDirections);
    }
    // The QR verifier reads the caller's list itself.
    const VTRef<KJQ_BarcodeZoneDirectScanLocator> d = MakeRef<KJQ_BarcodeZoneDirectScanLocator>(&scan.image, BF_QR_CODE, false);
    const std::vector<std::vector<int>> areas = {{1, 2, 3, 4}};
    SetRestrictedArea(VTRef<VTObjectBase>(d.get()), areas);
    EXPECT_EQ(d->qrLocator->restrictedAreas, &areas);
    // Another object is not a driver.
    const VTRef<VTObjectBase> other(MakeRef<KJQ_CodeArea>(1, 1).get());
    EXPECT_EQ(CalcScanRowCodeCharacter(other, 0, 0, 10, 0), CC_None);
    EXPECT_EQ(GetOneDDecodeDirectlyStartAndEndPts(other), nullptr);
}

namespace {

// The first ink pixel of row from x on.
int FirstInk(const cv::Mat& bin, int row, int x)
{
    while (x < bin.cols && bin.at<unsigned char>(row, x) != 255)
        ++x;
    return x;
}

}  // namespace

TEST(DirectScanDriver, FinderRunsReachTheQRVerifierWithTheirSpan)
{
    // 1:1:3:1:1 at 4 pixels a module: runs 4, 4, 12, 4, 4 from the first ink
    // pixel, the span 28 pixels.
    const int ppm = 4;
    const symboltools::SymbolPage symbol = TurnedSymbol("qrencode", "", "FINDER SPAN", ppm, 0.0, 240, 240);
    ASSERT_FALSE(symbol.page.empty());
    ScanImage scan(symbol.page);
    const int row = static_cast<int>(std::lround(symbol.corners[0].y + 3.5f * ppm - 0.5f));
    const int x0 = static_cast<int>(symbol.corners[0].x) - 10;
    const int first = FirstInk(scan.bin, row, x0);
    KJQQRDirectScanLocator direct(&scan.image);
    ASSERT_TRUE(direct.StrengthenVerificationOfCodeCharacterOfQRCode(row, first, first + 7 * ppm - 1));
    // To the row's end, and a range of exactly the five runs, which the
    // row scanner tests once.
    for (const int x1 : {scan.bin.cols - 1, first + 7 * ppm - 1}) {
        SCOPED_TRACE(x1);
        KJQ_BarcodeZoneDirectScanLocator driver(&scan.image, BF_QR_CODE, false);
        ASSERT_EQ(driver.CalcScanRowCodeCharacter(row, x0, x1, false), CC_QRFinderPattern);
        // The verifier asked directly with that span built the same zone.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(driver.qrLocator->initCodeArea->GetVertex(i), direct.initCodeArea->GetVertex(i)) << i;
    }
}

TEST(DirectScanDriver, DataMatrixVerifierIsAskedFromThreeFurtherEqualRuns)
{
    // The dashed top row of a 12x12 symbol holds ten equal runs after the
    // corner: seven and three more. Inking its last module joins the two
    // last runs, leaving two more.
    const int ppm = 4;
    for (const bool joined : {false, true}) {
        SCOPED_TRACE(joined ? "two more runs" : "three more runs");
        const symboltools::SymbolPage symbol = TurnedSymbol("dmtxwrite", "-s 12x12", "N", ppm, 0.0, 160, 160);
        ASSERT_FALSE(symbol.page.empty());
        cv::Mat page = symbol.page.clone();
        const cv::Point topRight(static_cast<int>(std::lround(symbol.corners[1].x)),
                                 static_cast<int>(std::lround(symbol.corners[1].y)));
        if (joined)
            cv::rectangle(page, cv::Rect(topRight.x - ppm + 1, topRight.y, ppm, ppm), cv::Scalar(0), cv::FILLED);
        ScanImage scan(page);
        KJQ_BarcodeZoneDirectScanLocator driver(&scan.image, BF_DATAMATRIX, false);
        const int row = topRight.y + ppm / 2;
        EXPECT_EQ(driver.CalcScanRowCodeCharacter(row, 0, scan.bin.cols - 1, false),
                  joined ? CC_None : CC_DataMatrixBorder);
        if (joined) {
            // The verifier itself would take the side with its two runs.
            const int from = FirstInk(scan.bin, row, 0) + ppm;
            EXPECT_TRUE(driver.dmLocator->StrengthenVerificationOfCodeCharacterOfDataMatrix(
                row, from, from + 9 * ppm - 1, 2, static_cast<float>(ppm)));
        }
    }
}

TEST(DirectScanDriver, RangesOfFewerThanSixteenPixelsAfterTheFirstInkGiveNothing)
{
    // A finder of 2 pixels a module holds 14 pixels; the row scanner needs
    // 16 pixels after its first ink pixel before it measures anything.
    const int ppm = 2;
    const symboltools::SymbolPage symbol = TurnedSymbol("qrencode", "", "SHORT RANGE", ppm, 0.0, 160, 160);
    ASSERT_FALSE(symbol.page.empty());
    ScanImage scan(symbol.page);
    const int row = static_cast<int>(std::lround(symbol.corners[0].y + 3.5f * ppm - 0.5f));
    const int x0 = static_cast<int>(symbol.corners[0].x) - 6;
    const int first = FirstInk(scan.bin, row, x0);
    // The range's last column that many pixels after the first ink pixel.
    struct Case {
        int after;
        CodeCharactersEnum found;
    };
    for (const Case& c : {Case{15, CC_None}, Case{16, CC_QRFinderPattern}}) {
        KJQ_BarcodeZoneDirectScanLocator driver(&scan.image, BF_QR_CODE, false);
        EXPECT_EQ(driver.CalcScanRowCodeCharacter(row, x0, first + c.after, false), c.found) << c.after;
    }
}
