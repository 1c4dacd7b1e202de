#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"
#include "testsupport/StructuredAppendCase.h"
#include "twod/maxicode/BitMatrixParser.h"
#include "twod/maxicode/DecodedBitStreamParser.h"
#include "twod/maxicode/Decoder.h"

using namespace zxing;
using namespace zxing::maxicode;
using symboltools::Grid;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;

namespace {

Grid zintGrid(const std::string& options, const std::string& data)
{
    return symboltools::parseZintDump(
        symboltools::run("zint -b 57 --dump --esc " + options + " -d " + symboltools::shellQuote(data)), 30);
}

VTRef<DecoderResult> decodeGrid(const Grid& grid)
{
    VTRef<DecoderResult> result;
    MaxiCodeDecode(symboltools::toBitMatrix(grid), result);
    return result;
}

const std::string GS = "\x1d";
const std::string RS = "\x1e";

// Builds data codewords for the parser: a mode, structured fields written at
// their bit positions, and a message from codeword 10 (or 1) on.
struct Datawords {
    VTArrayRef<std::uint8_t> words{94};

    void setBits(const std::vector<int>& positions, int value)
    {
        const int n = static_cast<int>(positions.size());
        for (int i = 0; i < n; ++i) {
            const int bit = positions[static_cast<std::size_t>(i)] - 1;
            const int on = (value >> (n - 1 - i)) & 1;
            words[bit / 6] = static_cast<std::uint8_t>((words[bit / 6] & ~(1 << (5 - bit % 6))) | (on << (5 - bit % 6)));
        }
    }
    void message(int from, const std::vector<int>& codes)
    {
        for (std::size_t i = 0; i < codes.size(); ++i)
            words[from + static_cast<int>(i)] = static_cast<std::uint8_t>(codes[i]);
        for (int i = from + static_cast<int>(codes.size()); i < words.size(); ++i)
            words[i] = 33;  // PAD in Code Set A
    }
};

const std::vector<int> kPostCode = {33, 34, 35, 36, 25, 26, 27, 28, 29, 30, 19, 20, 21, 22, 23,
                                    24, 13, 14, 15, 16, 17, 18, 7,  8,  9,  10, 11, 12, 1,  2};
const std::vector<int> kPostCodeLength = {39, 40, 41, 42, 31, 32};
const std::vector<int> kCountry = {53, 54, 43, 44, 45, 46, 47, 48, 37, 38};
const std::vector<int> kService = {55, 56, 57, 58, 59, 60, 49, 50, 51, 52};

Datawords mode2(int postcode, int length, int country, int service)
{
    Datawords d;
    d.setBits(kPostCode, postcode);
    d.setBits(kPostCodeLength, length);
    d.setBits(kCountry, country);
    d.setBits(kService, service);
    d.words[0] = static_cast<std::uint8_t>((d.words[0] & 0x30) | 2);
    return d;
}

}  // namespace

TEST(MaxiCodeDecoderTest, StructuredCarrierMessagesFromZint)
{
    struct Case {
        std::string options;
        std::string data;
        std::string expected;
    };
    const Case cases[] = {
        {"--mode=2 --primary=152382802840001", "HELLO WORLD",
         "152382802" + GS + "840" + GS + "001" + GS + "HELLO WORLD"},
        {"--mode=2 --primary=000001234840001", "[)>\\R01\\G96TRACK\\GX",
         "[)>" + RS + "01" + GS + "96" + "000001234" + GS + "840" + GS + "001" + GS + "TRACK" + GS + "X"},
        {"--mode=3 --primary='B1050 056999'", "Parcel 7",
         "B1050 " + GS + "056" + GS + "999" + GS + "Parcel 7"},
    };
    for (const Case& c : cases) {
        Grid grid = zintGrid(c.options, c.data);
        ASSERT_EQ(grid.size(), 33u) << c.options;
        VTRef<DecoderResult> result = decodeGrid(grid);
        ASSERT_TRUE(result) << c.options;
        EXPECT_EQ(result->getText(), c.expected) << c.options;
        EXPECT_EQ(result->getDataCodewordsNum(), 94);
        EXPECT_EQ(result->getCodewordsNum(), 144);
    }
}

TEST(MaxiCodeDecoderTest, Modes4And5KeepLatin1UnderTheCLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "C");
    struct Case {
        int mode;
        std::string utf8;
        std::string latin1;
        int dataCodewords;
    };
    const Case cases[] = {
        {4, "Gr\xc3\xbc\xc3\x9f" "e \xc3\xa0\xc3\xa9 \xc3\xbf \xc2\xa9 abc ABC 123456789 {|}~", "Gr\xfc\xdf" "e \xe0\xe9 \xff \xa9 abc ABC 123456789 {|}~", 94},
        {5, "Short \xc3\x85ngstr\xc3\xb6m \\x01\\x1b", "Short \xc5ngstr\xf6m \x01\x1b", 78},
        {4, "aAAb mixed SHIFTS aAAAb", "aAAb mixed SHIFTS aAAAb", 94},
    };
    for (const Case& c : cases) {
        VTRef<DecoderResult> result = decodeGrid(zintGrid("--mode=" + std::to_string(c.mode), c.utf8));
        ASSERT_TRUE(result) << c.mode;
        EXPECT_EQ(result->getText(), c.latin1);
        EXPECT_EQ(result->getDataCodewordsNum(), c.dataCodewords);
    }
    // Raw bytes reach the C1 controls of code sets C, D and E.
    VTRef<DecoderResult> binary = decodeGrid(zintGrid("--mode=4 --binary", "A\\x80\\x89\\x8A\\x94\\x95\\x9E\\x9F\\xA0\\xFF"));
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->getText(), "A\x80\x89\x8a\x94\x95\x9e\x9f\xa0\xff");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(MaxiCodeDecoderTest, EciIsADesignatorNotText)
{
    for (int eci : {7, 26, 899, 1000, 20000}) {
        VTRef<DecoderResult> result = decodeGrid(zintGrid("--mode=4 --eci=" + std::to_string(eci), "AB"));
        ASSERT_TRUE(result) << eci;
        EXPECT_EQ(result->getText(), "AB");
        const DecoderResult* designated = result.get();
        EXPECT_EQ(designated->getECI(), eci);
    }
}

TEST(MaxiCodeDecoderTest, StructuredAppendIsReadNotText)
{
    const symboltools::StructuredAppendCase cases[] = {
        {"--mode=4 --structapp=2,3", "PART TWO", "PART TWO", 1, 3, "", "]U0"},
        {"--mode=5 --structapp=8,8", "last", "last", 7, 8, "", "]U0"},
        {"--mode=2 --primary=152382802840001 --structapp=1,2", "HELLO",
         "152382802" + GS + "840" + GS + "001" + GS + "HELLO", 0, 2, "", "]U1"},
        {"--mode=2 --primary=000001234840001 --structapp=3,4", "[)>\\R01\\G96TRACK",
         "[)>" + RS + "01" + GS + "96" + "000001234" + GS + "840" + GS + "001" + GS + "TRACK", 2, 4, "", "]U1"},
        {"--mode=4", "ALONE", "ALONE", -1, -1, "", "]U0"},
    };
    for (const auto& c : cases)
        symboltools::ExpectStructuredAppend(decodeGrid(zintGrid(c.options, c.data)).get(), c);
}

TEST(MaxiCodeDecoderTest, ErrorsAreCorrectedAndMode6IsRefused)
{
    Grid grid = zintGrid("--mode=4", "ERROR CORRECTION");
    for (std::size_t x = 0; x < 6; ++x)
        grid[0][x] = !grid[0][x];
    VTRef<DecoderResult> result = decodeGrid(grid);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "ERROR CORRECTION");
    EXPECT_GT(result->getErrorsCorrected(), 0);

    EXPECT_FALSE(decodeGrid(zintGrid("--mode=6", "PROGRAM")));
}

TEST(MaxiCodeDecoderTest, PostalCodeFields)
{
    Datawords d = mode2(1234, 9, 840, 1);
    d.message(10, {8, 9});  // "HI"
    VTRef<DecoderResult> result = DecodedBitStreamParser::decode(d.words, 2);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "000001234" + GS + "840" + GS + "001" + GS + "HI");

    Datawords empty = mode2(0, 0, 1, 2);
    empty.message(10, {1});
    result = DecodedBitStreamParser::decode(empty.words, 2);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), GS + "001" + GS + "002" + GS + "A");
}

TEST(MaxiCodeDecoderTest, CraftedBadLengthsFailCleanly)
{
    // A 15-digit postal code still formats; a longer length field is refused.
    Datawords fifteen = mode2(1073741823, 15, 999, 999);
    fifteen.message(10, {1});
    VTRef<DecoderResult> ok = DecodedBitStreamParser::decode(fifteen.words, 2);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->getText().substr(0, 15), "000001073741823");
    for (int length : {16, 40, 63}) {
        Datawords bad = mode2(1073741823, length, 999, 999);
        bad.message(10, {1});
        EXPECT_FALSE(DecodedBitStreamParser::decode(bad.words, 2)) << length;
    }

    // NS needs five more codewords inside the message.
    for (int at : {89, 90, 93}) {
        Datawords d;
        d.message(1, {});
        d.words[at] = 31;  // NS
        EXPECT_FALSE(DecodedBitStreamParser::decode(d.words, 4)) << at;
    }
    Datawords last;
    last.message(1, {});
    last.words[88] = 31;
    for (int i = 89; i < 93; ++i)
        last.words[i] = 0;
    last.words[93] = 5;
    VTRef<DecoderResult> ns = DecodedBitStreamParser::decode(last.words, 4);
    ASSERT_TRUE(ns);
    EXPECT_EQ(ns->getText(), "000000005");

    // ECI whose value codewords run past the data.
    Datawords eci;
    eci.message(1, {});
    eci.words[92] = 27;
    eci.words[93] = 0x38;
    EXPECT_FALSE(DecodedBitStreamParser::decode(eci.words, 4));
}

TEST(MaxiCodeDecoderTest, ShiftsLatchesAndPads)
{
    Datawords d;
    // Shift B 'a', 'B'; Latch B 'c' Two Shift A 'D' 'E' 'f'; Latch A 'G'.
    d.message(1, {59, 1, 2, 63, 3, 56, 4, 5, 6, 63, 7});
    VTRef<DecoderResult> result = DecodedBitStreamParser::decode(d.words, 4);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "aBcDEfG");
}
