// One line read on its own: rows probed across zint renderings and lines of
// deblurred bars whose module counts come from zint's dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/DeblurResultBar.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/OneDIntermediateResultInfo.h"
#include "oned/tests/FragmentRowFixtures.h"
#include "oned/tests/LinearResultFixtures.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

// Feeds single lines of linear symbols straight into the decoder and checks the text, format,
// element range, guard fractions and score that come back. Lines arrive in two forms: pixel runs,
// taken from a rendered image or from widened module counts, and plain module counts packed with
// bar records. BarFirst turns either form into coloured segments, which go to ReadLine for a full
// decode or to JudgeLine for a yes or no. Unit, length and mFromVectorData have to agree: pixel
// rows use ten-thousandths, a pixel length and the flag set, while module lines use tenths, a
// length in modules and the flag left alone. Decoders are built fresh for each read, so settings
// don't carry over between cases.
struct LineCase {
    // Symbology number passed to RenderLinear and ZintModuleRuns. It doesn't identify the format
    // by itself: 13 gives EAN-13 for twelve digits and EAN-8 for seven.
    int type;
    std::uint64_t format;
    const char* data;
    // Text expected from the decoder, which can differ from data: Code 11 and the EAN/UPC rows
    // gain check digits ("9638507" reads as "96385074"), and Codabar loses its start and stop
    // letters.
    const char* text;
};

const LineCase kLines[] = {
    {8, BF_CODE_39, "CODE39", "CODE39"},
    {25, BF_CODE_93, "CODE93", "CODE93"},
    {20, BF_CODE_128, "Scan 128", "Scan 128"},
    {18, BF_CODABAR, "A12345B", "12345"},
    {1, BF_CODE_11, "123-45", "123-4552"},
    {3, BF_ITF, "12345678", "12345678"},
    {7, BF_INDUSTRIAL_25, "0123456789", "0123456789"},
    {2, BF_MATRIX_25, "907", "907"},
    {13, BF_EAN_13, "590123412345", "5901234123457"},
    {13, BF_EAN_8, "9638507", "96385074"},
    {37, BF_UPC_E, "0123456", "01234565"},
};

// Pixel runs of image row y from its first bar to its last.
std::vector<int> ImageRowRuns(const VTMatrix& binary, int y)
{
    // Bars are the 255 pixels of this matrix, so foreground is white here.
    const cv::Mat& m = binary.GetMat();
    std::vector<int> runs;
    for (int x = 0; x < m.cols; ++x) {
        const bool bar = m.at<unsigned char>(y, x) == 255;
        // Skips the left margin, so that entry 0 is a bar and even entries stay bars. A row
        // without bars gives an empty list.
        if (runs.empty() && !bar)
            continue;
        // An odd count means the run being filled is a bar. With one entry and a 0 pixel, bar is
        // false but the parity says true, so a space run is opened; a further 0 pixel then only
        // adds to it.
        if (runs.empty() || bar != (runs.size() % 2 == 1))
            runs.push_back(0);
        ++runs.back();
    }
    // An even count means the last run is a space, that is the right margin. When the last bar
    // touches the image edge the count is odd and nothing is dropped.
    if (runs.size() % 2 == 0 && !runs.empty())
        runs.pop_back();
    return runs;
}

// Segments of runs that begin with a bar: module counts in tenths, pixel
// widths in ten-thousandths of the line.
Segments BarFirst(const std::vector<int>& runs, OnedSegmentUnit unit = OnedSegmentUnit::PixelTenths)
{
    Segments segments = SegmentsOf(runs, unit);
    // Colours are set by position alone, so the caller must pass runs that start with a bar; a
    // leading space would invert the whole line.
    for (size_t i = 0; i < segments.size(); ++i)
        segments[i].color = i % 2 == 0 ? 255 : 0;
    return segments;
}

// A deblurred line: module counts of the dump in tenths, one bar record per
// run at ppm pixels a module.
struct DeblurredLine {
    Segments segments;
    std::vector<DeblurResultBar> bars;
    int length = 0;  // in modules
};

// Runs {1, 1, 3} at ppm 3 give bar records 0-3, 3-6 and 6-15 and a length of 5. The ppm value
// moves only the edges; segments and length stay in modules.
DeblurredLine LineOfModules(const std::vector<int>& runs, double ppm)
{
    DeblurredLine line;
    line.segments = BarFirst(runs);
    // Kept in double and narrowed per edge, so rounding doesn't build up along the line, and each
    // right edge equals the next left edge exactly.
    double x = 0.0;
    for (int r : runs) {
        DeblurResultBar bar;
        bar.barSize = r;
        bar.altBarSize = r;
        bar.leftEdge = static_cast<float>(x);
        x += r * ppm;
        bar.rightEdge = static_cast<float>(x);
        line.bars.push_back(bar);
        line.length += r;
    }
    return line;
}

// Sets the format and its fragment decoder, then decodes. Other settings, such as mFromVectorData,
// mScoreFactor and mIsCode39Extended, are not touched, so callers set them beforehand. Segments
// are passed by mutable reference; build them again for a second read.
VTRef<zxing::Result> ReadLine(KJQOnedDecoder& decoder, Segments& segments, const std::vector<DeblurResultBar>& bars,
                              int length, std::uint64_t format, oneDIntermediateResultInfo& info)
{
    decoder.mBarcodeFormat = format;
    decoder.mFragmentDecoder = decoder.GetFragmentDecoder(1);
    return decoder.DecodeSingleLine(segments, bars, false, length, format, info, true, 10);
}

// Takes its own copy of the segments and its own decoder, so a verdict can't be influenced by an
// earlier read.
bool JudgeLine(Segments segments, int length, std::uint64_t format, bool pixels)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mFromVectorData = pixels;
    decoder.mBarcodeFormat = format;
    decoder.mFragmentDecoder = decoder.GetFragmentDecoder(1);
    return decoder.JugdeSingleLine(segments, length, format, false, 10);
}

class OnedSingleLine : public symboltools::ScratchDirTest {};

TEST_F(OnedSingleLine, RowsProbedAcrossRenderingsRead)
{
    for (const LineCase& c : kLines)
        for (double ppm : {2.0, 3.0, 4.0}) {
            // Matrix 2 of 5 start bars at two pixels a module are not found (left for the start search).
            if (c.format == BF_MATRIX_25 && ppm < 3.0)
                continue;
            const LinearSymbol symbol = RenderLinear(m_dir, c.type, c.data, ppm);
            ASSERT_TRUE(symbol.binary) << c.data;
            const int h = symbol.binary->rows();
            // Three heights within the middle part of the image, away from its top and bottom
            // edges.
            for (int y : {h / 3, h / 2, 2 * h / 3}) {
                const std::string where = std::string(c.data) + " ppm " + std::to_string(ppm) + " y " +
                                          std::to_string(y);
                const std::vector<int> runs = ImageRowRuns(*symbol.binary, y);
                // The segments cover first bar to last bar, while the length given below is the
                // full image width, margins included.
                Segments segments = BarFirst(runs, OnedSegmentUnit::SpanTenThousandths);
                KJQOnedDecoder decoder(nullptr, nullptr);
                // Widths measured in pixels, not module counts.
                decoder.mFromVectorData = true;
                oneDIntermediateResultInfo info;
                const VTRef<zxing::Result> result =
                    ReadLine(decoder, segments, {}, symbol.binary->cols(), c.format, info);
                EXPECT_TRUE(result) << where;
                // A failed row is recorded and skipped, so the remaining rows and scales still run
                // and the null result isn't dereferenced.
                if (!result)
                    continue;
                EXPECT_EQ(result->getText(), c.text) << where;
                EXPECT_EQ(result->getBarcodeFormat(), c.format) << where;
                EXPECT_EQ(result->getOneDRowNum(), symbol.binary->cols()) << where;
                // The code runs from the first bar to the last.
                EXPECT_EQ(info.startElement, 0u) << where;
                // Indices are inclusive: the 59 runs of an EAN-13 end at element 58.
                EXPECT_EQ(info.endElement, static_cast<int>(segments.size()) - 1) << where;
                EXPECT_EQ(result->getOneDDetails().firstBarIndex, 0) << where;
                EXPECT_EQ(result->getOneDDetails().lastBarIndex, static_cast<int>(segments.size()) - 1) << where;
                EXPECT_TRUE(JudgeLine(BarFirst(runs, OnedSegmentUnit::SpanTenThousandths), symbol.binary->cols(), c.format, true)) << where;
            }
        }
}

// Module position of run k of a line with quiet zones.
double ModuleAt(const std::vector<int>& runs, size_t k)
{
    double at = 0.0;
    // Sums the runs before k, so k = 0 gives 0 and k = runs.size() gives the full length.
    for (size_t i = 0; i < k; ++i)
        at += runs[i];
    return at;
}

TEST_F(OnedSingleLine, DeblurredLinesGiveTheirGuardFractions)
{
    for (const LineCase& c : kLines) {
        const std::vector<int> modules = ZintModuleRuns(c.type, c.data);
        DeblurredLine line = LineOfModules(modules, 3.0);
        KJQOnedDecoder decoder(nullptr, nullptr);
        oneDIntermediateResultInfo info;
        const VTRef<zxing::Result> result = ReadLine(decoder, line.segments, line.bars, line.length, c.format, info);
        ASSERT_TRUE(result) << c.data;
        EXPECT_EQ(result->getText(), c.text) << c.data;
        // Code 11 and the two of five codes report their widths in their own way.
        if ((c.format & (BF_CODE_11 | BF_INDUSTRIAL_25 | BF_MATRIX_25)) == 0) {
            EXPECT_EQ(WidthClasses(result->getOneDElementWidths(), c.format), WidthClasses(modules, c.format))
                << c.data;
        }
        const zxing::OneDResultDetails& details = result->getOneDDetails();
        // Formats are single bits, so one mask tests several. Outside EAN/UPC the start range
        // stays at its -1 marker and there are no guards to compare.
        if ((c.format & (BF_EAN_13 | BF_EAN_8 | BF_UPC_E)) == 0) {
            EXPECT_EQ(details.startPatternRange[0], -1.0f) << c.data;
            continue;
        }
        const double total = line.length;
        const size_t n = modules.size();
        // For a 95-module EAN-13 the start guard spans 0 to 3/95, about 0.0316. One module is
        // about 0.0105, so the 1e-4 tolerance catches a shift of a single module.
        EXPECT_NEAR(details.startPatternRange[0], ModuleAt(modules, 0) / total, 1e-4) << c.data;
        EXPECT_NEAR(details.startPatternRange[1], ModuleAt(modules, 3) / total, 1e-4) << c.data;
        // UPC-E closes with a six-run guard, the other two with three runs.
        const size_t stopRuns = c.format == BF_UPC_E ? 6 : 3;
        EXPECT_NEAR(details.endPatternRange[0], ModuleAt(modules, n - stopRuns) / total, 1e-4) << c.data;
        EXPECT_NEAR(details.endPatternRange[1], ModuleAt(modules, n) / total, 1e-4) << c.data;
        if (c.format != BF_UPC_E) {
            // The middle guard follows the left half's characters.
            const size_t mid = 3 + 4 * (c.format == BF_EAN_8 ? 4 : 6);
            EXPECT_NEAR(details.middlePatternRange[0], ModuleAt(modules, mid) / total, 1e-4) << c.data;
            EXPECT_NEAR(details.middlePatternRange[1], ModuleAt(modules, mid + 5) / total, 1e-4) << c.data;
        } else {
            EXPECT_EQ(details.middlePatternRange[0], -1.0f) << c.data;
        }
    }
}

TEST_F(OnedSingleLine, ScoreFactorScalesAllButEanUpcAndCode128)
{
    const struct {
        int type;
        std::uint64_t format;
        const char* data;
        bool scaled;
    } cases[] = {
        {20, BF_CODE_128, "Scan 128", false},
        {13, BF_EAN_13, "590123412345", false},
        {18, BF_CODABAR, "A12345B", true},
        {8, BF_CODE_39, "CODE39", true},
    };
    for (const auto& c : cases) {
        const std::vector<int> modules = ZintModuleRuns(c.type, c.data);
        int confidence[2] = {0, 0};
        float factors[2] = {0.0f, 0.0f};
        for (int k = 0; k < 2; ++k) {
            // Rebuilt for each factor, because ReadLine may alter the segments it is given.
            DeblurredLine line = LineOfModules(modules, 3.0);
            KJQOnedDecoder decoder(nullptr, nullptr);
            oneDIntermediateResultInfo info;
            decoder.mScoreFactor = k == 0 ? 1.0f : 0.5f;
            const VTRef<zxing::Result> result = ReadLine(decoder, line.segments, {}, line.length, c.format, info);
            ASSERT_TRUE(result) << c.data;
            confidence[k] = result->getConfScore();
            // Read back after decoding, for the failure message only.
            factors[k] = decoder.mScoreFactor;
        }
        // A zero score would be the same with or without scaling; above 1 there is room for the
        // halved one to be lower.
        ASSERT_GT(confidence[0], 1) << c.data;
        if (c.scaled)
            EXPECT_LT(confidence[1], confidence[0]) << c.data << " factors " << factors[0] << " " << factors[1];
        else
            EXPECT_EQ(confidence[1], confidence[0]) << c.data;
    }
}

TEST_F(OnedSingleLine, Code39ExtendedIsReportedWhenAsked)
{
    const std::vector<int> modules = ZintModuleRuns(8, "CODE39");
    DeblurredLine line = LineOfModules(modules, 3.0);
    KJQOnedDecoder decoder(nullptr, nullptr);
    // The data holds plain Code 39 characters and the requested format is still BF_CODE_39, so the
    // extended format reported below comes from this flag.
    decoder.mIsCode39Extended = true;
    oneDIntermediateResultInfo info;
    const VTRef<zxing::Result> result = ReadLine(decoder, line.segments, {}, line.length, BF_CODE_39, info);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getBarcodeFormat(), static_cast<std::uint64_t>(BF_CODE_39_EXTENDED));
}

// Damage done to a clean line of module counts.
enum class Damage { None, SixthLeftCharacter, MiddleGuard, StartInSecondQuarter, NoStop };

// Works on a copy. The character and middle guard cases rely on the EAN-13 layout: 3 guard runs,
// 24 left-half runs, then 5 middle runs.
std::vector<int> Damaged(std::vector<int> modules, Damage damage)
{
    switch (damage) {
    case Damage::None:
        break;
    case Damage::SixthLeftCharacter:
        // Every 7-module run of four elements is a character: this one has 4 modules.
        modules[3 + 20] = 1;
        modules[3 + 21] = 1;
        modules[3 + 22] = 1;
        modules[3 + 23] = 1;
        break;
    case Damage::MiddleGuard:
        // Run 29 is the centre space of the middle guard; widening it from 1 to 3 breaks the
        // guard's even widths.
        modules[3 + 24 + 2] = 3;
        break;
    case Damage::StartInSecondQuarter: {
        // Thin bars and spaces ahead of the code push its start inwards.
        std::vector<int> noise(41, 1);
        // Makes 42 runs in front, an even count, so the code still starts on a bar. This 12-module
        // space sets it apart from the noise. The prefix is 53 modules, which puts the start in
        // the second quarter for codes of 53 to 159 modules.
        noise.push_back(12);
        noise.insert(noise.end(), modules.begin(), modules.end());
        modules = noise;
        break;
    }
    case Damage::NoStop:
        // Removes the whole end guard of EAN-13 and the whole ITF stop, but only the tail of the
        // longer Code 39 stop character. Needs at least three runs.
        modules.resize(modules.size() - 3);
        break;
    }
    return modules;
}

TEST_F(OnedSingleLine, JudgingTellsCleanFromDamagedLines)
{
    const struct {
        int type;
        std::uint64_t format;
        const char* data;
        // Damage applied to the module counts before both the judging and the decoding.
        Damage damage;
        // One expectation for both paths: JudgeLine and ReadLine must agree on every case.
        bool decodes;
    } cases[] = {
        {13, BF_EAN_13, "590123412345", Damage::None, true},
        {13, BF_EAN_13, "590123412345", Damage::SixthLeftCharacter, false},
        {13, BF_EAN_13, "590123412345", Damage::MiddleGuard, false},
        {13, BF_EAN_13, "590123412345", Damage::NoStop, false},
        {8, BF_CODE_39, "CODE39", Damage::None, true},
        {8, BF_CODE_39, "CODE39", Damage::StartInSecondQuarter, false},
        {8, BF_CODE_39, "CODE39", Damage::NoStop, false},
        {20, BF_CODE_128, "Scan 128", Damage::None, true},
        {20, BF_CODE_128, "Scan 128", Damage::StartInSecondQuarter, false},
        {3, BF_ITF, "12345678", Damage::None, true},
        {3, BF_ITF, "12345678", Damage::NoStop, false},
    };
    for (const auto& c : cases) {
        const std::vector<int> modules = Damaged(ZintModuleRuns(c.type, c.data), c.damage);
        const std::string where = std::string(c.data) + " damage " + std::to_string(static_cast<int>(c.damage));
        for (double ppm : {3.0, 4.0}) {
            DeblurredLine line = LineOfModules(modules, ppm);
            // Judged as pixel rows at ppm pixels a module, without the quiet zones.
            std::vector<int> widths = PixelRow(modules, ppm, 0.0, 7);
            widths = std::vector<int>(widths.begin() + 1, widths.end() - 1);
            // The judged length is the sum of the trimmed widths in pixels, whereas the decode
            // below uses line.length in modules.
            int length = 0;
            for (int w : widths)
                length += w;
            EXPECT_EQ(JudgeLine(BarFirst(widths, OnedSegmentUnit::SpanTenThousandths), length, c.format, true), c.decodes) << where << " ppm " << ppm;
            KJQOnedDecoder decoder(nullptr, nullptr);
            oneDIntermediateResultInfo info;
            EXPECT_EQ(static_cast<bool>(ReadLine(decoder, line.segments, line.bars, line.length, c.format, info)),
                      c.decodes)
                << where;
        }
    }
}

}  // namespace
