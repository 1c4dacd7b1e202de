/*
 * Tests Code 128 decoding stage by stage: the hashed pattern tables, the match of single
 * characters, whole rows, and the assembly of matched characters into text. Row tests distort
 * zint's module runs and compare the decoded text. Most assembly tests skip the matching:
 * SetResultUnits writes units with chosen values into the decoder's pool, CheckOf supplies the
 * check character, and Assemble runs the text step. The units must be set first, since Assemble
 * takes its characters from the decoder alone. Start rows 3, 4 and 5 stand for code sets A, B and
 * C.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "falvex/BarcodeFormats.h"
#include "oned/DeblurResultBar.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/KJQCode128FragmentDecoder.h"
#include "oned/OnedStartStopPatterns.h"
#include "oned/tests/FragmentRowFixtures.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// text is expected in Latin-1 bytes, with a group separator spelled {GS}; rawText is null where no
// test compares it. Literals are split after an escape such as "\x7f" because a hex digit right
// behind it would be taken into the escape.
struct Code128Case {
    int zintType;
    const char* data;  // UTF-8, zint writes Latin-1
    const char* text;
    const char* rawText;
};

// Sets A and B with SHIFT, set C runs, FNC4 single and latched, GS1-128.
const Code128Case kCases[] = {
    {20, "x\x1fy\x7f" "1234567890abc", "x\x1fy\x7f" "1234567890abc", nullptr},
    {20, "\x01\x02" "ABC\x03" "def", "\x01\x02" "ABC\x03" "def", nullptr},
    {20, "00010203040506070809", "00010203040506070809", nullptr},
    {20, "\xc3\xa9t\xc3\xa9 Z\xc3\xbcrich \xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc",
     "\xe9t\xe9 Z\xfcrich \xe4\xf6\xfc\xe4\xf6\xfc", nullptr},
    {16, "[01]09501101530003[10]ABC123[21]XYZ", "{GS}0109501101530003" "10ABC123" "{GS}" "21XYZ",
     "\x1d" "0109501101530003" "10ABC123" "\x1d" "21XYZ"},
};

// Unlike a two-width code, Code 128 has elements of 1 to 4 modules, so no narrow and wide widths
// are set. The 1 is the first bar's segment, after the quiet zone.
PatternFormatInfo FormatInfoFor(const Segments& segments, const std::vector<int>& modules)
{
    PatternFormatInfo f;
    CompensateInkSpread(segments, modules, 1, f);
    return f;
}

// Pool units making a result: start row, then values with their scores, then the stop.
void SetResultUnits(KJQOnedDecoder& decoder, int startRow, const std::vector<int>& values, int score = 90)
{
    // Pool, used count and result indexes are reset together: the indexes refer to the pool, and a
    // test may fill the same decoder several times.
    decoder.mUnitPool.clear();
    decoder.mUsedUnitCount = 0;
    decoder.mDecodeResultUnitIndexes.clear();
    const auto add = [&](int status, int charIdx, const int* widths, int count) {
        int index = -1;
        // The unit's place comes back in index, and the order in which these are stored is the
        // order in which assembly reads the characters.
        OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
        *unit = OnedUnit();
        unit->status = status;
        unit->score = score;
        unit->candidates[0].charIdx = charIdx;
        // Both scores get the same value, so every unit of the result, start and stop included, is
        // equally strong.
        unit->candidates[0].score = unit->candidates[0].matchScore = score;
        unit->candidates[0].elementCount = count;
        std::copy(widths, widths + count, unit->candidates[0].widths);
        decoder.mDecodeResultUnitIndexes.push_back(index);
    };
    // The units carry their nominal widths in modules, taken from the pattern tables.
    add(OUS_START, startRow, START_PATTERNS[startRow], 6);
    for (int v : values)
        add(OUS_CHARACTER, v, CODE128_MIDDLE_PATTERNS + v * kCode128Elements, kCode128Elements);
    // The stop has seven elements, one more than the others, because of its closing bar.
    add(OUS_STOP, 3, END_PATTERNS[3], 7);
}

// The check value of values after a start row.
int CheckOf(int startRow, const std::vector<int>& values)
{
    // Rows 3, 4 and 5 are the start values 103, 104 and 105. The start counts once and the values
    // by their position from 1. For row 4 and the single value 33 that is 104 + 33 = 137, and 137
    // mod 103 = 34.
    int sum = 100 + startRow;
    for (size_t i = 0; i < values.size(); ++i)
        sum += values[i] * static_cast<int>(i + 1);
    return sum % 103;
}

// The outputs of one TryGetDecodeResultStr call, empty or zero until it fills them.
struct Assembly {
    bool ok = false;
    std::string text, raw;
    std::vector<int> widths;
    bool flag = false;
    int confidence = 0, average = 0;
};

// Passes no choices. It changes no unit itself, so a test can alter units between SetResultUnits
// and this call.
Assembly Assemble(KJQOnedDecoder& decoder)
{
    Assembly a;
    a.ok = Code128FragmentDecoder->TryGetDecodeResultStr(&decoder, a.text, a.raw, nullptr, a.widths, a.flag,
                                                         a.confidence, a.average);
    return a;
}

// The lookup has two steps: the compressed index of a key gives a bucket number through
// code128_posHash, and the bucket lists the rows to compare. An index without a bucket holds a
// negative number.
TEST(OnedCode128Tables, BucketsFollowTheEdgeKeysOfTheRows)
{
    const int occupied[] = {101, 102, 105, 106, 149, 150, 153, 154, 165, 166, 169,
                            170, 197, 277, 278, 281, 282, 293, 294, 297, 298};
    std::vector<int> found;
    for (int i = 0; i < kCode128PosHashSize; ++i)
        if (code128_posHash[i] >= 0) {
            // Buckets are numbered without gaps in the order of their indexes, so the count found
            // so far is the next number expected.
            EXPECT_EQ(code128_posHash[i], static_cast<int>(found.size())) << i;
            found.push_back(i);
        }
    EXPECT_EQ(found, std::vector<int>(std::begin(occupied), std::end(occupied)));
    // A bucket is a block of kCode128BucketInts values: first the number of entries, then the
    // rows. code128_hexHash has the same layout with the key of each row, so both counts must
    // agree.
    const auto bucket = [](int index) {
        const int b = code128_posHash[index];
        std::vector<std::pair<int, int>> rows;
        for (int e = 1; e <= code128_hash[b * kCode128BucketInts]; ++e)
            rows.emplace_back(code128_hash[b * kCode128BucketInts + e], code128_hexHash[b * kCode128BucketInts + e]);
        EXPECT_EQ(code128_hash[b * kCode128BucketInts], code128_hexHash[b * kCode128BucketInts]);
        return rows;
    };
    using Rows = std::vector<std::pair<int, int>>;
    EXPECT_EQ(code128_posHash[101], 0);
    EXPECT_EQ(bucket(101), (Rows{{80, 10274}}));
    EXPECT_EQ(bucket(102), (Rows{{81, 10276}, {92, 10260}}));
    EXPECT_EQ(code128_posHash[149], 4);
    // A key does not have to name one row: 15, 36 and 100 share 33314. The hash only narrows the
    // search, and the widths decide.
    EXPECT_EQ(bucket(149), (Rows{{15, 33314}, {36, 33314}, {100, 33314}}));
    EXPECT_EQ(bucket(169).size(), 15u);
    // Every row once, under its own key.
    std::vector<int> seen(kCode128Rows, 0);
    for (int index : found)
        for (const auto& rk : bucket(index)) {
            // Counting the visits shows that no row is missing and none sits in two buckets. The
            // key is computed afresh from the row's pattern with a module of 1, which ties the
            // stored keys to the pattern table.
            ++seen[static_cast<size_t>(rk.first)];
            EXPECT_EQ(Code128Key(CODE128_MIDDLE_PATTERNS + rk.first * kCode128Elements, 1.0f), rk.second);
            EXPECT_EQ(Code128CompressedIndex(rk.second), index);
        }
    EXPECT_EQ(seen, std::vector<int>(kCode128Rows, 1));
    EXPECT_EQ(Code128Table.keyFeature, code128_KeyFeature);
    EXPECT_EQ(Code128Table.patternCount, kCode128Rows);
    EXPECT_EQ(Code128Table.tableFormat, 2);
}

TEST(OnedCode128Tables, KeyFeaturesOfWidestAndNarrowestElements)
{
    // In these rows the first six numbers follow the bars and the last six the spaces. Row 0 has
    // three equal bars, 2 2 2, and gets -1 throughout its first half. Rows 0 and 80 both have the
    // spaces 1 2 2 and so the same second half.
    const struct {
        int row;
        int features[12];
    } cases[] = {
        {0, {-1, -1, -1, -1, -1, -1, 0, 3, 5, 1, 1, 5}},    // 2 1 2 2 2 2
        {62, {1, 0, 2, 0, 4, 2, 1, 1, 3, 0, 5, 3}},         // 4 3 1 1 1 1
        {80, {1, 4, 0, 0, 2, 0, 0, 3, 5, 1, 1, 5}},         // 1 1 1 2 4 2
    };
    for (const auto& c : cases)
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(code128_KeyFeature[c.row * 12 + k], c.features[k]) << c.row << " " << k;
}

// Rows of exact widths at three module sizes must match themselves with the full score and give
// back the module size they were drawn with.
TEST(OnedCode128Characters, EveryRowFindsItselfAndKeysBeyondTheTableNothing)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    PatternTable table;
    Code128FragmentDecoder->GetPatternTab(table, false, false);
    for (int module : {20, 30, 45}) {
        PatternFormatInfo f;
        f.format = BF_CODE_128;
        f.estimateModule = true;
        f.pixelScale = 10;
        DecodeFragmentInfo info;
        info.decoder = &decoder;
        info.table = &table;
        info.formatInfo = &f;
        for (int r = 0; r < kCode128Rows; ++r) {
            int widths[6];
            for (int e = 0; e < 6; ++e)
                widths[e] = module * CODE128_MIDDLE_PATTERNS[r * 6 + e];
            OnedUnit unit, second;
            bool parity = false, estimated = false;
            int count = 0;
            // Cleared for each row, so the size found for the row before cannot stand in for the
            // estimate checked below.
            f.moduleSize = 0;
            ASSERT_TRUE(Code128FragmentDecoder->DecodeFragmentInner(info, nullptr, widths, parity, estimated, count,
                                                                    unit, second))
                << r;
            EXPECT_TRUE(estimated);
            EXPECT_EQ(unit.candidates[0].charIdx, r) << module;
            EXPECT_EQ(unit.candidates[0].score, 100) << r;
            EXPECT_EQ(unit.candidates[0].moduleSize, module);
            // The other two slots may hold similar rows, but none may tie with the exact one.
            for (int s = 1; s < 3; ++s)
                EXPECT_LT(unit.candidates[s].score, 100) << r;
            EXPECT_EQ(KJQCode128FragmentDecoder::GetPatternMatchedCharIdx(CODE128_MIDDLE_PATTERNS + r * 6), r);
        }
    }
    // Six modules in all, while the rows of the table add up to 11, as 2 1 2 2 2 2 does.
    const int unknown[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(KJQCode128FragmentDecoder::GetPatternMatchedCharIdx(unknown), -1);

    // Compressed index 300 (key bits 4, 6, 10, 16) lies beyond the position hash.
    PatternFormatInfo f;
    DecodeFragmentInfo info;
    info.decoder = &decoder;
    info.table = &table;
    info.formatInfo = &f;
    // The bits are picked for their compressed index alone. The match has to give up before it
    // uses 300 on the position hash and must leave the candidates empty.
    const int key = (1 << 4) | (1 << 6) | (1 << 10) | (1 << 16);
    ASSERT_EQ(Code128CompressedIndex(key), 300);
    std::vector<OnedPattern> candidates, scratch;
    OnedPattern pattern;
    int widths[6] = {20, 20, 20, 20, 20, 20};
    // Element positions with the bars 0, 2, 4 first and the spaces 1, 3, 5 after them.
    int order[6] = {0, 2, 4, 1, 3, 5};
    bool full = false;
    EXPECT_FALSE(Code128FragmentDecoder->TableMatchInner(info, candidates, scratch, pattern, widths, nullptr, 6, order,
                                                         key, &full));
    EXPECT_TRUE(candidates.empty());
}

// Runners-up are treated differently by the two searches. Within a bucket a row 9 points behind,
// 66 against 75, stays as second candidate; after a scan of the whole table a gap of 6 already
// drops it, which leaves score 0 in the second slot.
TEST(OnedCode128Characters, FullSearchDropsWhatABucketSearchKeeps)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    PatternTable table;
    Code128FragmentDecoder->GetPatternTab(table, false, false);
    const struct {
        int widths[6];
        // An index of -1 is not compared; only the score is.
        int best, bestScore, second, secondScore;
    } cases[] = {
        // Bucket of row 0: row 53 nine points below stays.
        {{50, 39, 52, 46, 66, 62}, 0, 75, 53, 66},
        // No row of its bucket passes: the full scan keeps nothing 6 below the best.
        {{46, 47, 61, 74, 56, 26}, -1, 68, -1, 0},
    };
    for (const auto& c : cases) {
        PatternFormatInfo f;
        f.format = BF_CODE_128;
        f.estimateModule = true;
        f.pixelScale = 10;
        DecodeFragmentInfo info;
        info.decoder = &decoder;
        info.table = &table;
        info.formatInfo = &f;
        int widths[6];
        std::copy(c.widths, c.widths + 6, widths);
        OnedUnit unit, second;
        bool parity = false, estimated = false;
        int count = 0;
        ASSERT_TRUE(
            Code128FragmentDecoder->DecodeFragmentInner(info, nullptr, widths, parity, estimated, count, unit, second));
        EXPECT_EQ(unit.candidates[0].score, c.bestScore);
        if (c.best >= 0) {
            EXPECT_EQ(unit.candidates[0].charIdx, c.best);
        }
        EXPECT_EQ(unit.candidates[1].score, c.secondScore);
        if (c.second >= 0) {
            EXPECT_EQ(unit.candidates[1].charIdx, c.second);
        }
    }
}

// The five symbols go through 54 combinations of module size, ink spread, seed and segment unit
// each. All 270 rows must read completely, unlike in PixelJitterNeverMisreads.
TEST(OnedCode128Rows, JitteredWidthRowsReadTheirTextInBothUnits)
{
    for (const Code128Case& c : kCases) {
        const std::vector<int> modules = ZintModuleRuns(c.zintType, c.data);
        // Characters have 6 elements and no gap between them, and the stop has 7, which leaves a
        // remainder of 1. The ten digit pairs in set C make 12 characters with start and check, 72
        // + 7 = 79 runs.
        ASSERT_EQ(modules.size() % 6, 1u) << c.data;
        for (double ppm : {2.0, 3.0, 4.5})
            for (double spread : {-0.15, 0.0, 0.15})
                for (unsigned seed : {1u, 2u, 3u})
                    for (OnedSegmentUnit unit : {OnedSegmentUnit::PixelTenths, OnedSegmentUnit::SpanTenThousandths}) {
                        Segments segments = SegmentsOf(PixelRow(modules, ppm, spread, seed), unit);
                        KJQOnedDecoder decoder(nullptr, nullptr);
                        decoder.mBarcodeFormat = BF_CODE_128;
                        PatternFormatInfo f = FormatInfoFor(segments, modules);
                        const RowOutcome out = DecodeRow(*Code128FragmentDecoder, decoder, segments, f);
                        const std::string where = std::string(c.text) + " ppm " + std::to_string(ppm) + " spread " +
                                                  std::to_string(spread) + " seed " + std::to_string(seed) +
                                                  (unit == OnedSegmentUnit::PixelTenths ? " tenths" : " span");
                        ASSERT_GE(out.startUnit, 0) << where;
                        EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(out.startUnit)].startIdx, 1) << where;
                        // The unit's end is inclusive: the last segment is the quiet zone and the
                        // one before it the closing bar.
                        EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(out.stopUnit)].endIdx,
                                  static_cast<int>(segments.size()) - 2)
                            << where;
                        EXPECT_TRUE(out.assembled && out.complete) << where;
                        EXPECT_EQ(out.text, c.text) << where;
                        EXPECT_GT(out.confidence, 30) << where;
                        // Start, check and stop are reported as well, so the widths cover the
                        // symbol from first to last bar.
                        EXPECT_EQ(out.widths.size(), modules.size()) << where;
                    }
    }
}

// Edges move by whole pixels here. A row may fail to read, but a completed one must have the right
// text.
TEST(OnedCode128Rows, PixelJitterNeverMisreads)
{
    int read = 0, total = 0;
    for (const Code128Case& c : kCases) {
        const std::vector<int> modules = ZintModuleRuns(c.zintType, c.data);
        for (double ppm : {2.0, 3.0, 4.5})
            for (unsigned seed = 1; seed <= 4; ++seed) {
                // Odd seeds thicken the bars by 0.1 and even ones thin them, so both signs occur
                // without another loop.
                Segments segments =
                    SegmentsOf(PixelRow(modules, ppm, seed % 2 ? 0.1 : -0.1, seed, true), OnedSegmentUnit::PixelTenths);
                KJQOnedDecoder decoder(nullptr, nullptr);
                decoder.mBarcodeFormat = BF_CODE_128;
                PatternFormatInfo f = FormatInfoFor(segments, modules);
                const RowOutcome out = DecodeRow(*Code128FragmentDecoder, decoder, segments, f);
                ++total;
                if (out.assembled && out.complete) {
                    ++read;
                    EXPECT_EQ(out.text, c.text) << c.data << " ppm " << ppm << " seed " << seed;
                }
            }
    }
    // 5 symbols, 3 sizes and 4 seeds make 60 rows, of which at least 30 have to read.
    EXPECT_GE(2 * read, total);
}

TEST(OnedCode128Rows, Gs1RawTextCarriesGroupSeparators)
{
    // Picks the GS1 symbol by position, so this index has to follow any change in the order of
    // kCases.
    const Code128Case& c = kCases[4];
    const std::vector<int> modules = ZintModuleRuns(c.zintType, c.data);
    Segments segments = SegmentsOf(PixelRow(modules, 3.0, 0.0, 9), OnedSegmentUnit::PixelTenths);
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    PatternFormatInfo f = FormatInfoFor(segments, modules);
    const RowOutcome out = DecodeRow(*Code128FragmentDecoder, decoder, segments, f);
    ASSERT_TRUE(out.assembled);
    // A second assembly over the units DecodeRow left in the pool; it must give the full text
    // again. The raw text has the byte 0x1d where the text shows {GS}.
    const Assembly a = Assemble(decoder);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.text, c.text);
    EXPECT_EQ(a.raw, c.rawText);
    // The reads leave every function character ordinary again.
    for (int index : decoder.mDecodeResultUnitIndexes)
        EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(index)].candidates[0].charKind, C128_ORDINARY);
}

// Each case gives the values between start and check character. The same value changes meaning
// with the set: 100 is FNC4 in set B but switches to B in set C, and 33 is 'A' in sets A and B but
// a digit pair in C. FNC4 adds 128, so 'A', 0x41, becomes 0xc1.
TEST(OnedCode128Assembly, CodeSetsShiftsAndExtendedCharacters)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    const struct {
        int start;
        std::vector<int> values;
        const char* text;
    } cases[] = {
        {5, {0, 1, 9}, "000109"},                            // Code C pairs
        {4, {33, 98, 65, 34}, "A\x01" "B"},                  // SHIFT reads one character of A
        {3, {33, 98, 65, 98, 66, 34}, "Aab" "B"},            // a second SHIFT keeps B one more
        {4, {100, 33, 33}, "\xc1" "A"},                      // single FNC4
        {4, {100, 100, 33, 33, 100, 100, 33}, "\xc1\xc1" "A"},  // FNC4 FNC4 latches until the next pair
        {4, {100, 100, 33, 100, 33, 33}, "\xc1" "A\xc1"},    // a single FNC4 in the latch reads plain
        {4, {33, 99, 12, 100, 34}, "A12B"},                  // B, C, B
        {3, {33, 102, 34}, "AB"},                            // FNC1 outside GS1 adds nothing
        {5, {102, 12, 102, 34}, "{GS}12{GS}34"},
    };
    for (const auto& c : cases) {
        std::vector<int> values = c.values;
        // The check is computed over the case's own values, before it is appended. For start row 5
        // and {0, 1, 9} it is 105 + 0 + 2 + 27 = 134, and 134 mod 103 = 31.
        values.push_back(CheckOf(c.start, c.values));
        SetResultUnits(decoder, c.start, values);
        const Assembly a = Assemble(decoder);
        EXPECT_TRUE(a.ok) << c.text;
        EXPECT_EQ(a.text, c.text);
        EXPECT_FALSE(a.flag) << c.text;
        // values includes the check by now, and the 1 adds the start. The first case has 4 values:
        // 6 * 5 + 7 = 37 widths.
        EXPECT_EQ(a.widths.size(), 6 * (values.size() + 1) + 7) << c.text;
    }
}

TEST(OnedCode128Assembly, CheckCharacterSwitchFlagAndQuality)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    std::vector<int> values = {33, 34, 35};
    // 104 + 33 + 2 * 34 + 3 * 35 = 310, and 310 mod 103 = 1, so the symbol gets the wrong check
    // value 2.
    const int check = CheckOf(4, values);
    values.push_back((check + 1) % 103);
    SetResultUnits(decoder, 4, values);
    Assembly wrong = Assemble(decoder);
    EXPECT_FALSE(wrong.ok);
    EXPECT_TRUE(wrong.widths.empty());
    std::string none;
    // The sum passed in is reduced modulo 103 and compared with the check character among the
    // units, which is 2. 1 + 1 + 103 = 105 leaves 2 and holds, while the true value 1 does not.
    EXPECT_TRUE(Code128FragmentDecoder->ResultCheckSuccess(&decoder, none, check + 1 + 103));
    EXPECT_FALSE(Code128FragmentDecoder->ResultCheckSuccess(&decoder, none, check));

    // A switch to set C as the last data character.
    std::vector<int> switching = {33, 99};
    switching.push_back(CheckOf(4, switching));
    SetResultUnits(decoder, 4, switching, 80);
    // Set to 1 so that the factor read below comes from this assembly and not from the earlier
    // one.
    decoder.mScoreFactor = 1.0f;
    const Assembly a = Assemble(decoder);
    ASSERT_TRUE(a.ok);
    // The flag reports the switch to set C directly before the check character. The switch itself
    // adds no text.
    EXPECT_TRUE(a.flag);
    EXPECT_EQ(a.text, "A");
    // Five units: the check character's score 80 gives 1.4.
    EXPECT_FLOAT_EQ(decoder.mScoreFactor, 1.4f);
    EXPECT_LE(a.confidence, 100);

    // A start that is not a start unit, or start and stop alone, read nothing.
    SetResultUnits(decoder, 4, {33, CheckOf(4, {33})});
    // The values and the check are valid, so the status of the first unit is the only reason to
    // reject.
    decoder.mUnitPool[static_cast<size_t>(decoder.mDecodeResultUnitIndexes[0])].status = OUS_CHARACTER;
    EXPECT_FALSE(Assemble(decoder).ok);
    // Without values there is no check character either, just two units.
    SetResultUnits(decoder, 4, {});
    EXPECT_FALSE(Assemble(decoder).ok);
}

// A choice replaces a unit's best candidate by another slot, and the check character is then
// tested against the chosen values.
TEST(OnedCode128Assembly, ChoicesPickAmongCandidateSlots)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    std::vector<int> values = {33, 34};
    // 104 + 33 + 2 * 34 = 205, and 205 mod 103 = 102. With 35 in place of 34 the sum is 207, which
    // leaves 1, so the choice of 'C' cannot pass.
    values.push_back(CheckOf(4, values));
    SetResultUnits(decoder, 4, values);
    // 'B' has 'C' as second candidate; choosing it breaks the check.
    OnedUnit& unit = decoder.mUnitPool[static_cast<size_t>(decoder.mDecodeResultUnitIndexes[2])];
    // The copy keeps the widths of 'B'; only the value and the lower score set the second
    // candidate apart. Result index 2 is 'B' because 0 is the start and 1 is 'A'.
    unit.candidates[1] = unit.candidates[0];
    unit.candidates[1].charIdx = 35;
    unit.candidates[1].score = 60;
    std::vector<int> choices = {1};
    Assembly a;
    EXPECT_FALSE(Code128FragmentDecoder->TryGetDecodeResultStr(&decoder, a.text, a.raw, &choices, a.widths, a.flag,
                                                               a.confidence, a.average));
    choices = {7};  // beyond the candidates: slot 0
    EXPECT_TRUE(Code128FragmentDecoder->TryGetDecodeResultStr(&decoder, a.text, a.raw, &choices, a.widths, a.flag,
                                                              a.confidence, a.average));
    EXPECT_EQ(a.text, "AB");
}

// The family lookup, the decoder's own lookup by format and the global pointer must all lead to
// one object.
TEST(OnedFragmentSingletons, Code128RegisteredAtLoadWithItsTables)
{
    EXPECT_EQ(GetFamilyFragmentDecoder(FragmentDecoderFamily::Code128), Code128FragmentDecoder);
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    EXPECT_EQ(decoder.GetFragmentDecoder(0), Code128FragmentDecoder);
    PatternTable t;
    Code128FragmentDecoder->GetPatternTab(t, false, false);
    // Compares addresses: the table refers to the shared pattern array and does not hold a copy.
    EXPECT_EQ(t.patterns, CODE128_MIDDLE_PATTERNS);
    EXPECT_EQ(t.elementCount, 6);
    // Both parts of the two-step lookup must be present: the position hash finds the bucket, and
    // the hex hash holds the keys of its rows.
    EXPECT_NE(t.posHash, nullptr);
    EXPECT_NE(t.hexHash, nullptr);
}

}  // namespace
