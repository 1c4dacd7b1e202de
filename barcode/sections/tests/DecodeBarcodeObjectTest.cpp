/*
 * Checks that a decoded symbol's text, bytes, format, details and location survive the way from a
 * decoder result to the element and its extended readings, and on to the result item. Symbols come
 * from command line encoders as module grids, are decoded directly from those grids and are
 * wrapped as a format reader would deliver them. Other tests use handmade results to pin down
 * coordinates, angles, candidates and resets. The last ones place elements on a source image and
 * demand that the quicker ways, moving an object held once and adding a plain shift, give what
 * copying and the general mapping give.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "api/BarcodeFormatNames.h"
#include "api/BarcodeResultItemImp.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "sections/BarcodeResultClarity.h"
#include "sections/DecodeBarcodeObject.h"
#include "sections/LocalizedBarcodeObject.h"
#include "testsupport/AztecModeMessage.h"
#include "testsupport/ModuleGrids.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"
#include "twod/aztec/Decoder.h"
#include "twod/common/DecoderResult.h"
#include "twod/datamatrix/Decoder.h"
#include "testsupport/DmtxPreview.h"
#include "twod/maxicode/Decoder.h"
#include "twod/pdf417/tests/Pdf417GridDecoding.h"
#include "twod/qr/Decoder.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using symboltools::Grid;

// Ties corners and module size together: a 37-module symbol spans 148 pixels, which still fits the
// 200-pixel image of the fixture.
constexpr int kPixelsPerModule = 4;

// Takes the size in modules. The far corners lie on the outer edge of the last module, so 18
// modules end at 72, one past the last pixel at 71.
zxing::Result::Points corners(int width, int height)
{
    // Clockwise from the top left, in pixels of a render at kPixelsPerModule.
    const float w = static_cast<float>(width * kPixelsPerModule);
    const float h = static_cast<float>(height * kPixelsPerModule);
    return {MakeRef<zxing::ResultPoint>(0.0f, 0.0f), MakeRef<zxing::ResultPoint>(w, 0.0f),
            MakeRef<zxing::ResultPoint>(w, h), MakeRef<zxing::ResultPoint>(0.0f, h)};
}

// The decoder result as a format reader hands it on: text, the text's bytes,
// the symbol's corners and the symbology's details.
VTRef<zxing::Result> readerResult(const VTRef<zxing::DecoderResult>& decoded, ALGBarcodeFormat format,
                                  const Grid& grid)
{
    // An empty grid has no first row to measure, so its width is set to 0 without touching
    // grid[0].
    const int height = static_cast<int>(grid.size());
    const int width = height ? static_cast<int>(grid[0].size()) : 0;
    VTArrayRef<std::uint8_t> bytes = zxing::textBytes(decoded->getText());
    VTRef<zxing::Result> result = MakeRef<zxing::Result>(decoded->getText(), bytes, bytes, corners(width, height),
                                                         format, kPixelsPerModule);
    // The version follows from the width, because a QR code has 17 + 4 * version modules per side:
    // (37 - 17) / 4 = 5.
    if (format == BF_QR_CODE)
        result->setResultDetails(format, CQRCodeDetails(height, width, 2, (width - 17) / 4, 2));
    if (format == BF_DATAMATRIX)
        result->setResultDetails(format, CDataMatrixDetails(height, width));
    // The layer count of a compact symbol is stored as a negative number, so a compact symbol with
    // two layers appears as -2. The count comes from the mode message in the grid itself.
    if (format == BF_AZTEC) {
        const symboltools::ModeMessage mode = symboltools::readModeMessage(grid);
        result->setResultDetails(format, CAztecDetails(height, width, mode.compact ? -mode.layers : mode.layers));
    }
    // Set for each format, since the element takes its sampling image and its clarity from this
    // grid.
    result->setSamplingResult(symboltools::toBitMatrix(grid));
    return result;
}

class DecodedFromSymbols : public symboltools::ScratchDirTest {
protected:
    // Data goes to the encoders through a file, which keeps NUL bytes and spaces intact that a
    // command line would lose or split. The file is reused, so its content is valid for the next
    // command only.
    std::string input(const std::string& data)
    {
        return symboltools::writeFile(m_dir, "input.bin", data);
    }
    Grid qrencode(const std::string& data, const std::string& options)
    {
        return symboltools::parseQrencodeAscii(symboltools::runChecked(
            "qrencode -t ASCII -m 0 " + options + " -r " + symboltools::shellQuote(input(data)) + " -o -"));
    }
    // The width is passed on to the parser of the dump. The MaxiCode tests give 30, the number of
    // modules in a MaxiCode row; the others leave it at 0.
    Grid zint(const std::string& data, const std::string& options, int width = 0)
    {
        return symboltools::parseZintDump(
            symboltools::runChecked("zint " + options + " --dump -i " + symboltools::shellQuote(input(data))),
            width);
    }
    Grid dmtxwrite(const std::string& data, const std::string& size)
    {
        return symboltools::parseDmtxPreview(
            symboltools::runChecked("dmtxwrite -p -s " + size + " " + symboltools::shellQuote(input(data))));
    }
    // The decoded element of a grid and the result item made from it.
    void element(const Grid& grid, ALGBarcodeFormat format)
    {
        // A failed assertion in here leaves just this function, not the test that called it.
        // Clearing both members first makes the caller's own assertion on them fail, where
        // otherwise it would go on with the previous symbol.
        m_element = VTRef<DecodeBarcodeObject>();
        m_item = VTRef<BarcodeResultItemImp>();
        ASSERT_FALSE(grid.empty());
        VTRef<zxing::DecoderResult> decoded;
        // Any format not named in this chain is decoded as MaxiCode, so a test for a further
        // format needs a branch of its own.
        if (format == BF_QR_CODE)
            decoded = zxing::qrcode::Decoder(zxing::MM_NORMAL, false).decode(symboltools::toBitMatrix(grid), false);
        else if (format == BF_DATAMATRIX)
            decoded = zxing::datamatrix::Decoder().decode(symboltools::toBitMatrix(grid));
        else if (format == BF_AZTEC)
            decoded = aztec(grid);
        else
            decoded = zxing::maxicode::Decoder().decode(symboltools::toBitMatrix(grid));
        ASSERT_TRUE(decoded);
        // The final 0 means that no clarity is measured; the clarity test passes 1 instead.
        m_element = DecodeBarcodeObject::Create(m_image, readerResult(decoded, format, grid), 0);
        ASSERT_TRUE(m_element);
        m_item = MakeRef<BarcodeResultItemImp>(m_element->ConvertToCDecodedBarcodeElement());
    }

    // The decoder expects the symbol's parameters beside its modules. No detector runs here, so
    // compactness, data codewords and layers are read from the mode message of the grid.
    static VTRef<zxing::DecoderResult> aztec(const Grid& grid)
    {
        const symboltools::ModeMessage mode = symboltools::readModeMessage(grid);
        return zxing::aztec::AztecDecode(MakeRef<zxing::aztec::AztecSamplerResult>(symboltools::toBitMatrix(grid),
                                                                                    mode.compact, mode.dataCodewords,
                                                                                    mode.layers),
                                         nullptr);
    }

    // A plain white picture without a symbol in it. Decoding works on the grids, and the image
    // merely serves as the one the element refers to.
    VTRef<VTMatrix> m_image = MakeRef<VTMatrix>(200, 200, CV_8UC1, 255, true);
    VTRef<DecodeBarcodeObject> m_element;
    VTRef<BarcodeResultItemImp> m_item;
};

TEST_F(DecodedFromSymbols, TextFormatAndDetailsReachTheItem)
{
    const std::string message = "DECODED 12345";
    element(qrencode(message, "-v 5 -l M -8"), BF_QR_CODE);
    ASSERT_TRUE(m_item);
    EXPECT_STREQ(message.c_str(), m_item->GetText());
    ASSERT_EQ(static_cast<int>(message.size()), m_item->GetBytesLength());
    EXPECT_EQ(message, std::string(reinterpret_cast<const char*>(m_item->GetBytes()), message.size()));
    EXPECT_STREQ("QR_CODE", m_item->GetFormatString());
    EXPECT_EQ(BF_QR_CODE, m_item->GetFormat());
    const auto* qr = dynamic_cast<const CQRCodeDetails*>(m_item->GetDetails());
    ASSERT_NE(nullptr, qr);
    EXPECT_EQ(37, qr->rows);
    EXPECT_EQ(37, qr->columns);
    EXPECT_EQ(5, qr->version);
    // Point 2 is the bottom right corner in the clockwise order, so its x is the full width, 37 *
    // 4 = 148.
    EXPECT_EQ(37 * kPixelsPerModule, m_item->GetLocation().points[2].x);
    EXPECT_EQ(kPixelsPerModule, m_item->GetModuleSize());
    // The item keeps its own copy of the bytes.
    EXPECT_NE(m_element->GetBytes(), m_item->GetBytes());

    element(dmtxwrite("DATA MATRIX 42", "18x18"), BF_DATAMATRIX);
    ASSERT_TRUE(m_item);
    EXPECT_STREQ("DATA MATRIX 42", m_item->GetText());
    EXPECT_STREQ("DATAMATRIX", m_item->GetFormatString());
    const auto* dm = dynamic_cast<const CDataMatrixDetails*>(m_item->GetDetails());
    ASSERT_NE(nullptr, dm);
    EXPECT_EQ(18, dm->rows);
    EXPECT_EQ(18, dm->columns);

    element(zint("AZTEC 99", "-b 92 --vers=2"), BF_AZTEC);
    ASSERT_TRUE(m_item);
    EXPECT_STREQ("AZTEC 99", m_item->GetText());
    EXPECT_STREQ("AZTEC", m_item->GetFormatString());
    const auto* aztec = dynamic_cast<const CAztecDetails*>(m_item->GetDetails());
    ASSERT_NE(nullptr, aztec);
    // A compact Aztec symbol has 11 modules per side plus 4 for each layer: 11 + 2 * 4 = 19.
    EXPECT_EQ(19, aztec->rows);
    EXPECT_EQ(-2, aztec->layerNumber);

    element(zint("MAXI 7", "-b 57 --mode=4", 30), BF_MAXICODE);
    ASSERT_TRUE(m_item);
    // The test asks that the message be contained in the text, not that it be the whole of it.
    EXPECT_NE(nullptr, std::strstr(m_item->GetText(), "MAXI 7"));
    EXPECT_STREQ("Maxicode", m_item->GetFormatString());
    // No details were attached for MaxiCode when the result was built, and the item must then
    // report null rather than an empty object.
    EXPECT_EQ(nullptr, m_item->GetDetails());
}

// PDF417 goes its own way because its grid is read by a scanning decoder, and its row count,
// column count and correction level come from the detection, not from the grid.
TEST_F(DecodedFromSymbols, Pdf417DetailsFromTheScanningDecoder)
{
    const Grid grid = pdf417test::trimPdf417(pdf417test::zintDump("-b 55 --cols=3 --secure=2", "PDF417 ITEM"), false);
    ASSERT_FALSE(grid.empty());
    pdf417test::Decoded decoded = pdf417test::decodeGrid(grid, false);
    ASSERT_TRUE(decoded.result);
    ASSERT_TRUE(decoded.detection);
    VTRef<zxing::Result> result = readerResult(decoded.result, BF_PDF417, grid);
    const int rows = decoded.detection->getBarcodeRowCount();
    // The helper that builds the result attaches no details for this format, so they have to be
    // set before the element is created from it.
    result->setResultDetails(BF_PDF417, CPDF417Details(rows, decoded.detection->getBarcodeColumnCount(),
                                                       decoded.detection->getBarcodeECLevel(), 1, 1));
    VTRef<DecodeBarcodeObject> element = DecodeBarcodeObject::Create(m_image, result, 0);
    ASSERT_TRUE(element);
    BarcodeResultItemImp item(element->ConvertToCDecodedBarcodeElement());
    EXPECT_STREQ("PDF417 ITEM", item.GetText());
    EXPECT_STREQ("PDF417", item.GetFormatString());
    const auto* details = dynamic_cast<const CPDF417Details*>(item.GetDetails());
    ASSERT_NE(nullptr, details);
    EXPECT_EQ(3, details->columns);
    // The trimmed grid holds one line per symbol row, so its size can be compared directly with
    // the detected row count. The 3 columns and level 2 are those requested from the encoder.
    EXPECT_EQ(static_cast<int>(grid.size()), details->rows);
    EXPECT_EQ(2, details->errorCorrectionLevel);
}

TEST_F(DecodedFromSymbols, NulBytesStayInTheBytesButLeaveTheText)
{
    // The length must be given, as a string built from the bare literal would end at the NUL and
    // hold just "AB". Five bytes go in; the text keeps four characters, the bytes all five.
    const std::string data("AB\0CD", 5);
    element(zint(data, "-b 58 --binary"), BF_QR_CODE);
    ASSERT_TRUE(m_item);
    EXPECT_STREQ("ABCD", m_item->GetText());
    ASSERT_EQ(5, m_item->GetBytesLength());
    EXPECT_EQ(data, std::string(reinterpret_cast<const char*>(m_item->GetBytes()), 5));
    EXPECT_EQ("ABCD", m_element->GetTextStr());
}

namespace {

// The symbol rows the details give; -1 without details.
int detailRows(const CBarcodeDetails* details)
{
    // QR Code, Data Matrix and Aztec are the kinds tried here. Details of another type also fall
    // through to -1, so a further case in the test below would need its own branch.
    if (const auto* qr = dynamic_cast<const CQRCodeDetails*>(details))
        return qr->rows;
    if (const auto* dm = dynamic_cast<const CDataMatrixDetails*>(details))
        return dm->rows;
    if (const auto* aztec = dynamic_cast<const CAztecDetails*>(details))
        return aztec->rows;
    return -1;
}

}  // namespace

// The standard reading shows what its element shows, from data of its own:
// it outlives the element, and a later change to the element (an add-on
// join renames it) leaves the reading as decoded.
TEST_F(DecodedFromSymbols, StandardReadingKeepsItsOwnCopyOfTheElement)
{
    struct Case {
        const char* name;
        Grid grid;
        ALGBarcodeFormat format;
        bool hasDetails;
    };
    // The QR data contains a NUL, so its 8 bytes and its 7 characters of text differ, and a copy
    // that took one for the other would be noticed. MaxiCode stands for a reading without details.
    const Case cases[] = {
        {"qr", qrencode(std::string("READ\0ING", 8), "-v 3 -l M -8"), BF_QR_CODE, true},
        {"datamatrix", dmtxwrite("STANDARD 7", "16x16"), BF_DATAMATRIX, true},
        {"aztec", zint("AZTEC 12", "-b 92 --vers=2"), BF_AZTEC, true},
        {"maxicode", zint("MAXI 3", "-b 57 --mode=4", 30), BF_MAXICODE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        element(c.grid, c.format);
        ASSERT_TRUE(m_element);
        // The values are copied out now, because the element is altered and released before they
        // are compared.
        const std::string text = m_element->GetTextStr();
        const std::string bytes(reinterpret_cast<const char*>(m_element->GetBytes()),
                                static_cast<std::size_t>(m_element->GetBytesLength()));
        const std::string formatName = m_element->GetFormatString();
        const basic_structures::CQuadrilateral where = m_element->GetLocation();
        const int moduleSize = m_element->GetModuleSize();
        const int rows = detailRows(m_element->GetDetails());
        ASSERT_EQ(c.hasDetails, rows > 0);

        VTRef<ExtendedDecodeBarcodeObject> standard = m_element->GetExtendedResults().front();
        // The image is the exception to the reading's own data: both refer to the same image
        // object.
        EXPECT_EQ(m_element->GetImage().get(), standard->GetImage().get());
        m_element->SetFormat(BF_TWO_DIGIT_ADD_ON);
        m_element->SetTextStr("12");
        // The item and the element are both dropped, so the checks that follow read the standard
        // reading after the fixture has let go of the objects it came from.
        m_item = VTRef<BarcodeResultItemImp>();
        m_element = VTRef<DecodeBarcodeObject>();

        EXPECT_EQ(EBRT_STANDARD_RESULT, standard->GetExtendedBarcodeResultType());
        EXPECT_EQ(text, standard->GetText());
        ASSERT_EQ(static_cast<int>(bytes.size()), standard->GetBytesLength());
        EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(standard->GetBytes()), bytes.size()));
        EXPECT_EQ(c.format, standard->GetFormat());
        EXPECT_EQ(formatName, standard->GetFormatString());
        EXPECT_EQ(moduleSize, standard->GetModuleSize());
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(where.points[k].x, standard->GetLocation().points[k].x) << k;
            EXPECT_EQ(where.points[k].y, standard->GetLocation().points[k].y) << k;
        }
        EXPECT_EQ(rows, detailRows(standard->GetDetails()));
    }
}

// A version 2 symbol has 17 + 4 * 2 = 25 modules per side and thus measures 100 pixels here. The
// edge contrast is worked out by hand as a perfect render would give it, and so the clarity must
// reach its top value.
TEST_F(DecodedFromSymbols, ClarityOfASampledQRGrid)
{
    const Grid grid = qrencode("CLARITY", "-v 2");
    VTRef<zxing::DecoderResult> decoded =
        zxing::qrcode::Decoder(zxing::MM_NORMAL, false).decode(symboltools::toBitMatrix(grid), false);
    ASSERT_TRUE(decoded);
    VTRef<zxing::Result> result = readerResult(decoded, BF_QR_CODE, grid);
    const int side = static_cast<int>(grid.size()) * kPixelsPerModule;
    result->setWidth(side);
    result->setHeight(side);
    // A sharp render: every light-dark module boundary, one pixel of full
    // contrast per pixel of boundary length, symbol edges against dark.
    int edges = 0;
    const int n = static_cast<int>(grid.size());
    // Everything outside the grid counts as dark, so a light module at the border adds an edge.
    // The range checks come first and keep the grid from being read out of bounds.
    auto dark = [&](int x, int y) { return x < 0 || y < 0 || x >= n || y >= n || grid[y][x]; };
    // Each position is compared with its right and its lower neighbour, so a boundary is counted
    // once. Starting at -1 brings in the left and top borders; the right and bottom ones come from
    // the last column and row.
    for (int y = -1; y < n; ++y)
        for (int x = -1; x < n; ++x)
            edges += (dark(x, y) != dark(x + 1, y)) + (dark(x, y) != dark(x, y + 1));
    // A module boundary is 4 pixels long and each of them contributes a contrast of 255, so one
    // edge adds 1020.
    result->setEdgeContrastTotal(edges * kPixelsPerModule * 255);

    VTRef<DecodeBarcodeObject> measured = DecodeBarcodeObject::Create(m_image, result, 1);
    ASSERT_TRUE(measured);
    const int clarity = measured->GetExtendedResults()[0]->GetClarity();
    // The render is as sharp as the grid allows.
    EXPECT_EQ(100, clarity);
    // The grid drawn module by module; a copy onto the source image shares
    // the drawing.
    VTRef<VTMatrix> drawn = measured->GetExtendedResults()[0]->GetSamplingImageRef();
    ASSERT_TRUE(drawn);
    ASSERT_EQ(n, drawn->cols());
    ASSERT_EQ(n, drawn->rows());
    // In the drawing a dark module is 255, the reverse of how it would be printed. Mismatches are
    // summed, so a bad drawing gives one failure and not hundreds.
    int wrong = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            wrong += (drawn->GetMat().at<unsigned char>(y, x) == 255) != static_cast<bool>(grid[y][x]);
    EXPECT_EQ(0, wrong);
    VTRef<VTSourceImageObject> source = MakeRef<VTSourceImageObject>(m_image.get(), 1, 0, 100);
    DecodeBarcodeObject rebased(source, measured.get(), VTTransform::GetIdentityMatrix().get());
    EXPECT_EQ(drawn.get(), rebased.GetExtendedResults()[0]->GetSamplingImageRef().get());
    // Without asking, the clarity stays unmeasured.
    EXPECT_EQ(-1, DecodeBarcodeObject::Create(m_image, result, 0)->GetExtendedResults()[0]->GetClarity());

    // A grid without light modules has no boundary between light and dark, so the clarity falls to
    // 0 although the result still carries the contrast total set above.
    VTRef<zxing::BitMatrix> allDark = MakeRef<zxing::BitMatrix>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            allDark->set(x, y);
    result->setSamplingResult(allDark);
    EXPECT_EQ(0, CalcBarcodeResultClarity(*result));
}

// The angle of 77 fits none of the corner sets in these tests, so an element that took over the
// decoder's angle would stand out.
VTRef<zxing::Result> plainResult(ALGBarcodeFormat format, const zxing::Result::Points& points)
{
    VTArrayRef<std::uint8_t> bytes = zxing::textBytes("1234");
    VTRef<zxing::Result> result = MakeRef<zxing::Result>("1234", bytes, bytes, points, format, 3);
    result->setAngle(77);
    return result;
}

// The corners are used in the order given. The first two define the edge from which the angle is
// taken.
zxing::Result::Points quadPoints(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
    return {MakeRef<zxing::ResultPoint>(x0, y0), MakeRef<zxing::ResultPoint>(x1, y1),
            MakeRef<zxing::ResultPoint>(x2, y2), MakeRef<zxing::ResultPoint>(x3, y3)};
}

TEST(DecodeBarcodeObject, RebasedElementInSourceCoordinates)
{
    VTRef<VTMatrix> local = MakeRef<VTMatrix>(100, 100, CV_8UC1, 0, true);
    VTRef<zxing::Result> result = plainResult(BF_CODE_128, quadPoints(10.7f, 20.2f, 50.0f, 20.0f, 50.0f, 40.0f, 10.0f, 40.0f));
    result->setModuleSize(3);
    result->setCandidateResults({plainResult(BF_CODE_39, quadPoints(1, 1, 9, 1, 9, 5, 1, 5))});
    VTRef<DecodeBarcodeObject> element = DecodeBarcodeObject::Create(local, result, 0);
    ASSERT_TRUE(element);
    EXPECT_EQ(10, element->GetLocation().points[0].x);  // truncated
    EXPECT_EQ(20, element->GetLocation().points[0].y);

    VTRef<VTMatrix> sourceImage = MakeRef<VTMatrix>(400, 400, CV_8UC1, 0, true);
    VTRef<VTSourceImageObject> source = MakeRef<VTSourceImageObject>(sourceImage.get(), 1, 0, 100);
    VTRef<VTMatrix> toSource = VTTransform::GetIdentityMatrix();
    VTTransform::AddScaleTimeToOperateMat(toSource.get(), 2.0, 2.0);
    // The mapping starts from the element's whole-pixel corners: x was cut from 10.7 to 10 and
    // doubles to 20, where the unrounded value would give 21. Module size 3 becomes 6.
    DecodeBarcodeObject rebased(source, element.get(), toSource.get());
    EXPECT_EQ(6, rebased.GetModuleSize());
    const basic_structures::CQuadrilateral where = rebased.GetLocation();
    EXPECT_EQ(20, where.points[0].x);
    EXPECT_EQ(100, where.points[2].x);
    EXPECT_EQ(80, where.points[2].y);
    EXPECT_EQ(sourceImage.get(), rebased.GetImage().get());
    ASSERT_EQ(2, rebased.GetExtendedBarcodeResultsCount());
    // The candidate is mapped along with the main reading, its corner at 9 moving to 18.
    EXPECT_EQ(18, rebased.GetExtendedBarcodeResult(1)->GetLocation().points[1].x);
    EXPECT_EQ(6, rebased.GetExtendedBarcodeResult(1)->GetModuleSize());

    // A copy with another type keeps the location as it is.
    ExtendedDecodeBarcodeObject candidate(source, rebased.GetExtendedResults()[0].get(), EBRT_CANDIDATE_RESULT);
    // The standard reading it is copied from is already in source coordinates. Its corner must
    // stay at 100; a second scaling would show as 200.
    EXPECT_EQ(EBRT_CANDIDATE_RESULT, candidate.GetExtendedBarcodeResultType());
    EXPECT_EQ(100, candidate.GetLocation().points[2].x);
    EXPECT_EQ(6, candidate.GetModuleSize());
    EXPECT_EQ(sourceImage.get(), candidate.GetImage().get());

    // Half away from zero: 2.5 modules of 3 pixels -> 7.5 -> 8.
    VTRef<VTMatrix> byTwoAndAHalf = VTTransform::GetIdentityMatrix();
    VTTransform::AddScaleTimeToOperateMat(byTwoAndAHalf.get(), 2.5, 2.5);
    EXPECT_EQ(8, DecodeBarcodeObject(source, element.get(), byTwoAndAHalf.get()).GetModuleSize());
}

TEST(DecodeBarcodeObject, AngleIsTheFirstEdgesWhateverTheDecoderSaid)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(100, 100, CV_8UC1, 0, true);
    // The first edge points right, down, left and up in turn. As y grows downwards, these are 0,
    // 90, 180 and 270 degrees counted clockwise.
    struct Case {
        zxing::Result::Points points;
        int angle;
    } const cases[] = {
        {quadPoints(10, 10, 50, 10, 50, 30, 10, 30), 0},
        {quadPoints(50, 10, 50, 50, 10, 50, 10, 10), 90},
        {quadPoints(50, 50, 10, 50, 10, 10, 50, 10), 180},
        {quadPoints(10, 50, 10, 10, 50, 10, 50, 50), 270},
    };
    for (const Case& c : cases) {
        VTRef<DecodeBarcodeObject> element = DecodeBarcodeObject::Create(image, plainResult(BF_EAN_13, c.points), 0);
        ASSERT_TRUE(element);
        EXPECT_EQ(c.angle, element->GetAngle());
        EXPECT_EQ(c.angle, element->GetExtendedBarcodeResult(0)->GetAngle());
    }
}

TEST(DecodeBarcodeObject, ExtendedResultsAreTheStandardThenEachCandidate)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(100, 100, CV_8UC1, 0, true);
    VTRef<zxing::Result> result = plainResult(BF_QR_CODE, quadPoints(0, 0, 21, 0, 21, 21, 0, 21));
    VTRef<zxing::BitMatrix> grid = MakeRef<zxing::BitMatrix>(21, 21);
    grid->set(3, 3);
    result->setSamplingResult(grid);
    VTRef<zxing::Result> twoPoints = plainResult(BF_QR_CODE, quadPoints(0, 0, 1, 1, 2, 2, 3, 3));
    // Cut down to two corners, this candidate can form no quadrilateral.
    twoPoints->getResultPoints().resize(2);
    // Of the four candidates the null one and the one with two corners are skipped without ending
    // the loop over the rest, which leaves the standard reading plus two: three in total.
    result->setCandidateResults({plainResult(BF_QR_CODE, quadPoints(0, 0, 20, 0, 20, 20, 0, 20)), VTRef<zxing::Result>(),
                                 twoPoints, plainResult(BF_QR_CODE, quadPoints(1, 0, 21, 0, 21, 20, 1, 20))});
    VTRef<DecodeBarcodeObject> element = DecodeBarcodeObject::Create(image, result, 1);
    ASSERT_TRUE(element);
    ASSERT_EQ(3, element->GetExtendedBarcodeResultsCount());
    const int types[] = {EBRT_STANDARD_RESULT, EBRT_CANDIDATE_RESULT, EBRT_CANDIDATE_RESULT};
    for (int i = 0; i < 3; ++i) {
        const kjq::intermediate_results::CExtendedBarcodeResult* extended = element->GetExtendedBarcodeResult(i);
        ASSERT_NE(nullptr, extended);
        EXPECT_EQ(types[i], extended->GetExtendedBarcodeResultType());
        // The sampling image and the clarity belong to the standard reading. Candidates have no
        // image and show -1 for the clarity, even though measuring was requested for the element.
        EXPECT_EQ(i == 0, extended->GetSamplingImage() != nullptr);
        EXPECT_EQ(i == 0, extended->GetClarity() != -1);
        EXPECT_EQ(0, extended->GetExtendedBarcodeResultsCount());
        EXPECT_EQ(nullptr, extended->GetReferencedElement());
    }
    // An index below zero or equal to the count gives null, so callers can probe without checking
    // the range first.
    EXPECT_EQ(nullptr, element->GetExtendedBarcodeResult(-1));
    EXPECT_EQ(nullptr, element->GetExtendedBarcodeResult(3));
    EXPECT_FALSE(element->IsExtendedResult());
    EXPECT_TRUE(element->GetExtendedResults()[1]->IsExtendedResult());
}

TEST(DecodeBarcodeObject, ResultWithFewerThanFourPointsMakesNoElement)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(100, 100, CV_8UC1, 0, true);
    VTRef<zxing::Result> result = plainResult(BF_QR_CODE, quadPoints(0, 0, 21, 0, 21, 21, 0, 21));
    // Four corners are the minimum. A shorter list or a null result yields a null element, so
    // users of Create have to test what they get.
    result->getResultPoints().resize(3);
    EXPECT_FALSE(DecodeBarcodeObject::Create(image, result, 0));
    EXPECT_FALSE(DecodeBarcodeObject::Create(image, VTRef<zxing::Result>(), 0));
}

TEST(DecodeBarcodeObject, SetFormatRenamesAndDefaultValueResets)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(100, 100, CV_8UC1, 0, true);
    VTRef<zxing::Result> result = plainResult(BF_EAN_13, quadPoints(0, 0, 40, 0, 40, 20, 0, 20));
    result->setConfScore(60);
    result->setDuplicateCount(3);
    VTRef<DecodeBarcodeObject> element = DecodeBarcodeObject::Create(image, result, 0);
    ASSERT_TRUE(element);
    EXPECT_STREQ("EAN_13", element->GetFormatString());
    EXPECT_EQ(3, element->GetDupliCount());
    element->SetFormat(BF_FIVE_DIGIT_ADD_ON);
    EXPECT_EQ(BF_FIVE_DIGIT_ADD_ON, element->GetFormat());
    EXPECT_STRNE("EAN_13", element->GetFormatString());
    // The name has to follow the format. A name left over from creation would still read EAN_13
    // after the change to an add-on.
    EXPECT_STREQ(GetBarcodeFormatString(BF_FIVE_DIGIT_ADD_ON), element->GetFormatString());

    // The reset puts confidence and duplicate count back to 100 and 1 and clears format and
    // details. The location is left alone, so the size is still 40 by 20.
    element->DefaultValue();
    EXPECT_EQ(100, element->GetConfidence());
    EXPECT_EQ(1, element->GetDupliCount());
    EXPECT_EQ(0u, element->GetFormat());
    EXPECT_EQ(nullptr, element->GetDetails());
    EXPECT_EQ(40, element->GetWidth());
    EXPECT_EQ(20, element->GetHeight());
}

}  // namespace

namespace {

// Everything a reading shows, compared between two readings.
template <typename Reading>
void expectSameReading(Reading& a, Reading& b)
{
    // Works for elements and for their extended readings, as both offer these getters. Images and
    // regions are compared by pointer: the two readings must share the object, not merely hold
    // equal ones.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(a.GetLocation().points[k].x, b.GetLocation().points[k].x) << k;
        EXPECT_EQ(a.GetLocation().points[k].y, b.GetLocation().points[k].y) << k;
    }
    EXPECT_EQ(a.GetImage().get(), b.GetImage().get());
    EXPECT_EQ(a.GetSourceImageObject().get(), b.GetSourceImageObject().get());
    EXPECT_EQ(a.GetRegionType(), b.GetRegionType());
    EXPECT_EQ(a.RegionIsWholeImage(), b.RegionIsWholeImage());
    EXPECT_EQ(a.GetRegionHashId(), b.GetRegionHashId());
    EXPECT_EQ(a.GetTargetROIDefName(), b.GetTargetROIDefName());
    EXPECT_EQ(a.GetReferenceRegion().get(), b.GetReferenceRegion().get());
    EXPECT_EQ(a.GetModuleSize(), b.GetModuleSize());
    EXPECT_EQ(a.GetAngle(), b.GetAngle());
    EXPECT_EQ(a.GetConfidence(), b.GetConfidence());
    EXPECT_EQ(a.GetFormat(), b.GetFormat());
    EXPECT_STREQ(a.GetFormatString(), b.GetFormatString());
    EXPECT_STREQ(a.GetText(), b.GetText());
    // Equal lengths are a condition for the byte comparison below, which would otherwise read past
    // the shorter array. The assertion ends this helper, not the calling test.
    ASSERT_EQ(a.GetBytesLength(), b.GetBytesLength());
    EXPECT_EQ(0, std::memcmp(a.GetBytes(), b.GetBytes(), static_cast<std::size_t>(a.GetBytesLength())));
    EXPECT_EQ(a.GetDetails() != nullptr, b.GetDetails() != nullptr);
    // For one-dimensional codes two fields of the details are compared as well; for other kinds it
    // is enough that both readings have details or both have none.
    if (const auto* oneD = dynamic_cast<const COneDCodeDetails*>(a.GetDetails())) {
        const auto* other = dynamic_cast<const COneDCodeDetails*>(b.GetDetails());
        ASSERT_NE(nullptr, other);
        EXPECT_EQ(oneD->startCharsBytesLength, other->startCharsBytesLength);
        EXPECT_EQ(oneD->startPatternRange[1], other->startPatternRange[1]);
    }
    EXPECT_EQ(a.GetWidth(), b.GetWidth());
    EXPECT_EQ(a.GetHeight(), b.GetHeight());
}

}  // namespace

// The zone's result moves onto the source image itself when nobody else
// holds it; it must then read as the re-based copy another holder forces.
TEST(DecodeBarcodeObject, SoleHeldObjectMovesOntoTheSourceImageAsItsCopyWould)
{
    VTRef<VTMatrix> local = MakeRef<VTMatrix>(100, 100, CV_8UC1, 0, true);
    VTRef<VTMatrix> sourceImage = MakeRef<VTMatrix>(400, 400, CV_8UC1, 0, true);
    VTRef<VTSourceImageObject> source = MakeRef<VTSourceImageObject>(sourceImage.get(), 1, 0, 100);
    VTRef<VTMatrix> identity = VTTransform::GetIdentityMatrix();
    VTRef<VTMatrix> scaledAndShifted = VTTransform::GetIdentityMatrix();
    // Scale first, then shift, so the shift of 31 and 7 is in source pixels and is not enlarged by
    // 2.5.
    VTTransform::AddScaleTimeToOperateMat(scaledAndShifted.get(), 2.5, 2.5);
    VTTransform::AddShiftToOperateMat(scaledAndShifted.get(), 31, 7);
    const VTPoint_<int> from[4] = {{0, 0}, {99, 0}, {99, 99}, {0, 99}};
    const VTPoint_<int> to[4] = {{12, 30}, {300, 5}, {390, 360}, {2, 310}};
    VTRef<VTMatrix> perspective = VTTransform::GetPerspectiveTransform(from, to, 4);
    // Onto the source image's border exactly: the region is the whole image.
    const VTPoint_<int> border[4] = {{0, 0}, {399, 0}, {399, 399}, {0, 399}};
    // Stretches the corners at 0 and 99 to 0 and 399, the outermost pixels of the 400-pixel source
    // image.
    VTRef<VTMatrix> wholeImage = VTTransform::GetPerspectiveTransform(from, border, 4);

    struct Case {
        const char* name;
        ALGBarcodeFormat format;
        const VTMatrix* transform;
        int candidates;       // 0: none; 1: at the standard's corners; 2: one there and one elsewhere
        bool candidateHeld;   // the last reading also held elsewhere
        bool judgedAndNamed;  // the decoded object judged, named and given a region id before
    };
    // The cases combine the kinds of mapping with what may get in the way of a move: candidates
    // that share the corners or differ from them, a reading with a second holder, and state stored
    // before the move.
    const Case cases[] = {
        {"identity", BF_QR_CODE, identity.get(), 0, false, false},
        {"scaled one-D", BF_CODE_128, scaledAndShifted.get(), 2, false, true},
        {"perspective", BF_QR_CODE, perspective.get(), 2, false, false},
        {"held reading", BF_CODE_128, perspective.get(), 2, true, true},
        {"same corners", BF_DATAMATRIX, scaledAndShifted.get(), 1, false, true},
        {"whole image", BF_QR_CODE, wholeImage.get(), 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTRef<zxing::Result> result = plainResult(c.format, quadPoints(0, 0, 99, 0, 99, 99, 0, 99));
        result->setModuleSize(3);
        result->setConfScore(71);
        result->setDuplicateCount(2);
        // Values other than the defaults, so that details lost on one of the two ways cannot pass
        // for equal.
        result->getOneDDetails().startCharacter = 'B';
        result->getOneDDetails().startPatternRange[1] = 11;
        if (c.format == BF_QR_CODE)
            result->setResultDetails(c.format, CQRCodeDetails(21, 21, 2, 1, 2));
        std::vector<VTRef<zxing::Result>> candidates;
        if (c.candidates >= 1)
            candidates.push_back(plainResult(c.format, quadPoints(0, 0, 99, 0, 99, 99, 0, 99)));
        if (c.candidates >= 2)
            candidates.push_back(plainResult(c.format, quadPoints(10, 12, 60, 10, 62, 40, 9, 44)));
        result->setCandidateResults(candidates);
        VTRef<zxing::BitMatrix> grid = MakeRef<zxing::BitMatrix>(21, 21);
        result->setSamplingResult(grid);

        // Two objects are made from the same result because the move uses up its object. One goes
        // the way of the copy, the other the way of the move.
        VTRef<DecodeBarcodeObject> shared = DecodeBarcodeObject::Create(local, result, 1);
        VTRef<DecodeBarcodeObject> sole = DecodeBarcodeObject::Create(local, result, 1);
        ASSERT_TRUE(shared && sole);
        // Both objects get the same state, so any difference found later stems from the placement.
        // The region id is requested for its effect alone: one formed before the move must not
        // survive with the old position.
        for (DecodeBarcodeObject* decoded : {shared.get(), sole.get()}) {
            if (!c.judgedAndNamed)
                continue;
            decoded->SetSuccessChecked();
            decoded->SetTargetROIDefName("roi");
            decoded->GetRegionHashId();
        }
        VTRef<ExtendedDecodeBarcodeObject> heldReading;
        std::vector<int> heldX;
        if (c.candidateHeld) {
            // This second reference is what keeps the last reading from being moved in place,
            // although the object around it has a single holder.
            heldReading = sole->GetExtendedResults().back();
            for (int k = 0; k < 4; ++k)
                heldX.push_back(heldReading->GetLocation().points[k].x);
        }
        // The reference is emptied by the move, so the address is kept aside to show later that
        // the same object came back.
        const DecodeBarcodeObject* soleObject = sole.get();
        // Copies share a reading's drawing of its grid; so does the moved object.
        std::vector<VTRef<VTMatrix>> drawings[2];
        // The drawings are fetched before the placement. Afterwards a comparison of pointers can
        // tell a shared drawing from one made again.
        for (const VTRef<ExtendedDecodeBarcodeObject>& extended : shared->GetExtendedResults())
            drawings[0].push_back(extended->GetSamplingImageRef());
        for (const VTRef<ExtendedDecodeBarcodeObject>& extended : sole->GetExtendedResults())
            drawings[1].push_back(extended->GetSamplingImageRef());

        // Passing the reference by name leaves the caller as a second holder and forces a copy.
        // The next line gives its reference away, which makes the callee the sole holder and
        // allows the object itself to be changed.
        VTRef<DecodeBarcodeObject> copied = DecodeBarcodeObject::OntoSourceImage(source, shared, c.transform);
        VTRef<DecodeBarcodeObject> moved = DecodeBarcodeObject::OntoSourceImage(source, std::move(sole), c.transform);
        ASSERT_TRUE(copied && moved);
        EXPECT_NE(shared.get(), copied.get());
        EXPECT_EQ(soleObject, moved.get());

        expectSameReading(*copied, *moved);
        EXPECT_EQ(copied->GetResultPriority(), moved->GetResultPriority());
        EXPECT_EQ(copied->GetDupliCount(), moved->GetDupliCount());
        EXPECT_EQ(copied->IsOnedDeblurDecode(), moved->IsOnedDeblurDecode());
        EXPECT_EQ(copied->HasGuessedDigit(), moved->HasGuessedDigit());
        EXPECT_EQ(copied->IsCompositeCode(), moved->IsCompositeCode());
        // A judgement made in the zone must not carry over, even in the cases where it was set
        // before the move.
        EXPECT_FALSE(moved->IsSuccessChecked());
        EXPECT_EQ(copied->GetReferencedElement(), moved->GetReferencedElement());
        // The pointer given out by the region base must lead to the element inside this same
        // object; one left from before would lead elsewhere. Comparing as void pointers leaves the
        // types out of it.
        EXPECT_EQ(static_cast<const void*>(moved->ConvertToCDecodedBarcodeElement()),
                  moved->GetCRegionObjectElementPtr());
        ASSERT_EQ(copied->GetExtendedBarcodeResultsCount(), moved->GetExtendedBarcodeResultsCount());
        for (std::size_t i = 0; i < copied->GetExtendedResults().size(); ++i) {
            SCOPED_TRACE(i);
            ExtendedDecodeBarcodeObject& a = *copied->GetExtendedResults()[i];
            ExtendedDecodeBarcodeObject& b = *moved->GetExtendedResults()[i];
            expectSameReading(a, b);
            EXPECT_EQ(a.GetExtendedBarcodeResultType(), b.GetExtendedBarcodeResultType());
            EXPECT_EQ(a.GetClarity(), b.GetClarity());
            EXPECT_EQ(a.GetDeformation(), b.GetDeformation());
            // Each reading must still have the very drawing fetched earlier, so neither way draws
            // the grid a second time.
            EXPECT_EQ(drawings[0][i].get(), a.GetSamplingImageRef().get());
            EXPECT_EQ(drawings[1][i].get(), b.GetSamplingImageRef().get());
            EXPECT_EQ(drawings[0][i] != nullptr, drawings[1][i] != nullptr);
            EXPECT_EQ(static_cast<const void*>(b.ConvertToCExtendedBarcodeResult()), b.GetCRegionObjectElementPtr());
        }
        // A reading held elsewhere stays where it was decoded.
        if (c.candidateHeld) {
            // The moved object has to replace the held reading by a copy. The other holder then
            // still sees the zone's image and the old corners, while the object shows the new
            // ones.
            EXPECT_NE(heldReading.get(), moved->GetExtendedResults().back().get());
            EXPECT_EQ(local.get(), heldReading->GetImage().get());
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(heldX[static_cast<std::size_t>(k)], heldReading->GetLocation().points[k].x) << k;
        }
    }
}

// A crop's whole-pixel shift places a reading without the general mapping;
// it must land where that mapping does, at its scale.
TEST(DecodeBarcodeObject, ShiftedPlacementIsTheGeneralMappings)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(100, 100, CV_8UC1, 0, true);
    // In a 3 by 3 mapping the shift sits in the third column: x in row 0 and y in row 1. The rest
    // stays that of the identity.
    const auto shiftBy = [](double x, double y) {
        VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
        m->GetMat().at<double>(0, 2) = x;
        m->GetMat().at<double>(1, 2) = y;
        return m;
    };
    // Negative zero equals zero in a comparison but differs in its bits. The mapping is still a
    // pure shift and must place the corners like any other.
    VTRef<VTMatrix> negativeZeros = shiftBy(17, -4);
    negativeZeros->GetMat().at<double>(0, 1) = -0.0;
    negativeZeros->GetMat().at<double>(2, 0) = -0.0;
    VTRef<VTMatrix> scaled = shiftBy(5, 6);
    VTTransform::AddScaleTimeToOperateMat(scaled.get(), 2.0, 2.0);
    // Besides whole shifts the list has one of half a pixel and one with scaling, which are no
    // whole-pixel shifts and must come out right as well.
    const VTRef<VTMatrix> transforms[] = {
        VTTransform::GetIdentityMatrix(), shiftBy(31, 7),      shiftBy(-250, -1), shiftBy(0.5, 3),
        shiftBy(4194304, -4194304),       shiftBy(16000000, 0), negativeZeros,     scaled,
    };
    // Negative and very large corners join the ordinary ones. With the shift of 16000000 the
    // corner 5000001 lands at 21000001, beyond 2 to the power of 24, where a float no longer holds
    // every whole number and rounding can differ between two ways of computing.
    const zxing::Result::Points readings[] = {
        quadPoints(10, 20, 50, 20, 50, 40, 10, 40),
        quadPoints(-30, -8, 12, -9, 13, 30, -31, 29),
        quadPoints(4194000, 3, 4194304, 3, 4194304, 90, 4194000, 90),
        quadPoints(5000001, 0, 5000101, 0, 5000101, 51, 5000001, 51),
    };
    for (const zxing::Result::Points& points : readings) {
        VTRef<DecodeBarcodeObject> reading = DecodeBarcodeObject::Create(image, plainResult(BF_QR_CODE, points), 0);
        ASSERT_TRUE(reading);
        for (const VTRef<VTMatrix>& transform : transforms) {
            SCOPED_TRACE(testing::Message() << "corner " << reading->GetVertex(0).x << " through "
                                            << transform->GetMat().at<double>(0, 2) << ", "
                                            << transform->GetMat().at<double>(1, 2));
            const BarcodeResultCommonInfo::Placement place =
                BarcodeResultCommonInfo::Placement::Through(*reading, transform.get());
            VTPoint_<int> mapped[4];
            // The general mapping is applied to the same whole-pixel corners and serves as the
            // reference. The comparison is exact, with no tolerance of a pixel.
            VTTransform::CalOperatePts(reading->GetRegionQuad().GetVertices(), mapped, 4, transform.get());
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(mapped[k].x, place.corners[k].x) << k;
                EXPECT_EQ(mapped[k].y, place.corners[k].y) << k;
            }
            EXPECT_EQ(GetScaleLevelFromTransformMat(transform.get()), place.scale);
        }
    }
}
