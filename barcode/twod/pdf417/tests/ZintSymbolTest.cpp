/*
 * Checks the PDF417 and MicroPDF417 readers against zint, which encodes known data and so supplies
 * the expected answer. The grid tests start from zint's module dump, the image tests from a PNG
 * that goes through detection, sampling and decoding in turn. Where a grid is rebuilt from the
 * codewords read, it must equal zint's, which also catches a wrong size or level that the text
 * alone would hide. An ASSERT ends the whole test at the first bad case and guards the pointers
 * used after it, while an EXPECT lets the loop go on.
 */
#include <gtest/gtest.h>

#include "Pdf417GridDecoding.h"
#include "TestSampler.h"
#include "ZintSymbols.h"
#include "falvex/VTTransform.h"
#include "sampling/KJQ_MicroPDF417_ModuleSampler.h"
#include "sampling/KJQ_PDF417_ModuleSampler.h"
#include "testsupport/Gs1ElementString.h"
#include "twod/pdf417/Detector.h"
#include "twod/pdf417/MicroPDF417Common.h"
#include "twod/pdf417/MicroPDF417Detector.h"
#include "twod/pdf417/MicroPDF417ScanningDecoder.h"
#include "twod/pdf417/PDF417Common.h"
#include "twod/pdf417/PDF417ScanningDecoder.h"

using namespace pdf417test;
using namespace zxing::pdf417;
using veltrosan::MakeRef;
using veltrosan::VTRef;

namespace {

// One symbol to encode and what must be read from it. The expected text is the bytes getText must
// return, and they differ from data when zint converts or unescapes its input: in EciLatin2 the
// UTF-8 pair C5 81 goes in and the single byte A3 comes out.
struct Case {
    const char* name;
    std::string options;
    std::string data;
    std::string expected;
    int eci = -1;  // the designator the symbol carries
};

std::vector<Case> pdf417Cases()
{
    std::string digits;
    // The digits run 0, 7, 4, 1, 8, 5, 2, 9, 6, 3 and repeat, so all ten occur and the string is
    // the same in every run.
    for (int i = 0; i < 60; ++i)
        digits += static_cast<char>('0' + (i * 7) % 10);
    std::string bytes;
    // Steps of 37 modulo 128 give 0x80, 0xA5, 0xCA, 0xEF, 0x94 and so on: 40 different bytes, none
    // of them ASCII.
    for (int i = 0; i < 40; ++i)
        bytes += static_cast<char>(0x80 + (i * 37) % 128);
    std::string bytesEscaped;
    // Each byte becomes four characters, so the first n bytes are the first 4 * n characters here,
    // and the cases below cut both strings by that rule. The loop variable is unsigned because a
    // negative char would print as FFFFFF80 instead of 80.
    for (unsigned char c : bytes) {
        char b[8];
        std::snprintf(b, sizeof b, "\\x%02X", c);
        bytesEscaped += b;
    }
    // Byte compaction uses 924 when the byte count is a multiple of six and 901 otherwise, hence
    // 36 and 11 bytes. A literal is split after a hex escape when the next letter is itself a hex
    // digit, since 9f followed by e would be read as one number. Text holding a NUL is built with
    // its length, such as 10 + 1 + 10 = 21, because a plain literal would end at the NUL.
    return {
        {"Text", "-b 55", "Hello World", "Hello World"},
        {"TextAllSubModes", "-b 55", "PDF417 text: a#b@c;d(e)f?g 123/ABC", "PDF417 text: a#b@c;d(e)f?g 123/ABC"},
        {"Numeric", "-b 55", digits, digits},
        {"Byte901", "-b 55 --esc --binary", bytesEscaped.substr(0, 4 * 11), bytes.substr(0, 11)},
        {"Byte924", "-b 55 --esc --binary", bytesEscaped.substr(0, 4 * 36), bytes.substr(0, 36)},
        {"Mixed", "-b 55", "ABC" + digits.substr(0, 20) + "xyz", "ABC" + digits.substr(0, 20) + "xyz"},
        {"EciUtf8", "-b 55 --eci=26", "Gr\xc3\xbc\xc3\x9f" "e", "Gr\xc3\xbc\xc3\x9f" "e", 26},
        {"EciLatin2", "-b 55 --eci=4", "\xc5\x81\xc3\xb3" "d\xc5\xba", "\xa3\xf3" "d" "\xbc", 4},
        {"EciBinary", "-b 55 --eci=899 --esc --binary", "A\\x00\\xff", std::string("A\x00\xff", 3), 899},
        // Single bytes inside text are shifted (913) and kept, NUL included.
        {"TextByteShift", "-b 55 --esc --binary", "ABCDEFGH\\x80IJKLMN", "ABCDEFGH\x80IJKLMN"},
        {"TextShiftedNul", "-b 55 --esc --binary", "AAAAAAAAAA\\x00BBBBBBBBBB", std::string("AAAAAAAAAA\0BBBBBBBBBB", 21)},
        {"CompactShiftedNul", "-b 56 --esc --binary", "abcdefgh\\x00ijklmn", std::string("abcdefgh\0ijklmn", 15)},
        {"Compact", "-b 56", "Compact PDF417", "Compact PDF417"},
        {"CompactNumeric", "-b 56", digits, digits},
    };
}

TEST(ZintPdf417Grid, DecodesEveryCompactionModeAndRebuildsTheGrid)
{
    for (const Case& c : pdf417Cases()) {
        SCOPED_TRACE(c.name);
        // The option string alone marks the compact cases. The flag must reach both the trim and
        // the decoder, as the two forms have different row widths.
        const bool compact = c.options.find("-b 56") != std::string::npos;
        Grid grid = trimPdf417(zintDump(c.options, c.data), compact);
        ASSERT_FALSE(grid.empty());
        Decoded d = decodeGrid(grid, compact);
        ASSERT_TRUE(d.detection);
        ASSERT_TRUE(d.result);
        EXPECT_EQ(c.expected, d.result->getText());
        EXPECT_EQ(c.eci, d.result->getECI());
        EXPECT_EQ("]L2", d.result->getSymbologyIdentifier());
        // The grid comes straight from the encoder, so even one corrected codeword would mean that
        // the reading went wrong, not the symbol.
        EXPECT_EQ(0, d.result->getErrorsCorrected());
        if (!compact) {
            const int columns = d.detection->getBarcodeColumnCount();
            const int rows = d.detection->getBarcodeRowCount();
            // The rebuild gets no detection result here and has only the candidate rows, the
            // codewords, the size and the level to work from; the next test passes the detection
            // result as well.
            VTRef<zxing::BitMatrix> rebuilt = PDF417Common::GenBitMatrixByCodewords(
                nullptr, d.info->candidateRows, d.codewords, columns, rows, d.detection->getBarcodeECLevel());
            ASSERT_TRUE(rebuilt);
            EXPECT_TRUE(sameGrid(grid, *rebuilt));
        }
    }
}

TEST(ZintPdf417Grid, DecodesAtEveryErrorCorrectionLevel)
{
    // Level n adds 2 to the power n + 1 check codewords, from 2 at level 0 to 512 at level 8, so
    // the symbol grows a great deal while the text hardly changes.
    for (int level = 0; level <= 8; ++level) {
        SCOPED_TRACE(level);
        std::string data = "Level " + std::to_string(level) + " of error correction";
        Grid grid = trimPdf417(zintDump("-b 55 --secure=" + std::to_string(level), data), false);
        Decoded d = decodeGrid(grid, false);
        ASSERT_TRUE(d.result);
        EXPECT_EQ(data, d.result->getText());
        // The level is checked in two places: as a number in the detection result and as text in
        // the decoder result.
        EXPECT_EQ(level, d.detection->getBarcodeECLevel());
        EXPECT_EQ(std::to_string(level), d.result->getECLevel());
        VTRef<zxing::BitMatrix> rebuilt = PDF417Common::GenBitMatrixByCodewords(
            d.detection.get(), d.info->candidateRows, d.codewords, d.detection->getBarcodeColumnCount(),
            d.detection->getBarcodeRowCount(), level);
        ASSERT_TRUE(rebuilt);
        EXPECT_TRUE(sameGrid(grid, *rebuilt));
    }
}

TEST(ZintPdf417Grid, ReadsMacroPdf417ControlBlock)
{
    struct Macro {
        std::string option;
        int index;
        int count;
        bool last;
    };
    // The option counts segments from 1 and the metadata from 0, so 1,3 must come back as index 0
    // of 3, and 3,3 as index 2 with the last-segment flag set.
    for (const Macro& m : {Macro{"--structapp=1,3,4711", 0, 3, false}, Macro{"--structapp=3,3,4711", 2, 3, true}}) {
        SCOPED_TRACE(m.option);
        Grid grid = trimPdf417(zintDump("-b 55 " + m.option, "Segment data"), false);
        Decoded d = decodeGrid(grid, false);
        ASSERT_TRUE(d.result);
        EXPECT_EQ("Segment data", d.result->getText());
        auto meta = d.result->getPDF417ResultMetadata();
        ASSERT_TRUE(meta);
        EXPECT_EQ(m.index, meta->getSegmentIndex());
        EXPECT_EQ(m.count, meta->getSegmentCount());
        EXPECT_EQ(m.last, meta->isLastSegment());
        EXPECT_FALSE(meta->getFileId().empty());
    }
}

}  // namespace

namespace {

// What decodeMicro leaves behind. A null detection means that sampling failed, and then codewords
// is empty and info is null too; a detection with a null result means that the samples did not
// decode.
struct MicroDecoded {
    VTRef<zxing::DecoderResult> result;
    VTRef<DetectionResult> detection;
    CodewordList codewords;
    VTRef<zxing::PDF417DecodeInfo> info;
};

// Samples between the corners and decodes with the same corners, so they must be given in pixels
// of this very image. The codewords and info handed to the decoder are kept, because the grid
// rebuild needs them afterwards.
MicroDecoded decodeMicro(const VTRef<veltrosan::VTMatrix>& image, const Points& corners)
{
    MicroDecoded d;
    d.detection = sampleMicroPdf417(image, corners);
    if (!d.detection)
        return d;
    d.info = MakeRef<zxing::PDF417DecodeInfo>();
    d.result = MicroPDF417ScanningDecoder::decode(corners, d.detection, d.codewords, d.info, nullptr, nullptr, nullptr);
    return d;
}

// The corners are the outermost pixels of the symbol itself, not one past it, and fit an image
// rendered at scale 1 with the same quiet zone and row height. For 38 modules by 8 rows with quiet
// 2 and row height 2, left is 2, right is 2 + 38 - 1 = 39, top is 2 and bottom is 2 + 8 * 2 - 1 =
// 17. The grid must have at least one row.
Points gridCorners(const Grid& grid, int quiet, int rowHeight)
{
    const float l = static_cast<float>(quiet);
    const float r = static_cast<float>(quiet + static_cast<int>(grid[0].size()) - 1);
    const float t = static_cast<float>(quiet);
    const float b = static_cast<float>(quiet + static_cast<int>(grid.size()) * rowHeight - 1);
    return {MakeRef<zxing::ResultPoint>(l, t), MakeRef<zxing::ResultPoint>(r, t), MakeRef<zxing::ResultPoint>(r, b),
            MakeRef<zxing::ResultPoint>(l, b)};
}

TEST(ZintMicroPdf417Grid, DecodesOneToFourColumnsAndRebuildsTheGrid)
{
    const std::string text = "MicroPDF417 0123456789 abc";
    for (int columns = 1; columns <= 4; ++columns) {
        // Two letters, a mixed text and a run of 23 digits are each tried at all four widths.
        for (const std::string& data : {std::string("AB"), text, std::string("12345678901234567890123")}) {
            SCOPED_TRACE(std::to_string(columns) + " " + data);
            Grid grid = trimMicro(zintDump("-b 84 --cols=" + std::to_string(columns), data));
            ASSERT_FALSE(grid.empty());
            MicroDecoded d = decodeMicro(render(grid, 1, 2, 2), gridCorners(grid, 2, 2));
            ASSERT_TRUE(d.detection);
            ASSERT_TRUE(d.result);
            EXPECT_EQ(data, d.result->getText());
            // The column count is taken from the detection result and not from the loop, so a
            // wrongly read width shows up as a different grid.
            const int slots = d.detection->getBarcodeColumnCount();
            VTRef<zxing::BitMatrix> rebuilt = MicroPDF417Common::GenBitMatrixByCodewords(
                d.detection.get(), d.info->candidateRows, d.codewords, slots, d.detection->getBarcodeRowCount(), 0, 0);
            ASSERT_TRUE(rebuilt);
            EXPECT_TRUE(sameGrid(grid, *rebuilt));
        }
    }
}

// Two of the check codewords stay for detection: erasures and twice the
// errors may spend the others only. A 14-row symbol of two columns has nine.
TEST(ZintMicroPdf417Grid, CorrectionsLeaveTwoCheckCodewordsForDetection)
{
    const std::string text = "UYRCT R WZKILDAKZWGWMVFG ";
    Grid grid = trimMicro(zintDump("-b 84 --cols=2", text));
    ASSERT_FALSE(grid.empty());
    // The undamaged reading is the base that each case below copies and damages. Its 14 rows of 2
    // give the 28 codewords asserted here, 19 of them data and the last 9 check codewords.
    MicroDecoded clean = decodeMicro(render(grid, 1, 2, 2), gridCorners(grid, 2, 2));
    ASSERT_TRUE(clean.result);
    ASSERT_EQ(28u, clean.codewords.size());
    // Places 12 and 18 lie among the data codewords and the other five among the check codewords;
    // a case erases the first few of this list.
    const int positions[] = {12, 18, 19, 22, 23, 26, 27};
    // With nine check codewords and two held back, erasures plus twice the errors may reach 7. The
    // readable cases sit exactly on that limit: 7 + 0, 5 + 2 and 3 + 4. The others need 9, 8 and
    // 9, which a correction spending all nine could still have solved, so they show that the
    // reserve is kept.
    const struct {
        int erasures;
        int errors;
        bool reads;
    } cases[] = {{7, 0, true}, {5, 1, true}, {3, 2, true}, {7, 1, false}, {6, 1, false}, {5, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.erasures) + " erasures, " + std::to_string(c.errors) + " errors");
        CodewordList codewords = clean.codewords;
        std::vector<int> erased(positions, positions + c.erasures);
        for (int e : erased)
            codewords[static_cast<std::size_t>(e)] = {0, 0};
        for (int k = 0; k < c.errors; ++k) {
            // Errors go to places 4 and 6, which are not in the erased list, so no codeword counts
            // as both. Adding 7 modulo 929 always changes the value and keeps it within the
            // codeword range 0 to 928.
            auto& cell = codewords[static_cast<std::size_t>(4 + 2 * k)];
            cell.first = (cell.first + 7) % 929;
        }
        VTRef<zxing::DecoderResult> result =
            MicroPDF417ScanningDecoder::decodeCodewords(codewords, 9, erased, false, false);
        EXPECT_EQ(c.reads, static_cast<bool>(result));
        if (result) {
            EXPECT_EQ(text, result->getText());
        }
    }
    // A reading of that symbol on a page, turned and blurred: seven erasures
    // and many errors, which one correction of the nine made into another text.
    CodewordList misread;
    // The zeros at 12, 18, 19, 22, 23, 26 and 27 are the erased places, the same seven as above.
    // They use up the whole allowance of 7, so no error can be corrected besides them and the
    // result must be null rather than a text.
    for (int v : {900, 624, 512, 596, 36, 685, 308, 299, 10, 772, 202, 381, 0, 809,
                  904, 904, 900, 900, 0,  0,   579, 215, 0,  0,   900, 629, 0, 0})
        misread.push_back({v, 0});
    EXPECT_FALSE(MicroPDF417ScanningDecoder::decodeCodewords(misread, 9, {12, 18, 19, 22, 23, 26, 27}, false, false));
}

TEST(ZintMicroPdf417Grid, BinaryEciIsRecordedAndTheBytesKept)
{
    // The backslashes reach zint unchanged, and --esc makes it turn each escape into one byte, so
    // three bytes are encoded: A, 00 and FF.
    Grid grid = trimMicro(zintDump("-b 84 --eci=899 --esc --binary", "A\\x00\\xff"));
    ASSERT_FALSE(grid.empty());
    MicroDecoded d = decodeMicro(render(grid, 1, 2, 2), gridCorners(grid, 2, 2));
    ASSERT_TRUE(d.result);
    EXPECT_EQ(std::string("A\x00\xff", 3), d.result->getText());
    EXPECT_EQ(899, d.result->getECI());
    EXPECT_EQ("]L2", d.result->getSymbologyIdentifier());
}

}  // namespace

namespace {

// The image is read as the PDF417 reader reads it: the module sampler runs
// the detector and samples its outline.
Decoded decodeImage(const VTRef<veltrosan::VTMatrix>& image, bool& rotated,
                    VTRef<veltrosan::VTMatrix>* bits = nullptr)
{
    Decoded d;
    veltrosan::kjq::KJQ_PDF417_ModuleSampler sampler(nullptr);
    VTRef<PDF417DetectorResult> found;
    VTRef<zxing::PDF417DecodeInfo> info;
    std::vector<VTRef<DetectionResult>> detections =
        sampler.scan(found, image, nullptr, nullptr, nullptr, false, info);
    // When nothing is found the result stays null and rotated keeps the caller's value, so callers
    // check d.result before they look at rotated.
    if (!found || detections.empty())
        return d;
    rotated = found->getIsRotated();
    if (bits)
        *bits = found->getBits();
    d.detection = detections.front();
    // Called for its effect on the detection result, as the returned columns are not used. It has
    // to come before decode, which works on the same object.
    d.detection->getDetectionResultColumns();
    d.info = MakeRef<zxing::PDF417DecodeInfo>();
    // The decoder gets the detector's bits and not the caller's image, because the points are in
    // the coordinates of those bits, which are turned for an upside-down symbol.
    d.result = PDF417ScanningDecoder::decode(found->getBits(), found->getPoints().front(), d.detection, d.codewords,
                                             d.info, nullptr, nullptr, nullptr);
    return d;
}

TEST(ZintPdf417Image, DecodesUprightAndUpsideDownAtThreePixelsPerModule)
{
    for (const Case& c : pdf417Cases()) {
        const bool compact = c.options.find("-b 56") != std::string::npos;
        // The dump serves only the rebuild, which compact symbols skip, so their grid stays empty.
        const Grid grid = compact ? Grid() : trimPdf417(zintDump(c.options, c.data), false);
        for (int rotation : {0, 180}) {
            SCOPED_TRACE(std::string(c.name) + " rotated " + std::to_string(rotation));
            VTRef<veltrosan::VTMatrix> image = zintPng(c.options, c.data, rotation);
            ASSERT_TRUE(image);
            bool rotated = false;
            VTRef<veltrosan::VTMatrix> bits;
            Decoded d = decodeImage(image, rotated, &bits);
            ASSERT_TRUE(d.result);
            EXPECT_EQ(c.expected, d.result->getText());
            EXPECT_EQ(rotation == 180, rotated);
            // A turned symbol is sampled in the whole image turned, not in
            // the rows its search happened to read.
            ASSERT_TRUE(bits);
            veltrosan::VTMatrix turned;
            veltrosan::VTTransform::Rotate(image.get(), &turned, rotation, 1, nullptr, 0, 0, nullptr);
            // The sizes are asserted first because OpenCV throws when it compares matrices of
            // different sizes. After that, the comparison marks each differing pixel and the count
            // of marks must be 0.
            ASSERT_EQ(turned.GetMat().size(), bits->GetMat().size());
            EXPECT_EQ(cv::countNonZero(turned.GetMat() != bits->GetMat()), 0);
            EXPECT_EQ(image->IsBinaryImage(), bits->IsBinaryImage());
            EXPECT_GT(d.result->getFinalScore(), 0.0f);
            if (compact)
                continue;
            // The grid rebuilt from what was read is zint's, also after the
            // row numbers are repaired once more.
            ASSERT_FALSE(grid.empty());
            // The lambda captures d by reference, so its second call sees what the repair in
            // between did to the detection result. That repair already ran once in decodeImage,
            // and another run must leave the rebuilt grid the same.
            auto rebuild = [&] {
                return PDF417Common::GenBitMatrixByCodewords(
                    d.detection.get(), d.info->candidateRows, d.codewords, d.detection->getBarcodeColumnCount(),
                    d.detection->getBarcodeRowCount(), d.detection->getBarcodeECLevel());
            };
            VTRef<zxing::BitMatrix> rebuilt = rebuild();
            ASSERT_TRUE(rebuilt);
            EXPECT_TRUE(sameGrid(grid, *rebuilt));
            d.detection->getDetectionResultColumns();
            rebuilt = rebuild();
            ASSERT_TRUE(rebuilt);
            EXPECT_TRUE(sameGrid(grid, *rebuilt));
        }
    }
}

TEST(ZintPdf417Image, TurnedSymbolWhoseDataLookLikeAStartPattern)
{
    // In these turned symbols a run of data codewords matches the start
    // pattern on enough scan lines, but no stop pattern is found with it.
    for (const std::string data : {"2LauixL,As6m5Jz3ztAgMao1vyCCB9UDxUeC1It", "Bt-.XsmkdyXABzYQ8h89uiIlUg",
                                   "/m/cySZH:.f:E P/Z 0gN-RIl9tru0Bhdv:-LY0p"}) {
        SCOPED_TRACE(data);
        VTRef<veltrosan::VTMatrix> image = zintPng("-b 55", data, 180);
        ASSERT_TRUE(image);
        bool rotated = false;
        Decoded d = decodeImage(image, rotated);
        ASSERT_TRUE(d.result);
        EXPECT_EQ(data, d.result->getText());
        // The right text is not enough here: the symbol must also be reported as turned, so a run
        // of data taken for an upright start pattern does not pass unnoticed.
        EXPECT_TRUE(rotated);
    }
}

}  // namespace

namespace {

TEST(ZintMicroPdf417Image, DecodesUprightAndUpsideDownAtThreePixelsPerModule)
{
    const std::vector<std::string> inputs = {"AB", "MicroPDF417 image 0123456789", "123456789012345678901234567890"};
    for (int columns = 1; columns <= 4; ++columns) {
        for (const std::string& data : inputs) {
            for (int rotation : {0, 180}) {
                SCOPED_TRACE(std::to_string(columns) + " " + data + " rotated " + std::to_string(rotation));
                VTRef<veltrosan::VTMatrix> image = zintPng("-b 84 --cols=" + std::to_string(columns), data, rotation);
                ASSERT_TRUE(image);
                VTRef<PDF417DetectorResult> found;
                VTRef<zxing::PDF417DecodeInfo> info;
                std::vector<VTRef<DetectionResult>> detections;
                // A plain cv::Mat copy shares its pixels with the original, so only a clone can
                // show that the search changed the image.
                const cv::Mat before = image->GetMat().clone();
                MicroPdf417Sampling(detections, found, image, nullptr, nullptr, nullptr, nullptr, false, info, false);
                ASSERT_TRUE(found);
                ASSERT_FALSE(detections.empty());
                EXPECT_EQ(rotation == 180, found->getIsRotated());
                // A turned symbol is searched in a copy; the caller's image stays as it was.
                EXPECT_EQ(cv::countNonZero(before != image->GetMat()), 0);
                // Addresses are compared here, not pixels: an upright symbol must hand back the
                // caller's own matrix and a turned one a different object.
                EXPECT_EQ(rotation == 180, found->getBits().get() != image.get());
                detections.front()->getDetectionResultColumns();
                CodewordList codewords;
                VTRef<zxing::DecoderResult> result = MicroPDF417ScanningDecoder::decode(
                    found->getPoints().front(), detections.front(), codewords, MakeRef<zxing::PDF417DecodeInfo>(),
                    nullptr, nullptr, nullptr);
                ASSERT_TRUE(result);
                EXPECT_EQ(data, result->getText());
            }
        }
    }
}

TEST(ZintMicroPdf417Image, UpsideDownSymbolIsFoundWhereItsUprightCopyIs)
{
    // The margins differ on every side, so the zone of the turned search is
    // not the zone itself.
    const int top = 7, bottom = 13, left = 5, right = 21;
    for (int columns = 1; columns <= 4; ++columns) {
        SCOPED_TRACE(columns);
        VTRef<veltrosan::VTMatrix> symbol =
            zintPng("-b 84 --cols=" + std::to_string(columns), "MicroPDF417 image 0123456789", 180);
        ASSERT_TRUE(symbol);
        cv::Mat page(symbol->rows() + top + bottom, symbol->cols() + left + right, CV_8UC1, cv::Scalar(0));
        symbol->GetMat().copyTo(page(cv::Rect(left, top, symbol->cols(), symbol->rows())));
        cv::Mat flipped;
        // Flipping about both axes is a half turn, so the symbol stands upright in flipped and its
        // margins change sides: 13 above, 7 below, 21 to the left and 5 to the right.
        cv::flip(page, flipped, -1);
        auto image = MakeRef<veltrosan::VTMatrix>(page);
        auto upright = MakeRef<veltrosan::VTMatrix>(flipped);
        image->SetBinaryImage(true);
        upright->SetBinaryImage(true);
        // A zone is first row, last row, first column, last column, with the ends included. The
        // page has rows + 20 lines, so the symbol's last line, rows + 6, lands on rows + 19 -
        // (rows + 6) = 13 after the half turn, which is where turnedZone begins.
        const int zone[4] = {top, top + symbol->rows() - 1, left, left + symbol->cols() - 1};
        const int turnedZone[4] = {bottom, bottom + symbol->rows() - 1, right, right + symbol->cols() - 1};

        VTRef<PDF417DetectorResult> turned = MicroPDF417Detector::detect(image, false, nullptr, zone, false, 0);
        VTRef<PDF417DetectorResult> straight =
            MicroPDF417Detector::detect(upright, false, nullptr, turnedZone, false, 0);
        ASSERT_TRUE(turned);
        ASSERT_TRUE(straight);
        EXPECT_TRUE(turned->getIsRotated());
        EXPECT_FALSE(straight->getIsRotated());
        const PDF417DetectorResult::Points a = turned->getPoints().front();
        const PDF417DetectorResult::Points b = straight->getPoints().front();
        ASSERT_EQ(a.size(), b.size());
        // Both searches end up looking at the same pixels, so the points must agree exactly and in
        // the same order, with no tolerance. A point missing from either list fails the test
        // before it is used.
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_TRUE(a[i] && b[i]);
            EXPECT_EQ(a[i]->getX(), b[i]->getX()) << i;
            EXPECT_EQ(a[i]->getY(), b[i]->getY()) << i;
        }
        // The turned symbol is sampled in a turned copy of the image.
        ASSERT_EQ(turned->getBits()->GetMat().size(), flipped.size());
        EXPECT_EQ(cv::countNonZero(turned->getBits()->GetMat() != flipped), 0);
    }
}

}  // namespace

namespace {

// The rows and columns of a composite symbol's two-dimensional component:
// the leading rows that start and end in the same columns.
Grid componentGrid(const Grid& raw)
{
    // Gives the span of a row's bars as the first column and one past the last: 0011010 gives 2
    // and 6. A row without bars gives its size twice, so it never equals the span of a row that
    // has bars.
    const auto extent = [](const std::vector<bool>& row) {
        std::size_t first = 0;
        while (first < row.size() && !row[first])
            ++first;
        std::size_t last = row.size();
        while (last > first && !row[last - 1])
            --last;
        return std::make_pair(first, last);
    };
    Grid out;
    if (raw.empty())
        return out;
    // The first row belongs to the two-dimensional component, which stands above the linear
    // symbol, and its span is the measure for the rows below. The first row with another span ends
    // the component.
    const auto span = extent(raw.front());
    for (const auto& row : raw) {
        if (extent(row) != span)
            break;
        // Cutting to the span removes both the padding of the dump and the offset of the component
        // over a wider linear symbol, so no trim function is needed afterwards.
        out.emplace_back(row.begin() + static_cast<long>(span.first), row.begin() + static_cast<long>(span.second));
    }
    return out;
}

// Byte-compacted components (CC-B in MicroPDF417, CC-C in PDF417) decode
// to zint's element string.
TEST(ZintCompositeComponent, ByteCompactedComponentsGiveTheirElementString)
{
    // The mode picks the component type and with it the path below: 2 is decoded as MicroPDF417, 3
    // as PDF417. The symbology and primary only shape the linear symbol, whose content is not
    // checked.
    struct Composite {
        int symbology;
        int mode;
        std::string primary;
        std::string data;
    };
    const std::vector<Composite> cases = {
        {130, 2, "1234567890128", "[21]12345"},
        {132, 2, "1234567890123", "[17]250101[10]ABC"},
        {133, 2, "1234567890123", "[11]991231[10]77"},
        {134, 2, "[01]12345678901231", "[90]7A1B2C3"},
        {135, 2, "12345678901", "[90]12345678"},
        {136, 2, "1234567", "[90]8Kabc-def"},
        {137, 2, "1234567890123", "[90]3ZX[21]AB12"},
        {138, 2, "1234567890123", "[10]ABC123[21]xyz"},
        {139, 2, "[01]12345678901231", "[90]ab12[8004]1234567"},
        {131, 3, "[01]12345678901231", "[21]A12345"},
        {131, 3, "[01]12345678901231", "[17]250101[10]XYZ987"},
        {131, 3, "[01]12345678901231", "[90]2Bhello world"},
    };
    for (const Composite& c : cases) {
        SCOPED_TRACE(std::to_string(c.symbology) + " " + c.data);
        const Grid grid = componentGrid(zintDump("-b " + std::to_string(c.symbology) + " --mode=" +
                                                     std::to_string(c.mode) + " --primary=" + c.primary,
                                                 c.data));
        ASSERT_FALSE(grid.empty());
        VTRef<zxing::DecoderResult> result;
        if (c.mode == 2) {
            result = decodeMicro(render(grid, 1, 2, 2), gridCorners(grid, 2, 2)).result;
        } else {
            result = decodeGrid(grid, false).result;
        }
        ASSERT_TRUE(result);
        // The flag is checked besides the text, since the text alone would not show that the
        // symbol was recognised as part of a composite.
        EXPECT_TRUE(result->getIsComposite());
        EXPECT_EQ(symboltools::gs1ElementString(c.data), result->getText());
    }
}

}  // namespace
