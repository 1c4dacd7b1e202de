#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "classification/DataBarPatternTables.h"
#include "falvex/BarcodeFormats.h"
#include "oned/tests/DataBarRowFixtures.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// zint data and the encodation method bits it takes after the linkage bit.
struct MethodCase {
    std::string data;
    std::string method;
};

TEST(OnedDataBarExpanded, RowsOfZintGiveTheirElementString)
{
    const std::vector<MethodCase> cases = {
        {"[01]12345678901231", "1"},
        {"[01]42345678901232[10]ABC123", "1"},
        {"[21]abc-123", "00"},
        {"[10]12345[21]XY/z", "00"},
        {"[01]90012345678908[3103]001750", "0100"},
        {"[01]90012345678908[3202]009999", "0101"},
        {"[01]90012345678908[3203]001234", "0101"},
        {"[01]90012345678908[3922]1234", "01100"},
        {"[01]90012345678908[3932]978123", "01101"},
        {"[01]90012345678908[3103]012345[11]100224", "0111000"},
        {"[01]90012345678908[3202]001234[13]100224", "0111011"},
        {"[01]90012345678908[3101]012345[15]991231", "0111100"},
        {"[01]90012345678908[3205]000567[17]250101", "0111111"},
        {"[01]90012345678908[3102]012345", "0111000"},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.data);
        const std::vector<int> runs = DataBarModuleRuns(31, c.data);
        ASSERT_GT(runs.size(), 20u);
        const int elements = RowElements(runs);
        for (double ppm : {3.0, 4.0}) {
            DataBarWidthRow row(BF_GS1_DATABAR_EXPANDED, runs, ppm, 0.1, 5);
            const ExpandedOutcome out = DecodeExpandedRow(row, elements);
            ASSERT_TRUE(out.assembled);
            EXPECT_EQ(symboltools::gs1ElementString(c.data), out.text);
            EXPECT_FALSE(out.linkage);
            EXPECT_EQ("0" + c.method, out.firstBits.substr(0, c.method.size() + 1));
            EXPECT_EQ(std::vector<int>(runs.begin() + 1, runs.begin() + 1 + elements), out.widths);
        }
    }
}

TEST(OnedDataBarExpanded, TheFirstDataBitIsTheLinkage)
{
    const std::string data = "[01]90012345678908[3103]001750";
    const std::vector<int> runs = DataBarModuleRuns(31, data);
    DataBarWidthRow row(BF_GS1_DATABAR_EXPANDED, runs, 3.0);
    ExpandedOutcome out = DecodeExpandedRow(row, RowElements(runs));
    ASSERT_TRUE(out.assembled);
    EXPECT_FALSE(out.linkage);
    // The checksum weighs the elements, not the values: the first data
    // character with its top bit set still passes, now linked.
    row.Unit(out.units[2]).candidates[0].charIdx |= 0x800;
    ASSERT_TRUE(row.Result(*DatabarExpandedFragmentDecoder, out.units, out.text, out.linkage, out.widths));
    EXPECT_TRUE(out.linkage);
    EXPECT_EQ(symboltools::gs1ElementString(data), out.text);
    // A changed check character fails the symbol.
    row.Unit(out.units[0]).candidates[0].charIdx += 1;
    EXPECT_FALSE(row.Result(*DatabarExpandedFragmentDecoder, out.units, out.text, out.linkage, out.widths));
}

// The first data character says how long the symbol is: a variable-length
// method by its parity and over-14 bits (check character included), a
// fixed-length one by filling its characters exactly. A symbol whose data
// claim another length is a stretch of some other symbol, even when its
// check character and finders pass; the checksum weighs the elements, so
// a changed value keeps it passing.
TEST(OnedDataBarExpanded, TheDataMustClaimTheSymbolsLength)
{
    const std::vector<MethodCase> cases = {
        {"[10]12", "00"},
        {"[21]abc-123", "00"},
        {"[10]12345[21]XY/z", "00"},
        {"[10]1ABCDEF;:/1234567[21]ZX-9876/ab", "00"},
        {"[01]12345678901231", "1"},
        {"[01]42345678901232[10]ABC123", "1"},
        {"[01]42345678901232[21]A1B2C3D4E5F6G7H8[10]XYZ", "1"},
        {"[01]90012345678908[3922]1234", "01100"},
        {"[01]90012345678908[3932]978123456789012", "01101"},
        {"[21]abcdefghijklmnopqrs", "00"},
        {"[21]abcdefghijklmnopqrst", "00"},
    };
    const auto setBits = [](int value, int from, const std::string& bits) {
        for (size_t b = 0; b < bits.size(); ++b) {
            const int mask = 1 << (11 - from - static_cast<int>(b));
            value = bits[b] == '1' ? value | mask : value & ~mask;
        }
        return value;
    };
    for (const MethodCase& c : cases) {
        const std::vector<int> runs = DataBarModuleRuns(31, c.data);
        DataBarWidthRow row(BF_GS1_DATABAR_EXPANDED, runs, 3.0, 0.1, 7);
        ExpandedOutcome out = DecodeExpandedRow(row, RowElements(runs));
        const size_t characters = out.units.size() - (out.units.size() + 1) / 3;
        SCOPED_TRACE(c.data + ", " + std::to_string(characters) + " characters");
        ASSERT_TRUE(out.assembled);
        ASSERT_EQ("0" + c.method, out.firstBits.substr(0, c.method.size() + 1));
        EXPECT_EQ(symboltools::gs1ElementString(c.data), out.text);
        int& value = row.Unit(out.units[2]).candidates[0].charIdx;
        const int kept = value;
        const int field = static_cast<int>(c.method.size()) + 1;
        for (const char* claim : {"00", "01", "10", "11"}) {
            value = setBits(kept, field, claim);
            const bool odd = claim[0] == '1', over14 = claim[1] == '1';
            EXPECT_EQ(odd == (characters % 2 == 1) && over14 == (characters > 14),
                      row.Result(*DatabarExpandedFragmentDecoder, out.units, out.text, out.linkage, out.widths))
                << claim;
        }
        // Read as a fixed-length method, data of another length are refused.
        const std::pair<const char*, size_t> fixedMethods[] = {
            {"0100", 6}, {"0101", 6}, {"0111000", 8}, {"0111111", 8}};
        for (const auto& fixed : fixedMethods) {
            if (fixed.second == characters)
                continue;
            value = setBits(kept, 1, fixed.first);
            EXPECT_FALSE(row.Result(*DatabarExpandedFragmentDecoder, out.units, out.text, out.linkage, out.widths))
                << fixed.first;
        }
        value = kept;
    }
}

TEST(OnedDataBarExpanded, CompositeRowsCarryTheLinkage)
{
    const std::string data = "[01]90012345678908[3103]001750";
    const std::vector<int> runs = DataBarModuleRuns(134, "[21]AB1", "--primary=" + data);
    DataBarWidthRow row(BF_GS1_DATABAR_EXPANDED, runs, 3.0);
    const ExpandedOutcome out = DecodeExpandedRow(row, RowElements(runs));
    ASSERT_TRUE(out.assembled);
    EXPECT_TRUE(out.linkage);
    EXPECT_EQ(symboltools::gs1ElementString(data), out.text);
}

TEST(OnedDataBarExpanded, FinderSearchFindsTheOuterFinders)
{
    const std::vector<int> runs = DataBarModuleRuns(31, "[01]90012345678908[3103]001750");
    DataBarWidthRow row(BF_GS1_DATABAR_EXPANDED, runs, 3.0);
    std::vector<int> starts, ends, extra;
    ASSERT_TRUE(DatabarExpandedFragmentDecoder->FindStartOrEnd(row.info, 0, row.Last(), starts, extra, true, false));
    const OnedUnit& first = row.Unit(starts.front());
    // A1 behind the check character, segments 10..14.
    EXPECT_EQ(10, first.startIdx);
    EXPECT_EQ(14, first.endIdx);
    EXPECT_EQ(0, first.candidates[0].value);
    EXPECT_EQ(0, first.runId);
    ASSERT_TRUE(DatabarExpandedFragmentDecoder->FindStartOrEnd(row.info, 0, row.Last(), ends, extra, false, false));
    const OnedUnit& last = row.Unit(ends.front());
    // Six characters: the third finder of A1 B2 B1 in front of the last one.
    EXPECT_EQ(10 + 2 * (5 + 8 + 8), last.startIdx);
    EXPECT_EQ(FINDER_PATTERN_SEQUNECE[1][2], last.candidates[0].value);
}

TEST(OnedDataBarExpanded, ElementStringsOfKnownBits)
{
    const auto bits = [](long long value, int length) {
        std::string text;
        for (int b = length - 1; b >= 0; --b)
            text.push_back(((value >> b) & 1) != 0 ? '1' : '0');
        return text;
    };
    const auto pair = [&bits](int d1, int d2) { return bits(11 * d1 + d2 + 8, 7); };
    // Method 0 (no compressed field), the general-purpose data from bit 5;
    // "0000" latches numeric to alphanumeric, 'A' is 32, FNC1 "01111".
    const std::string method0 = "0" "00" "00";
    const std::string lotA = pair(1, 0) + "0000" + bits(32, 6) + "01111";
    // GTIN 9 + 001 234 567 890 in four 10-bit groups.
    const std::string gtin = bits(1, 10) + bits(234, 10) + bits(567, 10) + bits(890, 10);
    struct Case {
        std::string bits;
        bool ok;
        std::string text;
    };
    const std::vector<Case> cases = {
        // 0101 with w = 10000: AI 3203 with 000000.
        {"0" + std::string("0101") + gtin + bits(10000, 15), true, "01" "90012345678908" "3203000000"},
        {"0" + std::string("0101") + gtin + bits(9999, 15), true, "01" "90012345678908" "3202009999"},
        // Date numbers 38400 to 38783 carry no date.
        {"0" + std::string("0111000") + gtin + bits(312345, 20) + bits(38400, 16), true, "01" "90012345678908" "3103012345"},
        {"0" + std::string("0111001") + gtin + bits(312345, 20) + bits(38783, 16), true, "01" "90012345678908" "3203012345"},
        {"0" + std::string("0111110") + gtin + bits(100000, 20) + bits(5 * 384 + 2 * 32 + 7, 16), true,
         "01" "90012345678908" "3101000000" "17050307"},
        // Too short for the method.
        {"0" + std::string("0100") + gtin, false, ""},
        {"0" + std::string("1") + "00" + bits(9, 4) + gtin.substr(0, 30), false, ""},
        // Each field opens with an AI, also after an FNC1 in alphanumeric mode.
        {method0 + pair(1, 0) + pair(1, 2), true, "1012"},
        {method0 + lotA + pair(2, 1) + pair(1, 2), true, "10A\x1d" "2112"},
        {method0 + lotA + pair(4, 10) + pair(2, 1), false, ""},
        // Not a field that opens with an AI after the FNC1; as an explicit
        // latch to numeric and "0100001", the same bits read AI 23.
        {method0 + lotA + "0000" + bits(33, 6), true, "10A\x1d" "23"},
        {method0 + "0000" + bits(32, 6) + bits(33, 6), false, ""},
        {method0, false, ""},
        // A 10-bit group of 1000 or more gives four digits.
        {"0" + std::string("1") + "00" + bits(1, 4) + bits(1000, 10) + bits(0, 30), true, "01" "11000000000000" "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        std::string text;
        EXPECT_EQ(c.ok, KJQDatabarExpandedFragmentDecoder::GetElementString(text, c.bits));
        if (c.ok) {
            EXPECT_EQ(c.text, text);
        }
    }
}

}  // namespace
