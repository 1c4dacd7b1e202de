/*
 * Checks the table-driven parts of the Data Matrix decoder without printing a symbol: the size
 * table, the split of raw codewords into blocks, and the parser that turns data codewords into
 * text. Inputs are short codeword lists written by hand or computed from the encoding formulas, so
 * each expected value can be worked out on paper. The helper parse() maps a failed decode to
 * "<null>", which lets text and failure cases use the same comparison.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "twod/datamatrix/DMVersion.h"
#include "twod/datamatrix/DataBlock.h"
#include "twod/datamatrix/DecodedBitStreamParser.h"

using namespace zxing;
using namespace zxing::datamatrix;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;

namespace {
// Takes ints so that tests can list computed values without casts; each one is cut to its low 8
// bits.
VTArrayRef<std::uint8_t> bytes(const std::vector<int>& values)
{
    VTArrayRef<std::uint8_t> out(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        out[static_cast<int>(i)] = static_cast<std::uint8_t>(values[i]);
    return out;
}

// Since each codeword equals its own index, a block entry shows directly which raw position it
// came from. Values wrap from index 256 on.
VTArrayRef<std::uint8_t> counting(int n)
{
    VTArrayRef<std::uint8_t> out(n);
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(i);
    return out;
}

// Base 256 codeword of a byte at its 1-based stream position.
int randomize255(int value, int position)
{
    // The latch 231 is codeword 1, so the length byte sits at position 2: a length of 0 becomes 0
    // + 298 % 255 + 1 = 44.
    return (value + (149 * position) % 255 + 1) % 256;
}

std::string parse(const std::vector<int>& codewords)
{
    VTRef<DecoderResult> result = DecodedBitStreamParser::decode(bytes(codewords));
    return result ? result->getText() : std::string("<null>");
}
}  // namespace

TEST(DataMatrixTablesTest, SizeLookup)
{
    EXPECT_EQ(N_VERSIONS, 48);
    VTRef<DMVersion> smallest = DMVersion::getVersionForDimensions(10, 10);
    ASSERT_TRUE(smallest);
    EXPECT_EQ(smallest->getVersionNumber(), 1);
    EXPECT_EQ(smallest->getTotalCodewords(), 8);

    VTRef<DMVersion> largest = DMVersion::getVersionForDimensions(144, 144);
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->getVersionNumber(), 24);
    EXPECT_EQ(largest->getTotalCodewords(), 2178);
    EXPECT_EQ(largest->getECBlocks()->getECBlocks().size(), 2u);
    // A private copy, not the shared table entry.
    EXPECT_NE(largest.get(), DMVersion::getVersions()[23].get());

    EXPECT_EQ(DMVersion::getVersionForDimensions(8, 18)->getVersionNumber(), 25);
    EXPECT_EQ(DMVersion::getVersionForDimensions(26, 64)->getVersionNumber(), 48);
    // Rows come first, so a turned rectangle is not a known size. Unknown dimensions give null and
    // not the nearest entry.
    EXPECT_FALSE(DMVersion::getVersionForDimensions(18, 8));
    EXPECT_FALSE(DMVersion::getVersionForDimensions(9, 9));
    EXPECT_FALSE(DMVersion::getVersionForDimensions(10, 11));

    // Pairs of version number and expected region count.
    const int regions[][2] = {{10, 4}, {16, 16}, {22, 36}, {26, 2}, {35, 6}};
    for (const auto& r : regions)
        EXPECT_EQ(DMVersion::getVersions()[static_cast<std::size_t>(r[0] - 1)]->getDataRegionNumber(), r[1]) << r[0];

    // Every row's regions tile the symbol and its codewords fill the regions.
    for (const auto& v : DMVersion::getVersions()) {
        // The 2 is the border of one module on either side of each region. For 144x144 that is 144
        // / 24 = 6 both ways, so 36 regions of 22 x 22 modules, 17424 in total and 8 * 2178.
        const int down = v->getSymbolSizeRows() / (v->getDataRegionSizeRows() + 2);
        const int across = v->getSymbolSizeColumns() / (v->getDataRegionSizeColumns() + 2);
        EXPECT_EQ(down * across, v->getDataRegionNumber()) << v->getVersionNumber();
        EXPECT_EQ(down * (v->getDataRegionSizeRows() + 2), v->getSymbolSizeRows());
        const int modules = down * across * v->getDataRegionSizeRows() * v->getDataRegionSizeColumns();
        // The division rounds down because some sizes leave modules over: 12x12 has 100 data
        // modules for 12 codewords.
        EXPECT_EQ(modules / 8, v->getTotalCodewords()) << v->getVersionNumber();
    }
}

TEST(DataMatrixTablesTest, DataBlocks)
{
    VTRef<DMVersion> one = DMVersion::getVersionForDimensions(10, 10);
    auto blocks = DataBlock::getDataBlocks(counting(8), one.get());
    ASSERT_EQ(blocks.size(), 1u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(blocks[0]->getCodewords()[i], i);

    VTRef<DMVersion> two = DMVersion::getVersionForDimensions(52, 52);
    blocks = DataBlock::getDataBlocks(counting(288), two.get());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1]->getCodewords()[0], 1);
    // With two blocks, codeword i of block b comes from position 2 * i + b, here 2 * 101 + 0.
    EXPECT_EQ(blocks[0]->getCodewords()[101], 202);
    EXPECT_EQ(blocks[1]->getCodewords()[102], 205);  // first check codeword of block 1

    VTRef<DMVersion> largest = DMVersion::getVersionForDimensions(144, 144);
    // The remainder by 251 fits a byte and differs between positions fewer than 251 apart, so a
    // shift by a few slots shows up.
    VTArrayRef<std::uint8_t> raw(2178);
    for (int i = 0; i < 2178; ++i)
        raw[i] = static_cast<std::uint8_t>(i % 251);
    blocks = DataBlock::getDataBlocks(raw, largest.get());
    ASSERT_EQ(blocks.size(), 10u);
    EXPECT_EQ(blocks[9]->getNumDataCodewords(), 155);
    // Position 10 * 154 + 9 = 1549 ends the last full round of ten. Only blocks 0 to 7 have a
    // codeword 155, and block 7 takes the final data position 1557.
    EXPECT_EQ(blocks[9]->getCodewords()[154], 1549 % 251);
    EXPECT_EQ(blocks[7]->getCodewords()[155], 1557 % 251);
    for (int k : {0, 61}) {
        const int first = 1558 + 10 * k;
        // Check codewords go back to slot 0 for block 0, although the data stopped after block 7.
        // They begin at index 156 in the long blocks and at 155 in the short ones.
        EXPECT_EQ(blocks[0]->getCodewords()[156 + k], first % 251);
        EXPECT_EQ(blocks[8]->getCodewords()[155 + k], (first + 8) % 251);
    }

    // The raw length must match the version's total of 8 exactly; one too few or too many gives an
    // empty list.
    EXPECT_TRUE(DataBlock::getDataBlocks(counting(7), one.get()).empty());
    EXPECT_TRUE(DataBlock::getDataBlocks(counting(9), one.get()).empty());
}

TEST(DataMatrixTablesTest, AsciiCodewords)
{
    // Codewords from 130 stand for digit pairs, the pair being the value minus 130.
    EXPECT_EQ(parse({130}), "00");
    EXPECT_EQ(parse({139, 140}), "0910");
    // 235 adds 128 to the next character: 66 is 'A' (65), giving 193 or 0xc1.
    EXPECT_EQ(parse({235, 66}), "\xc1");
    EXPECT_EQ(parse({66, 129, 67, 68}), "A");          // pad ends the data
    // FNC1: first and second position give no character, elsewhere GS.
    EXPECT_EQ(parse({232, 50, 232}), "1\x1d");
    EXPECT_EQ(parse({66, 232, 50}), "A1");
    // Position is counted in codewords and not in characters: 142 already gives "12", yet 232 is
    // still second and stays silent.
    EXPECT_EQ(parse({142, 232, 50}), "121");
    EXPECT_EQ(parse({66, 67, 232, 50}), "AB\x1d" "1");
    // 236 expands to a fixed header and also appends a trailer after the last character.
    EXPECT_EQ(parse({236, 66}), "[)>\x1e" "05\x1d" "A\x1e\x04");
    EXPECT_EQ(parse({0}), "<null>");
    EXPECT_EQ(parse({242}), "<null>");
    EXPECT_EQ(parse({129}), "<null>");  // nothing decoded
}

TEST(DataMatrixTablesTest, StructuredAppendAndEciConsumeTheirArguments)
{
    // 233, sequence 2 of 3 (0x1E), file id 1, 2; then "AB".
    VTRef<DecoderResult> sa = DecodedBitStreamParser::decode(bytes({233, 0x1E, 1, 2, 66, 67}));
    ASSERT_TRUE(sa);
    EXPECT_EQ(sa->getText(), "AB");
    EXPECT_EQ(sa->getStructuredAppendSequenceNumber(), 0x12);
    EXPECT_EQ(sa->getStructuredAppendParity(), 0x0102);
    EXPECT_FALSE(DecodedBitStreamParser::decode(bytes({233, 0x1E})));

    struct Case {
        std::vector<int> codewords;
        int eci;
    };
    // The first codeword selects the form: up to 127 it stands alone, from 128 a second follows,
    // from 192 two more. The rows sit on the borders between forms; {191, 254} gives 63 * 254 +
    // 253 + 127 = 16382.
    const Case cases[] = {
        {{241, 4, 66}, 3},
        {{241, 128, 1, 66}, 127},
        {{241, 191, 254, 66}, 16382},
        {{241, 192, 1, 1, 66}, 16383},
        {{66, 241, 27, 67}, 26},
    };
    for (const Case& c : cases) {
        VTRef<DecoderResult> result = DecodedBitStreamParser::decode(bytes(c.codewords));
        ASSERT_TRUE(result) << c.eci;
        const DecoderResult* eci = result.get();
        EXPECT_EQ(eci->getECI(), c.eci);
        // An ASCII codeword is the character plus one, so this fails if the ECI takes too few or
        // too many codewords.
        EXPECT_EQ(result->getText().back(), c.codewords.back() - 1);
    }
    EXPECT_FALSE(DecodedBitStreamParser::decode(bytes({241, 0, 66})));
    EXPECT_FALSE(DecodedBitStreamParser::decode(bytes({241, 250, 254, 254, 66})));  // above 999999
}

TEST(DataMatrixTablesTest, C40TextX12AndEdifactSegments)
{
    // C40 "AB1": (14, 15, 5) -> 14*1600 + 15*40 + 5 + 1 = 23006.
    EXPECT_EQ(parse({230, 23006 / 256, 23006 % 256}), "AB1");
    // Unlatch at the start of a pair returns to ASCII.
    EXPECT_EQ(parse({230, 254, 66}), "A");
    // One codeword left after a C40 latch is ASCII.
    EXPECT_EQ(parse({230, 66}), "A");
    // Text "ab1" has the same values.
    EXPECT_EQ(parse({239, 23006 / 256, 23006 % 256}), "ab1");
    // Shift 2 value 27 is FNC1; shift 2 value 28 is invalid.
    const int fnc1 = 1 * 1600 + 27 * 40 + 3 + 1;
    EXPECT_EQ(parse({230, fnc1 / 256, fnc1 % 256}), "\x1d ");
    const int bad = 1 * 1600 + 28 * 40 + 3 + 1;
    // An invalid value rejects the whole message instead of being skipped.
    EXPECT_EQ(parse({230, bad / 256, bad % 256}), "<null>");
    // Upper shift in C40: shift 2, 30, then 'A' (14) -> 193.
    const int upper = 1 * 1600 + 30 * 40 + 14 + 1;
    EXPECT_EQ(parse({230, upper / 256, upper % 256}), "\xc1");
    // X12 CR * > : values 0, 1, 2.
    const int x12 = 0 * 1600 + 1 * 40 + 2 + 1;
    // The packed value is 43, so the first codeword is 0, which is invalid in ASCII but fine
    // inside a segment.
    EXPECT_EQ(parse({238, x12 / 256, x12 % 256}), "\r*>");
    // EDIFACT "ABC" then unlatch: 000001 000010 000011 011111.
    EXPECT_EQ(parse({240, 0x04, 0x20, 0xDF, 66}), "ABCA");
}

TEST(DataMatrixTablesTest, Base256Lengths)
{
    // Length 0: everything that remains.
    std::vector<int> all = {231, randomize255(0, 2), randomize255('x', 3), randomize255('y', 4)};
    EXPECT_EQ(parse(all), "xy");
    // A length beyond the remaining codewords fails.
    std::vector<int> longer = {231, randomize255(5, 2), randomize255('x', 3)};
    EXPECT_EQ(parse(longer), "<null>");
    // Two-codeword length: 250 * (250 - 249) + 4 = 254 bytes would be needed.
    std::vector<int> twoByte = {231, randomize255(250, 2), randomize255(4, 3), randomize255('z', 4)};
    EXPECT_EQ(parse(twoByte), "<null>");
}
