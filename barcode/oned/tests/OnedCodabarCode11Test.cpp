/*
 * Tests Codabar and Code 11 decoding, from single characters up to rendered images. The row tests
 * let zint draw a symbol, turn its module runs into distorted segments, derive the narrow and wide
 * widths from the known modules and pass both to DecodeRow, whose text is compared with the
 * table's. Two of the check tests then change a unit in the decoder's pool and assemble again, so
 * they depend on a successful row first. Character tests feed single sets of element widths
 * through StepFixture, and the last two check the mask hash and the registered decoders. zint type
 * 18 means Codabar and type 1 Code 11.
 */
#include <gtest/gtest.h>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "json/json.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/KJQCodaBarFragmentDecoder.h"
#include "oned/KJQCode11FragmentDecoder.h"
#include "oned/tests/FragmentRowFixtures.h"
#include "oned/tests/OnedTestDecoder.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// A Codabar text leaves out the start and stop letters, while a Code 11 text keeps its check
// digits. For "18" the weights count up from the right, 8 * 1 + 1 * 2 = 10, and value 10 is
// written '-', hence "18-". The options go to zint and must agree with the check digits in text.
struct RowCase {
    int zintType;
    const char* data;
    const char* options;
    const char* text;  // what the row reads
};

// zint's own check digits: Code 11 adds C and K by default, C alone with --vers=1.
const RowCase kRows[] = {
    {18, "A40156B", "", "40156"},
    {18, "C0123456789-$:/.+D", "", "0123456789-$:/.+"},
    {18, "D31B", "", "31"},
    {1, "0123456789", "", "012345678903"},
    {1, "123-45", "--vers=1", "123-455"},
    {1, "18", "--vers=1", "18-"},
    {1, "1234567890", "--vers=1", "12345678901"},
};

// Type 18 selects Codabar and every other value Code 11, so a further symbology in the tables
// needs its own branch here and in FormatFor. The casts give both operands of the conditional the
// same interface type.
KJQIFragmentDecoder& FragmentFor(int zintType)
{
    return zintType == 18 ? static_cast<KJQIFragmentDecoder&>(*CodaBarFragmentDecoder)
                          : static_cast<KJQIFragmentDecoder&>(*Code11FragmentDecoder);
}

// Has to make the same choice as FragmentFor, because the tests pair this format with that
// fragment decoder.
std::uint64_t FormatFor(int zintType)
{
    return zintType == 18 ? BF_CODABAR : BF_CODE_11;
}

// Relies on the modules zint drew instead of guessing the widths from the row alone. The 1 is the
// segment index of the first bar: segment 0 is the quiet zone, so modules[0] belongs to
// segments[1].
PatternFormatInfo FormatInfoFor(const Segments& segments, const std::vector<int>& modules)
{
    PatternFormatInfo f;
    NarrowAndWide(segments, modules, 1, f.narrowWidth, f.wideWidth);
    CompensateInkSpread(segments, modules, 1, f);
    return f;
}

// Verifies check digits when the decoder's format settings ask for it.
struct VerifyingSettings {
    // The list points at the spec member of the same object. An instance must therefore stay in
    // place and outlive the decoders whose mFormatSpecifications point at its list; a copy's list
    // would still point at the first object's spec.
    explicit VerifyingSettings(bool verify)
    {
        Json::Value json;
        json["Name"] = "code11";
        json["BarcodeFormatIds"].append("BF_CODE_11");
        json["VerifyCheckDigit"] = verify ? 1 : 0;
        std::string error;
        EXPECT_EQ(spec.ReadJson(json, error), 0) << error;
        list.push_back(&spec);
    }
    KJQ_BarcodeFormatSpecification spec;
    std::vector<KJQ_BarcodeFormatSpecification*> list;
};

// Each symbol is read at three module sizes, three ink spreads, three seeds and in both segment
// units, 54 rows a symbol, and every one of them has to read.
TEST(OnedCodabarCode11Rows, JitteredWidthRowsReadTheirTextInBothUnits)
{
    VerifyingSettings verify(true);
    for (const RowCase& c : kRows) {
        const std::vector<int> modules = ZintModuleRuns(c.zintType, c.data, c.options);
        // Stops early when zint gave no usable row. The shortest symbol here is Code 11 "18-":
        // with start and stop it has 5 characters of 5 elements and 4 gaps, 29 runs.
        ASSERT_GT(modules.size(), 20u) << c.data;
        for (double ppm : {2.0, 3.0, 4.5})
            for (double spread : {-0.15, 0.0, 0.15})
                for (unsigned seed : {1u, 2u, 3u})
                    for (OnedSegmentUnit unit : {OnedSegmentUnit::PixelTenths, OnedSegmentUnit::SpanTenThousandths}) {
                        Segments segments = SegmentsOf(PixelRow(modules, ppm, spread, seed), unit);
                        // A decoder of its own for each row keeps the unit indexes in the outcome
                        // from meeting units of an earlier row.
                        KJQOnedDecoder decoder(nullptr, nullptr);
                        decoder.mBarcodeFormat = FormatFor(c.zintType);
                        decoder.mFormatSpecifications = &verify.list;
                        PatternFormatInfo f = FormatInfoFor(segments, modules);
                        const RowOutcome out = DecodeRow(FragmentFor(c.zintType), decoder, segments, f);
                        const std::string where = std::string(c.data) + " ppm " + std::to_string(ppm) + " spread " +
                                                  std::to_string(spread) + " seed " + std::to_string(seed) +
                                                  (unit == OnedSegmentUnit::PixelTenths ? " tenths" : " span");
                        // An assertion, not an expectation: the index is used on the pool right
                        // below.
                        ASSERT_GE(out.startUnit, 0) << where;
                        const OnedUnit& start = decoder.mUnitPool[static_cast<size_t>(out.startUnit)];
                        const OnedUnit& stop = decoder.mUnitPool[static_cast<size_t>(out.stopUnit)];
                        // Elements of a start or stop character. Both ends of a unit are
                        // inclusive, so a Codabar start with its gap covers segments 1 to 8, and a
                        // stop whose last bar is segment n begins at n - 6.
                        const int guard = c.zintType == 18 ? 7 : 5;
                        // The start takes the gap after it; the stop ends on the last bar.
                        EXPECT_EQ(start.startIdx, 1) << where;
                        EXPECT_EQ(start.endIdx, guard + 1) << where;
                        EXPECT_EQ(stop.endIdx, static_cast<int>(segments.size()) - 2) << where;
                        EXPECT_EQ(stop.startIdx, stop.endIdx - guard + 1) << where;
                        EXPECT_TRUE(out.assembled && out.complete) << where;
                        EXPECT_EQ(out.text, c.text) << where;
                        // 14 is the score at which Code 11 assembly turns a character down, as
                        // WeakestCharacterOfFourteenOrLessRejects shows.
                        EXPECT_GT(out.confidence, 14) << where;
                    }
    }
}

TEST(OnedCodabarCode11Rows, PixelJitterNeverMisreads)
{
    // An edge moved by a whole pixel can make zint's 2:1 elements ambiguous:
    // such a row may go unread, but it never reads wrong.
    VerifyingSettings verify(true);
    // Counts for 2, 3 and 4.5 pixels a module. Each size gets 7 symbols, 3 spreads and 4 seeds, 84
    // rows, so the two-thirds bound at 4.5 pixels asks for at least 56 reads.
    int read[3] = {0, 0, 0};
    int total[3] = {0, 0, 0};
    for (const RowCase& c : kRows) {
        const std::vector<int> modules = ZintModuleRuns(c.zintType, c.data, c.options);
        for (int p = 0; p < 3; ++p)
            for (double spread : {-0.15, 0.0, 0.15})
                for (unsigned seed = 1; seed <= 4; ++seed) {
                    const double ppm = p == 0 ? 2.0 : (p == 1 ? 3.0 : 4.5);
                    // The last argument turns on whole-pixel moves. At 2 pixels a module, a narrow
                    // element of 2 pixels and a wide one of 4 can both end up 3 pixels wide.
                    Segments segments = SegmentsOf(PixelRow(modules, ppm, spread, seed, true),
                                                   OnedSegmentUnit::PixelTenths);
                    KJQOnedDecoder decoder(nullptr, nullptr);
                    decoder.mBarcodeFormat = FormatFor(c.zintType);
                    decoder.mFormatSpecifications = &verify.list;
                    PatternFormatInfo f = FormatInfoFor(segments, modules);
                    const RowOutcome out = DecodeRow(FragmentFor(c.zintType), decoder, segments, f);
                    ++total[p];
                    // An incomplete row only lowers the count. The text is compared for completed
                    // rows alone, so a wrong text fails the test while a missed one does not.
                    if (out.assembled && out.complete) {
                        ++read[p];
                        EXPECT_EQ(out.text, c.text) << c.data << " ppm " << ppm << " seed " << seed;
                    }
                }
    }
    // A whole pixel is under a quarter of a module at 4.5 pixels: most rows read.
    EXPECT_GE(3 * read[2], 2 * total[2]);
    // The smaller sizes have no fixed share to reach; wider modules just must not read worse than
    // narrower ones.
    EXPECT_GE(read[1], read[0]);
}

TEST(OnedCodabarCode11Rows, AssembledWidthsFollowTheModulesOfTheSymbol)
{
    // Seven characters of 7 elements with 6 gaps between them make 55 runs, and assembly has to
    // report as many widths.
    const std::vector<int> modules = ZintModuleRuns(18, "A40156B");
    Segments segments = SegmentsOf(PixelRow(modules, 3.0, 0.0, 7), OnedSegmentUnit::PixelTenths);
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODABAR;
    PatternFormatInfo f = FormatInfoFor(segments, modules);
    const RowOutcome out = DecodeRow(*CodaBarFragmentDecoder, decoder, segments, f);
    ASSERT_TRUE(out.assembled);
    // Reference widths are 1 narrow, 3 wide; zint draws wide as 2 modules.
    ASSERT_EQ(out.widths.size(), modules.size());
    // Only the class is compared, since the numbers differ for a wide element: 3 in the assembled
    // widths, 2 in the modules.
    for (size_t i = 0; i < modules.size(); ++i)
        EXPECT_EQ(out.widths[i] > 1, modules[i] > 1) << i;
    EXPECT_EQ(out.widths[7], 1);  // the gap after the start
}

// Provides m_dir, the scratch directory that takes the rendered files.
class OnedRenderedRows : public symboltools::ScratchDirTest {};

// Takes the segments from an image instead of computing them: the symbol is rendered, distorted
// with the magick options and binarized, and the decoder cuts its own probe row into segments.
TEST_F(OnedRenderedRows, BlurredAndRotatedSymbolsReadFromProbeRows)
{
    struct Image {
        int type;
        const char* data;
        const char* options;
        const char* magick;
        const char* text;
        double pixelsPerModule;
    };
    const Image images[] = {
        {18, "A1234567B", "", "-blur 0x1", "1234567", 3.0},
        {18, "B-$:/.+C", "", "-rotate 3", "-$:/.+", 3.0},
        {1, "0123456789", "", "-blur 0x1", "012345678903", 4.0},
        {1, "123-45", "", "-rotate -2 -blur 0x0.8", "123-4552", 3.0},
    };
    for (const Image& im : images) {
        // im refers into the array, so the pointer difference is its index. A directory for each
        // image keeps one rendering from overwriting another's files.
        const std::string dir = m_dir + "/" + std::to_string(&im - images);
        symboltools::run("mkdir -p " + symboltools::shellQuote(dir));
        const LinearSymbol symbol = RenderLinear(dir, im.type, im.data, im.pixelsPerModule, im.magick);
        ASSERT_TRUE(symbol.binary) << im.data;
        // RenderLinear is not given the zint options, so its runs are compared with ZintModuleRuns
        // before they serve as the expected modules.
        ASSERT_EQ(symbol.moduleRuns, ZintModuleRuns(im.type, im.data, im.options)) << im.data;
        VTRef<KJQOnedDecoder> decoder = DecoderOver(symbol.binary, FormatFor(im.type));
        const int middle = symbol.binary->rows() / 2;
        // A single probe row at half height; even in the rotated images it has to cross every bar.
        decoder->mProbeLineRowNos = {middle};
        decoder->CreateDecodeRows(false, 0);
        ASSERT_EQ(decoder->mProbeRows.size(), 1u);
        Segments segments = decoder->mProbeRows[0]->segments;
        // One segment for each bar and space plus the two quiet zones. A run lost to the blur, or
        // a split one, would shift the pairing of segments and modules in FormatInfoFor, so the
        // test stops here.
        ASSERT_EQ(segments.size(), symbol.moduleRuns.size() + 2) << im.data;
        PatternFormatInfo f = FormatInfoFor(segments, symbol.moduleRuns);
        const RowOutcome out = DecodeRow(FragmentFor(im.type), *decoder, segments, f);
        EXPECT_TRUE(out.assembled) << im.data << " " << im.magick;
        EXPECT_EQ(out.text, im.text) << im.data << " " << im.magick;
    }
}

TEST(OnedCode11Checks, CheckDigitsByLength)
{
    struct Case {
        const char* text;
        bool holds;
    };
    // Up to 11 characters the last one is C; from 12 on the last two are C and K. For "0123456789"
    // C is 165 mod 11 = 0 and K, taken over the digits and C, is 201 mod 11 = 3. "012345678901"
    // thus fails on K alone, while "012345678910" already has a wrong C.
    const Case cases[] = {
        {"18-", true},           // C of value 10 is written '-'
        {"180", false},
        {"123-455", true},
        {"12345678901", true},   // 11 characters: C only
        {"12345678902", false},
        {"012345678903", true},  // 12 characters: C and K
        {"012345678901", false},
        {"012345678900", false},
        {"012345678910", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KJQCode11FragmentDecoder::CheckDigitsHold(c.text), c.holds) << c.text;
}

TEST(OnedCode11Checks, VerificationFollowsTheFormatSettings)
{
    // C of "12345" is 5 * 1 + 4 * 2 + 3 * 3 + 2 * 4 + 1 * 5 = 35, and 35 mod 11 = 2. The row reads
    // "123452", and a final '0' in its place is wrong.
    const std::vector<int> modules = ZintModuleRuns(1, "12345", "--vers=1");
    for (bool verify : {false, true}) {
        VerifyingSettings settings(verify);
        Segments segments = SegmentsOf(PixelRow(modules, 3.0, 0.0, 4), OnedSegmentUnit::PixelTenths);
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = BF_CODE_11;
        decoder.mFormatSpecifications = &settings.list;
        PatternFormatInfo f = FormatInfoFor(segments, modules);
        RowOutcome out = DecodeRow(*Code11FragmentDecoder, decoder, segments, f);
        ASSERT_TRUE(out.assembled) << verify;
        ASSERT_EQ(out.text, "123452");
        // A wrong check digit: swap the unit of the last character for '0'.
        OnedUnit& last = decoder.mUnitPool[static_cast<size_t>(out.characters.back())];
        // Assembly takes its characters from the pool, so changing the unit there is enough and
        // the row is not decoded again.
        last.candidates[0].charIdx = 0;
        std::string text, raw;
        std::vector<int> widths;
        bool flag = false;
        int confidence = 0, average = 0;
        EXPECT_EQ(Code11FragmentDecoder->TryGetDecodeResultStr(&decoder, text, raw, nullptr, widths, flag, confidence,
                                                               average),
                  !verify);
        // A rejected result leaves the widths empty, an accepted one fills them.
        EXPECT_EQ(widths.empty(), verify);
    }
}

TEST(OnedCode11Checks, WeakestCharacterOfFourteenOrLessRejects)
{
    const std::vector<int> modules = ZintModuleRuns(1, "0123456789");
    Segments segments = SegmentsOf(PixelRow(modules, 3.0, 0.0, 5), OnedSegmentUnit::PixelTenths);
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_11;
    PatternFormatInfo f = FormatInfoFor(segments, modules);
    RowOutcome out = DecodeRow(*Code11FragmentDecoder, decoder, segments, f);
    ASSERT_TRUE(out.assembled);
    // A character from the middle of the row. Its score is overwritten in place and the same row
    // assembled three times, with 15 just above the limit and 14 right on it.
    OnedUnit& weak = decoder.mUnitPool[static_cast<size_t>(out.characters[4])];
    for (int score : {15, 14, 3}) {
        weak.candidates[0].score = score;
        std::string text, raw;
        std::vector<int> widths;
        bool flag = false;
        int confidence = 0, average = 0;
        EXPECT_EQ(Code11FragmentDecoder->TryGetDecodeResultStr(&decoder, text, raw, nullptr, widths, flag, confidence,
                                                               average),
                  score > 14)
            << score;
        if (score > 14) {
            EXPECT_GT(decoder.mScoreFactor, 1.0f);
            // The weakest character weighs more than the average. With average 90 and score 15 the
            // bound is 27 + 10.5 = 37.5, cut to 37, plus 1 of tolerance.
            EXPECT_LE(confidence, static_cast<int>(0.3 * average + 0.7 * score) + 1);
        }
    }
}

TEST(OnedCode11Characters, ZeroAndDashAreRetriedAgainstThreeNarrowWide)
{
    // A '0' whose wide bar is three narrow widths while the row's wide is two.
    StepFixture step(*Code11FragmentDecoder, BF_CODE_11, 60);
    // '0' is 1 1 1 1 3 and '-' is 1 1 3 1 1, both with one wide bar. Here that bar is 90, three
    // times the narrow 30, although the row's wide width is 60.
    const struct {
        std::vector<int> widths;
        int charIdx;
    } cases[] = {{{30, 30, 30, 30, 90}, 0}, {{30, 30, 90, 30, 30}, 10}};
    for (const auto& c : cases) {
        ASSERT_TRUE(step.Decode(c.widths));
        EXPECT_EQ(step.unit.candidates[0].charIdx, c.charIdx);
        EXPECT_GT(step.unit.candidates[0].score, 0);
        // The format info serves the following characters too, and a wide width left at 90 would
        // distort their match.
        EXPECT_EQ(step.f.wideWidth, 60);  // restored after the retry
        EXPECT_EQ(step.count, 1);
    }
}

// An element near the midpoint 45 is weighed both ways. In {30, 45, 60, 30, 30} a narrow 45 gives
// 1 1 3 1 1, '-', and a wide one 1 3 3 1 1, '6', so the character stays unread. At 40 the element
// counts as narrow and at 50 as wide, and one reading is left.
TEST(OnedCode11Characters, AnElementBetweenTheWidthsReadsOnlyWithoutARival)
{
    // Narrow 30, wide 60: 43 to 47 lie in the middle, 40 and 50 on either side.
    const struct {
        std::vector<int> widths;
        int charIdx;  // -1: unread
    } cases[] = {
        {{30, 30, 60, 30, 30}, 10},  // '-'
        {{30, 40, 60, 30, 30}, 10},
        {{30, 45, 60, 30, 30}, -1},  // '-' or '6'
        {{30, 50, 60, 30, 30}, 6},
        {{60, 30, 45, 30, 30}, -1},  // '5' or '9'
        {{30, 30, 45, 30, 60}, -1},  // '0' or '4'
        {{30, 30, 60, 43, 60}, 4},   // the other reading (1 1 3 3 3) is no character
        {{30, 30, 60, 60, 45}, -1},  // '7' or the stop
    };
    // Check digit verification may change only the cases with a rival; those with an expected
    // index must read the same under both settings.
    for (bool verify : {false, true}) {
        VerifyingSettings settings(verify);
        StepFixture step(*Code11FragmentDecoder, BF_CODE_11, 60);
        step.decoder.mFormatSpecifications = &settings.list;
        for (const auto& c : cases) {
            const bool read = step.Decode(c.widths);
            const std::string where = ::testing::PrintToString(c.widths) + (verify ? " verified" : "");
            // A verified check digit catches one wrong character: the scores decide.
            if (verify && c.charIdx < 0) {
                // Either rival may win, so the test does not look at the character chosen.
                EXPECT_TRUE(read) << where;
                continue;
            }
            EXPECT_EQ(read, c.charIdx >= 0) << where;
            if (read && c.charIdx >= 0) {
                EXPECT_EQ(step.unit.candidates[0].charIdx, c.charIdx) << where;
            }
        }
    }
}

// Spaces are the elements at odd positions. With narrow 30 the margin needed is 15: widest spaces
// of 90 and 80 are 10 apart and fail, 90 and 60 are 30 apart and pass.
TEST(OnedCodabarCharacters, WidestSpaceMustStandOutByHalfANarrow)
{
    // '0' (narrow except the last space and bar) with the widest space barely wider than the next.
    StepFixture step(*CodaBarFragmentDecoder, BF_CODABAR);
    const struct {
        std::vector<int> widths;
        bool decodes;
    } cases[] = {
        {{30, 30, 30, 30, 30, 90, 90}, true},
        {{30, 30, 30, 30, 30, 90, 90}, true},
        {{30, 30, 30, 80, 30, 90, 90}, false},  // spaces 90 and 80: not decisive
        {{30, 30, 30, 60, 30, 90, 90}, true},
    };
    for (const auto& c : cases) {
        const bool ok = step.Decode(c.widths);
        OnedUnit& unit = step.unit;
        EXPECT_EQ(ok, c.decodes);
        if (ok) {
            // The first four table rows are the start and stop characters, so '0' has index 4;
            // MaskHashMatchesTheDataRows takes off the same 4.
            EXPECT_EQ(unit.candidates[0].charIdx, 4);
            CodaBarFragmentDecoder->PatternToChar(unit.candidates[0], 0, false, '\0');
            EXPECT_EQ(unit.candidates[0].ch, '0');
            EXPECT_EQ(unit.candidates[1].score, 0);  // the only candidate
        }
    }
}

TEST(OnedCodabarTables, MaskHashMatchesTheDataRows)
{
    int computed[kCodabarHashSize];
    // -1 marks a slot without a data row. Empty slots are compared too, so a stray entry in the
    // hash fails as well.
    std::fill(computed, computed + kCodabarHashSize, -1);
    for (int row = 4; row < kCodabarRows; ++row) {
        // One bit for each wide element, the first element highest. '0' is wide in its last two
        // elements: mask 3, slot 3 / 3 = 1, value 4 - 4 = 0.
        int mask = 0;
        for (int e = 0; e < kCodabarElements; ++e)
            if (CODABAR_ALL_PATTERNS[row * kCodabarElements + e] > 1)
                mask |= 1 << (6 - e);
        // The slot is mask / 3, and the integer division keeps masks apart only as long as they
        // are multiples of 3.
        ASSERT_EQ(mask % 3, 0) << row;
        computed[mask / 3] = row - 4;
    }
    for (int i = 0; i < kCodabarHashSize; ++i)
        EXPECT_EQ(CODABAR_MIDDLE_HASH[i], computed[i]) << i;
}

// The family lookup and the global pointers must give the same objects, and each decoder must
// describe the table that fits its symbology.
TEST(OnedFragmentSingletons, RegisteredAtLoadWithTheirTables)
{
    EXPECT_EQ(GetFamilyFragmentDecoder(FragmentDecoderFamily::Codabar), CodaBarFragmentDecoder);
    EXPECT_EQ(GetFamilyFragmentDecoder(FragmentDecoderFamily::Code11), Code11FragmentDecoder);
    // Codabar's 20 rows are 16 characters and 4 start or stop patterns. Code 11's 11 rows are the
    // ten digits and '-', without the start and stop pattern, and it has no hash.
    const struct {
        KJQIFragmentDecoder* decoder;
        int rows, elements, tableFormat;
        bool hash;
    } rows[] = {{CodaBarFragmentDecoder, 20, 7, 8, true}, {Code11FragmentDecoder, 11, 5, 4, false}};
    for (const auto& r : rows) {
        PatternTable t;
        r.decoder->GetPatternTab(t, false, false);
        EXPECT_EQ(t.patternCount, r.rows);
        EXPECT_EQ(t.elementCount, r.elements);
        EXPECT_EQ(t.tableFormat, r.tableFormat);
        EXPECT_EQ(t.hash != nullptr, r.hash);
        EXPECT_EQ(t.keyFeature, nullptr);
    }
}

}  // namespace
