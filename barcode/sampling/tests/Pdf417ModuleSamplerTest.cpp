/*
 * Checks the PDF417 module sampler from its smallest helpers up to whole symbols. The first tests
 * hand run widths, tags, corner points and drawn pixel rows straight to the sampler, with any
 * pixel that is not zero counting as dark. The image tests have zint draw a symbol, put it through
 * a conversion such as a turn or a blur, and compare the decoded text with the data that went in.
 * The last test fills detection columns by hand to pin down which start column the sampler picks
 * when the codewords nearby disagree.
 */
#include <algorithm>
#include <climits>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "Pdf417SampleImages.h"
#include "ZintSymbols.h"
#include "api/KJQ_CodeArea.h"
#include "ostrune/VTObjectBase.h"
#include "sampling/KJQ_PDF417_ModuleSampler.h"
#include "testsupport/ShellTools.h"
#include "twod/pdf417/BarcodeMetadata.h"
#include "twod/pdf417/DetectionResult.h"
#include "twod/pdf417/DetectionResultRowIndicatorColumn.h"

using namespace pdf417sampling;
using veltrosan::MakeRef;
using veltrosan::VTMatrix;
using veltrosan::VTRef;
using veltrosan::kjq::KJQ_PDF417_ModuleSampler;
using veltrosan::kjq::SPDF417Tag;
using zxing::pdf417::Codeword;

namespace {

TEST(Pdf417ModuleSampler, BucketsAndElementWidthsOfAPattern)
{
    // The eight runs, bar and space by turns, add up to the 17 modules of a codeword. The bucket
    // follows from the bars alone: (4 - 1 + 1 - 1 + 9) % 9 = 3.
    const std::vector<int> counts = {4, 1, 1, 1, 1, 1, 1, 7};
    EXPECT_EQ(3, KJQ_PDF417_ModuleSampler::getCodewordBucketNumber(counts));
    // Four bar modules first, seven space modules last.
    const int pattern = 0b11110101010000000;
    EXPECT_EQ(counts, KJQ_PDF417_ModuleSampler::getBitCountForCodeword(pattern));
    EXPECT_EQ(3, KJQ_PDF417_ModuleSampler::getCodewordBucketNumber(pattern));
}

TEST(Pdf417ModuleSampler, SkewToleranceGrowsWithTheCodewordWidth)
{
    KJQ_PDF417_ModuleSampler sampler(nullptr);
    struct Case {
        int minWidth, maxWidth, lowest, highest;
    };
    // The tolerance is the same on both sides of the range: 4 pixels for widths 60 to 70, giving
    // 56 to 74, but 2 pixels for 20 to 24, giving 18 to 26.
    for (const Case& c : {Case{60, 70, 56, 74}, Case{20, 24, 18, 26}}) {
        SCOPED_TRACE(c.minWidth);
        // Both limits are inclusive, so each is tested together with the first value beyond it.
        EXPECT_FALSE(sampler.checkCodewordSkew(c.lowest - 1, c.minWidth, c.maxWidth));
        EXPECT_TRUE(sampler.checkCodewordSkew(c.lowest, c.minWidth, c.maxWidth));
        EXPECT_TRUE(sampler.checkCodewordSkew(c.highest, c.minWidth, c.maxWidth));
        EXPECT_FALSE(sampler.checkCodewordSkew(c.highest + 1, c.minWidth, c.maxWidth));
    }
}

TEST(Pdf417ModuleSampler, ModuleCountsOfOneImageRow)
{
    // Codeword 4,1,1,1,1,1,1,7 at two pixels a module from column 3, on
    // every row but the first of the image.
    auto image = MakeRef<VTMatrix>(4, 50, CV_8UC1, 0, true);
    const std::vector<int> counts = {4, 1, 1, 1, 1, 1, 1, 7};
    // The loop draws row 0 like the other rows, so the empty result expected for it further down
    // comes from the row index and not from a lack of bars.
    for (int y = 0; y < 4; ++y) {
        int x = 3;
        for (std::size_t e = 0; e < counts.size(); ++e)
            for (int k = 0; k < 2 * counts[e]; ++k, ++x)
                image->GetMat().at<std::uint8_t>(y, x) = e % 2 == 0 ? 255 : 0;
        // The codeword fills columns 3 to 36 (17 modules of 2 pixels), so this bar is at column
        // 37. Without it the last space would run on to the bound at 50 and the width would not be
        // 34.
        image->GetMat().at<std::uint8_t>(y, x) = 255;  // the next codeword's bar
    }
    int width = -1;
    const std::vector<int> doubled = {8, 2, 2, 2, 2, 2, 2, 14};
    EXPECT_EQ(doubled, KJQ_PDF417_ModuleSampler::getModuleBitCount(image, 0, 50, true, 3, 1, width));
    EXPECT_EQ(34, width);
    // Read backwards from the last space the runs come last space first.
    std::vector<int> reversed(doubled.rbegin(), doubled.rend());
    // Column 36 is the last pixel of the last space, so this walk starts on a light pixel. The
    // light column 2 ends its final run, the wide bar.
    EXPECT_EQ(reversed, KJQ_PDF417_ModuleSampler::getModuleBitCount(image, 0, 50, false, 36, 2, width));
    EXPECT_EQ(34, width);
    EXPECT_TRUE(KJQ_PDF417_ModuleSampler::getModuleBitCount(image, 0, 50, true, 3, 0, width).empty());
    // Row 4 is one past the last row of the image; it must give an empty list, not a read outside
    // the pixels.
    EXPECT_TRUE(KJQ_PDF417_ModuleSampler::getModuleBitCount(image, 0, 50, true, 3, 4, width).empty());
    // A codeword cut off by the bound inside its last space still counts;
    // one cut off earlier does not.
    EXPECT_FALSE(KJQ_PDF417_ModuleSampler::getModuleBitCount(image, 0, 30, true, 3, 1, width).empty());
    // The last space starts at column 23. Bound 30 therefore cuts only that run, while bound 20
    // falls in the sixth run, columns 19 and 20, and leaves two runs unread.
    EXPECT_TRUE(KJQ_PDF417_ModuleSampler::getModuleBitCount(image, 0, 20, true, 3, 1, width).empty());
}

TEST(Pdf417ModuleSampler, ModuleCountsOfAnyDarkValueAndAlignment)
{
    // Runs read several pixels at a time must stop at the same pixels as
    // one by one: dark pixels of any non-zero value, runs crossing word
    // borders at every alignment, the bound inside the last space.
    const std::vector<int> modules = {3, 1, 2, 2, 1, 1, 5, 2};
    // The values set the lowest bit alone, the highest bit alone, and all bits but one of these,
    // so a run reader that looks at a single bit of each pixel would split a bar.
    const std::uint8_t darks[] = {1, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
    constexpr int kModule = 5;
    // Eight successive offsets shift the runs through all positions within an eight-byte word.
    // Starting at 1 keeps column 0 light, so the backward read meets a light pixel after the first
    // bar.
    for (int offset = 1; offset <= 8; ++offset) {
        SCOPED_TRACE(offset);
        auto image = MakeRef<VTMatrix>(2, 120, CV_8UC1, 0, true);
        std::uint8_t* row = image->GetMat().ptr<std::uint8_t>(1);
        int x = offset;
        // Advances only on dark pixels, so neighbouring pixels of a bar have different values and
        // one bar mixes several of them.
        int shade = 0;
        for (std::size_t e = 0; e < modules.size(); ++e)
            for (int k = 0; k < kModule * modules[e]; ++k, ++x)
                row[x] = e % 2 == 0 ? darks[shade++ % 6] : 0;
        row[x] = darks[offset % 6];  // the next codeword's bar
        const int end = x;
        int counts[8];
        int width = -1;
        // The bounds lie far behind the codeword, just behind the next bar's first pixel, and
        // three pixels inside the last space.
        for (int bound : {120, end + 1, end - 3}) {
            SCOPED_TRACE(bound);
            ASSERT_TRUE(KJQ_PDF417_ModuleSampler::countModules(*image, 0, bound, true, offset, 1, counts, width));
            // Zero unless the bound lies before the codeword's end. For end - 3 it is -3: the last
            // space counts 10 - 3 = 7 pixels and the width is 85 - 3 = 82.
            const int cut = std::min(0, bound - end);
            for (std::size_t e = 0; e < 8; ++e)
                EXPECT_EQ(counts[e], kModule * modules[e] + (e == 7 ? cut : 0)) << e;
            EXPECT_EQ(width, end - offset + cut);
        }
        // Read backwards, one pixel at a time, the same runs come last first.
        ASSERT_TRUE(KJQ_PDF417_ModuleSampler::countModules(*image, 0, 120, false, end - 1, 1, counts, width));
        for (std::size_t e = 0; e < 8; ++e)
            EXPECT_EQ(counts[e], kModule * modules[7 - e]) << e;
    }
}

// A tag of a row indicator codeword: value v in row `row`.
SPDF417Tag tag(int value, int row, int span)
{
    SPDF417Tag t;
    // The third argument is the bucket, which goes 0, 3, 6 and repeats every three rows, as PDF417
    // rows do; a tag in row 2 gets 6.
    t.codeword = MakeRef<Codeword>(0, 17, (row % 3) * 3, value, row, 0.0f, true, 1);
    t.codeword->rowNumber = row;
    t.rowSpan = span;
    return t;
}

TEST(Pdf417ModuleSampler, MetadataVotesWeighTheRowSpans)
{
    // Left indicator values for rows 0, 1, 2: upper rows, level/lower rows, columns.
    auto indicator = [](int upper, int lower, int level, int columns) {
        // Packs the numbers as a left indicator does. For (10, 1, 2, 5) the values are 3, 7 and 4,
        // which unpack to 3 * 3 + 1 = 10 upper rows, 7 / 3 = level 2 with 7 % 3 = 1 lower row, and
        // 4 + 1 = 5 columns. The division means upper must be one more than a multiple of three.
        return std::vector<SPDF417Tag>{tag((upper - 1) / 3, 0, 4), tag(level * 3 + lower, 1, 4),
                                       tag(columns - 1, 2, 4)};
    };
    std::vector<SPDF417Tag> none;
    std::vector<SPDF417Tag> left = indicator(10, 1, 2, 5);
    auto metadata = KJQ_PDF417_ModuleSampler::getMetadata(left, none, true, false);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(5, metadata->getColumnCount());
    // The row count is the sum of the two parts, 10 + 1.
    EXPECT_EQ(11, metadata->getRowCount());
    EXPECT_EQ(2, metadata->getErrorCorrectionLevel());
    // With the two flags swapped the filled left tags are not used, and the empty list on the
    // other side yields no metadata.
    EXPECT_FALSE(KJQ_PDF417_ModuleSampler::getMetadata(left, none, false, true));

    // A wider observation of another column count outvotes two narrow ones.
    std::vector<SPDF417Tag> more = left;
    // Value 6 stands for 7 columns and spans 9 rows, against the span of 4 behind the tag for 5
    // columns. Counting tags without their spans would only give a tie.
    more.push_back(tag(6, 2, 9));
    EXPECT_EQ(7, KJQ_PDF417_ModuleSampler::getMetadata(more, none, true, false)->getColumnCount());

    // 2 and 91 rows are no symbol; 3 and 90 are.
    struct Rows {
        int upper, lower;
        bool valid;
    };
    // The count under test is upper + lower, so the cases are 2, 3, 90 and 91 rows, one on each
    // side of both limits.
    for (const Rows& r : {Rows{1, 1, false}, Rows{1, 2, true}, Rows{88, 2, true}, Rows{91, 0, false}}) {
        SCOPED_TRACE(r.upper + r.lower);
        std::vector<SPDF417Tag> tags = indicator(r.upper, r.lower, 0, 3);
        EXPECT_EQ(r.valid, static_cast<bool>(KJQ_PDF417_ModuleSampler::getMetadata(tags, none, true, false)));
    }
}

TEST(Pdf417ModuleSampler, CodewordWidthsFromThePatternWidths)
{
    auto p = [](float x, float y) { return MakeRef<zxing::ResultPoint>(x, y); };
    KJQ_PDF417_ModuleSampler::Points points(8);
    // All eight points are null here. The results are the starting values of a maximum and a
    // minimum, so a caller sees an empty range, with the minimum above the maximum, when no
    // pattern was found.
    EXPECT_EQ(0, KJQ_PDF417_ModuleSampler::getMaxCodewordWidth(points));
    EXPECT_EQ(INT_MAX, KJQ_PDF417_ModuleSampler::getMinCodewordWidth(points));
    // Points 0 and 4 bound the start pattern, 61 - 10 = 51 pixels wide; points 2 and 6 bound the
    // stop pattern, 300 - 246 = 54 pixels, which scales to 54 * 17 / 18 = 51. The points left null
    // are passed over.
    points[0] = p(10, 0);
    points[4] = p(61, 0);
    points[2] = p(300, 0);
    points[6] = p(246, 0);
    // The 18-module stop pattern counts for 17.
    EXPECT_EQ(51, KJQ_PDF417_ModuleSampler::getMaxCodewordWidth(points));
    EXPECT_EQ(51, KJQ_PDF417_ModuleSampler::getMinCodewordWidth(points));
    // The stop pattern is now 60 pixels wide: 60 * 17 / 18 = 56.67, cut to 56. It raises the
    // maximum, while the start pattern still sets the minimum of 51.
    points[6] = p(240, 0);
    EXPECT_EQ(56, KJQ_PDF417_ModuleSampler::getMaxCodewordWidth(points));
    EXPECT_EQ(51, KJQ_PDF417_ModuleSampler::getMinCodewordWidth(points));
}

TEST(Pdf417ModuleSampler, OutlineWithoutPatternWidthsGivesNoResult)
{
    // Only the codeword-area corners: no pattern width sizes the codewords.
    VTRef<VTMatrix> image = symbolImage("-b 55 --cols=3", "No widths", 3, "");
    ASSERT_TRUE(image);
    auto p = [](float x, float y) { return MakeRef<zxing::ResultPoint>(x, y); };
    KJQ_PDF417_ModuleSampler::Points points(8);
    // These are the inner edges of the two patterns. At 3 pixels a module, with a quiet zone of 6,
    // the start pattern ends at 6 + 17 * 3 = 57 and the stop pattern begins 6 + 18 * 3 = 60 before
    // the right edge.
    points[4] = p(57, 6);
    points[5] = p(57, image->rows() - 7.0f);
    points[6] = p(image->cols() - 60.0f, 6);
    points[7] = p(image->cols() - 60.0f, image->rows() - 7.0f);
    KJQ_PDF417_ModuleSampler sampler(nullptr);
    VTRef<zxing::PDF417DecodeInfo> info;
    // With points 0 to 3 null the widths passed are INT_MAX and 0. The sampler must refuse them
    // and leave info null, although the image itself holds a symbol.
    EXPECT_FALSE(sampler.generateDetectionResult(image, points, info, KJQ_PDF417_ModuleSampler::getMinCodewordWidth(points),
                                                 KJQ_PDF417_ModuleSampler::getMaxCodewordWidth(points), -1, -1));
    EXPECT_FALSE(info);
}

TEST(Pdf417ModuleSampler, StopRequestEndsTheScan)
{
    VTRef<VTMatrix> image = symbolImage("-b 55 --cols=3", "Stopped early", 3, "");
    ASSERT_TRUE(image);
    veltrosan::kjq::DecodeUnitSettings settings;
    // The run without the flag shows that this symbol does give a result, so the empty list in the
    // second run is due to the stop request alone.
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        settings.exitFlag = stop;
        KJQ_PDF417_ModuleSampler sampler(&settings);
        VTRef<zxing::pdf417::PDF417DetectorResult> found;
        VTRef<zxing::PDF417DecodeInfo> info;
        EXPECT_EQ(stop, sampler.scan(found, image, nullptr, nullptr, nullptr, false, info).empty());
        EXPECT_EQ(stop, !info);
    }
}

struct Symbol {
    std::string options;
    std::string data;
    // The error correction level the reader must report. Where options has no --secure, this has
    // to be the level zint picks by itself.
    int level;
};

// Draws one symbol, reads it back and compares text, columns, rows and level. An ASSERT that fails
// here leaves only this function, so a caller's loop goes on with the next symbol; the trace tells
// which one failed.
void expectRead(const Symbol& s, int pixels, const std::string& convert, bool compact = false)
{
    SCOPED_TRACE(s.options + " at " + std::to_string(pixels) + " px " + convert);
    VTRef<VTMatrix> image = symbolImage(s.options, s.data, pixels, convert);
    ASSERT_TRUE(image);
    Read read = readPdf417(image);
    ASSERT_FALSE(read.detections.empty());
    ASSERT_TRUE(read.result);
    EXPECT_EQ(s.data, read.result->getText());
    // zint's own rows and columns (it widens a symbol whose rows would not do).
    const pdf417test::Grid grid = pdf417test::trimPdf417(pdf417test::zintDump(s.options, s.data), compact);
    // A full row has 17 modules each for the start pattern and the two indicators and 18 for the
    // stop pattern, 69 in all; a compact row has start pattern, left indicator and a one-module
    // bar, 35. A full row of 137 modules thus has (137 - 69) / 17 = 4 columns.
    const int columns = (static_cast<int>(grid[0].size()) - (compact ? 35 : 69)) / 17;
    EXPECT_EQ(columns, read.decoded->getBarcodeColumnCount());
    EXPECT_EQ(static_cast<int>(grid.size()), read.decoded->getBarcodeRowCount());
    EXPECT_EQ(s.level, read.decoded->getBarcodeECLevel());
}

TEST(Pdf417ModuleSamplerImages, EveryColumnCountUpright)
{
    // Runs through the whole range PDF417 allows. The number is only what zint is asked for;
    // expectRead takes the count to compare from the symbol zint really made.
    for (int columns = 1; columns <= 30; ++columns) {
        std::string data = "Columns " + std::to_string(columns) + " of PDF417";
        expectRead({"-b 55 --cols=" + std::to_string(columns), data, 2}, 3, "");
    }
}
TEST(Pdf417ModuleSamplerImages, EveryLevelAtTwoToFourPixels)
{
    // Level 8 alone needs 512 error correction codewords, which at four columns would be 128 rows,
    // beyond the limit of 90. There the symbol has to be wider than asked.
    for (int level = 0; level <= 8; ++level)
        for (int pixels = 2; pixels <= 4; ++pixels) {
            std::string data = "Level " + std::to_string(level) + " read at " + std::to_string(pixels);
            expectRead({"-b 55 --cols=4 --secure=" + std::to_string(level), data, level}, pixels, "");
        }
}

TEST(Pdf417ModuleSamplerImages, CompactAndMacroSymbols)
{
    // The last argument must go with symbology 56, since it selects how the dump is trimmed and
    // how its columns are counted.
    expectRead({"-b 56 --cols=3", "Compact PDF417 symbol", 2}, 3, "", true);
    expectRead({"-b 56 --cols=6 --secure=4", "Compact at 2 px", 4}, 2, "", true);
    // The symbol is marked as segment 2 of 3, yet the text read must be the data alone, with
    // nothing of the segment information in it.
    expectRead({"-b 55 --cols=5 --structapp=2,3,4711", "Macro segment two", 2}, 3, "");
}

TEST(Pdf417ModuleSamplerImages, TurnedBlurredAndNoisy)
{
    // One symbol goes through seven conversions at two sizes, 14 images. The fixed seed repeats
    // the same noise on each run.
    const Symbol s{"-b 55 --cols=6 --secure=3", "Turned, blurred and noisy PDF417", 3};
    for (const char* convert : {"-rotate 4", "-rotate -4", "-rotate 180", "-blur 0x0.8",
                                "-distort Perspective '0,0 3,2 400,0 395,6 0,100 2,97 400,100 398,100'",
                                "-seed 23 -attenuate 0.4 +noise Gaussian", "-rotate 3 -blur 0x0.8"})
        for (int pixels : {3, 4})
            expectRead(s, pixels, convert);
}
TEST(Pdf417ModuleSamplerImages, StartOnlyAndStopOnlyOutlines)
{
    const Symbol s{"-b 55 --cols=5", "One pattern cropped off", 2};
    // At 3 px the quiet zone and the stop pattern take 60 px on the right;
    // the quiet zone and the start pattern without its last space 52 px on
    // the left.
    struct Crop {
        const char* convert;
        bool leftIndicator;
    };
    // Each crop takes a whole pattern's bars away, and the splice puts back 6 light columns as a
    // quiet zone. On the left the start pattern's last bar ends at 6 + 14 * 3 = 48, so cutting 52
    // columns stops inside its last space and leaves the left indicator whole.
    for (const Crop& c : {Crop{"-gravity East -chop 60x0 -splice 6x0", true},
                          Crop{"-gravity West -chop 52x0 -splice 6x0", false}}) {
        SCOPED_TRACE(c.convert);
        VTRef<VTMatrix> image = symbolImage(s.options, s.data, 3, c.convert);
        ASSERT_TRUE(image);
        Read read = readPdf417(image);
        ASSERT_FALSE(read.detections.empty());
        const auto points = read.detector->getPoints().front();
        // Points 4 and 6 belong to the start and the stop pattern, so exactly one of them is set
        // for each crop.
        EXPECT_EQ(c.leftIndicator, static_cast<bool>(points[4]));
        EXPECT_EQ(!c.leftIndicator, static_cast<bool>(points[6]));
        const VTRef<zxing::pdf417::DetectionResult>& detection = read.detections.front();
        // Columns run away from the indicator that was found.
        EXPECT_EQ(c.leftIndicator, detection->getLeftToRight());
        // Column 0 is the left indicator and the one after the last data column is the right one.
        // Both must be filled even though only one pattern is in the image.
        EXPECT_TRUE(detection->getDetectionResultColumn(0));
        EXPECT_TRUE(detection->getDetectionResultColumn(detection->getBarcodeColumnCount() + 1));
        ASSERT_TRUE(read.result);
        EXPECT_EQ(s.data, read.result->getText());
    }
}
TEST(Pdf417ModuleSamplerImages, UpsideDownWithOnePatternInAZoneOffTheMiddle)
{
    const Symbol s{"-b 55 --cols=5", "Upside down, stop pattern cropped off", 2};
    // The stop pattern cut off as above, the symbol turned and given a page
    // of white beside it, so that the zone lies elsewhere once turned.
    for (const char* room : {"-gravity SouthEast -splice 900x300", "-gravity NorthWest -splice 900x300",
                             "-gravity NorthEast -splice 60x300"}) {
        SCOPED_TRACE(room);
        VTRef<VTMatrix> image =
            symbolImage(s.options, s.data, 3, "-gravity East -chop 60x0 -splice 6x0 -rotate 180 " + std::string(room));
        ASSERT_TRUE(image);
        std::vector<cv::Point> ink;
        cv::findNonZero(image->GetMat(), ink);
        // Dark pixels are not zero, so this box encloses the symbol. Its width counts pixels,
        // hence the - 1 below: a box at 6 with width 300 has its last column at 305.
        const cv::Rect box = cv::boundingRect(ink);
        veltrosan::kjq::KJQ_CodeArea zone(image->cols(), image->rows());
        const veltrosan::VTPoint_<int> vertices[4] = {{box.x, box.y},
                                                      {box.x + box.width - 1, box.y},
                                                      {box.x + box.width - 1, box.y + box.height - 1},
                                                      {box.x, box.y + box.height - 1}};
        zone.SetVertices(vertices);
        Read read = readPdf417(image, &zone);
        ASSERT_TRUE(read.detector);
        // With the stop pattern gone, only the start pattern of the turned symbol can be found,
        // and that takes turning the image.
        EXPECT_TRUE(read.detector->getIsRotated());
        ASSERT_TRUE(read.result);
        EXPECT_EQ(s.data, read.result->getText());
    }
}

// Whether the peer reader finds the text in the PNG.
bool peerReads(const std::string& png, const std::string& text)
{
    bool ok = false;
    // The quotes around the text make the match a whole one, so a longer or shorter reading does
    // not count. A run that fails prints no such line and counts as not read.
    const std::string out = symboltools::run("ZXingReader -format PDF417 " + png + " 2>&1", &ok);
    return out.find("Text:       \"" + text + "\"") != std::string::npos;
}

TEST(Pdf417ModuleSamplerImages, ReadsAtLeastWhatThePeerReaderReads)
{
    int ours = 0;
    int peer = 0;
    int images = 0;
    for (int columns : {2, 7, 12})
        for (int pixels : {2, 3, 4})
            for (const char* convert : {"", "-rotate 4", "-rotate -4", "-rotate 180", "-blur 0x0.8",
                                        "-seed 23 -attenuate 0.4 +noise Gaussian",
                                        "-distort Perspective '0,0 4,3 300,0 296,0 0,80 0,80 300,80 297,76'"}) {
                // The text names the columns, the pixel size and the conversion, so it differs
                // between all 63 images and a reading can only match its own.
                const std::string data = "Peer " + std::to_string(columns) + " " + std::to_string(pixels) + convert +
                                         " read by both readers 0123456789 0123456789";
                std::string png;
                VTRef<VTMatrix> image =
                    symbolImage("-b 55 --cols=" + std::to_string(columns), data, pixels, convert, &png);
                ASSERT_TRUE(image);
                ++images;
                Read read = readPdf417(image);
                const bool oursRead = read.result && read.result->getText() == data;
                const bool peerRead = peerReads(png, data);
                ours += oursRead ? 1 : 0;
                peer += peerRead ? 1 : 0;
                // An image that neither reader can read is accepted; only one that the peer alone
                // reads fails the test, and it is named here.
                if (peerRead && !oursRead)
                    ADD_FAILURE() << "only the peer reads " << data;
            }
    EXPECT_GE(ours, peer) << "of " << images;
}
}  // namespace

namespace {

// A neighbour codeword on a row near imageRow; the own column's are at
// offsets before the row.
struct NearCodeword {
    // True for a codeword in the column being sampled, false for one in the column before it. In
    // both cases edge is the start column that the codeword suggests.
    bool own;
    int offset;
    int edge;
    bool widthInRange;
};

// Hand-placed codewords around row 10 settle the choice of start column. One that passes the width
// test wins even when skewed ones are nearer; failing that, the skewed ones are used.
TEST(Pdf417ModuleSamplerStart, SkewTestDroppedOnlyWhenNothingNearPassesIt)
{
    struct Case {
        const char* name;
        std::vector<NearCodeword> near;
        int expected;
    };
    const int row = 10;
    // In the first case 30 is the median of 20, 30 and 40. In the third, 16 is the median of the
    // five nearest, 10, 15, 16, 80 and 90; the one at offset -3 is left out. Of the two at offsets
    // 9 and -9 the larger, 60, is taken.
    const Case cases[] = {
        {"skewed ones in the order seen", {{true, -1, 20, false}, {false, -2, 30, false}, {false, 3, 40, false}}, 30},
        {"one passing wins", {{false, -2, 30, false}, {false, 5, 70, true}, {true, -1, 20, false}}, 70},
        {"first five skewed ones",
         {{false, -1, 90, false}, {false, 1, 80, false}, {true, -1, 10, false}, {false, -2, 15, false},
          {false, 2, 16, false}, {false, -3, 100, false}},
         16},
        {"skewed ones at the window's ends", {{false, 9, 50, false}, {false, -9, 60, false}}, 60},
        {"none in the window: an earlier column's", {{false, 12, 50, false}}, 50},
    };
    // The image stays blank, because the expected starts come from the codewords alone. Its 24
    // rows hold each offset used, from row 1 to row 22.
    auto image = veltrosan::MakeRef<veltrosan::VTMatrix>(24, 200, CV_8UC1, 0, true);
    auto p = [](float x, float y) { return veltrosan::MakeRef<zxing::ResultPoint>(x, y); };
    auto box = veltrosan::MakeRef<zxing::pdf417::BoundingBox>(image, p(0, 0), p(0, 23), p(199, 0), p(199, 23));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto metadata = veltrosan::MakeRef<zxing::pdf417::BarcodeMetadata>(2, 24, 0);
        auto result = veltrosan::MakeRef<zxing::pdf417::DetectionResult>(metadata, box, nullptr, false);
        auto neighbour = veltrosan::MakeRef<zxing::pdf417::DetectionResultColumn>(box);
        auto own = veltrosan::MakeRef<zxing::pdf417::DetectionResultColumn>(box);
        // With edge 30 a neighbour codeword covers 13 to 30 and an own one 30 to 47, so both point
        // to 30 as the start.
        for (const NearCodeword& n : c.near) {
            // Own codewords start at edge; neighbour ones end there.
            const int start = n.own ? n.edge : n.edge - 17;
            (n.own ? own : neighbour)
                ->setCodeword(row + n.offset, veltrosan::MakeRef<zxing::pdf417::Codeword>(
                                                  start, start + 17, 0, 1, row + n.offset, 0.0f, n.widthInRange, 1));
        }
        // Reading left to right, column 0 is the one before column 1, which is the column asked
        // for.
        result->setDetectionResultColumn(0, neighbour);
        result->setDetectionResultColumn(1, own);
        veltrosan::kjq::KJQ_PDF417_ModuleSampler sampler(nullptr);
        // Set afresh for each case, so that no start found for one case reaches the next.
        int earlier = veltrosan::kjq::KJQ_PDF417_ModuleSampler::kStartNotWorkedOut;
        EXPECT_EQ(c.expected, sampler.getStartColumn(result, 1, row, true, earlier));
    }
}

}  // namespace
