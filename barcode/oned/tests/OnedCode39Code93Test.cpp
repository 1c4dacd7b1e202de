/*
 * Checks the Code 39 and Code 93 fragment decoders, including Code 39 Extended and Code 32, from
 * lookup tables through single decoding steps to whole symbols. Row tests take the element widths
 * of a Zint symbol, turn them into pixel runs with chosen scale, ink spread and seed, estimate the
 * narrow and wide widths, and let DecodeRow find the guards, decode the characters and assemble
 * the text. The decoder object carries the state between these steps: its unit pool, the result
 * indexes, the current format and the extended flag. Several tests therefore look at that state
 * after a read, or fill it by hand to reach one step alone. The last test replaces the synthetic
 * pixel runs with rendered, blurred or rotated images.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "api/CImageParameters.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "json/json.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/FullAsciiPairs.h"
#include "oned/KJQCode39FragmentDecoder.h"
#include "oned/KJQCode93FragmentDecoder.h"
#include "oned/tests/FragmentRowFixtures.h"
#include "oned/tests/OnedTestDecoder.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// Symbology numbers handed to ZintModuleRuns and RenderLinear. They are separate from the BF_
// format flags, which tell the decoder what it may report, so a test can encode one type and
// enable another.
constexpr int kZintCode39 = 8;
constexpr int kZintCode39Extended = 9;
constexpr int kZintCode93 = 25;
constexpr int kZintCode32 = 129;

// Outcome of one row. ok needs both an assembled text and a complete row; raw stays empty when
// nothing was assembled, so check ok before comparing texts.
struct Read {
    RowOutcome out;
    std::string raw;
    bool ok = false;
};

// Decodes one width row of modules and assembles it again for the raw text.
Read ReadRow(KJQIFragmentDecoder& fragment, KJQOnedDecoder& decoder, const std::vector<int>& modules, double ppm,
             double spread, unsigned seed, OnedSegmentUnit unit = OnedSegmentUnit::PixelTenths, bool jitter = false)
{
    Read r;
    Segments segments = SegmentsOf(PixelRow(modules, ppm, spread, seed, jitter), unit);
    PatternFormatInfo f;
    // The known module runs serve as the reference for the two widths. The argument 1 is the index
    // of the first bar in segments, because segment 0 is the light margin before the symbol.
    NarrowAndWide(segments, modules, 1, f.narrowWidth, f.wideWidth);
    // Has to run after the widths are estimated and before DecodeRow, which receives both the
    // segments and the format info.
    CompensateInkSpread(segments, modules, 1, f);
    r.out = DecodeRow(fragment, decoder, segments, f);
    r.ok = r.out.assembled && r.out.complete;
    // DecodeRow reports the text but not the raw characters, so assembly is run a second time over
    // the units it left in the decoder. Without an assembled row there is nothing to repeat.
    if (r.out.assembled) {
        std::string text;
        std::vector<int> widths;
        bool flag = false;
        int confidence = 0, average = 0;
        fragment.TryGetDecodeResultStr(&decoder, text, r.raw, nullptr, widths, flag, confidence, average);
    }
    return r;
}

// A Code 39 decoder reading with the given enabled formats.
struct Code39Reader {
    // The decoder keeps a pointer to this object's own params, so a reader has to stay where it
    // was built. The enabled formats live in params, while mBarcodeFormat only names the family
    // being read and starts as plain Code 39.
    explicit Code39Reader(std::uint64_t formats)
    {
        params.setBarcodeFormat(static_cast<int>(formats));
        decoder.mBarcodeFormat = BF_CODE_39;
        decoder.mImageParameters = &params;
    }
    // Reads one symbol without ink spread. The format is set back to Code 39 first because a
    // successful Code 32 check leaves BF_CODE_32 behind. mIsCode39Extended is not reset, so a
    // reader used for several symbols also tests that an earlier result does not leak into the
    // next one.
    Read Symbol(int zintType, const std::string& data, double ppm = 3.0, unsigned seed = 1)
    {
        decoder.mBarcodeFormat = BF_CODE_39;
        return ReadRow(*Code39FragmentDecoder, decoder, ZintModuleRuns(zintType, data), ppm, 0.0, seed);
    }
    // Declared before the decoder so that it is built first and destroyed last, outliving the
    // pointer the decoder holds.
    CImageParameters params;
    KJQOnedDecoder decoder{nullptr, nullptr};
};

// Describes one combination of the nested loops, so that a failure names the scale, spread, seed
// and unit needed to repeat it.
std::string Where(const std::string& data, double ppm, double spread, unsigned seed, OnedSegmentUnit unit)
{
    return data + " ppm " + std::to_string(ppm) + " spread " + std::to_string(spread) + " seed " +
           std::to_string(seed) + (unit == OnedSegmentUnit::PixelTenths ? " tenths" : " span");
}

// Walks the hash from masks to rows and proves it is a one-to-one cover of the pattern table. The
// first element is the highest of nine bits: A is wide at elements 0, 5 and 8, which gives bits 8,
// 3 and 0, or 0x109.
TEST(OnedCode39Tables, WideMaskHashHoldsEveryRowOnce)
{
    std::set<int> rows;
    int entries = 0;
    for (int mask = 0; mask < kCode39HashSize; ++mask) {
        const int row = CODE39_MIDDLE_HASH[static_cast<size_t>(mask)];
        // A negative entry marks a mask that belongs to no character.
        if (row < 0)
            continue;
        ++entries;
        ASSERT_LT(row, kCode39Rows);
        EXPECT_TRUE(rows.insert(row).second) << row;
        int wide = 0;
        for (int e = 0; e < kCode39Elements; ++e) {
            const int w = CODE39_MIDDLE_PATTERNS[row * kCode39Elements + e];
            EXPECT_EQ(w > 1, (mask >> (8 - e)) & 1) << kCode39Characters[row] << " element " << e;
            wide += w > 1;
        }
        EXPECT_EQ(wide, 3) << kCode39Characters[row];
    }
    // Rows were shown to be distinct and below kCode39Rows, so an equal count means that none is
    // missing.
    EXPECT_EQ(entries, kCode39Rows);
    // 0x094 has bits 7, 4 and 2 set, so it too has three wide elements. Counting wide elements
    // cannot tell it from data; only its absence from the hash does.
    EXPECT_EQ(KJQCode39FragmentDecoder::RowOfWideMask(0x094), -1);  // the start/stop character
    PatternTable t;
    Code39FragmentDecoder->GetPatternTab(t, false, false);
    EXPECT_EQ(t.patternCount, 43);
    EXPECT_EQ(t.elementCount, 9);
    EXPECT_EQ(t.tableFormat, 1);
    EXPECT_EQ(t.hash, CODE39_MIDDLE_HASH.data());
    EXPECT_EQ(GetFamilyFragmentDecoder(FragmentDecoderFamily::Code39), Code39FragmentDecoder);
}

// Compares the Code 93 buckets with a written-out list and then looks up each row by its own key.
// A key leads through code93_posHash to a bucket, and the bucket holds the rows worth matching.
TEST(OnedCode93Tables, BalanceKeysAndBucketsAsListed)
{
    // The lists hold 49 entries for 47 rows because rows 6 and 9 each appear under two keys. Order
    // matters, since the buckets are compared as whole vectors.
    const std::vector<std::pair<int, std::vector<int>>> listed = {
        {9, {26, 27, 30, 31, 34, 35, 37, 38, 39, 41, 44, 45}},
        {10, {9, 13, 14, 15, 19, 20, 25, 46}},
        {12, {0, 8, 9}},
        {17, {28, 29, 32, 33, 36, 40, 42}},
        {18, {10, 11, 12, 16, 17, 18, 24, 43}},
        {20, {4, 5, 6}},
        {34, {21, 22, 23}},
        {36, {1, 2, 3, 6, 7}},
    };
    int occupied = 0;
    for (int key = 0; key < kCode93KeyCount; ++key)
        occupied += code93_posHash[static_cast<size_t>(key)] >= 0;
    EXPECT_EQ(occupied, 8);
    std::vector<int> listings(kCode93Rows, 0);
    for (const auto& [key, rows] : listed) {
        const int bucket = code93_posHash[static_cast<size_t>(key)];
        ASSERT_GE(bucket, 0) << key;
        // A bucket has a fixed size of kCode93BucketSize; its first value is the number of rows in
        // use and the rows follow it.
        const int* b = code93_hash.data() + bucket * kCode93BucketSize;
        EXPECT_EQ(std::vector<int>(b + 1, b + 1 + b[0]), rows) << key;
        for (int row : rows)
            ++listings[static_cast<size_t>(row)];
    }
    for (int row = 0; row < kCode93Rows; ++row) {
        EXPECT_EQ(listings[static_cast<size_t>(row)], row == 6 || row == 9 ? 2 : 1) << row;
        const int* widths = CODE93_MIDDLE_PATTERNS + row * kCode93Elements;
        const int key = KJQCode93FragmentDecoder::BalanceKey(widths, 1);
        const int* b = code93_hash.data() + code93_posHash[static_cast<size_t>(key)] * kCode93BucketSize;
        // The key computed from the ideal widths must lead to a bucket that contains the row,
        // otherwise a perfect character would never be compared with its own pattern.
        EXPECT_NE(std::find(b + 1, b + 1 + b[0], row), b + 1 + b[0]) << row;
        EXPECT_EQ(Code93FragmentDecoder->GetPatternMatchedCharIdx(widths, 6), row);
        // Its own key features never reject a row.
        int order[6];
        KJQIFragmentDecoder::SortedBarAndSpaceIdx(widths, 3, 3, order);
        EXPECT_FALSE(KJQIFragmentDecoder::FilterPattern(code93_KeyFeature.data() + row * 12, order, widths, false));
    }
    const int none[6] = {1, 1, 1, 1, 4, 1};  // the start character
    EXPECT_EQ(Code93FragmentDecoder->GetPatternMatchedCharIdx(none, 6), -1);
    EXPECT_EQ(GetFamilyFragmentDecoder(FragmentDecoderFamily::Code93), Code93FragmentDecoder);
}

// Checks the pair table directly and then through PatternToChar of both decoders. For example +
// and A give 97, a lower-case a, while $ and 1 form no pair and leave the 1 as it is.
TEST(OnedFullAscii, PairsOfCode39AndShiftsOfCode93)
{
    const struct {
        char prefix;
        char ch;
        int value;  // -1: stays the character
    } pairs[] = {
        {'$', 'A', 1},   {'$', 'Z', 26},  {'%', 'A', 27},  {'%', 'E', 31},  {'%', 'F', 59},  {'%', 'J', 63},
        {'%', 'K', 91},  {'%', 'O', 95},  {'%', 'P', 123}, {'%', 'T', 127}, {'%', 'U', 0},   {'%', 'V', 64},
        {'%', 'W', 96},  {'%', 'X', 127}, {'%', 'Z', 127}, {'/', 'A', 33},  {'/', 'O', 47},  {'/', 'Z', 58},
        {'/', 'P', -1},  {'+', 'A', 97},  {'+', 'Z', 122}, {'$', '1', -1},  {'+', '$', -1},  {' ', 'A', -1},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(FullAsciiPairValue(p.prefix, p.ch), p.value) << p.prefix << p.ch;
        OnedPattern c39;
        // The index is the position of the character in kCode39Characters, so a new entry must use
        // a character from that set; strchr returns null for others and the subtraction would be
        // meaningless.
        c39.charIdx = static_cast<int>(std::strchr(kCode39Characters, p.ch) - kCode39Characters);
        Code39FragmentDecoder->PatternToChar(c39, 0, true, p.prefix);
        EXPECT_EQ(c39.rawCh, p.ch);
        // Compared as unsigned char, and with >= 0 rather than a plain truth test, because the
        // pair %U has the valid value 0.
        EXPECT_EQ(static_cast<unsigned char>(c39.ch), p.value >= 0 ? p.value : static_cast<unsigned char>(p.ch));
        // With the third argument false the prefix is ignored, as plain Code 39 needs.
        Code39FragmentDecoder->PatternToChar(c39, 0, false, p.prefix);
        EXPECT_EQ(c39.ch, p.ch);
    }
    // The shifts a to d play the part of the Code 39 prefixes: b with V gives 64 just as %V does,
    // and c with Z gives 58 like /Z. c with Q has no value and stays Q.
    const struct {
        char shift;
        char ch;
        int value;
    } shifts[] = {{'b', 'V', 64}, {'c', 'Z', 58}, {'a', 'M', 13}, {'d', 'X', 'x'}, {'b', 'U', 0}, {'c', 'Q', 'Q'}};
    for (const auto& s : shifts) {
        OnedPattern c93;
        c93.charIdx = static_cast<int>(std::strchr(kCode93Characters, s.ch) - kCode93Characters);
        // Code 93 converts although the third argument is false here, since its shift characters
        // have no other meaning than to change the next one.
        Code93FragmentDecoder->PatternToChar(c93, 0, false, s.shift);
        EXPECT_EQ(static_cast<unsigned char>(c93.ch), s.value) << s.shift << s.ch;
    }
}

// Runs the whole character set through each scale, spread, seed and unit. Text and raw must agree,
// because only plain Code 39 is enabled and prefixes such as $ and % stand for themselves.
TEST(OnedCode39Rows, AllCharactersReadPlainlyInBothUnits)
{
    const std::string data = kCode39Characters;
    const std::vector<int> modules = ZintModuleRuns(kZintCode39, data);
    // Every character, guards included, takes nine elements and a gap, and the last gap is
    // missing. One data character thus gives (1 + 2) * 10 - 1 = 29 runs.
    ASSERT_EQ(modules.size(), (data.size() + 2) * 10 - 1);
    for (double ppm : {2.0, 3.0, 4.5})
        for (double spread : {-0.15, 0.0, 0.15})
            for (unsigned seed : {1u, 2u, 3u})
                for (OnedSegmentUnit unit : {OnedSegmentUnit::PixelTenths, OnedSegmentUnit::SpanTenThousandths}) {
                    Code39Reader reader(BF_CODE_39);
                    Read r = ReadRow(*Code39FragmentDecoder, reader.decoder, modules, ppm, spread, seed, unit);
                    const std::string where = Where("all", ppm, spread, seed, unit);
                    ASSERT_TRUE(r.ok) << where;
                    EXPECT_EQ(r.out.text, data) << where;
                    EXPECT_EQ(r.raw, data) << where;
                    EXPECT_GT(r.out.confidence, 30) << where;
                    const OnedUnit& start = reader.decoder.mUnitPool[static_cast<size_t>(r.out.startUnit)];
                    // Index 0 is the margin, so the start character's nine elements are segments 1
                    // to 9 and its gap is segment 10.
                    EXPECT_EQ(start.startIdx, 1) << where;
                    EXPECT_EQ(start.endIdx, 10) << where;  // with the gap after it
                    // Start, each character and the stop: nine widths and a gap (none after the stop).
                    EXPECT_EQ(r.out.widths.size(), modules.size()) << where;
                }
}

// With jittered edges a row may fail to read, but one that does read must be exactly right. That
// is why the text is compared only when ok is set.
TEST(OnedCode39Rows, JitteredEdgesNeverMisread)
{
    int read = 0, total = 0;
    for (const char* data : {"CODE39", "0123456789", "A-B.C D$E/F+G%H"})
        for (double ppm : {3.0, 4.5})
            for (unsigned seed = 1; seed <= 6; ++seed) {
                Code39Reader reader(BF_CODE_39);
                Read r = ReadRow(*Code39FragmentDecoder, reader.decoder, ZintModuleRuns(kZintCode39, data), ppm, 0.1,
                                 seed, OnedSegmentUnit::PixelTenths, true);
                ++total;
                if (r.ok) {
                    ++read;
                    EXPECT_EQ(r.out.text, data) << data << " ppm " << ppm << " seed " << seed;
                }
            }
    // Guards against a decoder that avoids misreads by rejecting nearly everything: of the 3 * 2 *
    // 6 = 36 rows at least 18 must be read.
    EXPECT_GE(2 * read, total);
}

TEST(OnedCode39Rows, GuardRangesReachTheirMinimumSpan)
{
    // Even runs are spaces: 24 runs of equal width leave the base ranges short.
    Segments segments = SegmentsOf(std::vector<int>(24, 10), OnedSegmentUnit::PixelTenths);
    const struct {
        int first, last;
        // Worked for first 0 and last 22: both are spaces, so the outermost bars are 1 and 21, the
        // start range reaches up to 1 + 10 = 11 and the stop range down to 21 - 8 = 13. The outer
        // ends of the ranges stay at first and last.
        int startHigh, stopLow;  // from the outermost bars: first bar + 10, last bar - 8
    } cases[] = {{1, 23, 11, 15}, {0, 23, 11, 15}, {0, 22, 11, 13}, {2, 20, 13, 11}};
    for (const auto& c : cases) {
        const long long start =
            Code39FragmentDecoder->GetStartOrEndPatternRange(segments, c.first, c.last, true, BF_CODE_39, 4);
        const long long stop =
            Code39FragmentDecoder->GetStartOrEndPatternRange(segments, c.first, c.last, false, BF_CODE_39, 4);
        EXPECT_EQ(KJQIFragmentDecoder::RangeLow(start), c.first);
        EXPECT_EQ(KJQIFragmentDecoder::RangeHigh(start), c.startHigh) << c.first << " " << c.last;
        EXPECT_EQ(KJQIFragmentDecoder::RangeLow(stop), c.stopLow) << c.first << " " << c.last;
        EXPECT_EQ(KJQIFragmentDecoder::RangeHigh(stop), c.last);
    }
    // Two segments cannot hold a guard, and the empty answer is a packed pair of -1, not a clipped
    // range.
    EXPECT_EQ(Code39FragmentDecoder->GetStartOrEndPatternRange(segments, 0, 1, true, BF_CODE_39, 4),
              KJQIFragmentDecoder::PackRange(-1, -1));
}

// A single data character leaves only 29 elements, so the searches for start and stop work close
// together and must still settle on different characters.
TEST(OnedCode39Rows, OneCharacterSymbolsFindTheirGuards)
{
    for (const char* data : {"A", "$", "7"})
        for (double ppm : {2.0, 4.5}) {
            Code39Reader reader(BF_CODE_39);
            const Read r = reader.Symbol(kZintCode39, data, ppm);
            ASSERT_TRUE(r.ok) << data << " " << ppm;
            EXPECT_EQ(r.out.text, data);
        }
}

// The same kinds of symbols are read under different enabled formats. Extended alone converts
// pairs, plain alone never does, and with both enabled the full ASCII reading wins unless a pair
// is invalid, as in $1. The raw text keeps the printed characters in each case.
TEST(OnedCode39Extended, ReadingFollowsTheEnabledFormats)
{
    const struct {
        int zintType;
        const char* data;
        std::uint64_t formats;
        // A std::string rather than a pointer, because the text for %U%V/Z begins with a NUL that
        // would end a C string.
        std::string text;
        const char* raw;
        // Expected mIsCode39Extended after the read. It becomes true only when both formats are
        // enabled and the full ASCII reading was accepted; with Extended alone it stays false
        // although the text is converted.
        bool extendedAfter;
    } cases[] = {
        {kZintCode39Extended, "ab$1", BF_CODE_39_EXTENDED, "ab$1", "+A+B/D1", false},
        {kZintCode39Extended, "ab$1", BF_CODE_39, "+A+B/D1", "+A+B/D1", false},
        {kZintCode39Extended, "ab$1", BF_CODE_39 | BF_CODE_39_EXTENDED, "ab$1", "+A+B/D1", true},
        {kZintCode39, "$1", BF_CODE_39 | BF_CODE_39_EXTENDED, "$1", "$1", false},
        {kZintCode39, "A$1B", BF_CODE_39_EXTENDED, "A$1B", "A$1B", false},
        // A prefix closing the symbol stands for itself.
        {kZintCode39, "AB$", BF_CODE_39_EXTENDED, "AB$", "AB$", false},
        {kZintCode39, "AB$", BF_CODE_39 | BF_CODE_39_EXTENDED, "AB$", "AB$", true},
        {kZintCode39, "%U%V/Z", BF_CODE_39_EXTENDED, std::string("\0@:", 3), "%U%V/Z", false},
    };
    for (const auto& c : cases) {
        Code39Reader reader(c.formats);
        const Read r = reader.Symbol(c.zintType, c.data);
        ASSERT_TRUE(r.ok) << c.data << " " << c.formats;
        EXPECT_EQ(r.out.text, c.text) << c.data << " " << c.formats;
        EXPECT_EQ(r.raw, c.raw) << c.data << " " << c.formats;
        EXPECT_EQ(reader.decoder.mIsCode39Extended, c.extendedAfter) << c.data << " " << c.formats;
    }
}

// One reader handles the symbols in turn, so the flag set by $A must not decide how $1 is read,
// and the plain result of $1 must not stop +A+B from becoming ab.
TEST(OnedCode39Extended, EachSymbolIsTriedAsFullAsciiFirst)
{
    Code39Reader reader(BF_CODE_39 | BF_CODE_39_EXTENDED);
    // The last symbol shows that the choice covers the whole symbol: $1 is no pair, so the valid
    // +B after it stays unconverted too.
    const struct {
        const char* data;
        const char* text;
        bool extendedAfter;
    } symbols[] = {{"$A", "\x01", true}, {"$1", "$1", false}, {"+A+B", "ab", true}, {"X$1+B", "X$1+B", false}};
    for (const auto& s : symbols) {
        const Read r = reader.Symbol(kZintCode39, s.data);
        ASSERT_TRUE(r.ok) << s.data << " start " << r.out.startUnit << " stop " << r.out.stopUnit << " chars "
                          << r.out.characters.size() << " assembled " << r.out.assembled << " " << r.out.text;
        EXPECT_EQ(r.out.text, s.text) << s.data;
        EXPECT_EQ(reader.decoder.mIsCode39Extended, s.extendedAfter) << s.data;
    }
}

// Code 32 is a Code 39 symbol whose six characters are base-32 digits. For 3PRM8N the digits 3,
// 21, 23, 19, 8 and 20 give 123456788, whose last digit checks the other eight; the text gets an A
// in front.
TEST(OnedCode32, ValidBase32TextBecomesCode32WhenEnabled)
{
    for (std::uint64_t formats : std::initializer_list<std::uint64_t>{BF_CODE_32, BF_CODE_39 | BF_CODE_32, BF_CODE_39}) {
        Code39Reader reader(formats);
        // Only eight digits go in; the ninth, the check digit 8, is added by the encoder.
        const Read r = reader.Symbol(kZintCode32, "12345678");
        ASSERT_TRUE(r.ok) << formats;
        EXPECT_EQ(r.raw, "3PRM8N");
        const bool code32 = (formats & BF_CODE_32) != 0;
        EXPECT_EQ(r.out.text, code32 ? "A123456788" : "3PRM8N") << formats;
        EXPECT_EQ(reader.decoder.mBarcodeFormat, code32 ? BF_CODE_32 : BF_CODE_39) << formats;
    }
    // Calls the check alone with texts that fail for different reasons. 3PRM8P is one higher,
    // 123456789, and the check digit for 12345678 is 8, not 9. ZZZZZZ is 32^6 - 1 = 1073741823 and
    // does not fit nine digits.
    const struct {
        const char* raw;
        const char* text;  // after the check
    } cases[] = {
        {"3PRM8N", "A123456788"},
        {"3PRM8P", "3PRM8P"},  // check digit fails
        {"ZZZZZZ", "ZZZZZZ"},  // above 999,999,999
        {"ZZZZZZZZZZZZZZ", "ZZZZZZZZZZZZZZ"},
        {"3PRM-N", "3PRM-N"},  // outside the base-32 digits
        {"3PAM8N", "3PAM8N"},  // A is no Code 32 digit
        {"000000", "A000000000"},
        {"0", "0"},  // the check passes, but Code 32 always has six characters
        {"D", "D"},
        {"03PRM8N", "03PRM8N"},
    };
    for (const auto& c : cases) {
        Code39Reader reader(BF_CODE_32);
        std::string raw = c.raw, text = c.raw;
        // Rewrites text and the decoder's format on success only; a failed check must leave both
        // as they were, and raw is unchanged either way.
        Code39FragmentDecoder->CheckIsCode32(raw, text, &reader.decoder);
        EXPECT_EQ(text, c.text) << c.raw;
        EXPECT_EQ(raw, c.raw);
        EXPECT_EQ(reader.decoder.mBarcodeFormat, text == c.raw ? BF_CODE_39 : BF_CODE_32) << c.raw;
    }
}

// The caller supplies the decoder so that it can look at the units and the score factor after the
// read.
Read ReadCode93(const std::string& data, double ppm, double spread, unsigned seed, OnedSegmentUnit unit,
                KJQOnedDecoder& decoder)
{
    decoder.mBarcodeFormat = BF_CODE_93;
    return ReadRow(*Code93FragmentDecoder, decoder, ZintModuleRuns(kZintCode93, data), ppm, spread, seed, unit);
}

// The data covers characters that Code 93 prints directly and others, such as lower case, tab and
// braces, that need a shift. The raw text equals the data here, unlike extended Code 39, where it
// keeps the prefixes. CODE93 needs no shifts and has 9 * 6 + 7 = 61 widths: start, six characters,
// two checks and the stop.
TEST(OnedCode93Rows, ShiftedDataReadsInBothUnits)
{
    for (const std::string data : {"Code 93 %x", "CODE93", "a\tb{~}", "0123456789-. $/+%ABCDEFGHIJKLMNOPQRSTUVWXYZ"})
        for (double ppm : {2.0, 3.0, 4.5})
            for (double spread : {-0.15, 0.0, 0.15})
                for (unsigned seed : {1u, 2u, 3u})
                    for (OnedSegmentUnit unit : {OnedSegmentUnit::PixelTenths, OnedSegmentUnit::SpanTenThousandths}) {
                        KJQOnedDecoder decoder(nullptr, nullptr);
                        const Read r = ReadCode93(data, ppm, spread, seed, unit, decoder);
                        const std::string where = Where(data, ppm, spread, seed, unit);
                        ASSERT_TRUE(r.ok) << where;
                        EXPECT_EQ(r.out.text, data) << where;
                        EXPECT_EQ(r.raw, data) << where;
                        EXPECT_GT(r.out.confidence, 30) << where;
                        EXPECT_FLOAT_EQ(decoder.mScoreFactor, 2.0f);
                        // Start 6, each character 6 (C and K too), stop 7.
                        EXPECT_EQ(r.out.widths.size(), ZintModuleRuns(kZintCode93, data).size()) << where;
                    }
}

// Reads a good symbol once, then changes its check characters in the decoder's units and assembles
// again, so that only the check calculation can make the difference.
TEST(OnedCode93Checks, WrongCheckCharactersFailAtFullScore)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    const Read r = ReadCode93("CHECK93", 3.0, 0.0, 4, OnedSegmentUnit::PixelTenths, decoder);
    ASSERT_TRUE(r.ok);
    std::vector<OnedPattern*> slots;
    for (int index : r.out.characters) {
        OnedUnit& unit = decoder.mUnitPool[static_cast<size_t>(index)];
        // Full scores rule out a rejection for weak matches and make the expected average exactly
        // 100.
        unit.candidates[0].score = unit.candidates[0].matchScore = 100;
        // These pointers lead into mUnitPool, so the pool must not be resized while they are in
        // use. Writing through them is what the next assembly sees.
        slots.push_back(&unit.candidates[0]);
    }
    // Makes the access to the last two slots valid and leaves at least one data character before
    // them.
    ASSERT_GE(slots.size(), 3u);
    // The characters are in reading order, so the last two are the checks C and K.
    OnedPattern& c = *slots[slots.size() - 2];
    OnedPattern& k = *slots.back();
    const int cValue = c.charIdx, kValue = k.charIdx;
    const struct {
        int c, k;
        bool reads;
    } cases[] = {{cValue, kValue, true},
                 {(cValue + 1) % 47, (kValue + 1) % 47, false},
                 {cValue, (kValue + 5) % 47, false},
                 {(cValue + 3) % 47, kValue, false}};
    // Each round sets both values, so no case depends on the one before. Modulo 47 keeps a changed
    // value a valid row: 46 + 1 wraps to 0.
    for (const auto& t : cases) {
        c.charIdx = t.c;
        k.charIdx = t.k;
        std::string text, raw;
        std::vector<int> widths;
        bool flag = false;
        int confidence = 0, average = 0;
        EXPECT_EQ(Code93FragmentDecoder->TryGetDecodeResultStr(&decoder, text, raw, nullptr, widths, flag, confidence,
                                                               average),
                  t.reads)
            << t.c << " " << t.k;
        // A failed check must not leave widths behind for a result that does not exist.
        EXPECT_EQ(widths.empty(), !t.reads);
        if (t.reads) {
            EXPECT_EQ(text, "CHECK93");
            EXPECT_EQ(average, 100);
        }
    }
}

// A character's rows are judged before their scoring when the format info
// names Code 93; left to the decoder's format, every row goes through the
// general table match. Both must give the same candidates, also for widths
// near their tolerances and for rows no longer read.
TEST(OnedCode93Characters, JudgedRowsMatchAsTheGeneralTableMatch)
{
    // A fixed seed gives the same draws on each run with the same library.
    std::mt19937 random(93);
    for (int module : {12, 30, 47}) {
        // Edges move by up to nine tenths of a module, 27 units for a module of 30, which is
        // enough to push many rows past their tolerances.
        std::uniform_int_distribution<int> jitter(-module * 9 / 10, module * 9 / 10);
        for (int row = 0; row < kCode93Rows; ++row)
            for (int trial = 0; trial < 20; ++trial) {
                std::vector<int> widths;
                for (int e = 0; e < kCode93Elements; ++e)
                    widths.push_back(std::max(1, CODE93_MIDDLE_PATTERNS[row * kCode93Elements + e] * module +
                                                     (trial == 0 ? 0 : jitter(random))));
                OnedUnit units[2];
                bool read[2] = {};
                // Round 0 leaves the format info unnamed and round 1 names Code 93. Each gets a
                // fresh fixture with the same widths, so the chosen path is the only difference
                // between the two units.
                for (int named = 0; named < 2; ++named) {
                    StepFixture step(*Code93FragmentDecoder, BF_CODE_93);
                    step.f.fixedWidthMode = 0;
                    step.f.format = named ? static_cast<std::uint64_t>(BF_CODE_93) : 0;
                    read[named] = step.Decode(widths);
                    units[named] = step.unit;
                }
                const std::string where = "module " + std::to_string(module) + " row " + std::to_string(row) +
                                          " trial " + std::to_string(trial);
                ASSERT_EQ(read[0], read[1]) << where;
                // Trial 0 has exact widths and must be read; otherwise two paths that both reject
                // everything would count as equal.
                if (trial == 0) {
                    EXPECT_TRUE(read[1]) << where;
                }
                // Compared even when neither path read the row, so the leftover candidates and
                // scores must match too.
                for (int s = 0; s < 3; ++s) {
                    EXPECT_EQ(units[0].candidates[s].charIdx, units[1].candidates[s].charIdx) << where;
                    EXPECT_EQ(units[0].candidates[s].score, units[1].candidates[s].score) << where;
                }
                EXPECT_EQ(units[0].score, units[1].score) << where;
            }
    }
}

TEST(OnedFragmentAssembly, TooFewUnitsReadNothing)
{
    // Start and stop alone leave no character to average over.
    for (KJQIFragmentDecoder* fragment :
         std::initializer_list<KJQIFragmentDecoder*>{Code39FragmentDecoder, Code93FragmentDecoder}) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        // The state DecodeRow would leave is built by hand: two units in the pool and the indexes
        // that refer to them.
        decoder.mUnitPool.resize(2);
        decoder.mUnitPool[0].status = OUS_START;
        decoder.mUnitPool[1].status = OUS_STOP;
        decoder.mDecodeResultUnitIndexes = {0, 1};
        std::string text, raw;
        std::vector<int> widths;
        bool flag = false;
        int confidence = 0, average = 0;
        EXPECT_FALSE(fragment->TryGetDecodeResultStr(&decoder, text, raw, nullptr, widths, flag, confidence, average));
        EXPECT_TRUE(widths.empty());
    }
}


// Format settings for Code 39 and Code 39 Extended; -1 leaves a format without one.
struct StartStopSettings {
    StartStopSettings(int plainRequires, int extendedRequires)
    {
        Add("BF_CODE_39", plainRequires, specs[0]);
        Add("BF_CODE_39_EXTENDED", extendedRequires, specs[1]);
    }
    // Builds a specification through its JSON reader, the way settings are loaded, and lists it. A
    // negative value keeps the format out of the list, which differs from listing it with 0.
    void Add(const char* format, int requires, KJQ_BarcodeFormatSpecification& spec)
    {
        if (requires < 0)
            return;
        Json::Value json;
        json["Name"] = format;
        json["BarcodeFormatIds"].append(format);
        json["RequireStartStopChars"] = requires;
        std::string error;
        EXPECT_EQ(spec.ReadJson(json, error), 0) << error;
        list.push_back(&spec);
    }
    // list points into this array, so the object must stay in place and outlive the decoder's use
    // of the list.
    KJQ_BarcodeFormatSpecification specs[2];
    std::vector<KJQ_BarcodeFormatSpecification*> list;
};

// When start and stop are mandatory, the run-time formats decide. When they are optional, the
// settings do: in these cases Extended with 0 gives full ASCII, plain with 0 beside Extended with
// 1 gives plain, and 0 for both gives the automatic choice. Values of 1, or a missing Extended
// setting, select nothing.
TEST(OnedCode39Interpretation, FromFormatsOrFromStartStopSettings)
{
    const struct {
        bool optional;
        std::uint64_t formats;       // run-time image parameters
        int plainRequires, extendedRequires;  // settings, -1 none
        // The flag is an input as well as a result: with only plain Code 39 enabled, a flag that
        // is already set turns on full ASCII and stays set.
        bool extendedBefore;
        bool fullAscii, plain, automatic, extendedAfter;
    } cases[] = {
        {false, BF_CODE_39 | BF_CODE_39_EXTENDED, -1, -1, false, true, false, true, true},
        {false, BF_CODE_39_EXTENDED, -1, -1, false, true, false, false, false},
        {false, BF_CODE_39, -1, -1, false, false, true, false, false},
        {false, BF_CODE_39, -1, -1, true, true, true, false, true},
        {false, BF_CODE_39 | BF_CODE_32, -1, -1, false, false, false, false, false},
        {true, 0, -1, -1, true, false, false, false, false},
        {true, 0, -1, 0, true, true, false, false, true},
        {true, 0, 0, -1, true, false, false, false, false},
        {true, 0, 0, 0, false, true, false, true, false},
        {true, 0, 1, 0, true, true, false, false, true},
        {true, 0, 0, 1, true, false, true, false, false},
        {true, 0, 1, 1, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        StartStopSettings settings(c.plainRequires, c.extendedRequires);
        Code39Reader reader(c.formats);
        reader.decoder.mIgnoreStartStop = c.optional;
        reader.decoder.mIsCode39Extended = c.extendedBefore;
        reader.decoder.mFormatSpecifications = &settings.list;
        const Code39Interpretation r = KJQCode39FragmentDecoder::Interpret(reader.decoder);
        // c refers to the array element itself, so the difference is the row number in the table.
        const std::string where = std::to_string(&c - cases);
        EXPECT_EQ(r.fullAscii, c.fullAscii) << where;
        EXPECT_EQ(r.plain, c.plain) << where;
        EXPECT_EQ(r.automatic, c.automatic) << where;
        EXPECT_EQ(reader.decoder.mIsCode39Extended, c.extendedAfter) << where;
    }
}

// The first and last characters of a row printed without start/stop
// characters are found as its start and stop and belong to its text.
TEST(OnedCode39Interpretation, RowsWithoutStartStopKeepTheirOuterCharacters)
{
    const struct {
        const char* data;
        int extendedRequires;
        // A std::string keeps the leading NUL of the last case. The literal for $A+B is split
        // because a hex escape takes every hex digit that follows, and \x01b would be the single
        // character 0x1b.
        std::string text;
    } cases[] = {{"ABC", -1, "ABC"}, {"ABC", 0, "ABC"}, {"$A+B", -1, "$A+B"}, {"$A+B", 0, "\x01" "b"},
                 {"XY$", 0, "XY$"}, {"%UY", 0, std::string("\0Y", 2)}};
    for (const auto& c : cases) {
        // Encodes a normal symbol and cuts ten runs from each end, a guard with its gap. ABC
        // shrinks from 49 runs to 29, so that A and C are now the outermost characters.
        std::vector<int> modules = ZintModuleRuns(kZintCode39, c.data);
        modules.erase(modules.begin(), modules.begin() + 10);  // start and its gap
        modules.erase(modules.end() - 10, modules.end());      // gap and stop
        Segments segments = SegmentsOf(PixelRow(modules, 3.0, 0.05, 3), OnedSegmentUnit::PixelTenths);
        StartStopSettings settings(-1, c.extendedRequires);
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = BF_CODE_39;
        decoder.mIgnoreStartStop = true;
        decoder.mFormatSpecifications = &settings.list;
        PatternFormatInfo f;
        NarrowAndWide(segments, modules, 1, f.narrowWidth, f.wideWidth);
        PatternTable table;
        Code39FragmentDecoder->GetPatternTab(table, false, false);
        DecodeFragmentInfo info;
        info.decoder = &decoder;
        info.segments = &segments;
        info.table = &table;
        info.formatInfo = &f;
        const int last = static_cast<int>(segments.size()) - 1;
        std::vector<int> starts, stops, extra;
        // The search begins at segment 1, past the margin. Each found guard is stored as a unit in
        // the decoder's pool, and the vectors hold its index.
        ASSERT_TRUE(Code39FragmentDecoder->FindStartOrEnd(info, 1, last, starts, extra, true, false)) << c.data;
        ASSERT_TRUE(Code39FragmentDecoder->FindStartOrEnd(info, 1, last, stops, extra, false, false)) << c.data;
        const OnedUnit& start = decoder.mUnitPool[static_cast<size_t>(starts.front())];
        const OnedUnit& stop = decoder.mUnitPool[static_cast<size_t>(stops.front())];
        ContinousOnedUnit run;
        // Decodes only what lies between the outer characters. The start unit already includes its
        // gap, hence the + 1 from its endIdx.
        Code39FragmentDecoder->DecodeFragment(info, false, start.endIdx + 1, stop.startIdx - 1, run, 1, -1, true);
        // Puts the units together in reading order, as assembly expects: the start, the inner run
        // and then the stop.
        decoder.mDecodeResultUnitIndexes = {starts.front()};
        decoder.mDecodeResultUnitIndexes.insert(decoder.mDecodeResultUnitIndexes.end(), run.units.begin(),
                                                run.units.end());
        decoder.mDecodeResultUnitIndexes.push_back(stops.front());
        // Each printed character must be one unit, the outer two included. $A+B shows that these
        // also take part in pairs, as the $ found as the start changes the A after it.
        ASSERT_EQ(decoder.mDecodeResultUnitIndexes.size(), std::strlen(c.data)) << c.data;
        std::string text, raw;
        std::vector<int> widths;
        bool flag = false;
        int confidence = 0, average = 0;
        ASSERT_TRUE(Code39FragmentDecoder->TryGetDecodeResultStr(&decoder, text, raw, nullptr, widths, flag,
                                                                 confidence, average))
            << c.data;
        EXPECT_EQ(text, c.text) << c.data;
        EXPECT_EQ(raw, c.data);
    }
}

// Feeds single characters straight into DecodeFragmentInner with a narrow width of 30 and a wide
// width of 90. A character is accepted only if its wide elements are clearly separate from the
// rest; nearly wide elements must lead to no result, not to a guess.
TEST(OnedCode39Characters, WideElementsMustStandOut)
{
    PatternFormatInfo f;
    f.fixedWidthMode = 1;
    f.narrowWidth = 30;
    f.wideWidth = 90;
    f.pixelScale = 10;
    f.format = BF_CODE_39;
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_39;
    PatternTable table;
    Code39FragmentDecoder->GetPatternTab(table, false, false);
    DecodeFragmentInfo info;
    info.decoder = &decoder;
    info.formatInfo = &f;
    info.table = &table;
    const struct {
        // Even positions are bars and odd ones spaces. A has wide bars at 0 and 8 and a wide space
        // at 5, while $ has three wide spaces and no wide bar.
        int widths[9];
        char ch;  // '\0': not decoded
    } cases[] = {
        {{90, 30, 30, 30, 30, 90, 30, 30, 90}, 'A'},
        {{30, 90, 30, 90, 30, 90, 30, 30, 30}, '$'},  // three wide spaces
        {{90, 30, 30, 30, 30, 90, 30, 80, 90}, '\0'},  // widest spaces 90 and 80
        {{90, 30, 30, 30, 80, 90, 30, 30, 90}, '\0'},  // third bar close to the wide ones
        {{60, 60, 60, 60, 30, 30, 30, 30, 30}, '\0'},  // bars and spaces tie
        {{30, 90, 30, 90, 30, 90, 30, 80, 30}, '\0'},  // a fourth space nearly wide
    };
    for (const auto& c : cases) {
        int widths[9];
        std::copy(c.widths, c.widths + 9, widths);
        OnedUnit unit, second;
        bool parity = false, estimated = false;
        int count = 0;
        const bool ok =
            Code39FragmentDecoder->DecodeFragmentInner(info, nullptr, widths, parity, estimated, count, unit, second);
        // The case number is printed as well, because the rejected cases have a NUL as their
        // character and would look alike.
        EXPECT_EQ(ok, c.ch != '\0') << c.ch << " " << (&c - cases);
        if (ok) {
            Code39FragmentDecoder->PatternToChar(unit.candidates[0], 0, false, ' ');
            EXPECT_EQ(unit.candidates[0].ch, c.ch);
            EXPECT_EQ(unit.candidates[1].score, 0);  // the only candidate
            EXPECT_EQ(count, 1);
        }
    }
}

// Provides the scratch directory m_dir for the rendered images.
class OnedCode39Code93Images : public symboltools::ScratchDirTest {};

// Covers the path that the synthetic rows skip: rendering, binarisation and probe rows. The
// guards, characters and text then go through the same DecodeRow as before.
TEST_F(OnedCode39Code93Images, BlurredAndRotatedSymbolsReadFromProbeRows)
{
    const struct {
        int type;
        const char* data;
        const char* magick;
        double pixelsPerModule;
        std::uint64_t format;
        const char* text;
    } images[] = {
        {kZintCode39, "CODE 39-A", "-blur 0x0.7", 3.0, BF_CODE_39, "CODE 39-A"},
        {kZintCode39Extended, "Ab$1", "-rotate 3", 4.0, BF_CODE_39_EXTENDED, "Ab$1"},
        {kZintCode32, "12345678", "-blur 0x0.8", 3.0, BF_CODE_32, "A123456788"},
        // One character whose value passes the Code 32 check digit stays Code 39.
        {kZintCode39, "D", "-blur 0x0.7", 3.0, BF_CODE_39 | BF_CODE_32, "D"},
        {kZintCode93, "Code 93 %x", "-blur 0x1", 3.0, BF_CODE_93, "Code 93 %x"},
        {kZintCode93, "KJQ-93", "-rotate -2 -blur 0x0.6", 4.0, BF_CODE_93, "KJQ-93"},
    };
    for (const auto& im : images) {
        const std::string dir = m_dir + "/" + std::to_string(&im - images);
        // Each image has a directory of its own, so the files of one cannot be mistaken for those
        // of another.
        symboltools::run("mkdir -p " + symboltools::shellQuote(dir));
        const LinearSymbol symbol = RenderLinear(dir, im.type, im.data, im.pixelsPerModule, im.magick);
        ASSERT_TRUE(symbol.binary) << im.data;
        const bool code93 = im.format == BF_CODE_93;
        // Extended and Code 32 symbols are read as the Code 39 family; the exact format is enabled
        // through params below.
        VTRef<KJQOnedDecoder> decoder = DecoderOver(symbol.binary, code93 ? BF_CODE_93 : BF_CODE_39);
        CImageParameters params;
        params.setBarcodeFormat(static_cast<int>(im.format));
        decoder->mImageParameters = &params;
        // Only the middle row is probed, and it has to be chosen before CreateDecodeRows builds
        // the rows.
        decoder->mProbeLineRowNos = {symbol.binary->rows() / 2};
        decoder->CreateDecodeRows(false, 0);
        ASSERT_EQ(decoder->mProbeRows.size(), 1u);
        Segments segments = decoder->mProbeRows[0]->segments;
        // The runs of the symbol plus a margin on both sides. A lost or extra edge would shift the
        // segments against moduleRuns, and the width estimate below would compare the wrong
        // elements.
        ASSERT_EQ(segments.size(), symbol.moduleRuns.size() + 2) << im.data;
        PatternFormatInfo f;
        NarrowAndWide(segments, symbol.moduleRuns, 1, f.narrowWidth, f.wideWidth);
        CompensateInkSpread(segments, symbol.moduleRuns, 1, f);
        // Both branches are cast to the common base because the conditional operator needs one
        // type for its two results.
        KJQIFragmentDecoder& fragment = code93 ? static_cast<KJQIFragmentDecoder&>(*Code93FragmentDecoder)
                                               : static_cast<KJQIFragmentDecoder&>(*Code39FragmentDecoder);
        const RowOutcome out = DecodeRow(fragment, *decoder, segments, f);
        EXPECT_TRUE(out.assembled && out.complete) << im.data << " " << im.magick;
        EXPECT_EQ(out.text, im.text) << im.data << " " << im.magick;
    }
}

}  // namespace
