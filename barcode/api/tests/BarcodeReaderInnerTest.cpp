/*
 * Command-line tools draw symbols into a scratch directory, a barcode reader decodes them, and the
 * fetched results are compared with the text that was drawn. The fixture writes one JSON template
 * set to disk but leaves loading it to the test, because one test needs a reader without settings.
 * Decodes made through the reader leave their results there to be fetched, while tests that go
 * straight to its core take raw result pointers and free them by hand. Other tests need no symbol:
 * they check the orientation matrix against known corners and the clean-up of a results folder
 * against files planted there.
 */
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ReaderTextResults.h"
#include "api/BarcodeReaderInner.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/KJQImgIOModuleLoader.h"
#include "falvex/VTImage.h"
#include "ostrune/ErrorCode.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using symboltools::shellQuote;

// Names link the three levels: template "read" leads to region "roi", that to task "qr", and that
// to BF_QR_CODE. A name changed on one level must change on the level that refers to it, and "roi"
// is also the region name a test expects back in the results.
constexpr char kTemplates[] = R"({
    "LumivexTemplates": [{"Name": "read", "ImageROIProcessingNameArray": ["roi"]},
                         {"Name": "aztec", "ImageROIProcessingNameArray": ["aztec-roi"]}],
    "TargetROIDefOptions": [{"Name": "roi", "TaskSettingNameArray": ["qr"]},
                            {"Name": "aztec-roi", "TaskSettingNameArray": ["aztec"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "qr", "BarcodeFormatIds": ["BF_QR_CODE"]},
                                        {"Name": "aztec", "BarcodeFormatIds": ["BF_AZTEC"]}]
})";

// Eighteen characters, so the decoded byte length must come out as 18.
constexpr char kQrText[] = "direct reader 0042";

// Packed fields are read by value: gtest binds its arguments by reference.
template <typename T>
T Value(T field)
{
    // Returning by value makes an ordinary temporary, so the reference gtest binds never points at
    // a member that may be misaligned.
    return field;
}

// The JPEG with an EXIF segment holding only the orientation tag, right
// after its start marker.
std::string WithOrientation(const std::string& jpeg, std::uint16_t orientation)
{
    // The block is 26 bytes: 8 of header, 2 for the entry count, 12 for the entry and 4 for the
    // next-IFD offset. Only the low byte of the orientation is stored, which is enough for the
    // values 1 to 8.
    const unsigned char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0,  // little-endian header, first IFD at 8
                                  1, 0,                         // one entry
                                  0x12, 0x01, 3, 0, 1, 0, 0, 0,  // orientation, SHORT, count 1
                                  static_cast<unsigned char>(orientation), 0, 0, 0,
                                  0, 0, 0, 0};  // no next IFD
    // The length 6 is given explicitly because the text holds two NUL bytes, at which a plain C
    // string would end.
    std::string segment = std::string("Exif\0\0", 6) + std::string(reinterpret_cast<const char*>(tiff), sizeof tiff);
    // A JPEG segment length counts its own two bytes but not the marker. Here 6 + 26 + 2 = 34, so
    // the segment starts FF E1 00 22, high byte first, although the TIFF block inside it is
    // little-endian.
    const std::size_t length = segment.size() + 2;
    const std::string marker = {'\xFF', '\xE1', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    // The first two bytes are the start marker, which must stay in front. Input shorter than two
    // bytes makes the second substr throw.
    return jpeg.substr(0, 2) + marker + segment + jpeg.substr(2);
}

// Reads in binary so that image and PDF bytes arrive unchanged. A file that can't be opened gives
// an empty string, not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using Results = readertest::ReaderTextResults;

// gtest builds a new fixture object for each test, so the reader starts without settings and
// neither a graph nor results carry over from one test to the next.
class BarcodeReaderInnerTest : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        // The base goes first because the template file is written into m_dir, which belongs to
        // it.
        ScratchDirTest::SetUp();
        templatePath = symboltools::writeFile(m_dir, "templates.json", kTemplates);
    }

    // A zint QR of kQrText on a white margin, as PNG.
    std::string QrPng(const std::string& name = "qr.png")
    {
        const std::string path = m_dir + "/" + name;
        // At scale 4 a module is eight pixels wide, so the white space of eight modules is 64
        // pixels on each side. Tests that check corner positions count on this, so a change of
        // scale or white space must be carried over to them. A second call with the same name
        // writes to the same path.
        symboltools::runChecked("zint -b 58 --scale=4 --whitesp=8 --vwhitesp=8 -o " + shellQuote(path) + " -d " +
                                shellQuote(kQrText));
        return path;
    }

    // Runs an ImageMagick or img2pdf command; the output path or "".
    std::string Make(const std::string& command, const std::string& path)
    {
        // The command itself must already write to path, as the two aren't linked here. A failed
        // command shows only as the empty string, so callers assert on that before they use the
        // file.
        bool ok = false;
        symboltools::run(command, &ok);
        return ok ? path : std::string();
    }

    // Passes no message buffer, so a failure is seen only as false.
    bool Load() { return reader.LoadSettingsFromFile(templatePath.c_str(), 0, nullptr, 0) == 0; }

    std::string templatePath;
    BarcodeReaderInner reader;
};

TEST_F(BarcodeReaderInnerTest, SettingsLoadKeepsTheLoadedSetOnFailure)
{
    const std::string png = QrPng();
    ASSERT_FALSE(png.empty());
    // Nothing has been loaded yet, so the reader has no template to run.
    EXPECT_EQ(EC_TEMPLATE_NAME_INVALID, reader.DecodeFile(png.c_str(), ""));

    ASSERT_TRUE(Load());
    // This decode has to come before the pointer is taken: a load alone leaves no graph, as the
    // end of the test shows.
    ASSERT_EQ(0, reader.DecodeFile(png.c_str(), "read"));
    // Kept only to compare addresses with later calls, never dereferenced.
    const VTDependencyGraph* built = reader.Graph().get();

    char message[64];
    const std::string missing = m_dir + "/none.json";
    EXPECT_EQ(EC_FILE_NOT_FOUND, reader.LoadSettingsFromFile(missing.c_str(), 0, message, sizeof message));
    EXPECT_STREQ("The file is not found.", message);
    // A directory opens, then fails on its first read.
    EXPECT_EQ(EC_FILE_NOT_FOUND, reader.LoadSettingsFromFile(m_dir.c_str(), 0, message, sizeof message));
    EXPECT_STREQ("The file is not found.", message);
    // The text breaks off inside the array, so the parser itself must fail. The next load is
    // well-formed JSON with a number where the template list belongs, so there the failure has to
    // come from reading the settings. Neither error code is pinned, only that it isn't 0.
    const std::string broken = symboltools::writeFile(m_dir, "broken.json", "{\"LumivexTemplates\": [");
    EXPECT_NE(0, reader.LoadSettingsFromFile(broken.c_str(), 0, message, sizeof message));
    EXPECT_STRNE("", message);
    EXPECT_NE(0, reader.LoadSettingsFromString("{\"LumivexTemplates\": 3}", 0, message, sizeof message));

    // The failed loads kept both the set and its graph.
    EXPECT_EQ(built, reader.Graph().get());
    EXPECT_EQ(0, reader.DecodeFile(png.c_str(), "read"));
    EXPECT_EQ(built, reader.Graph().get());
    // Shows that the successful decodes above depended on the name: one that isn't in the kept set
    // is still refused.
    EXPECT_EQ(EC_TEMPLATE_NAME_INVALID, reader.DecodeFile(png.c_str(), "other"));

    // A good load forgets the graph: the next decode builds a new one.
    ASSERT_EQ(0, reader.LoadSettingsFromString(kTemplates, 0, message, sizeof message));
    EXPECT_EQ(nullptr, reader.Graph().get());
    EXPECT_EQ(0, reader.DecodeFile(png.c_str(), ""));
    EXPECT_NE(nullptr, reader.Graph().get());
}

TEST_F(BarcodeReaderInnerTest, FileDecodeReadsTheQrWithItsPlace)
{
    const std::string png = QrPng();
    ASSERT_FALSE(png.empty());
    ASSERT_TRUE(Load());
    ASSERT_EQ(0, reader.DecodeFile(png.c_str(), "read"));
    Results results(reader);
    ASSERT_EQ(0, results.code);
    ASSERT_EQ(1, results.Count());
    const tagTextResult& r = results[0];
    EXPECT_EQ(static_cast<ALGBarcodeFormat>(BF_QR_CODE), Value(r.format));
    EXPECT_STREQ(kQrText, Value(r.text));
    EXPECT_EQ(static_cast<int>(std::strlen(kQrText)), Value(r.bytesLength));
    // The details pointer has a base type, so the cast succeeds only if the object behind it
    // really is the QR kind.
    EXPECT_NE(nullptr, dynamic_cast<CQRCodeDetails*>(Value(r.details)));
    const tagLocalizationResult& l = *Value(r.localization);
    EXPECT_EQ(png, Value(l.documentName));
    EXPECT_STREQ("roi", Value(l.regionName));
    EXPECT_EQ(0, Value(l.pageNumber));
    EXPECT_EQ(1, Value(l.coordinateType));
    // The corners lie on the symbol's edge, inside its white margin of
    // eight modules of eight pixels.
    int size = 0;
    // The symbol is square with equal white space on all sides, so the width alone bounds both x
    // and y. sscanf returns the number of values it converted, here 1.
    ASSERT_EQ(1, std::sscanf(symboltools::runChecked("identify -format %w " + shellQuote(png)).c_str(), "%d", &size));
    const int margin = 8 * 8;
    const int corners[8] = {l.x1, l.y1, l.x2, l.y2, l.x3, l.y3, l.x4, l.y4};
    // Half a module of slack is allowed: with a margin of 64, each coordinate must lie between 60
    // and size - 60.
    for (int c : corners) {
        EXPECT_GE(c, margin - 4);
        EXPECT_LE(c, size - margin + 4);
    }
    double transform[9];
    // The packed doubles are copied out as bytes, so the loop below reads properly aligned ones.
    std::memcpy(transform, l.transform, sizeof transform);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(identity[i], transform[i], 1e-9);
}

TEST_F(BarcodeReaderInnerTest, EveryTiffPageIsReadWithItsNumber)
{
    const std::string a = QrPng("a.png");
    // Given one PNG three times, convert writes a TIFF with three pages. The pages look the same,
    // so only the page number tells their results apart.
    const std::string tiff = Make("convert " + shellQuote(a) + " " + shellQuote(a) + " " + shellQuote(a) + " " +
                                      shellQuote(m_dir + "/m.tif"),
                                  m_dir + "/m.tif");
    ASSERT_FALSE(tiff.empty());
    ASSERT_TRUE(Load());
    ASSERT_EQ(0, reader.DecodeFile(tiff.c_str(), "read"));
    EXPECT_EQ(3, reader.GetPageCount());
    Results results(reader);
    ASSERT_EQ(3, results.Count());
    for (int page = 0; page < 3; ++page) {
        // Page numbers count from 0 and the results stand in page order, so index and number must
        // agree.
        EXPECT_EQ(page, Value(results[page].localization->pageNumber));
        EXPECT_STREQ(kQrText, Value(results[page].text));
    }
}

TEST_F(BarcodeReaderInnerTest, OrientationTagGivesTheTransformBack)
{
    const std::string png = QrPng();
    // The canvas is wider than it is high on purpose: on a square one, a transform that mixed up
    // width and height would still pass.
    const std::string plain = Make("convert " + shellQuote(png) + " -gravity center -extent 640x480 " +
                                       shellQuote(m_dir + "/plain.jpg"),
                                   m_dir + "/plain.jpg");
    ASSERT_FALSE(plain.empty());
    // Orientation 6 means the stored 640 x 480 image is shown turned a quarter clockwise, as 480 x
    // 640.
    const std::string jpeg = symboltools::writeFile(m_dir, "turned.jpg", WithOrientation(ReadAll(plain), 6));
    ASSERT_TRUE(Load());
    ASSERT_EQ(0, reader.DecodeFile(jpeg.c_str(), "read"));
    Results results(reader);
    ASSERT_EQ(1, results.Count());
    double m[9];
    std::memcpy(m, results[0].localization->transform, sizeof m);
    // Applies the 3 x 3 row-major matrix to (x, y, 1) and divides by the third component, so a
    // matrix that differs by a common factor gives the same point.
    auto map = [&m](double x, double y, double& u, double& v) {
        const double w = m[6] * x + m[7] * y + m[8];
        u = (m[0] * x + m[1] * y + m[2]) / w;
        v = (m[3] * x + m[4] * y + m[5]) / w;
    };
    double u = 0, v = 0;
    // For orientation 6 a stored point (x, y) lands on (480 - y, x): the bottom left (0, 480) goes
    // to (0, 0) and the top right (640, 0) to (480, 640). Two opposite corners catch both a turn
    // the wrong way and a wrong shift.
    map(0, 480, u, v);
    EXPECT_NEAR(0, u, 1e-6);
    EXPECT_NEAR(0, v, 1e-6);
    map(640, 0, u, v);
    EXPECT_NEAR(480, u, 1e-6);
    EXPECT_NEAR(640, v, 1e-6);
}

TEST(BarcodeReaderCoreTransform, OrientationsMapCornersOntoTheUprightImage)
{
    // A 40-byte header of a 64 x 32 DIB is all the transform reads.
    unsigned char dib[40] = {};
    const std::int32_t w = 64, h = 32;
    // Width and height are 32-bit fields at bytes 4 and 8 of a DIB header. memcpy writes them
    // without needing the byte array to be aligned for integers.
    std::memcpy(dib + 4, &w, 4);
    std::memcpy(dib + 8, &h, 4);
    // Orientation 5 swaps the axes, so (0, 32) lands on (32, 0). Orientation 6 has two points,
    // which also pins the far corner: (64, 0) goes to (32 - 0, 64). The value 9 lies outside the
    // defined 1 to 8 and must leave points where they are, as 1 does.
    struct Case {
        int orientation;
        double x, y, u, v;  // (x, y) of the stored image lands on (u, v)
    } cases[] = {
        {1, 10, 5, 10, 5},  {2, 0, 0, 64, 0},   {3, 64, 32, 0, 0},  {4, 0, 32, 0, 0},
        {5, 0, 32, 32, 0},  {6, 0, 32, 0, 0},   {6, 64, 0, 32, 64}, {7, 64, 32, 0, 0},
        {8, 64, 0, 0, 0},   {9, 10, 5, 10, 5},
    };
    for (const Case& c : cases) {
        const std::array<double, 9> m = BarcodeReaderCore::CalTransformMatrix(c.orientation, dib, sizeof dib);
        const double s = m[6] * c.x + m[7] * c.y + m[8];
        EXPECT_NEAR(c.u, (m[0] * c.x + m[1] * c.y + m[2]) / s, 1e-6) << c.orientation;
        EXPECT_NEAR(c.v, (m[3] * c.x + m[4] * c.y + m[5]) / s, 1e-6) << c.orientation;
    }
    // No header to read: the identity.
    const std::array<double, 9> none = BarcodeReaderCore::CalTransformMatrix(6, dib, 39);
    EXPECT_EQ(1.0, none[0]);
    EXPECT_EQ(0.0, none[1]);
}

TEST_F(BarcodeReaderInnerTest, BufferAndDibDecodes)
{
    const std::string png = QrPng();
    ASSERT_FALSE(png.empty());
    int code = 0;
    VTRef<VTMatrix> image(VTMatrix::ReadVTMatrixFromFile(png.c_str(), code, 0));
    ASSERT_EQ(0, code);
    // Only a reference into the matrix, so image must stay alive until the decode has read the
    // pixels. The row stride is passed in bytes from step[0], since rows may be longer than cols.
    const cv::Mat& gray = image->GetMat();
    ASSERT_TRUE(Load());
    ASSERT_EQ(0, reader.DecodeBuffer(gray.data, gray.cols, gray.rows, static_cast<int>(gray.step[0]), IPF_GRAYSCALE,
                                     "read"));
    {
        // The block ends the life of these results before the reader is called again.
        Results results(reader);
        ASSERT_EQ(1, results.Count());
        EXPECT_STREQ(kQrText, Value(results[0].text));
        // A raw buffer carries no orientation tag, so the identity is expected exactly, without a
        // tolerance.
        EXPECT_EQ(1.0, Value(results[0].localization->transform[0]));
        EXPECT_EQ(0.0, Value(results[0].localization->transform[1]));
        EXPECT_EQ(1.0, Value(results[0].localization->transform[8]));
    }
    EXPECT_EQ(EC_NULL_POINTER, reader.DecodeBuffer(nullptr, 4, 4, 4, IPF_GRAYSCALE, "read"));
    // The previous decode found one symbol. After the refused call that result must not show up
    // again: the count is 0 and the record array is null.
    Results none(reader);
    EXPECT_EQ(0, none.Count());
    EXPECT_EQ(nullptr, none.array->records);

    TextResultList records;
    // The 64 bytes are long enough for a 40-byte header, but the first field, where the header's
    // size belongs, reads 197121 on a little-endian machine. Null data gets a different code, and
    // neither call may add a record.
    unsigned char bad[64] = {1, 2, 3};
    EXPECT_EQ(EC_DIB_BUFFER_INVALID, reader.Core().DecodeDIBBuffer("doc", bad, sizeof bad, records));
    EXPECT_EQ(EC_UNKNOWN, reader.Core().DecodeDIBBuffer("doc", nullptr, 64, records));
    EXPECT_TRUE(records.empty());
}

TEST_F(BarcodeReaderInnerTest, InMemoryFilesAndPdfDocuments)
{
    const std::string png = QrPng();
    const std::string pdf = Make("img2pdf -o " + shellQuote(m_dir + "/qr.pdf") + " " + shellQuote(png),
                                 m_dir + "/qr.pdf");
    ASSERT_FALSE(pdf.empty());
    ASSERT_TRUE(Load());
    const std::string bytes = ReadAll(png);
    // Points into bytes, which must therefore outlive the decodes that use it.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // "read" is in the loaded set and works for files, yet the in-memory call refuses it.
    EXPECT_EQ(EC_TEMPLATE_NAME_INVALID, reader.DecodeFileInMemory(data, static_cast<int>(bytes.size()), "read"));
    ASSERT_EQ(0, reader.DecodeFileInMemory(data, static_cast<int>(bytes.size()), ""));
    {
        Results results(reader);
        ASSERT_EQ(1, results.Count());
        const std::string name = Value(results[0].localization->documentName);
        // Data in memory has no path, so the document gets a generated name in braced UUID form:
        // 32 hex digits, 4 hyphens and 2 braces make 38 characters. Index 15 is the first digit of
        // the third group, which holds the version, and 4 marks a random UUID.
        EXPECT_EQ(38u, name.size());
        EXPECT_EQ('{', name.front());
        EXPECT_EQ('4', name[15]);
    }

    // A PDF in memory and a PDF file both go through the PDF reader.
    const std::string document = ReadAll(pdf);
    const auto* pdfData = reinterpret_cast<const unsigned char*>(document.data());
    ASSERT_EQ(0, reader.DecodeFileInMemory(pdfData, static_cast<int>(document.size()), ""));
    {
        Results results(reader);
        ASSERT_EQ(1, results.Count());
        EXPECT_STREQ(kQrText, Value(results[0].text));
    }
    ASSERT_EQ(0, reader.DecodeFile(pdf.c_str(), "read"));
    EXPECT_EQ(1, reader.GetPageCount());
    Results results(reader);
    ASSERT_EQ(1, results.Count());
    EXPECT_STREQ(kQrText, Value(results[0].text));
    // For a file, the document name is the path as it was passed in.
    EXPECT_EQ(pdf, Value(results[0].localization->documentName));
}

TEST_F(BarcodeReaderInnerTest, PdfReaderMissingOrFailing)
{
    ASSERT_TRUE(Load());
    BarcodeReaderCore& core = reader.Core();
    const unsigned char notPdf[] = "%PDF-1.4 truncated";
    core.SetPdfModuleName("KitTestNoPdfReader");
    EXPECT_EQ(EC_PDF_DLL_MISSING, core.DecodePDFStream(notPdf, sizeof notPdf, 72.0f, 0, 0));
    // With no reader module, even null data reports the missing module. Once a module loads, the
    // same arguments give EC_UNKNOWN below, so the module is the first thing to be settled.
    EXPECT_EQ(EC_PDF_DLL_MISSING, core.DecodePDFStream(nullptr, 0, 72.0f, 0, 0));
    EXPECT_EQ(EC_PDF_DLL_MISSING, core.DecodePDFStreamByExtractImages(notPdf, sizeof notPdf, 0));
    core.SetPdfModuleName("Solvane");
    EXPECT_EQ(EC_UNKNOWN, core.DecodePDFStream(nullptr, 0, 72.0f, 0, 0));
    EXPECT_EQ(EC_PDF_READ_FAILED, core.DecodePDFStream(notPdf, sizeof notPdf, 72.0f, 0, 0));

    // A time-out passes through; a page the reader failed to render fails
    // the document; a reader without image extraction counts as missing.
    core.SetPdfModuleName("KitTestPartialPdfReader");
    EXPECT_EQ(EC_TIMEOUT, core.DecodePDFStream(notPdf, sizeof notPdf, 72.0f, 0, 0));
    EXPECT_EQ(EC_PDF_READ_FAILED, core.DecodePDFStream(notPdf, sizeof notPdf, 72.0f, 1, 0));
    EXPECT_EQ(2, core.GetPageCount());
    EXPECT_EQ(EC_PDF_DLL_MISSING, core.DecodePDFStreamByExtractImages(notPdf, sizeof notPdf, 0));
}

TEST_F(BarcodeReaderInnerTest, ExtractedImagesArePlacedOnTheirPage)
{
    const std::string png = QrPng();
    ASSERT_TRUE(Load());
    ASSERT_EQ(0, reader.DecodeFile(png.c_str(), "read"));
    // Holds the corners of the direct decode, to which at refers below. It must stay alive through
    // the loop, where further decodes run on the same core.
    Results reference(reader);
    ASSERT_EQ(1, reference.Count());
    const tagLocalizationResult& at = *Value(reference[0].localization);
    int size = 0;
    ASSERT_EQ(1, std::sscanf(symboltools::runChecked("identify -format %w " + shellQuote(png)).c_str(), "%d", &size));

    // A palette PNG (Flate) and a gray JPEG (DCT), each centred by img2pdf
    // on a 400 x 300 point page at one pixel per point.
    const std::string jpeg = Make("convert " + shellQuote(png) + " -colorspace Gray " + shellQuote(m_dir + "/qr.jpg"),
                                  m_dir + "/qr.jpg");
    ASSERT_FALSE(jpeg.empty());
    for (const std::string& image : {png, jpeg}) {
        const std::string pdfPath = image + ".pdf";
        const std::string pdf = Make("img2pdf --imgsize 72dpi --pagesize 400ptx300pt -o " + shellQuote(pdfPath) +
                                         " " + shellQuote(image),
                                     pdfPath);
        ASSERT_FALSE(pdf.empty());
        const std::string document = ReadAll(pdf);
        BarcodeReaderCore& core = reader.Core();
        // Going through the core leaves the results in its own list, which is read directly.
        ASSERT_EQ(0, core.DecodePDFStreamByExtractImages(reinterpret_cast<const unsigned char*>(document.data()),
                                                         static_cast<int>(document.size()), 0));
        ASSERT_EQ(1u, core.GetResults().size()) << image;
        tagTextResult* placed = core.GetResults()[0];
        // The pointer is taken out before the list is cleared, and the record is still used
        // afterwards. The test owns it from here and frees it at the end of the round, and the
        // next round again starts from an empty list.
        core.ClearResult();
        EXPECT_STREQ(kQrText, Value(placed->text));
        // At one pixel per point, centring shifts the image by half the space left over. An image
        // of 296 pixels would move by (400 - 296) / 2 = 52 across and (300 - 296) / 2 = 2 down.
        const int dx = (400 - size) / 2, dy = (300 - size) / 2;
        // Comparing two corners checks the scale as well as the shift, since a wrong scale would
        // move them by different amounts.
        EXPECT_NEAR(at.x1 + dx, Value(placed->localization->x1), 2) << image;
        EXPECT_NEAR(at.y1 + dy, Value(placed->localization->y1), 2) << image;
        EXPECT_NEAR(at.x3 + dx, Value(placed->localization->x3), 2) << image;
        EXPECT_NEAR(at.y3 + dy, Value(placed->localization->y3), 2) << image;
        FreeInnerTextResult(&placed);
    }
}

TEST_F(BarcodeReaderInnerTest, ExtractedImageCornersAreScaledTurnedAndShifted)
{
    const std::string png = QrPng();
    ASSERT_TRUE(Load());
    ASSERT_EQ(0, reader.DecodeFile(png.c_str(), "read"));
    int dibLength = 0, error = 0;
    // The deleter releases the DIB even when an ASSERT leaves the test early.
    std::unique_ptr<unsigned char[], void (*)(unsigned char*)> owned(
        KJQImgIOModuleLoader::m_Instance.KJQ_DIBReadFromFile(png.c_str(), dibLength, error), &DeleteDIB);
    unsigned char* dib = owned.get();
    ASSERT_TRUE(dib);
    BarcodeReaderCore& core = reader.Core();
    TextResultList upright;
    ASSERT_EQ(0, core.DecodeDIBBuffer("doc", dib, dibLength, upright));
    ASSERT_EQ(1u, upright.size());
    // Copied as plain integers because the record is freed on the next line.
    const int x1 = upright[0]->localization->x1, y1 = upright[0]->localization->y1;
    FreeInnerTextResult(&upright[0]);

    // The placement holds the left, top, width and height of the box. An upright corner at (64,
    // 64) would give (64 * 0.5 + 100, 64 * 0.5 + 50) = (132, 82) in the first case, and (130 - 64,
    // 64 + 20) = (66, 84) in the second.
    struct Case {
        int angle;
        float scale;
        int placement[4];
    } cases[] = {{0, 0.5f, {100, 50, 60, 60}}, {90, 1.0f, {10, 20, 120, 120}}};
    for (const Case& c : cases) {
        // The function is static and reaches the core only through this context, so it can be
        // called here as a PDF reader would call it for each image.
        BarcodeReaderCore::PdfContext context{&core, 0};
        ASSERT_EQ(0, BarcodeReaderCore::DecodingPDFFromExtractImg(0, &context, dib, static_cast<unsigned>(dibLength),
                                                                  c.angle, 3, c.scale, c.scale, 0, 0, c.placement));
        ASSERT_EQ(1u, core.GetResults().size());
        tagTextResult* r = core.GetResults()[0];
        core.ClearResult();
        EXPECT_EQ(3, Value(r->localization->pageNumber));
        // Scaled corners are cut to whole pixels before the turn. This and the rounding of the
        // result are why 1.5 pixels of difference are allowed.
        const int sx = static_cast<int>(x1 * c.scale), sy = static_cast<int>(y1 * c.scale);
        // Turned by the inverse rotation about the box centre, then shifted.
        const double a = -c.angle * 3.14159265358979 / 180.0, cx = c.placement[2] / 2.0, cy = c.placement[3] / 2.0;
        const double ex = std::cos(a) * (sx - cx) + std::sin(a) * (sy - cy) + cx + c.placement[0];
        const double ey = -std::sin(a) * (sx - cx) + std::cos(a) * (sy - cy) + cy + c.placement[1];
        EXPECT_NEAR(ex, Value(r->localization->x1), 1.5) << c.angle;
        EXPECT_NEAR(ey, Value(r->localization->y1), 1.5) << c.angle;
        FreeInnerTextResult(&r);
    }
}

TEST_F(BarcodeReaderInnerTest, HousekeepingEmptiesOnlyTheComingGroup)
{
    IntermediateResultSavingModeStruct saving;
    saving.mode = 2;
    saving.recordsetSizeOfLatestImages = 3;
    saving.folderPath = m_dir + "/";
    const std::string outside = symboltools::writeFile(m_dir, "outside.png", "x");
    // The number in brackets is the group a file belongs to. This is the only entry planted before
    // the loop that may disappear.
    const std::string doomed = symboltools::writeFile(m_dir, "[1]zone.png", "x");
    const std::string other = symboltools::writeFile(m_dir, "notes.txt", "x");
    // Guards against matching by the leading digit alone: group 10 must survive when group 1 is
    // emptied.
    const std::string later = symboltools::writeFile(m_dir, "[10]zone.png", "x");
    const std::string link = m_dir + "/[1]link.png";
    // The link and the folder below carry the prefix of group 1 but aren't regular files, so they
    // must stay, and so must the link's target.
    ASSERT_EQ(0, symlink(outside.c_str(), link.c_str()));
    const std::string folder = m_dir + "/[1]dir";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));

    // Group numbers run in a ring of three, so image 4 comes back to group 1, or (4 - 1) % 3 + 1.
    // The call returns the number of the group it made room for.
    const int expected[] = {1, 2, 3, 1};
    for (int count = 1; count <= 4; ++count)
        EXPECT_EQ(expected[count - 1], BarcodeReaderInner::CleanIntermediateResultFolder(saving, count));
    struct stat status {};
    // lstat looks at the entry itself, so the check on the link below can't be satisfied by its
    // target.
    EXPECT_NE(0, lstat(doomed.c_str(), &status));
    for (const std::string& kept : {outside, other, later, link, folder})
        EXPECT_EQ(0, lstat(kept.c_str(), &status)) << kept;

    // Other saving modes leave the folder alone.
    const std::string again = symboltools::writeFile(m_dir, "[1]zone.png", "x");
    saving.mode = 1;
    // The group number is still worked out and returned, though nothing is deleted.
    EXPECT_EQ(1, BarcodeReaderInner::CleanIntermediateResultFolder(saving, 1));
    EXPECT_EQ(0, lstat(again.c_str(), &status));
}

// Symbols cropped to their own edges, as scans and generated images come:
// the zone's bound search runs into the image border on every side and
// stops short of the symbol, which is square round its bull's eye all the
// same.
TEST_F(BarcodeReaderInnerTest, FullRangeAztecFillingTheImageAtTwoPixelsAModule)
{
    ASSERT_TRUE(Load());
    // zint's --vers 5 to 36 are full-range symbols of 1 to 32 layers.
    for (int layers : {16, 20, 27}) {
        const std::string text = "Filling the image, " + std::to_string(layers) + " layers of an Aztec symbol";
        const std::string png = m_dir + "/aztec" + std::to_string(layers) + ".png";
        // The version option is the layer count plus 4, so 16 layers ask for 24 - 4 = 20. No white
        // space is requested, which leaves the symbol touching the image border.
        symboltools::runChecked("zint -b 92 --vers=" + std::to_string(layers + 4) + " --scale=1 -o " +
                                shellQuote(png) + " -d " + shellQuote(text));
        ASSERT_EQ(0, reader.DecodeFile(png.c_str(), "aztec")) << layers;
        Results results(reader);
        ASSERT_EQ(0, results.code) << layers;
        // Stays empty when no Aztec result is found, so a missed symbol fails the comparison
        // instead of being skipped.
        std::string read;
        for (int i = 0; i < results.Count(); ++i)
            if (Value(results[i].format) == static_cast<ALGBarcodeFormat>(BF_AZTEC))
                read = Value(results[i].text);
        EXPECT_EQ(text, read) << layers << " layers";
    }
}

// Symbols of one pixel a module: the bull's eye's rings are single-pixel
// runs, which the locators' run tests and probe steps must still resolve.
TEST_F(BarcodeReaderInnerTest, AztecAtOnePixelAModule)
{
    struct Case {
        int vers;  // zint: 1 to 4 compact, 5 to 36 full range
        int quietModules;
        const char* text;
    };
    // At one pixel a module, the quiet zone is also 0, 1 or 4 pixels wide. The rows mix compact
    // and full-range symbols with these widths, down to a symbol that touches the border.
    const Case cases[] = {
        {2, 4, "Small Aztec 2"},
        {4, 1, "Small Aztec 4"},
        {5, 0, "Small Aztec 5"},
        {8, 4, "0123456789 abc 8 xyz"},
        {20, 1, "0123456789 abc 20 xyz"},
    };
    ASSERT_TRUE(Load());
    for (const Case& c : cases) {
        const std::string png = m_dir + "/small" + std::to_string(c.vers) + ".png";
        const std::string quiet = std::to_string(c.quietModules);
        // zint's smallest scale draws a module as one pixel.
        symboltools::runChecked("zint -b 92 --scale=0.5 --vers=" + std::to_string(c.vers) + " --whitesp=" + quiet +
                                " --vwhitesp=" + quiet + " -o " + shellQuote(png) + " -d " + shellQuote(c.text));
        ASSERT_EQ(0, reader.DecodeFile(png.c_str(), "aztec")) << c.vers;
        Results results(reader);
        ASSERT_EQ(0, results.code) << c.vers;
        std::string read;
        for (int i = 0; i < results.Count(); ++i)
            if (Value(results[i].format) == static_cast<ALGBarcodeFormat>(BF_AZTEC))
                read = Value(results[i].text);
        // read is a std::string, so this compares the characters, not the pointers.
        EXPECT_EQ(c.text, read) << "zint --vers " << c.vers;
    }
}

}  // namespace
