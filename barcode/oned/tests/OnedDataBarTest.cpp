/*
 * Runs the DataBar Omnidirectional, Stacked and Limited fragment decoders on single rows built
 * from zint's module runs. A row object holds the segments, the decode info and the units found.
 * The Omnidirectional helper finds the two finders first and then decodes the characters at fixed
 * distances from them, while the Limited helper takes the outer characters from one search and
 * decodes the check character between them. The units then go, in left to right order, to the
 * result step, which gives the GTIN, the linkage flag and the module widths. Other tests call the
 * checksum, the width decoder or the finder search directly, to pin their limits.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQDataBarOmnidirectionalFragmentDecoder.h"
#include "oned/KJQDatabarLimitedFragmentDecoder.h"
#include "oned/tests/DataBarRowFixtures.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// The values stand in reading order, which is not the order of their weight: on the right half the
// outside character counts 1597 times the inside one, though it comes last here.
struct OmniCharacters {
    int values[4];  // left outside, left inside, right inside, right outside
};

// Pads with leading zeros to the 13 data digits, so 1 becomes 0000000000001. Nothing is cut: a
// value of 10^13 or more would give 14 digits and no longer be valid data, so test values have to
// stay below that.
std::string DigitsOf(long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%013lld", value);
    return text;
}

// Joins the four characters into the number they encode. Each half is outside * 1597 + inside, and
// the left half is weighted by 4537077, which is 2841 * 1597, the number of values a right half
// can take. The right half therefore reads values[3] before values[2].
long long OmniValue(const OmniCharacters& c)
{
    return (c.values[0] * 1597LL + c.values[1]) * 4537077LL + c.values[3] * 1597LL + c.values[2];
}

// The six units of an Omnidirectional row: both finders found by the
// search, the characters decoded beside them.
struct OmniUnits {
    // Indices into the row's units in symbol order: outside character, finder, inside character,
    // inside character, finder, outside character. A negative entry means not found or not
    // decoded.
    int units[6] = {-1, -1, -1, -1, -1, -1};
    bool complete() const
    {
        for (int u : units)
            if (u < 0)
                return false;
        return true;
    }
};

// Both finders must be found before any character is decoded, because the characters have no marks
// of their own and are located by counting segments from a finder. If either search fails, all six
// entries stay at -1 and complete() reports it.
OmniUnits DecodeOmniRow(DataBarWidthRow& row)
{
    KJQDataBarOmnidirectionalFragmentDecoder& fragment = *DataBarOmnidirectionalFragmentDecoder;
    OmniUnits out;
    std::vector<int> left, right, extra;
    if (!fragment.FindStartOrEnd(row.info, 0, row.Last(), left, extra, true, false) ||
        !fragment.FindStartOrEnd(row.info, 0, row.Last(), right, extra, false, false))
        return out;
    out.units[1] = left.front();
    out.units[4] = right.front();
    const int leftFrom = row.Unit(out.units[1]).startIdx;
    const int leftTo = row.Unit(out.units[1]).endIdx;
    const int rightFrom = row.Unit(out.units[4]).startIdx;
    const int rightTo = row.Unit(out.units[4]).endIdx;
    // A character has eight elements and touches its finder, so it starts 8 segments before the
    // finder's first or 1 after its last. With the left finder at segments 10 to 14, the outside
    // character is 2 to 9 and the inside one 15 to 22. The last argument is the position in the
    // symbol.
    out.units[0] = row.DecodeAt(fragment, leftFrom - 8, 8, 0);
    out.units[2] = row.DecodeAt(fragment, leftTo + 1, 8, 2);
    out.units[3] = row.DecodeAt(fragment, rightFrom - 8, 8, 3);
    out.units[5] = row.DecodeAt(fragment, rightTo + 1, 8, 5);
    return out;
}

TEST(OnedDataBar, OmnidirectionalRowsOfZintGiveTheirCharactersAndGtin)
{
    // Character values at the ends of every group (outside 0/161/961/2015/2715,
    // inside 0/336/1036/1516); left outside values from 2015 on need the linkage.
    const std::vector<OmniCharacters> cases = {
        {{0, 0, 0, 0}},        {{160, 335, 336, 161}}, {{961, 1035, 1036, 960}}, {{1379, 1516, 1596, 2014}},
        {{1000, 1515, 1515, 2015}}, {{12, 800, 1200, 2714}}, {{1111, 400, 20, 2715}}, {{77, 1596, 335, 2840}},
    };
    // The values go through zint as a GTIN and must come back unchanged, so this checks the
    // arithmetic of OmniValue and the character tables together. The left outside value stays
    // below 1380 in these cases, which keeps the number under 10^13 and the linkage clear.
    for (const OmniCharacters& c : cases) {
        const std::string data = DigitsOf(OmniValue(c));
        SCOPED_TRACE(data);
        for (double ppm : {3.0, 4.5}) {
            DataBarWidthRow row(BF_GS1_DATABAR_OMNIDIRECTIONAL, DataBarModuleRuns(29, data), ppm, 0.1, 7);
            const OmniUnits units = DecodeOmniRow(row);
            ASSERT_TRUE(units.complete());
            // Maps the four characters to their places among the six units; 1 and 4 are the
            // finders.
            const int positions[4] = {0, 2, 3, 5};
            int portions = 0;
            for (int k = 0; k < 4; ++k) {
                // For a character, charIdx is its value and value is its share of the checksum;
                // for a finder, value is the finder's number.
                const OnedPattern& p = row.Unit(units.units[positions[k]]).candidates[0];
                EXPECT_EQ(c.values[k], p.charIdx) << "position " << positions[k];
                portions += p.value;
            }
            // The pair number runs from 0 to 80, but the checksum has 79 values, so one is taken
            // off above 8 and another above 72. Pair 80 thus stands for 78 and pair 9 for 8.
            const int finderPair = 9 * row.Unit(units.units[1]).candidates[0].value +
                                   row.Unit(units.units[4]).candidates[0].value;
            EXPECT_EQ(finderPair - (finderPair > 8) - (finderPair > 72), portions % 79);

            std::string text;
            // Starts as the opposite of what is expected, so the check below fails if the decoder
            // leaves the flag unwritten.
            bool linkage = true;
            std::vector<int> widths;
            ASSERT_TRUE(row.Result(*DataBarOmnidirectionalFragmentDecoder,
                                   std::vector<int>(units.units, units.units + 6), text, linkage, widths));
            EXPECT_EQ(data + CheckDigitOf(data), text);
            EXPECT_FALSE(linkage);
            // The module widths run left to right as zint drew them.
            const std::vector<int> runs = DataBarModuleRuns(29, data);
            // Drops the left guard's bar and the right guard's space and bar, which leaves 42
            // widths: four characters of eight elements and two finders of five.
            EXPECT_EQ(std::vector<int>(runs.begin() + 1, runs.end() - 2), widths);
        }
    }
}

// The linkage adds 10^13 to the encoded number and has to be taken off again before the digits are
// written. The primaries include both ends of the data range, 0 and 10^13 - 1.
TEST(OnedDataBar, TheLinearRowOfACompositeCarriesTheLinkage)
{
    for (const std::string primary : {"0000000000000", "4600000000000", "9999999999999"}) {
        SCOPED_TRACE(primary);
        DataBarWidthRow row(BF_GS1_DATABAR_OMNIDIRECTIONAL,
                       DataBarModuleRuns(132, "[21]A12", "--primary=" + primary), 3.0);
        const OmniUnits units = DecodeOmniRow(row);
        ASSERT_TRUE(units.complete());
        // A linked number needs a left outside value of at least 1380, but 1380 alone does not
        // prove linkage, since 10^13 - 1 without it has the same value there. The flag is
        // therefore checked separately.
        EXPECT_GE(row.Unit(units.units[0]).candidates[0].charIdx, 1380);
        std::string text;
        bool linkage = false;
        std::vector<int> widths;
        ASSERT_TRUE(row.Result(*DataBarOmnidirectionalFragmentDecoder,
                               std::vector<int>(units.units, units.units + 6), text, linkage, widths));
        EXPECT_EQ(primary + CheckDigitOf(primary), text);
        EXPECT_TRUE(linkage);
    }
}

TEST(OnedDataBar, CheckValuesSkipTheFinderPairsNoEncoderWrites)
{
    const int values[4] = {0, 0, 0, 0};
    struct Case {
        int finderPair;
        int portion;
        bool accepted;
    };
    // Pair 8 reads 8 like pair 9; pair 72 reads 71 like pair 73.
    const Case cases[] = {{7, 7, true}, {8, 8, true}, {9, 8, true}, {9, 9, false}, {72, 71, true},
                          {73, 71, true}, {73, 72, false}, {80, 78, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finderPair);
        // The extra 79 must vanish in the modulo: for pair 9 and portion 8 the sum is 87, which
        // leaves 8, the same as 9 less the one skipped pair.
        const int portions[4] = {c.portion + 79, 0, 0, 0};
        // Old content must be replaced, not appended to, when the check succeeds.
        std::string text = "stale";
        bool linkage = true;
        EXPECT_EQ(c.accepted,
                  KJQDataBarOmnidirectionalFragmentDecoder::checkSuccess(values, portions, text, c.finderPair, linkage));
        if (c.accepted) {
            EXPECT_EQ("00000000000000", text);
            EXPECT_FALSE(linkage);
        }
    }
    // Exactly 10^13 is the linkage alone (positions 0, 2, 3, 5).
    const int linked[4] = {1380, 202, 1489, 621};
    // Portions of zero agree with finder pair 0, so from here on the outcome depends on the
    // character values alone.
    const int none[4] = {0, 0, 0, 0};
    std::string text;
    bool linkage = false;
    // The values are in reading order, so the number is (1380 * 1597 + 202) * 4537077 + 621 * 1597
    // + 1489 = 10000000000000. Taking off the linkage leaves 0.
    ASSERT_TRUE(KJQDataBarOmnidirectionalFragmentDecoder::checkSuccess(linked, none, text, 0, linkage));
    EXPECT_TRUE(linkage);
    EXPECT_EQ("00000000000000", text);
    // One less is the largest value without it.
    const int below[4] = {1380, 202, 1488, 621};
    ASSERT_TRUE(KJQDataBarOmnidirectionalFragmentDecoder::checkSuccess(below, none, text, 0, linkage));
    EXPECT_FALSE(linkage);
    EXPECT_EQ("99999999999997", text);
    // The data digits end at 10^13 - 1 with the linkage too; beyond that
    // the characters are a misread.
    const int topLinked[4] = {2760, 404, 1380, 1243};
    ASSERT_TRUE(KJQDataBarOmnidirectionalFragmentDecoder::checkSuccess(topLinked, none, text, 0, linkage));
    EXPECT_TRUE(linkage);
    EXPECT_EQ("99999999999997", text);
    // One more than the case above, exactly 2 * 10^13. With the linkage taken off, 10^13 remains,
    // which does not fit 13 digits.
    const int beyond[4] = {2760, 404, 1381, 1243};
    EXPECT_FALSE(KJQDataBarOmnidirectionalFragmentDecoder::checkSuccess(beyond, none, text, 0, linkage));
}

// Outside characters measured a module long or short are corrected by one
// module; two modules fail.
TEST(OnedDataBar, OutsideCharactersTolerateOneModule)
{
    const std::string data = DigitsOf(OmniValue({{961, 400, 20, 2000}}));
    const std::vector<int> runs = DataBarModuleRuns(29, data);
    // The left outside character: runs 1..8 after the guard bar, segments 2..9.
    const int widen[][8] = {
        {0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, -1, 0}, {0, 0, 0, 0, 0, 0, 0, -1},
    };
    // Each change makes the character 17 or 15 modules long in a single element. The decoded
    // widths must add up to 16 again, whichever element the decoder corrects.
    for (const auto& change : widen) {
        std::vector<int> changed = runs;
        for (int e = 0; e < 8; ++e)
            changed[static_cast<size_t>(1 + e)] += change[e];
        DataBarWidthRow row(BF_GS1_DATABAR_OMNIDIRECTIONAL, changed, 4.0);
        // Segment 0 is the light margin and segment 1 the guard bar, so the character can be
        // decoded at 2 without a finder search.
        const int unit = row.DecodeAt(*DataBarOmnidirectionalFragmentDecoder, 2, 8, 0);
        ASSERT_GE(unit, 0);
        const OnedPattern& p = row.Unit(unit).candidates[0];
        int modules = 0;
        for (int e = 0; e < 8; ++e)
            modules += p.widths[e];
        EXPECT_EQ(16, modules);
    }
    // Widths whose elements round to 18 and 14 modules at a module of a
    // sixteenth of their sum (100), and to 17 and 15.
    struct Case {
        // Each set adds up to 1600, which makes a module 100. In the first set the four 150s round
        // to 2 modules each, giving 8 + 1 + 1 + 4 + 4 = 18; in the second the 140s round down to
        // 1, giving 14.
        int widths[8];
        bool decodes;
    };
    const Case cases[] = {
        {{150, 150, 150, 150, 100, 100, 400, 400}, false},
        {{140, 140, 140, 140, 140, 100, 400, 400}, false},
        {{150, 100, 100, 100, 200, 100, 400, 450}, true},
        {{100, 100, 100, 100, 200, 140, 440, 420}, true},
    };
    for (const Case& c : cases) {
        DataBarWidthRow row(BF_GS1_DATABAR_OMNIDIRECTIONAL, runs, 4.0);
        OnedUnit unit;
        // Position 0 is the left outside character, the same number DecodeAt is given for it
        // elsewhere.
        unit.runId = 0;
        int widths[8];
        std::copy(c.widths, c.widths + 8, widths);
        bool a = false, b = false;
        int n = 0;
        OnedUnit second;
        EXPECT_EQ(c.decodes, DataBarOmnidirectionalFragmentDecoder->DecodeFragmentInner(row.info, nullptr, widths, a,
                                                                                         b, n, unit, second));
    }
}

TEST(OnedDataBar, OmnidirectionalSearchTriesOffsetsEightToFifteen)
{
    const std::vector<int> runs = DataBarModuleRuns(29, "0001234567890");
    // Four narrow bars before the guard: bars at segments 1, 3, 5, 7, the
    // guard at 9, the left finder at 18 (a space).
    std::vector<int> padded = {1, 1, 1, 1, 1, 1, 1, 1};
    // The eight added runs fill segments 1 to 8. Their number is even, so the symbol still begins
    // with a bar and its colours are unchanged.
    padded.insert(padded.end(), runs.begin(), runs.end());
    DataBarWidthRow row(BF_GS1_DATABAR_OMNIDIRECTIONAL, padded, 4.0);
    struct Case {
        int first;  // the first bar at or after it is the offset origin
        bool found;
    };
    // Origins 1, 3, 5, 7, 9, 11 put the finder at offsets 17, 15, 13, 11, 9, 7.
    const Case cases[] = {{1, false}, {3, true}, {9, true}, {10, false}};
    // From 3 the origin is bar 3 and the finder lies 15 segments on, the last offset tried. From
    // 10 the origin moves to the next bar, 11, and the finder is 7 on, too near.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<int> units, extra;
        const bool found =
            DataBarOmnidirectionalFragmentDecoder->FindStartOrEnd(row.info, c.first, row.Last(), units, extra, true, false);
        EXPECT_EQ(c.found, found && row.Unit(units.front()).startIdx == 18);
        // In the cases that expect no finder this also catches a match at a wrong place, because
        // such a unit would have to end at segment 22 to pass.
        if (found) {
            EXPECT_EQ(1, row.Unit(units.front()).runId);
            EXPECT_EQ(22, row.Unit(units.front()).endIdx);
        }
    }
}

// Stacked symbols: the left finder is found on the top row, the right one
// on the bottom row, each behind its outside character.
TEST(OnedDataBar, StackedRowsGiveTheirGtin)
{
    for (int type : {79, 80}) {
        for (const std::string data : {"1234567890123", "0000000000001", "9876543210987"}) {
            SCOPED_TRACE(std::to_string(type) + " " + data);
            KJQDataBarOmnidirectionalFragmentDecoder& fragment = *DataBarOmnidirectionalFragmentDecoder;
            // One row object serves both symbol rows, so the units found on the top row are still
            // there when the six are joined at the end.
            DataBarWidthRow row(BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, DataBarModuleRuns(type, data, "", true), 4.0);
            int units[6] = {-1, -1, -1, -1, -1, -1};
            std::vector<int> found, extra;
            ASSERT_TRUE(fragment.FindStartOrEnd(row.info, 0, row.Last(), found, extra, true, false));
            units[1] = found.back();
            EXPECT_EQ(10, row.Unit(units[1]).startIdx);
            units[0] = row.DecodeAt(fragment, row.Unit(units[1]).startIdx - 8, 8, 0);
            // The top row's characters must be decoded before the segments are replaced below,
            // since a unit's startIdx and endIdx refer to the segments it was found on.
            units[2] = row.DecodeAt(fragment, row.Unit(units[1]).endIdx + 1, 8, 2);

            // Puts the bottom row's segments in place of the top row's; the search and the
            // character positions that follow count from this row's own start.
            row.segments = SegmentsOf(PixelRow(DataBarModuleRuns(type, data), 4.0, 0.0, 1), OnedSegmentUnit::SpanTenThousandths);
            ASSERT_TRUE(fragment.FindStartOrEnd(row.info, 0, row.Last(), found, extra, false, false));
            // The vector is reused from the first search, so the newest entry is taken from its
            // end.
            units[4] = found.back();
            EXPECT_EQ(4, row.Unit(units[4]).runId);
            units[3] = row.DecodeAt(fragment, row.Unit(units[4]).startIdx - 8, 8, 3);
            units[5] = row.DecodeAt(fragment, row.Unit(units[4]).endIdx + 1, 8, 5);
            for (int u : units)
                ASSERT_GE(u, 0);
            std::string text;
            bool linkage = true;
            std::vector<int> widths;
            ASSERT_TRUE(row.Result(fragment, std::vector<int>(units, units + 6), text, linkage, widths));
            EXPECT_EQ(data + CheckDigitOf(data), text);
            EXPECT_FALSE(linkage);
        }
    }
}

// Limited: the whole symbol from one window, then the check character.
struct LimitedOutcome {
    // found and decoded are separate so that a test can tell a rejected window from one whose
    // check character or final result failed. leftValue is set as soon as the window is found.
    bool found = false;
    bool decoded = false;
    std::string text;
    bool linkage = false;
    int leftValue = -1;
    std::vector<int> widths;
};

// Unlike the Omnidirectional search, one call on the start side yields both outer characters. The
// check character is the 14 elements right after the left one, and the three units must be passed
// on in the order left, check, right.
LimitedOutcome DecodeLimitedRow(DataBarWidthRow& row)
{
    KJQDatabarLimitedFragmentDecoder& fragment = *DatabarLimitedFragmentDecoder;
    LimitedOutcome out;
    fragment.GetPatternTab(row.table, false, false);
    std::vector<int> left, right;
    out.found = fragment.FindStartOrEnd(row.info, 0, row.Last(), left, right, true, false);
    if (!out.found)
        return out;
    const int leftUnit = left.front();
    const int rightUnit = right.front();
    out.leftValue = row.Unit(leftUnit).candidates[0].charIdx;
    const int check = row.DecodeAt(fragment, row.Unit(leftUnit).endIdx + 1, 14, 0);
    if (check < 0)
        return out;
    out.decoded = row.Result(fragment, {leftUnit, check, rightUnit}, out.text, out.linkage, out.widths);
    return out;
}

TEST(OnedDataBar, LimitedRowsOfZintGiveTheirGtin)
{
    struct Case {
        int type;
        std::string primary;
        bool linkage;
    };
    const std::vector<Case> cases = {
        {30, "0000000000000", false}, {30, "0000000000001", false}, {30, "1234567890123", false},
        {30, "1999999999999", false}, {30, "0400000000000", false}, {133, "0000000000000", true},
        {133, "1999999999999", true}, {133, "0987654321098", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primary);
        const std::vector<int> runs = c.type == 30 ? DataBarModuleRuns(30, c.primary)
                                                   : DataBarModuleRuns(133, "[21]A1", "--primary=" + c.primary);
        for (double ppm : {2.5, 4.0}) {
            DataBarWidthRow row(BF_GS1_DATABAR_LIMITED, runs, ppm, 0.1, 3);
            const LimitedOutcome out = DecodeLimitedRow(row);
            ASSERT_TRUE(out.found);
            ASSERT_TRUE(out.decoded);
            EXPECT_EQ(c.primary + CheckDigitOf(c.primary), out.text);
            EXPECT_EQ(c.linkage, out.linkage);
            // The left character alone tells linked from plain symbols: it must stay below this
            // bound even for the largest plain primary, 1999999999999, and reach it even for a
            // linked primary of zero.
            EXPECT_EQ(c.linkage, out.leftValue >= 1000776);
            // 42 widths of the three characters, left to right.
            EXPECT_EQ(std::vector<int>(runs.begin() + 1, runs.begin() + 43), out.widths);
        }
    }
}

// With the margin as segment 0 and the guard bar as 1, the left character takes segments 2 to 15
// and the check character starts at 16. Even segments are spaces, until the colours are swapped.
TEST(OnedDataBar, LimitedWindowNeedsASpaceAtTheCheckCharacter)
{
    const std::vector<int> runs = DataBarModuleRuns(30, "1234567890123");
    DataBarWidthRow row(BF_GS1_DATABAR_LIMITED, runs, 3.0);
    EXPECT_TRUE(DecodeLimitedRow(row).decoded);
    // The same widths with bars and spaces swapped: the spans still fit,
    // the check character's first element is a bar.
    for (auto& s : row.segments)
        s.color = s.color == 255 ? 0 : 255;
    EXPECT_FALSE(DecodeLimitedRow(row).found);
    // Only the start side searches.
    DataBarWidthRow plain(BF_GS1_DATABAR_LIMITED, runs, 3.0);
    std::vector<int> left, right;
    // This row is readable, so the failure comes from the side flag and not from the widths.
    EXPECT_FALSE(DatabarLimitedFragmentDecoder->FindStartOrEnd(plain.info, 0, plain.Last(), left, right, false, false));
}

TEST(OnedDataBar, LimitedWindowEndsAtItsGuards)
{
    // zint's runs: the left guard's bar, the three characters, the right
    // guard's space and bar; then what follows on the row.
    const std::vector<int> runs = DataBarModuleRuns(30, "1234567890123");
    // One guard bar, three characters of 14 elements and the closing space and bar. The widening
    // of the last run below relies on the runs ending with that bar.
    ASSERT_EQ(45u, runs.size());
    const struct {
        const char* what;
        // Both lists are in modules and alternate in colour. What follows begins with a space, and
        // what comes before ends with one, so 6 or 1 at that place is the light gap beside the
        // guard. A list put before needs an even number of runs, or the symbol's bars and spaces
        // would swap.
        std::vector<int> after;
        std::vector<int> before;
        bool found;
    } cases[] = {
        {"light past both guards", {}, {}, true},
        {"another code past a wide margin", {6, 2, 1, 3}, {3, 1, 2, 6}, true},
        {"bars right after the right guard", {1, 2, 1, 3}, {}, false},
        {"bars right before the left guard", {}, {3, 1, 2, 1}, false},
        {"a wide bar for the right guard", {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> row = c.before;
        row.insert(row.end(), runs.begin(), runs.end());
        row.insert(row.end(), c.after.begin(), c.after.end());
        // Picks out the last case by its empty lists and expected failure, and makes the right
        // guard's bar 4 modules wide. Any further case with empty lists that should fail would be
        // widened here too.
        if (c.after.empty() && c.before.empty() && !c.found)
            row[row.size() - 1] = 4;
        DataBarWidthRow made(BF_GS1_DATABAR_LIMITED, row, 3.0);
        const LimitedOutcome out = DecodeLimitedRow(made);
        EXPECT_EQ(c.found, out.found);
        if (c.found) {
            EXPECT_EQ("12345678901231", out.text);
        }
    }
}

}  // namespace
