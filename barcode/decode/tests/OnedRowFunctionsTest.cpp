// The driver's small linear functions: width lists to segments, candidate
// lookup and order, deblur format masks and the fragment-decoder lookups.
#include <gtest/gtest.h>

#include <vector>

#include "api/CImageParameters.h"
#include "decode/OnedFormatFunctions.h"
#include "decode/OnedRowSegments.h"
#include "decode/OnedSingleRow.h"
#include "falvex/BarcodeFormats.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/tests/FragmentRowFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

// The first score lands in directionScore[0], the forward direction, and the second in [1], the
// reversed one. The tests depend on that order when they read the scores back. Fields not set here
// keep what OnedFormatInfo's constructor gives them.
OnedFormatInfo Entry(int forward, int reversed, std::uint64_t format)
{
    OnedFormatInfo info;
    info.directionScore[0] = forward;
    info.directionScore[1] = reversed;
    info.format = format;
    return info;
}

// RowToSegments reuses the vector it is given: it resizes it to the width list and overwrites the
// five fields checked in the loop. Callers that reuse a vector therefore still find old values in
// the other fields.
TEST(OnedRowSegments, RowToSegmentsWritesItsFiveFieldsOnly)
{
    // Two records exist before a list of three widths, so one call covers both reused records and
    // one that is newly added.
    std::vector<SegmentInfo> segments(2);
    segments[0].index = 7;
    segments[0].endPosition = 99;
    segments[1].startPixel = VTPoint_<int>(5, 6);
    // A non-zero start shows that the total is replaced: the result is 4 + 2 + 6 = 12, not 135.
    int total = 123;
    RowToSegments({4, 2, 6}, segments, total);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(total, 12);
    const int starts[] = {0, 4, 6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(segments[i].startPosition, starts[i]);
        // The factor of ten is fixed here and does not depend on the widths, unlike the scaling in
        // RowToSegmentsForExtractedLines.
        EXPECT_EQ(segments[i].normalizedStart, starts[i] * 10);
        EXPECT_EQ(segments[i].normalizedLength, segments[i].length * 10);
        EXPECT_EQ(segments[i].color, i % 2 == 0 ? 255 : 0);
    }
    // Fields of records that were there stay; new records hold zeros.
    EXPECT_EQ(segments[0].index, 7);
    EXPECT_EQ(segments[0].endPosition, 99);
    EXPECT_EQ(segments[1].startPixel, VTPoint_<int>(5, 6));
    EXPECT_EQ(segments[2].index, 0);
    EXPECT_EQ(segments[2].endPosition, 0);

    // An empty list still takes effect: it drops the earlier records and sets the total to zero.
    RowToSegments({}, segments, total);
    EXPECT_TRUE(segments.empty());
    EXPECT_EQ(total, 0);
}

// The scale comes from an estimate of the narrow width, taken from the narrowest fifth of the
// list. In the first case a fifth of ten widths is two, both are 2, so 2 becomes 100 and 6 becomes
// 300. In the second the narrow width is 3 and the target 10, so 4 becomes 13.3 and is stored as
// 13. A single width is its own narrow width, so 5 becomes 10.
TEST(OnedRowSegments, ExtractedLinesScaleTheNarrowWidthToTheTarget)
{
    struct Case {
        std::vector<int> widths;
        int target;
        std::vector<int> scaled;
    };
    const Case cases[] = {
        {{2, 2, 2, 2, 2, 6, 6, 6, 6, 6}, 100, {100, 100, 100, 100, 100, 300, 300, 300, 300, 300}},
        // A fifth of 7 is 1.4: the two narrowest average 3, averaged with
        // the second narrowest (3); the lone 4 does not count.
        {{3, 9, 3, 4, 9, 9, 9}, 10, {10, 30, 10, 13, 30, 30, 30}},
        {{5}, 10, {10}},
    };
    for (const Case& c : cases) {
        std::vector<SegmentInfo> segments(1);  // appended after what is there
        int total = 0;
        RowToSegmentsForExtractedLines(c.widths, segments, total, c.target);
        ASSERT_EQ(segments.size(), c.widths.size() + 1);
        int start = 0;
        for (size_t i = 0; i < c.widths.size(); ++i) {
            // The new records follow the one already there, hence the offset of one. Colours go by
            // the place in the width list, so the first appended record is a bar although its
            // index in the vector is odd.
            const SegmentInfo& s = segments[i + 1];
            EXPECT_EQ(s.length, c.widths[i]);
            EXPECT_EQ(s.normalizedLength, c.scaled[i]) << i;
            EXPECT_EQ(s.startPosition, start);
            EXPECT_EQ(s.color, i % 2 == 0 ? 255 : 0);
            start += c.widths[i];
        }
        EXPECT_EQ(total, start);
    }
    // Unlike RowToSegments, this function leaves the total alone when the list is empty: 17 stays
    // 17.
    std::vector<SegmentInfo> segments;
    int total = 17;
    RowToSegmentsForExtractedLines({}, segments, total, 100);
    EXPECT_TRUE(segments.empty());
    EXPECT_EQ(total, 17);
}

// The second list starts where the first ended: 3 + 1 = 4, so its only segment starts at 4, or 40
// normalised, and the total grows to 6.
TEST(OnedRowSegments, AppendingContinuesFromTheTotal)
{
    std::vector<SegmentInfo> segments;
    int total = 0;
    RowToSegments1({3, 1}, segments, total);
    RowToSegments1({2}, segments, total);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(total, 6);
    EXPECT_EQ(segments[2].startPosition, 4);
    EXPECT_EQ(segments[2].normalizedStart, 40);
    EXPECT_EQ(segments[2].color, 255);  // colours restart with each list
}

// The first entry that matches wins, so plain Code 39 finds index 0 although index 1 holds it too.
// The Full ASCII lookup passes over index 0, even though that entry contains its bit, and takes
// index 1.
TEST(OnedFormatFunctions, ConfidenceOfAFormatFindsItsEntry)
{
    const std::vector<OnedFormatInfo> list = {Entry(5, 6, BF_CODE_39 | BF_CODE_39_EXTENDED), Entry(7, 8, BF_CODE_39),
                                              Entry(9, 10, BF_UPC_A), Entry(11, 12, 0xE0),
                                              Entry(13, 14, 0xC00000)};
    struct Case {
        std::uint64_t format;
        int index, first, second;
    };
    const Case cases[] = {
        {BF_CODE_39_EXTENDED, 1, 7, 8},  // only an entry of exactly Code 39
        {BF_CODE_39, 0, 5, 6},
        {BF_EAN_8, 2, 9, 10},  // any of EAN-13, EAN-8, UPC-A
        {BF_UPC_A, 2, 9, 10},
        {0xC00000, -1, 0, 0},  // add-ons are never looked up
        {BF_CODE_128, -1, 0, 0},
    };
    for (const Case& c : cases) {
        // The preset of -5 shows that a miss writes the scores as well: it returns -1 and sets
        // both to 0, so a caller can tell a miss from a zero score only by the index.
        int scores[2] = {-5, -5};
        EXPECT_EQ(GetOnedFormatConfScore(c.format, list, scores), c.index) << std::hex << c.format;
        EXPECT_EQ(scores[0], c.first);
        EXPECT_EQ(scores[1], c.second);
    }
}

// Kind 1 keeps the Code 39 and 2 of 5 formats and drops Code 128; Code 32 survives there only
// beside a Code 39 format. Kind 0 keeps the formats inside the mask 0x299E6, and a row of 50
// widths also loses EAN-8 and UPC-E, which one of 49 keeps.
TEST(OnedFormatFunctions, DeblurredRowsKeepTheFormatsOfTheirKind)
{
    // Both lists hold equal widths, so their length alone accounts for any difference between
    // them.
    const std::vector<int> short49(49, 10), long50(50, 10);
    struct Case {
        std::uint64_t formats;
        const std::vector<int>* widths;
        int kind;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {0x401, &short49, 1, 0x401},
        {BF_CODE_39 | BF_ITF | BF_CODE_128, &short49, 1, BF_CODE_39 | BF_ITF},
        {BF_CODE_39_EXTENDED | BF_INDUSTRIAL_25, &long50, 1, BF_CODE_39_EXTENDED | BF_INDUSTRIAL_25},
        {0x401 | BF_CODE_32 | BF_CODE_128, &short49, 1, 0x401 | BF_CODE_32},
        {BF_CODE_39 | BF_CODE_32, &short49, 1, BF_CODE_39 | BF_CODE_32},
        {BF_CODE_39_EXTENDED | BF_CODE_32, &long50, 1, BF_CODE_39_EXTENDED | BF_CODE_32},
        {BF_ITF | BF_CODE_32, &short49, 1, BF_ITF},  // no Code 39 to read it from
        {BF_ONED | BF_CODE_32, &short49, 0, BF_ONED & 0x299E6},
        {BF_ONED, &short49, 0, BF_ONED & 0x299E6},
        {BF_EAN_8 | BF_UPC_E | BF_EAN_13, &short49, 0, BF_EAN_8 | BF_UPC_E | BF_EAN_13},
        {BF_EAN_8 | BF_UPC_E | BF_EAN_13, &long50, 0, BF_EAN_13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetOnedDeblurPossibleFormats(c.formats, *c.widths, c.kind), c.expected) << std::hex << c.formats;
}

// The entries in the first pair hold the same two scores in opposite directions, so they tie, and
// only the format decides. In the third check 60 against 59 is no tie, and the EAN group goes
// first on its score. The last pair ties outside that group and gives false, as a sort comparator
// must for equal elements.
TEST(OnedFormatFunctions, CandidateOrderPutsTheWholeEanGroupLastOnATie)
{
    EXPECT_TRUE(CompareFormatInfo(Entry(10, 60, 0x1), Entry(60, 10, 0x1E0)));
    EXPECT_FALSE(CompareFormatInfo(Entry(60, 10, 0x1E0), Entry(10, 60, 0x1)));
    EXPECT_TRUE(CompareFormatInfo(Entry(60, 10, 0x1E0), Entry(0, 59, 0x2)));
    EXPECT_FALSE(CompareFormatInfo(Entry(30, 0, 0x2), Entry(0, 30, 0x4)));
}

// One format is returned even when several bits are set: 0x21 gives 0x1. A format this lookup does
// not handle, such as 0x400, gives 0.
TEST(OnedFormatFunctions, LocatedFormatAndUpcAOption)
{
    EXPECT_EQ(GetLocatedFormat(BarcodeFormatContainer(0x21)), 0x1);
    EXPECT_EQ(GetLocatedFormat(BarcodeFormatContainer(0x6)), 0x4);  // DataMatrix before PDF417
    EXPECT_EQ(GetLocatedFormat(BarcodeFormatContainer(0x800)), 0x800);
    EXPECT_EQ(GetLocatedFormat(BarcodeFormatContainer(0x400)), 0);
    EXPECT_FALSE(IsOptionExistUPCA(nullptr));
}

TEST(OnedFormatFunctions, PeakPositionsByValue)
{
    // Sorted by value, the positions run 3 (7.0), 1 (3.0), 4 (2.0), 0 (0.5). With room for three,
    // position 0 drops out.
    const double values[] = {0.5, 3.0, 1.0, 7.0, 2.0};
    int out[4] = {9, 9, 9, 9};
    CalcPeakSamplePos({0, 1, 3, 4}, out, 3, values);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 4);
    int more[4] = {9, 9, 9, 9};
    // With fewer positions than slots, the rest are filled with 0, which looks the same as a real
    // position 0. A caller has to know how many positions it passed in.
    CalcPeakSamplePos({2}, more, 4, values);
    EXPECT_EQ(more[0], 2);
    EXPECT_EQ(more[1], 0);
    EXPECT_EQ(more[3], 0);
}

// The expectations compare pointers, so both lookups must hand out the very instance that
// GetFamilyFragmentDecoder returns. Swapping one lookup for the other would change which rows get
// a decoder for Code 32 or for a single add-on.
TEST(OnedFormatFunctions, TheTwoLookupsDifferOnCode32AndSingleAddOns)
{
    KJQIFragmentDecoder* code39 = GetFamilyFragmentDecoder(FragmentDecoderFamily::Code39);
    KJQIFragmentDecoder* addOns = GetFamilyFragmentDecoder(FragmentDecoderFamily::EanUpcAddOn);
    // Were either pointer null, rows of the table that expect it would pass on a lookup that found
    // nothing.
    ASSERT_NE(code39, nullptr);
    ASSERT_NE(addOns, nullptr);
    struct Case {
        std::uint64_t format;
        KJQIFragmentDecoder* rowJudge;   // SetFragmentDecoder2
        KJQIFragmentDecoder* areaDecode; // SetFragmentDecoder
    };
    const Case cases[] = {
        {BF_CODE_32, nullptr, code39},
        {BF_CODE_32 | BF_CODE_39, nullptr, code39},
        {BF_CODE_32 | BF_CODE_39 | BF_CODE_39_EXTENDED, nullptr, code39},
        {0x401, code39, code39},
        {BF_TWO_DIGIT_ADD_ON, addOns, nullptr},
        {BF_FIVE_DIGIT_ADD_ON, addOns, nullptr},
        {0xC00000, addOns, addOns},
        {BF_CODE_128, GetFamilyFragmentDecoder(FragmentDecoderFamily::Code128),
         GetFamilyFragmentDecoder(FragmentDecoderFamily::Code128)},
        {0x60, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetFragmentDecoder2(c.format), c.rowJudge) << std::hex << c.format;
        EXPECT_EQ(SetFragmentDecoder(c.format), c.areaDecode) << std::hex << c.format;
    }
}

// Rows too short to hold a symbol are refused before any decoder is built,
// in either direction and whatever the formats.
TEST(OnedSingleRow, ShortRowsAreRefused)
{
    // Sixteen widths are one fewer than the shortest row that reaches a decoder.
    std::vector<int> widths;
    for (int i = 0; i < 16; ++i)
        widths.push_back(i % 3 + 1);
    std::vector<SegmentInfo> segments;
    int total = 0;
    RowToSegments(widths, segments, total);
    // JudgeOneRow turns the vector round in place, so the original order has to be copied first.
    const std::vector<SegmentInfo> original = segments;
    CImageParameters params;
    EXPECT_EQ(JudgeOneD(segments, total, &params, nullptr, 10), -1);

    // Starting from true makes a write of false visible.
    bool reversed = true;
    EXPECT_EQ(JudgeOneRow(&params, segments, total, nullptr, reversed, 10), -1);
    EXPECT_TRUE(reversed);  // left as it was
    ASSERT_EQ(segments.size(), original.size());
    EXPECT_EQ(segments.front().length, original.back().length);  // and the row stays reversed
    // Reversal moves whole records and does not recompute positions: the last record now starts at
    // 0, whereas in the unturned row it would start at 30.
    EXPECT_EQ(segments.back().startPosition, original.front().startPosition);

    DecodeUnitSettings settings;
    settings.formats = BF_ONED;
    std::vector<OnedFormatInfo> candidates = {Entry(3, 4, BF_CODE_128)};
    EXPECT_FALSE(decodeOneD(segments, total, &params, false, nullptr, {}, false, candidates, settings, 10));
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].directionScore[0], 3);
}

// Seventeen segments are the shortest row a decoder is built for: an ITF of
// one digit pair (start, pair, stop) is judged and read, and the same row
// without its last bar is refused untouched.
TEST(OnedSingleRow, SeventeenSegmentsReachTheDecoder)
{
    // zint -b 3 -d 12, one module 3 px.
    const std::vector<int> modules = {1, 1, 1, 1, 3, 1, 1, 3, 1, 1, 1, 1, 3, 3, 3, 1, 1};
    CImageParameters params;
    params.setBarcodeFormat(static_cast<int>(BF_ITF));
    // The row is tried once whole, with 17 segments, and once without its final bar, with 16.
    for (std::size_t n : {modules.size(), modules.size() - 1}) {
        std::vector<int> widths;
        for (std::size_t i = 0; i < n; ++i)
            widths.push_back(3 * modules[i]);
        std::vector<SegmentInfo> segments;
        int total = 0;
        RowToSegmentsForExtractedLines(widths, segments, total, 10);
        DecodeUnitSettings settings;
        settings.formats = BF_ITF;
        // The scores 3 and 4 are a baseline: a decoder that ran and read the row raises the
        // forward score above 3, while a refused row leaves it at 3.
        std::vector<OnedFormatInfo> candidates = {Entry(3, 4, BF_ITF)};
        const VTRef<zxing::Result> read =
            decodeOneD(segments, total, &params, false, nullptr, {}, false, candidates, settings, 10);
        ASSERT_FALSE(candidates.empty());
        if (n == 17) {
            EXPECT_GT(candidates[0].directionScore[0], 3);
            ASSERT_TRUE(read);
            // Between the four start and three stop elements, the pair's bars run 3 1 1 1 3, which
            // is the digit 1, and its spaces 1 3 1 1 3, which is the digit 2.
            EXPECT_EQ(read->getText(), "12");
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(candidates.size(), 1u);
            EXPECT_EQ(candidates[0].directionScore[0], 3);
        }
    }
}

// Width lists in their own units are left to the DataBar rows: the other
// formats are not tried and their evidence stays as it was.
TEST(OnedSingleRow, ScaledWidthListsSkipTheLinearFormats)
{
    // Thirty-one widths are well above the minimum of seventeen, so the row's length cannot be why
    // it is not read.
    std::vector<int> widths;
    for (int i = 0; i < 31; ++i)
        widths.push_back(i % 4 + 1);
    std::vector<SegmentInfo> segments;
    int total = 0;
    RowToSegmentsForExtractedLines(widths, segments, total, 100);
    DecodeUnitSettings settings;
    settings.formats = BF_CODE_128 | BF_CODE_39 | BF_EAN_13;
    std::vector<OnedFormatInfo> candidates = {Entry(0, 0, BF_CODE_128), Entry(5, 6, BF_CODE_39)};
    CImageParameters params;
    // Both directions share one candidate list, so evidence added in either pass would still show
    // in the checks below. The missing result alone would not prove that the formats were skipped,
    // since made-up widths may fail to decode anyway.
    for (bool reversed : {false, true})
        EXPECT_FALSE(
            decodeOneD(segments, total, &params, false, nullptr, {}, reversed, candidates, settings, 100));
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].directionScore[0], 0);
    EXPECT_EQ(candidates[0].directionScore[1], 0);
    EXPECT_EQ(candidates[1].directionScore[1], 6);
}

// A deblurred row carries no run-time formats of its own: the decode settings
// decide between the plain and the Full ASCII reading, and the result is
// named after the reading its text took.
TEST(OnedSingleRow, Code39RowsReadAndNameAsTheSettingsAsk)
{
    // Both symbols carry the same Code 39 characters. In Full ASCII, /L stands for a comma, +Z for
    // z and %W for a backtick, so 9/LR8+ZZ%W reads as 9,R8zZ`. Only the settings pick the reading:
    // Full ASCII wins when both are enabled, and enabling Code 32 as well leaves this row a plain
    // Code 39.
    const struct {
        int zintType;
        const char* data;
        std::uint64_t formats;
        const char* text;
        std::uint64_t format;
    } rows[] = {
        {9, "9,R8zZ`", BF_CODE_39_EXTENDED, "9,R8zZ`", BF_CODE_39_EXTENDED},
        {9, "9,R8zZ`", BF_CODE_39 | BF_CODE_39_EXTENDED, "9,R8zZ`", BF_CODE_39_EXTENDED},
        {8, "9/LR8+ZZ%W", BF_CODE_39, "9/LR8+ZZ%W", BF_CODE_39},
        {8, "9/LR8+ZZ%W", BF_CODE_39 | BF_CODE_32, "9/LR8+ZZ%W", BF_CODE_39},
    };
    for (const auto& r : rows) {
        std::vector<int> widths;
        for (int m : onedtest::ZintModuleRuns(r.zintType, r.data))
            widths.push_back(3 * m);
        std::vector<SegmentInfo> segments;
        int total = 0;
        RowToSegmentsForExtractedLines(widths, segments, total, 10);
        DecodeUnitSettings settings;
        settings.formats = r.formats;
        // Neither earlier evidence nor image parameters are supplied, so the formats in the
        // settings are all that steers the decode.
        std::vector<OnedFormatInfo> candidates;
        const VTRef<zxing::Result> read =
            decodeOneD(segments, total, nullptr, false, nullptr, {}, false, candidates, settings, 10);
        ASSERT_TRUE(read) << r.data << " " << std::hex << r.formats;
        EXPECT_EQ(read->getText(), r.text) << std::hex << r.formats;
        EXPECT_EQ(static_cast<std::uint64_t>(read->getBarcodeFormat()), r.format) << r.data << " " << std::hex
                                                                                 << r.formats;
    }
}

}  // namespace
