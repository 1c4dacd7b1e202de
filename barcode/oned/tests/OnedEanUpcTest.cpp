/*
 * Checks the EAN/UPC and add-on fragment decoders against symbols that zint encodes. The usual
 * path runs from zint's module runs through a synthetic pixel row, with its own scale, ink spread
 * and seed, to segments, an ink-spread correction and a row decode, whose text, format and run
 * indexes are then compared. The decoder object is shared state: the caller sets its format before
 * a read, and the read leaves its units, result indexes and possibly a changed format there for
 * later steps to inspect or alter. Other tests call the checksum, expansion, parity and table
 * lookups directly with hand-worked values. The blurred add-on rows and the zbar comparison depend
 * on external symbol tools run in a scratch directory.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ZintLinearSymbols.h"
#include "falvex/BarcodeFormats.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/KJQEanUpcFragmentDecoder.h"
#include "oned/tests/EanUpcRowFixtures.h"
#include "oned/tests/FragmentRowFixtures.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// One symbol and what a read of it must give. data is what zint is asked to encode and text what
// the decoder must return, so the two differ where zint appends the check digit: 9638507 becomes
// 96385074. format is the search mask set before the read.
struct EanCase {
    int zintType;
    const char* data;
    std::uint64_t format;
    const char* text;
    std::uint64_t formatAfter;  // the decoder's format once read
    int halfDigits;
};

// Other tests pick rows 0, 2 and 5 by index as the single-format EAN-13, EAN-8 and UPC-A cases, so
// new rows belong at the end. An EAN-8 read narrows the mask to BF_EAN_8, while a 13-digit read
// under a mixed mask leaves the mask as it was. The same UPC-A symbol gives 12 digits when UPC-A
// alone is asked for and 13, with a leading 0, under the mixed mask.
const EanCase kCases[] = {
    {13, "4006381333931", BF_EAN_13, "4006381333931", BF_EAN_13, 6},
    {13, "4006381333931", BF_EAN_13 | BF_EAN_8 | BF_UPC_A, "4006381333931", BF_EAN_13 | BF_EAN_8 | BF_UPC_A, 6},
    {13, "9638507", BF_EAN_8, "96385074", BF_EAN_8, 4},
    {13, "9638507", BF_EAN_13, "96385074", BF_EAN_8, 4},  // eleven units in an EAN-13 search
    {13, "9638507", BF_EAN_13 | BF_EAN_8 | BF_UPC_A, "96385074", BF_EAN_8, 4},
    {34, "03600029145", BF_UPC_A, "036000291452", BF_UPC_A, 6},
    {34, "03600029145", BF_EAN_13 | BF_EAN_8 | BF_UPC_A, "0036000291452", BF_EAN_13 | BF_EAN_8 | BF_UPC_A, 6},
    {37, "0425261", BF_UPC_E, "04252614", BF_UPC_E, 6},
};

// The correction is worked out from the measured segments together with the true module runs, so
// both must describe the same row.
PatternFormatInfo FormatInfoFor(const Segments& segments, const std::vector<int>& modules)
{
    PatternFormatInfo f;
    CompensateInkSpread(segments, modules, 1, f);
    return f;
}

// The decoder comes in by reference and is left holding the read's units and format, which callers
// check or tamper with afterwards.
EanUpcOutcome ReadRow(const EanCase& c, const std::vector<int>& modules, double ppm, double spread, unsigned seed,
                      OnedSegmentUnit unit, KJQOnedDecoder& decoder, bool jitter = false)
{
    Segments segments = SegmentsOf(PixelRow(modules, ppm, spread, seed, jitter), unit);
    // The format has to be in place before the decode, which searches by it and may replace it.
    decoder.mBarcodeFormat = c.format;
    PatternFormatInfo f = FormatInfoFor(segments, modules);
    return DecodeEanUpcRow(*EanUpcFragmentDecoder, decoder, segments, f, c.halfDigits);
}

// Re-assembles the decoder's last result.
bool Reassemble(KJQOnedDecoder& decoder, KJQIFragmentDecoder& fragment, std::string& text)
{
    // These outputs are required by the call but dropped; the tests look at the return value and
    // the text. Since the text is built from the units still held in the decoder, a candidate
    // edited after a read takes effect here.
    std::string raw;
    std::vector<int> widths;
    bool flag = false;
    int confidence = 0, average = 0;
    return fragment.TryGetDecodeResultStr(&decoder, text, raw, nullptr, widths, flag, confidence, average);
}

// Takes 54 variants of each of the 8 cases (3 scales, 3 spreads, 3 seeds, 2 units), 432 reads in
// all, and each one must succeed. The jitter argument stays at its default of false; the seed is
// still handed to PixelRow.
TEST(OnedEanUpcRows, JitteredWidthRowsReadTheirDigitsInBothUnits)
{
    for (const EanCase& c : kCases) {
        const std::vector<int> modules = ZintModuleRuns(c.zintType, c.data);
        ASSERT_FALSE(modules.empty()) << c.data;
        for (double ppm : {2.0, 3.0, 4.5})
            for (double spread : {-0.15, 0.0, 0.15})
                for (unsigned seed : {1u, 2u, 3u})
                    for (OnedSegmentUnit unit : {OnedSegmentUnit::PixelTenths, OnedSegmentUnit::SpanTenThousandths}) {
                        // A new decoder for each read, because a read can rewrite the format: the
                        // EAN-8 symbol searched as EAN-13 ends as BF_EAN_8.
                        KJQOnedDecoder decoder(nullptr, nullptr);
                        const EanUpcOutcome out = ReadRow(c, modules, ppm, spread, seed, unit, decoder);
                        const std::string where = std::string(c.data) + " format " + std::to_string(c.format) +
                                                  " ppm " + std::to_string(ppm) + " spread " + std::to_string(spread) +
                                                  " seed " + std::to_string(seed) +
                                                  (unit == OnedSegmentUnit::PixelTenths ? " tenths" : " span");
                        EXPECT_TRUE(out.assembled && out.judged) << where;
                        EXPECT_EQ(out.text, c.text) << where;
                        EXPECT_EQ(decoder.mBarcodeFormat, c.formatAfter) << where;
                        // Runs are counted from 1, index 0 being the space ahead of the first bar,
                        // so the last run's index equals the number of runs. An EAN-13 has 3 + 24
                        // + 5 + 24 + 3 = 59 of them.
                        EXPECT_EQ(out.lastRun, static_cast<int>(modules.size())) << where;
                        EXPECT_EQ(out.widths.size(), modules.size()) << where;
                        EXPECT_GT(out.confidence, 40) << where;
                        EXPECT_LE(out.confidence, 100) << where;
                    }
    }
}

// With pixel jitter a row may be refused, but a row that is accepted must carry the right text.
TEST(OnedEanUpcRows, PixelJitterNeverMisreads)
{
    int read = 0, total = 0;
    for (const EanCase& c : kCases) {
        const std::vector<int> modules = ZintModuleRuns(c.zintType, c.data);
        for (double ppm : {2.0, 3.0, 4.5})
            for (unsigned seed = 1; seed <= 4; ++seed) {
                KJQOnedDecoder decoder(nullptr, nullptr);
                // Odd seeds thicken the bars and even seeds thin them, so both directions are met
                // at each scale.
                const EanUpcOutcome out = ReadRow(c, modules, ppm, seed % 2 ? 0.1 : -0.1, seed,
                                                  OnedSegmentUnit::PixelTenths, decoder, true);
                ++total;
                if (out.assembled && out.judged) {
                    ++read;
                    EXPECT_EQ(out.text, c.text) << c.data << " ppm " << ppm << " seed " << seed;
                }
            }
    }
    // Keeps the test from passing by refusing everything: of 8 x 3 x 4 = 96 reads at least 48 must
    // succeed.
    EXPECT_GE(2 * read, total);
}

TEST(OnedEanUpcRows, ChangedDigitsAndParitiesFail)
{
    const EanCase& ean13 = kCases[0];
    const std::vector<int> modules = ZintModuleRuns(ean13.zintType, ean13.data);
    for (const EanCase* c : {&kCases[0], &kCases[2], &kCases[5]}) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        const EanUpcOutcome out =
            ReadRow(*c, ZintModuleRuns(c->zintType, c->data), 3.0, 0.0, 5, OnedSegmentUnit::PixelTenths, decoder);
        // The steps below index into the result units, so a failed read must stop the test here.
        ASSERT_TRUE(out.assembled) << c->data;
        // The last digit one higher.
        const std::vector<int>& units = decoder.mDecodeResultUnitIndexes;
        // The last unit is the end guard, so the one before it is the check digit. An EAN-13 has
        // 15 units (guard, 6 digits, middle, 6 digits, guard), which makes it unit 13.
        OnedPattern& digit = decoder.mUnitPool[static_cast<size_t>(units[units.size() - 2])].candidates[0];
        // Right-hand rows are numbered 0 to 9 by digit, and the modulo keeps the index inside that
        // table. The check digit has weight 1, so going from 1 to 2 moves the EAN-13 sum from 90
        // to 91, no longer a multiple of 10.
        digit.charIdx = (digit.charIdx + 1) % 10;
        std::string text;
        EXPECT_FALSE(Reassemble(decoder, *EanUpcFragmentDecoder, text)) << c->data;
    }
    // The first left digit in even parity: 19 | 32 is no first digit's pattern.
    KJQOnedDecoder decoder(nullptr, nullptr);
    ASSERT_TRUE(ReadRow(ean13, modules, 3.0, 0.0, 5, OnedSegmentUnit::PixelTenths, decoder).assembled);
    // Unit 0 is the start guard, so unit 1 is the first left digit.
    OnedPattern& first = decoder.mUnitPool[static_cast<size_t>(decoder.mDecodeResultUnitIndexes[1])].candidates[0];
    ASSERT_LT(first.charIdx, 10);
    // Rows 10 to 19 hold the same digits in even parity, so adding 10 changes the parity and keeps
    // the digit. The assertion above makes sure the row was an odd one, as 10 more would otherwise
    // leave the table.
    first.charIdx += 10;
    std::string text;
    EXPECT_FALSE(Reassemble(decoder, *EanUpcFragmentDecoder, text));
    // The 11 digits between the implied first digit and the check digit. The parity mask has one
    // bit per left digit, the first being 32: a leading 4 is written odd, even, odd, odd, even,
    // even, or 010011 = 19. With the first digit even as well it is 51, which is refused.
    std::string digits = "00638133393";
    EXPECT_FALSE(KJQEanUpcFragmentDecoder::EAN13FirstDigit(digits, 51));
    // The digit found is put in front of the string. The refused call before it must have left the
    // string alone, or the 12 digits compared next would not match.
    EXPECT_TRUE(KJQEanUpcFragmentDecoder::EAN13FirstDigit(digits, 19));
    EXPECT_EQ(digits, "400638133393");
}

TEST(OnedEanUpcChecks, UpcEExpansionAndCheckDigits)
{
    // An 8-digit UPC-E is the number system, d1 to d6 and the check digit; d6 chooses where the
    // zeros go. For 04252614, d6 is 1, giving 0, then 42, then 1, four zeros, 526 and the check
    // digit 4. With d6 at 3 the split is 123 and 45, with 4 it is 1234 and 5, and from 5 up d6
    // itself becomes the last item digit.
    const struct {
        const char* upce;
        const char* upca;
    } expansions[] = {
        {"04252614", "042100005264"},  // d6 1
        {"01234505", "012000003455"},  // d6 0..2
        {"01234531", "012300000451"},  // d6 3
        {"01234544", "012340000054"},  // d6 4
        {"01234565", "012345000065"},  // d6 5..9
    };
    for (const auto& e : expansions)
        EXPECT_EQ(KJQEanUpcFragmentDecoder::convertUPCEtoUPCA(e.upce), e.upca) << e.upce;
    EXPECT_TRUE(KJQEanUpcFragmentDecoder::checkStandardUPCEANChecksum("042100005264"));
    // Without its check digit the input is one short, and the answer is an empty string.
    EXPECT_EQ(KJQEanUpcFragmentDecoder::convertUPCEtoUPCA("0425261"), "");
    // Weights 1 and 3 alternate from the right, so a leading zero changes nothing and both the 12-
    // and 13-digit forms of the UPC-A number hold. For 4006381333931 the sum is 20 + 3 x 23 + 1 =
    // 90. Empty input and a letter among the digits are refused.
    const struct {
        const char* digits;
        bool holds;
    } checks[] = {{"4006381333931", true}, {"4006381333932", false}, {"96385074", true},
                  {"036000291452", true},  {"0036000291452", true},  {"", false},
                  {"40063813339a1", false}};
    for (const auto& c : checks)
        EXPECT_EQ(KJQEanUpcFragmentDecoder::checkStandardUPCEANChecksum(c.digits), c.holds) << c.digits;

    // The length a format asks for; several formats allow any of theirs.
    KJQOnedDecoder decoder(nullptr, nullptr);
    // A right length is not enough, as the checksum has to hold too: 4006381333932 fails under the
    // mixed mask. The reverse also applies, since 0036000291452 has a valid checksum but is 13
    // digits long and UPC-A alone wants 12. A UPC-E is checked by its expanded form, whose check
    // digit is 4, so 04252615 fails.
    const struct {
        std::uint64_t format;
        const char* text;
        bool holds;
    } lengths[] = {
        {BF_EAN_13, "4006381333931", true},          {BF_EAN_13, "96385074", false},
        {BF_EAN_8, "96385074", true},                {BF_UPC_A, "036000291452", true},
        {BF_UPC_A, "0036000291452", false},          {BF_EAN_13 | BF_EAN_8 | BF_UPC_A, "4006381333931", true},
        {BF_EAN_13 | BF_EAN_8 | BF_UPC_A, "96385074", true}, {BF_EAN_13 | BF_EAN_8 | BF_UPC_A, "036000291452", true},
        {BF_EAN_13 | BF_EAN_8 | BF_UPC_A, "4006381333932", false}, {BF_UPC_E, "04252614", true},
        {BF_UPC_E, "04252615", false},               {BF_UPC_E, "042526140", false},
    };
    for (const auto& l : lengths) {
        decoder.mBarcodeFormat = l.format;
        std::string text = l.text;
        EXPECT_EQ(EanUpcFragmentDecoder->ResultCheckSuccess(&decoder, text, 0), l.holds) << l.format << " " << l.text;
    }
    // The six printed digits carry the number system and check digit in their parities, first
    // digit as bit 32. The mask 42 is 101010, which stands for system 0 and check digit 7, and
    // these are added at either end. The digits are not summed here: their real check digit is 4,
    // yet 7 is written.
    std::string upce = "425261";
    EXPECT_TRUE(KJQEanUpcFragmentDecoder::UPCENumSysAndCheckSum(upce, 42));
    EXPECT_EQ(upce, "04252617");
    EXPECT_FALSE(KJQEanUpcFragmentDecoder::UPCENumSysAndCheckSum(upce, 7));
}

TEST(OnedEanUpcAddOns, ParitiesAndRowsOfTwoAndFiveDigits)
{
    // A is odd and B even parity. Two digits are checked by their value modulo 4: 12 gives 0 and
    // AA, 13 gives 1 and AB. Five digits are weighted 3 and 9 in turn: for 52495 that is 3 x (5 +
    // 4 + 5) + 9 x (2 + 9) = 141, and the last digit 1 calls for BABAA. Other lengths have no
    // parity rule and fail.
    const struct {
        const char* digits;
        const char* parity;
        bool holds;
    } parities[] = {{"12", "AA", true},       {"12", "AB", false},      {"13", "AB", true},
                    {"52495", "BABAA", true}, {"52495", "BBAAA", false}, {"5249", "BABA", false},
                    {"1", "A", false}};
    for (const auto& p : parities) {
        std::string digits = p.digits, parity = p.parity;
        EXPECT_EQ(KJQEanUpcFragmentDecoder::AddOnResultCheckSuccess(digits, parity), p.holds) << p.digits;
    }

    const struct {
        const char* data;
        const char* addOn;
    } rows[] = {{"978020137962+12", "12"}, {"978020137962+52495", "52495"}};
    for (const auto& r : rows) {
        const std::vector<int> modules = ZintModuleRuns(13, r.data);
        for (double ppm : {2.0, 3.0, 4.5})
            for (unsigned seed : {1u, 2u}) {
                Segments segments = SegmentsOf(PixelRow(modules, ppm, 0.1, seed), OnedSegmentUnit::PixelTenths);
                KJQOnedDecoder decoder(nullptr, nullptr);
                decoder.mBarcodeFormat = BF_EAN_13;
                PatternFormatInfo f = FormatInfoFor(segments, modules);
                const EanUpcOutcome main = DecodeEanUpcRow(*EanUpcFragmentDecoder, decoder, segments, f, 6);
                // The add-on search begins just after the main symbol's last run, so it has no
                // starting point unless the main read succeeded.
                ASSERT_TRUE(main.assembled) << r.data << " " << ppm;
                EXPECT_EQ(main.text, "9780201379624");
                // A second decoder keeps the add-on's format and units apart from those of the
                // main read, while the segments are the same row.
                KJQOnedDecoder addOnDecoder(nullptr, nullptr);
                addOnDecoder.mBarcodeFormat = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
                PatternFormatInfo g = FormatInfoFor(segments, modules);
                const EanUpcOutcome addOn = DecodeAddOnRow(addOnDecoder, segments, g, main.lastRun + 1);
                EXPECT_TRUE(addOn.assembled && addOn.judged) << r.data << " " << ppm;
                EXPECT_EQ(addOn.text, r.addOn) << r.data << " " << ppm;
                EXPECT_EQ(addOn.lastRun, static_cast<int>(modules.size()));
                // Guard, digits and their separators.
                EXPECT_EQ(addOn.widths.size(), 3 + 6 * std::string(r.addOn).size() - 2);
            }
    }
}

// Blur, binarised, narrows an add-on's one-module spaces and widens its
// bars, so a stretch of its first digit can fit the guard's 1 1 2 better
// than the guard itself. Rows cut in the middle of the gap, as the decoder
// cuts them after the main symbol: the best guard candidate is the first bar.
using OnedBlurredAddOns = symboltools::ScratchDirTest;

TEST_F(OnedBlurredAddOns, GuardAtTheFirstBarRanksFirst)
{
    for (const char* data : {"590123412345+12", "590123412345+54321"})
        for (const char* blur : {"-blur 0x1.2", "-blur 0x1.8", "-blur 0x2.4"}) {
            SCOPED_TRACE(std::string(data) + " " + blur);
            const LinearSymbol symbol = RenderLinear(m_dir, 13, data, 4.0, blur);
            ASSERT_TRUE(symbol.binary) << "a symbol generator failed";
            const cv::Mat& binary = symbol.binary->GetMat();
            // The add-on's bars begin lower, the guard bars reach lower.
            const int y = symbol.border + (binary.rows - 2 * symbol.border) * 3 / 5;
            std::vector<int> pixels;  // runs of the row, a space first
            for (int x = 0; x < binary.cols; ++x) {
                const bool dark = binary.at<unsigned char>(y, x) == 255;
                // Even indexes are spaces and odd ones bars, so an odd count means the run in
                // progress is a space, and a dark pixel then opens a new one. Light, light, dark,
                // dark, light becomes 2, 2, 1. The row must begin with a light pixel, since the
                // first pixel goes into run 0 whatever its colour.
                if (pixels.empty() || (pixels.size() % 2 == 1) == dark)
                    pixels.push_back(0);
                ++pixels.back();
            }
            // Five runs are the least that hold a space between two bars, which is run 2, where
            // the search for the gap starts.
            ASSERT_GT(pixels.size(), 4u);
            // The gap: the widest space between the first and the last bar.
            size_t gap = 2;
            // Steps over spaces alone and leaves out both quiet zones: with 9 runs it looks at 2,
            // 4 and 6, not at 0 or 8. Of equally wide spaces the first is kept.
            for (size_t i = 2; i + 2 < pixels.size(); i += 2)
                if (pixels[i] > pixels[gap])
                    gap = i;
            // The right half of the gap, the larger one when the width is odd: 41 pixels leave 21.
            // It becomes run 0, so the add-on's first bar is run 1.
            std::vector<int> cut = {pixels[gap] - pixels[gap] / 2};
            cut.insert(cut.end(), pixels.begin() + static_cast<long>(gap) + 1, pixels.end());
            Segments segments = SegmentsOf(cut, OnedSegmentUnit::SpanTenThousandths);

            KJQOnedDecoder decoder(nullptr, nullptr);
            decoder.mBarcodeFormat = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
            KJQIFragmentDecoder& fragment = *EanUpcAddOnFragmentDecoder;
            PatternTable table;
            fragment.GetPatternTab(table, false, false);
            PatternFormatInfo format;
            // Holds plain pointers to the locals around it, which must therefore outlive the
            // search below.
            DecodeFragmentInfo info;
            info.decoder = &decoder;
            info.segments = &segments;
            info.table = &table;
            info.formatInfo = &format;
            // Both bounds of the search come packed in one number and are taken apart with
            // RangeLow and RangeHigh.
            const long long range = fragment.GetStartOrEndPatternRange(
                segments, 0, static_cast<int>(segments.size()) - 1, true, decoder.mBarcodeFormat, 4);
            std::vector<int> starts, stops;
            ASSERT_TRUE(fragment.FindStartOrEnd(info, KJQIFragmentDecoder::RangeLow(range),
                                                KJQIFragmentDecoder::RangeHigh(range), starts, stops, true, false));
            // starts holds indexes into the decoder's unit pool, so candidates are ranked by
            // looking their scores up there. On a tie the one found earlier wins.
            const auto best = std::max_element(starts.begin(), starts.end(), [&decoder](int a, int b) {
                return decoder.mUnitPool[static_cast<size_t>(a)].candidates[0].score <
                       decoder.mUnitPool[static_cast<size_t>(b)].candidates[0].score;
            });
            EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(*best)].startIdx, 1);
        }
}

// The count includes the guard: 3 units are a guard and two digits, 6 a guard and five. The
// indexes are all zero, so the rows differ in length alone.
TEST(OnedEanUpcAddOns, OnlyTwoOrFiveDigitsAreAnAddOn)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
    for (size_t n : {1u, 2u, 3u, 4u, 5u, 6u, 7u}) {
        decoder.mDecodeResultUnitIndexes.assign(n, 0);
        EXPECT_EQ(EanUpcAddOnFragmentDecoder->JudgeDecodeResultsLength(&decoder), n == 3 || n == 6) << n;
    }
}

TEST(OnedEanUpcCharacters, BorderlineElementIsTriedBothWaysOnSmallModules)
{
    // 2 px a module, the first bar 1.55 modules: L2 (2 1 2 2) or, read as
    // one module, G0 (1 1 2 3).
    PatternTable table;
    EanUpcFragmentDecoder->GetPatternTab(table, false, false);
    for (bool smallModule : {true, false}) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = BF_EAN_13;
        // Known module sizes of 4 pixels in all four quarters make this the large-module run, in
        // which the second reading must not appear. The other pass leaves the sizes as the decoder
        // was constructed.
        if (!smallModule)
            for (auto& quarter : decoder.mQuarterModuleSizes)
                std::fill(quarter, quarter + 6, 4.0f);
        PatternFormatInfo f;
        f.format = BF_EAN_13;
        DecodeFragmentInfo info;
        info.decoder = &decoder;
        info.table = &table;
        info.formatInfo = &f;
        // Tenths of a pixel, 20 to a module: 1.55, 1, 2 and 2.45 modules, 140 tenths or 7 modules
        // together. Both readings also add up to 7, so the total cannot tell them apart.
        int widths[4] = {31, 20, 40, 49};
        OnedUnit unit, second;
        bool parity = false, estimated = false;
        int count = 0;
        ASSERT_TRUE(
            EanUpcFragmentDecoder->DecodeFragmentInner(info, nullptr, widths, parity, estimated, count, unit, second));
        EXPECT_TRUE(parity);
        EXPECT_TRUE(estimated);
        EXPECT_EQ(count, 1);
        // The extra reading is offered as a further candidate and must not displace L2 from first
        // place, whatever the module size.
        EXPECT_EQ(unit.candidates[0].charIdx, 2);
        bool asOne = false;
        // A score above 0 marks a slot in use. Row 10 is the digit 0 in even parity.
        for (int s = 0; s < 3; ++s)
            asOne = asOne || (unit.candidates[s].score > 0 && unit.candidates[s].charIdx == 10);
        EXPECT_EQ(asOne, smallModule);
    }
}

TEST(OnedEanUpcTables, KeyBucketsOfTheDigitRows)
{
    // Expected rows for each key, 0 to 9 odd parity and 10 to 19 even. A key narrows the choice
    // without always settling it: key 3 leaves the digit 4 in odd parity and 0 in even. On the
    // right, 7 and 8 are the one pair that shares a key.
    const std::vector<std::vector<int>> left = {{},     {11},    {2},     {4, 10}, {12},    {7, 8}, {9, 19}, {6},
                                                {1},    {5, 15}, {17, 18}, {13},   {0, 14}, {3},    {9, 16}};
    const std::vector<std::vector<int>> right = {{}, {}, {2}, {4}, {}, {7, 8}, {9}, {6}, {1}, {5}, {}, {}, {0}, {3}, {}};
    // posHash gives a bucket number, negative when no row has the key. A bucket takes
    // kUpcEanBucketInts numbers in hash, the first being how many rows follow, which is why
    // reading starts at offset 1.
    const auto rows = [](const int* posHash, const int* hash, int key) {
        std::vector<int> r;
        if (posHash[key] >= 0)
            for (int e = 1; e <= hash[posHash[key] * kUpcEanBucketInts]; ++e)
                r.push_back(hash[posHash[key] * kUpcEanBucketInts + e]);
        return r;
    };
    for (int key = 0; key < kUpcEanKeyCount; ++key) {
        EXPECT_EQ(rows(UPCEAN_L_POS_HASH, UPCEAN_L_HASH, key), left[static_cast<size_t>(key)]) << key;
        EXPECT_EQ(rows(UPCEAN_R_POS_HASH, UPCEAN_R_HASH, key), right[static_cast<size_t>(key)]) << key;
    }
    // Each pattern must lead back to its own row, which also shows that no two of the rows are
    // alike.
    for (int r = 0; r < kUpcEanLeftRows; ++r)
        EXPECT_EQ(KJQEanUpcFragmentDecoder::GetPatternMatchedCharIdx(UPCEAN_L_G_PATTERNS + r * 4), r);
    // Four single modules add up to 4 rather than a digit's 7, so no row can match.
    const int none[4] = {1, 1, 1, 1};
    EXPECT_EQ(KJQEanUpcFragmentDecoder::GetPatternMatchedCharIdx(none), -1);
    // G digits are the R (= L) digits reversed.
    for (int d = 0; d < 10; ++d)
        for (int e = 0; e < 4; ++e)
            EXPECT_EQ(UPCEAN_L_G_PATTERNS[(10 + d) * 4 + e], UPCEAN_R_PATTERNS[d * 4 + 3 - e]);
}

class OnedZbarFixtures : public symboltools::ScratchDirTest {};

// An independent reader confirms what the generated symbols say, so a failure here points at the
// symbol tools rather than at the decoder.
TEST_F(OnedZbarFixtures, ZbarReadsTheSymbolsTheRowsComeFrom)
{
    // zbar reports UPC-A and UPC-E as EAN-13 (UPC-E expanded) and an add-on
    // as a symbol of its own, Code 128 GS1 with byte 29 between its fields.
    const struct {
        int type;
        // A hex escape swallows any hex digits that follow it, so the literals below are split
        // after the escape; 7f followed by 1234 would otherwise be read as one number.
        const char* data;
        // For the UPC-E, 0425261 gains the check digit 4, expands to 042100005264 and gets a
        // leading 0 as an EAN-13.
        const char* read;
    } symbols[] = {
        {13, "4006381333931", "4006381333931\n"},
        {13, "9638507", "96385074\n"},
        {34, "03600029145", "0036000291452\n"},
        {37, "0425261", "0042100005264\n"},
        {13, "978020137962+12", "12\n9780201379624\n"},
        {13, "978020137962+52495", "52495\n9780201379624\n"},
        {20, "x\x1fy\x7f" "1234567890abc", "x\x1fy\x7f" "1234567890abc\n"},
        {20, "00010203040506070809", "00010203040506070809\n"},
        {16, "[01]09501101530003[10]ABC123[21]XYZ", "0109501101530003" "10ABC123" "\x1d" "21XYZ\n"},
    };
    for (const auto& s : symbols) {
        const std::string png = m_dir + "/symbol.png";
        // The echo supplies output when zint succeeds, as an empty answer counts as failure. Each
        // symbol overwrites the same picture.
        ASSERT_FALSE(symboltools::runChecked("zint -b " + std::to_string(s.type) + " --scale=2 -o " +
                                             symboltools::shellQuote(png) + " -d " + symboltools::shellQuote(s.data) +
                                             " && echo ok")
                         .empty())
            << s.data;
        // The two add-on symbologies are switched on by name, since zbar does not report them by
        // default. The raw option leaves out the symbology prefix, so the output is just the data,
        // one line a symbol.
        const std::string read = symboltools::run("zbarimg -q --raw -Sean2.enable -Sean5.enable " +
                                                  symboltools::shellQuote(png));
        EXPECT_EQ(read, s.read) << s.data;
    }
}

TEST(OnedFragmentSingletons, EanUpcRegisteredAtLoadWithTheirTables)
{
    EXPECT_EQ(GetFamilyFragmentDecoder(FragmentDecoderFamily::EanUpc), EanUpcFragmentDecoder);
    EXPECT_EQ(GetFamilyFragmentDecoder(FragmentDecoderFamily::EanUpcAddOn), EanUpcAddOnFragmentDecoder);
    // The flag picks the right-hand table for EAN/UPC, 10 rows of one parity, against 20 rows for
    // the left half. The add-on decoder answers with the 20-row table even when the flag is set,
    // as its digits use the two left-hand parities throughout.
    const struct {
        KJQIFragmentDecoder* decoder;
        bool second;
        const int* patterns;
        int rows;
    } tables[] = {{EanUpcFragmentDecoder, false, UPCEAN_L_G_PATTERNS, 20},
                  {EanUpcFragmentDecoder, true, UPCEAN_R_PATTERNS, 10},
                  {EanUpcAddOnFragmentDecoder, true, UPCEAN_L_G_PATTERNS, 20}};
    for (const auto& t : tables) {
        PatternTable table;
        t.decoder->GetPatternTab(table, t.second, false);
        EXPECT_EQ(table.patterns, t.patterns);
        EXPECT_EQ(table.patternCount, t.rows);
        EXPECT_EQ(table.elementCount, 4);
        EXPECT_EQ(table.tableFormat, 0x1E0);
    }
}

}  // namespace
