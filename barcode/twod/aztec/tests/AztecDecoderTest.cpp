#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/AztecModeMessage.h"
#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"
#include "testsupport/StructuredAppendCase.h"
#include "twod/aztec/Decoder.h"

using namespace zxing;
using namespace zxing::aztec;
using symboltools::Grid;
using symboltools::ModeMessage;
using symboltools::readModeMessage;
using veltrosan::VTRef;

namespace {

Grid zintGrid(const std::string& options, const std::string& data)
{
    return symboltools::parseZintDump(
        symboltools::run("zint --dump " + options + " -d " + symboltools::shellQuote(data)));
}

VTRef<DecoderResult> decodeGrid(const Grid& grid, int* confidence = nullptr, int dataOverride = 0)
{
    const ModeMessage mode = readModeMessage(grid);
    VTRef<AztecSamplerResult> sampled(new AztecSamplerResult(symboltools::toBitMatrix(grid), mode.compact,
                                                             dataOverride ? dataOverride : mode.dataCodewords,
                                                             mode.layers));
    return AztecDecode(sampled, confidence);
}

std::string makeMessage(int length, unsigned seed)
{
    // Upper, lower, mixed, punctuation and digit characters and a few bytes
    // that only Binary Shift carries.
    static const std::string alphabet = "ABCXYZ abcxyz 0123456789 .,:!?[]{}@\\^_|~\r\n\x01\x7f\xe9\xff";
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < length; ++i)
        text += alphabet[random() % alphabet.size()];
    return text;
}

// Latin-1 text as zint wants it on its command line.
std::string toUtf8(const std::string& latin1)
{
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

TEST(AztecDecoderTest, CompactAndFullSymbolsOfEverySize)
{
    for (int version = 1; version <= 36; ++version) {
        const bool compact = version <= 4;
        const int layers = compact ? version : version - 4;
        const int bits = compact ? Decoder::NB_BITS_COMPACT[layers] : Decoder::NB_BITS[layers];
        // About a third of the capacity, so every layer carries data.
        const std::string message = makeMessage(std::max(4, bits / 30), static_cast<unsigned>(version));
        Grid grid = zintGrid("-b 92 --vers=" + std::to_string(version), toUtf8(message));
        ASSERT_FALSE(grid.empty()) << version;
        const ModeMessage mode = readModeMessage(grid);
        ASSERT_EQ(mode.compact, compact) << version;
        ASSERT_EQ(mode.layers, layers) << version;
        int confidence = -1;
        VTRef<DecoderResult> result = decodeGrid(grid, &confidence);
        ASSERT_TRUE(result) << "version " << version;
        EXPECT_EQ(result->getText(), message) << "version " << version;
        const int total = compact ? Decoder::NB_DATABLOCK_COMPACT[layers] : Decoder::NB_DATABLOCK[layers];
        EXPECT_EQ(result->getCodewordsNum(), total);
        EXPECT_EQ(result->getErrorsCorrected(), 0);
        EXPECT_GT(confidence, 0);
        EXPECT_LE(confidence, 100);
    }
}

TEST(AztecDecoderTest, DamagedModulesAreCorrected)
{
    const std::string message = "DAMAGE TEST 123 abc";
    for (const char* version : {"2", "6"}) {
        Grid grid = zintGrid(std::string("-b 92 --vers=") + version, message);
        // Flip two modules in the outermost layer.
        grid[0][3] = !grid[0][3];
        grid[grid.size() - 1][5] = !grid[grid.size() - 1][5];
        VTRef<DecoderResult> result = decodeGrid(grid);
        ASSERT_TRUE(result) << version;
        EXPECT_EQ(result->getText(), message);
        EXPECT_GE(result->getErrorsCorrected(), 1);
    }
}

TEST(AztecDecoderTest, TwoDamagedCodewordsUnderThreeCheckWordsNeverReadAsOtherText)
{
    // A one-layer full symbol of 18 data and 3 check words corrects one
    // codeword; two damaged ones must fail, not become another message.
    const std::string message = "qGdkbjkJ/iX0S:";
    const Grid clean = zintGrid("-b 92 --vers=5", message);
    ASSERT_EQ(clean.size(), 19u);
    const ModeMessage mode = readModeMessage(clean);
    ASSERT_EQ(mode.dataCodewords, 18);
    ASSERT_EQ(Decoder::NB_DATABLOCK[1], 21);
    VTRef<DecoderResult> read = decodeGrid(clean);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->getText(), message);
    // Pairs of modules of the outer data layer, top and bottom rows, in
    // codewords apart from each other.
    for (int a = 0; a < 19; a += 2) {
        for (int b = 0; b < 19; b += 3) {
            Grid damaged = clean;
            damaged[0][a] = !damaged[0][a];
            damaged[18][b] = !damaged[18][b];
            VTRef<DecoderResult> result = decodeGrid(damaged);
            if (result) {
                EXPECT_EQ(result->getText(), message) << "top " << a << ", bottom " << b;
            }
        }
    }
}

TEST(AztecDecoderTest, NoCheckCodewordsFails)
{
    Grid grid = zintGrid("-b 92 --vers=1", "AB");
    EXPECT_TRUE(decodeGrid(grid));
    EXPECT_FALSE(decodeGrid(grid, nullptr, Decoder::NB_DATABLOCK_COMPACT[1]));
}

TEST(AztecDecoderTest, Runes)
{
    for (int rune : {0, 1, 25, 127, 200, 255}) {
        Grid grid = zintGrid("-b 128", std::to_string(rune));
        ASSERT_EQ(grid.size(), 11u);
        VTRef<AztecSamplerResult> sampled(new AztecSamplerResult(symboltools::toBitMatrix(grid), true, 0, 0));
        VTRef<DecoderResult> result = AztecDecode(sampled, nullptr);
        ASSERT_TRUE(result) << rune;
        EXPECT_EQ(result->getText(), std::to_string(rune));
    }
}

TEST(AztecDecoderTest, GS1AndEciFlags)
{
    VTRef<DecoderResult> gs1 = decodeGrid(zintGrid("-b 92 --gs1", "[01]09501101530003[10]AB12[21]XYZ"));
    ASSERT_TRUE(gs1);
    // The leading FNC1 is told by the symbology identifier, not by the text.
    EXPECT_EQ(gs1->getText(), "0109501101530003" "10AB12\x1d" "21XYZ");
    EXPECT_EQ(gs1->getSymbologyIdentifier(), "]z1");

    struct Case {
        int eci;
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {7, "\xd0\x96 ok", "\xb6 ok"},
        {26, "\xe2\x82\xac", "\xe2\x82\xac"},
        {899, "AB", "AB"},
        {123456, "AB", "AB"},
    };
    for (const Case& c : cases) {
        VTRef<DecoderResult> result = decodeGrid(zintGrid("-b 92 --eci=" + std::to_string(c.eci), c.utf8));
        ASSERT_TRUE(result) << c.eci;
        EXPECT_EQ(result->getText(), c.bytes) << c.eci;
        const DecoderResult* eci = result.get();
        ASSERT_EQ(eci->getECIDesignators().size(), 1u) << c.eci;
        EXPECT_EQ(eci->getECI(), c.eci);
        EXPECT_EQ(eci->getECIDesignators()[0].textOffset, 0);
    }
}

TEST(AztecDecoderTest, StructuredAppendIsReadNotText)
{
    const symboltools::StructuredAppendCase cases[] = {
        {"--structapp=1,3,ID42", "HELLO", "HELLO", 0, 3, "ID42", "]z6"},
        {"--structapp=2,3", "hello 42", "hello 42", 1, 3, "", "]z6"},
        {"--structapp=26,26,X", "LAST", "LAST", 25, 26, "X", "]z6"},
        {"", " ID42 AC", " ID42 AC", -1, -1, "", "]z0"},
    };
    for (const auto& c : cases)
        symboltools::ExpectStructuredAppend(decodeGrid(zintGrid("-b 92 " + c.options, c.data)).get(), c);
}

namespace {
// Codes written into a bit array most significant bit first.
struct Stream {
    std::vector<std::pair<int, int>> codes;  // value, bit count
    VTRef<BitArray> bits() const
    {
        int size = 0;
        for (const auto& c : codes)
            size += c.second;
        VTRef<BitArray> out(new BitArray(static_cast<std::size_t>(size)));
        int at = 0;
        for (const auto& c : codes)
            for (int b = c.second - 1; b >= 0; --b, ++at)
                if ((c.first >> b) & 1)
                    out->set(static_cast<std::size_t>(at));
        return out;
    }
};
}  // namespace

TEST(AztecDecoderTest, CharacterStreamFlagsShiftsAndBinaryRuns)
{
    // A decoder that has read a full 32-layer symbol knows a 12-bit codeword
    // size and room for long streams.
    const std::string message = makeMessage(100, 3);
    Grid grid = zintGrid("-b 92 --vers=36", toUtf8(message));
    const ModeMessage mode = readModeMessage(grid);
    Decoder decoder;
    VTRef<AztecSamplerResult> sampled(
        new AztecSamplerResult(symboltools::toBitMatrix(grid), mode.compact, mode.dataCodewords, mode.layers));
    ASSERT_TRUE(decoder.decode(sampled));

    std::string text;
    zxing::ECIDesignators designators;
    // 'A', P/S, FLG(7): reserved.
    Stream reserved{{{2, 5}, {0, 5}, {0, 5}, {7, 3}}};
    EXPECT_FALSE(decoder.getEncodedData(*reserved.bits(), text, designators));

    // 'A', P/S FLG(2) digits 1 2, 'B', P/S FLG(0), 'C'.
    text.clear();
    Stream flags{{{2, 5}, {0, 5}, {0, 5}, {2, 3}, {3, 4}, {4, 4}, {3, 5}, {0, 5}, {0, 5}, {0, 3}, {4, 5}}};
    ASSERT_TRUE(decoder.getEncodedData(*flags.bits(), text, designators));
    EXPECT_EQ(text, "AB\x1d" "C");
    ASSERT_EQ(designators.size(), 1u);
    EXPECT_EQ(designators[0].value, 12);
    EXPECT_EQ(designators[0].textOffset, 1);

    // B/S with 5-bit length 0 and 11-bit length 0: 31 bytes, then Upper again.
    text.clear();
    Stream binary{{{31, 5}, {0, 5}, {0, 11}}};
    for (int i = 0; i < 31; ++i)
        binary.codes.push_back({0xA0 + i, 8});
    binary.codes.push_back({3, 5});
    ASSERT_TRUE(decoder.getEncodedData(*binary.bits(), text, designators));
    ASSERT_EQ(text.size(), 32u);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xA0);
    EXPECT_EQ(static_cast<unsigned char>(text[30]), 0xBE);
    EXPECT_EQ(text[31], 'B');

    // U/S from Lower reads one Upper code, then Lower resumes; a latch read as
    // the shifted code does nothing.
    text.clear();
    Stream shifts{{{28, 5}, {2, 5}, {28, 5}, {3, 5}, {4, 5}, {28, 5}, {29, 5}, {5, 5}}};
    ASSERT_TRUE(decoder.getEncodedData(*shifts.bits(), text, designators));
    EXPECT_EQ(text, "aBcd");

    // M/L U/L, position B of D, then FNC1 and GS1 data: the FNC1 after the
    // structured-append header stands in first position.
    text.clear();
    designators.clear();
    Stream appended{{{29, 5}, {29, 5}, {3, 5}, {5, 5}, {0, 5}, {0, 5}, {0, 3}, {30, 5}, {2, 4}, {3, 4}}};
    Decoder::StreamMarks marks;
    ASSERT_TRUE(decoder.getEncodedData(*appended.bits(), text, designators, &marks));
    EXPECT_EQ(text, "01");
    EXPECT_EQ(marks.structuredAppend.index, 1);
    EXPECT_EQ(marks.structuredAppend.count, 4);
    EXPECT_TRUE(marks.leadingFnc1 == zxing::Fnc1Position::First);

    // FNC1 after one letter stands in second position; after two, it is GS.
    text.clear();
    Stream second{{{2, 5}, {0, 5}, {0, 5}, {0, 3}, {3, 5}, {0, 5}, {0, 5}, {0, 3}, {4, 5}}};
    ASSERT_TRUE(decoder.getEncodedData(*second.bits(), text, designators, &marks));
    EXPECT_EQ(text, "AB\x1d" "C");
    EXPECT_TRUE(marks.leadingFnc1 == zxing::Fnc1Position::Second);
    EXPECT_FALSE(marks.structuredAppend.isPresent());
}

TEST(AztecDecoderTest, StreamReadBeforeAnySymbolRunsToItsEnd)
{
    // A fresh decoder has no symbol to bound the stream by.
    Decoder decoder;
    std::string text;
    zxing::ECIDesignators designators;
    Stream letters{{{2, 5}, {3, 5}, {4, 5}}};
    ASSERT_TRUE(decoder.getEncodedData(*letters.bits(), text, designators));
    EXPECT_EQ(text, "ABC");
}

namespace {

// A symbol's codewords as the decoder reads them from its layers, and the
// module every bit of them lies on.
struct LayerCodewords {
    std::vector<int> values;
    std::vector<std::vector<std::pair<int, int>>> modules;  // [codeword][bit] = (x, y)
};

LayerCodewords layerCodewords(const Grid& grid)
{
    const ModeMessage mode = readModeMessage(grid);
    const int size = mode.layers <= 2 ? 6 : 8;
    const int count = mode.compact ? Decoder::NB_DATABLOCK_COMPACT[mode.layers] : Decoder::NB_DATABLOCK[mode.layers];
    Decoder decoder;
    VTRef<AztecSamplerResult> sampled(
        new AztecSamplerResult(symboltools::toBitMatrix(grid), mode.compact, mode.dataCodewords, mode.layers));
    LayerCodewords out;
    if (!decoder.decode(sampled))
        return out;
    const VTRef<BitArray> bits = decoder.extractBits(*symboltools::toBitMatrix(grid));
    const int skipped = static_cast<int>(bits->getSize()) - count * size;
    for (int i = 0; i < count; ++i)
        out.values.push_back(Decoder::readCode(*bits, skipped + i * size, size));
    using Modules = std::vector<std::pair<int, int>>;
    out.modules.assign(static_cast<std::size_t>(count), Modules(static_cast<std::size_t>(size)));
    // The bit a module carries is the one that changes when it is flipped.
    const int side = static_cast<int>(grid.size());
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            Grid flipped = grid;
            flipped[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)].flip();
            const VTRef<BitArray> other = decoder.extractBits(*symboltools::toBitMatrix(flipped));
            for (int k = skipped; k < static_cast<int>(bits->getSize()); ++k) {
                const auto at = static_cast<std::size_t>(k);
                if (other->get(at) != bits->get(at))
                    out.modules[static_cast<std::size_t>((k - skipped) / size)]
                               [static_cast<std::size_t>((k - skipped) % size)] = {x, y};
            }
        }
    }
    return out;
}

void flipModule(Grid& grid, const std::pair<int, int>& at)
{
    const auto x = static_cast<std::size_t>(at.first), y = static_cast<std::size_t>(at.second);
    grid[y][x] = !grid[y][x];
}

}  // namespace

TEST(AztecDecoderTest, HeavyCorrectionsUnderFourCheckWordsAreNoRead)
{
    // Two messages that differ in their last letter share the mode message
    // of a two-layer compact symbol with 4 check words. B's grid with its two
    // codewords of most differing bits read as A's lies two corrections from
    // B and three or more from A, as A misread in those other codewords
    // does. Two corrections that flip this many bits are what about one
    // misread grid in a hundred gets: that is no read of B.
    const std::string a = "EQ,T7t9P6Y-WOA B3:1k4zOCbc", b = "EQ,T7t9P6Y-WOA B3:1k4zOCbd";
    const Grid gridA = zintGrid("-b 92 --vers=2", a), gridB = zintGrid("-b 92 --vers=2", b);
    ASSERT_EQ(gridA.size(), 19u) << "zint missing";
    ASSERT_EQ(readModeMessage(gridA).dataCodewords, 36);
    ASSERT_EQ(readModeMessage(gridB).dataCodewords, 36);
    const LayerCodewords wordsA = layerCodewords(gridA), wordsB = layerCodewords(gridB);
    ASSERT_EQ(wordsA.values.size(), 40u);
    std::vector<int> differing;
    for (int i = 0; i < 40; ++i)
        if (wordsA.values[static_cast<std::size_t>(i)] != wordsB.values[static_cast<std::size_t>(i)])
            differing.push_back(i);
    ASSERT_GE(differing.size(), 5u) << "codewords of one code";
    auto bitsApart = [&](int i) {
        return __builtin_popcount(static_cast<unsigned>(wordsA.values[static_cast<std::size_t>(i)] ^
                                                        wordsB.values[static_cast<std::size_t>(i)]));
    };
    std::stable_sort(differing.begin(), differing.end(), [&](int i, int j) { return bitsApart(i) > bitsApart(j); });
    const int heavy[] = {differing[0], differing[1]};
    ASSERT_GE(bitsApart(heavy[0]) + bitsApart(heavy[1]), 4);

    Grid mixed = gridB;
    for (int i : heavy)
        for (const auto& at : wordsB.modules[static_cast<std::size_t>(i)])
            mixed[static_cast<std::size_t>(at.second)][static_cast<std::size_t>(at.first)] =
                gridA[static_cast<std::size_t>(at.second)][static_cast<std::size_t>(at.first)];
    VTRef<DecoderResult> misread = decodeGrid(mixed);
    EXPECT_FALSE(misread) << misread->getText();

    // The same two codewords one module off each are two corrections that
    // misread grids seldom get: B is read.
    Grid light = gridB;
    for (int i : heavy)
        flipModule(light, wordsB.modules[static_cast<std::size_t>(i)][0]);
    VTRef<DecoderResult> read = decodeGrid(light);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getText(), b);
    EXPECT_EQ(read->getErrorsCorrected(), 2);
}

TEST(AztecDecoderTest, SingleModulesAreStillCorrectedUnderFewCheckWords)
{
    // One module off in as many codewords as half the check words allow,
    // at every codeword: corrections that flip one bit each are read.
    struct Case {
        int version;
        std::string message;
        int checkWords;
    };
    const Case cases[] = {
        {1, "QKJ-/x+IXt", 3},
        {2, "A4mC,hX Y.p6jyfIDNp+l3cCk", 3},
        {2, "EQ,T7t9P6Y-WOA B3:1k4zOCbc", 4},
        {3, "M09bo5OGFX+HrogHqDXT4LolklZP1Fw1uPFcJnmGjrowrlL6w", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Grid clean = zintGrid("-b 92 --vers=" + std::to_string(c.version), c.message);
        ASSERT_FALSE(clean.empty()) << "zint missing";
        const ModeMessage mode = readModeMessage(clean);
        const int count = Decoder::NB_DATABLOCK_COMPACT[mode.layers];
        ASSERT_EQ(count - mode.dataCodewords, c.checkWords);
        const LayerCodewords words = layerCodewords(clean);
        ASSERT_EQ(static_cast<int>(words.modules.size()), count);
        for (int i = 0; i < count; ++i) {
            Grid damaged = clean;
            for (int k = 0; k < c.checkWords / 2; ++k)
                flipModule(damaged, words.modules[static_cast<std::size_t>((i + k * count / 2) % count)]
                                                 [static_cast<std::size_t>((i + k) % 6)]);
            VTRef<DecoderResult> result = decodeGrid(damaged);
            ASSERT_TRUE(result) << "codeword " << i;
            EXPECT_EQ(result->getText(), c.message) << "codeword " << i;
        }
    }
}

TEST(AztecDecoderTest, StreamEndsInPaddingOnlyWhenOnesFillTheLastCodeword)
{
    // A decoder that has read a full two-layer compact symbol knows 6-bit
    // codewords and room for the streams below.
    const Grid grid = zintGrid("-b 92 --vers=2", "A4mC,hX Y.p6jyfIDNp+l3cCk");
    const ModeMessage mode = readModeMessage(grid);
    Decoder decoder;
    VTRef<AztecSamplerResult> sampled(
        new AztecSamplerResult(symboltools::toBitMatrix(grid), mode.compact, mode.dataCodewords, mode.layers));
    ASSERT_TRUE(decoder.decode(sampled));

    struct Case {
        const char* name;
        Stream stream;
        bool padded;
    };
    const Case cases[] = {
        {"letters to the end", {{{2, 5}, {3, 5}}}, true},
        {"four ones after them", {{{2, 5}, {3, 5}, {15, 4}}}, true},
        {"a zero among the ones", {{{2, 5}, {3, 5}, {7, 4}}}, false},
        {"more ones than a codeword holds", {{{2, 5}, {3, 5}, {63, 6}}}, false},
        {"a latch to Digit leading past the end", {{{2, 5}, {30, 5}}}, false},
        {"U/S and a bit in Digit", {{{30, 5}, {3, 4}, {15, 4}, {1, 1}}}, true},
        {"a byte run that stops short", {{{2, 5}, {31, 5}, {3, 5}, {0x41, 8}}}, false},
        {"an ECI cut in its digits", {{{2, 5}, {0, 5}, {0, 5}, {2, 3}, {3, 4}}}, false},
    };
    for (const Case& c : cases) {
        std::string text;
        zxing::ECIDesignators designators;
        Decoder::StreamMarks marks;
        ASSERT_TRUE(decoder.getEncodedData(*c.stream.bits(), text, designators, &marks)) << c.name;
        EXPECT_EQ(marks.padded, c.padded) << c.name << ": " << text;
    }
}
