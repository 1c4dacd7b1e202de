#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SymbolGrids.h"
#include "testsupport/ReedSolomonCheckWords.h"
#include "twod/qr/BitMatrixParser.h"
#include "twod/qr/DataMask.h"
#include "twod/qr/Decoder.h"
#include "twod/qr/FormatInformation.h"
#include "twod/qr/QRVersion.h"

// Model 1 symbols are built here: the symbol generators at hand make Model 2
// only.
namespace {

using symbolgrids::writeWord;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;
using zxing::BitMatrix;
using zxing::DecoderResult;
using zxing::qrcode::BitMatrixParser;
using zxing::qrcode::DataMask;
using zxing::qrcode::Decoder;
using zxing::qrcode::ErrorCorrectionLevel;
using zxing::qrcode::FormatInformation;
using zxing::qrcode::QRVersion;

int model1FormatWord(const ErrorCorrectionLevel& level, int mask)
{
    const int data = (level.bits() << 3) | mask;
    for (const auto& entry : FormatInformation::model1Lookup())
        if (entry[1] == data)
            return entry[0];
    return -1;
}

// A grid of the version with the format word written and the modules set
// where set(x, y) says, masked as a symbol is.
template <typename Dark>
VTRef<BitMatrix> maskedGrid(int d, int formatWord, int mask, Dark set)
{
    VTRef<BitMatrix> grid(new BitMatrix(d, d));
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x)
            if (set(x, y))
                grid->set(x, y);
    DataMask::forReference(mask).unmaskBitMatrix(*grid, static_cast<std::size_t>(d));
    for (int copy = 0; copy < 2; ++copy)
        writeWord(*grid, copy, formatWord, false);
    return grid;
}

VTArrayRef<std::uint8_t> readCodewords(const VTRef<BitMatrix>& grid)
{
    VTRef<BitMatrixParser> parser = BitMatrixParser::createBitMatrixParser(grid, true, false);
    if (!parser || !parser->readFormatInformation() || !parser->readVersion())
        return VTArrayRef<std::uint8_t>();
    return parser->readCodewords();
}

// The module (y * d + x) behind every bit of the codewords the parser reads,
// found from grids whose modules each hold one bit of their own index.
std::vector<int> moduleOfBit(int d, int formatWord, int mask)
{
    std::vector<int> modules;
    for (int plane = 0; (1 << plane) < d * d; ++plane) {
        VTArrayRef<std::uint8_t> codewords =
            readCodewords(maskedGrid(d, formatWord, mask, [&](int x, int y) { return ((y * d + x) >> plane) & 1; }));
        if (!codewords)
            return {};
        modules.resize(static_cast<std::size_t>(codewords.size()) * 8, 0);
        for (std::size_t bit = 0; bit < modules.size(); ++bit)
            if ((codewords[static_cast<int>(bit / 8)] >> (7 - bit % 8)) & 1)
                modules[bit] |= 1 << plane;
    }
    return modules;
}

struct Model1Symbol {
    VTRef<BitMatrix> grid;
    int blocks = 0;
};

// A Model 1 symbol holding text in byte mode, its blocks laid out one after
// another (data codewords, then check codewords), with `errors` codewords of
// every block changed.
Model1Symbol model1Symbol(int version, const ErrorCorrectionLevel& level, int mask, const std::string& text,
                          int errors)
{
    const QRVersion* v = QRVersion::getVersionForNumber(version, false, true);
    const auto ec = v->getECBlocksForLevel(level);
    const int blocks = ec->getECBlocks()[0]->getCount();
    const int data = ec->getECBlocks()[0]->getDataCodewords();
    const int check = ec->getECCodewords();

    std::vector<int> bits;
    auto put = [&bits](int value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bits.push_back((value >> i) & 1);
    };
    // The first codeword has four bits only: the stream starts in its low half.
    put(0, 4);
    put(4, 4);
    put(static_cast<int>(text.size()), version <= 9 ? 8 : 16);
    for (unsigned char c : text)
        put(c, 8);
    put(0, 4);
    while (bits.size() % 8 != 0)
        bits.push_back(0);
    std::vector<int> stream;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        int byte = 0;
        for (std::size_t k = 0; k < 8; ++k)
            byte = (byte << 1) | bits[i + k];
        stream.push_back(byte);
    }
    for (int pad = 0; static_cast<int>(stream.size()) < blocks * data; ++pad)
        stream.push_back(pad % 2 == 0 ? 0xEC : 0x11);

    std::vector<std::vector<int>> coded;
    for (int b = 0; b < blocks; ++b) {
        std::vector<int> part(stream.begin() + b * data, stream.begin() + (b + 1) * data);
        coded.push_back(symboltools::encode(part, check, 0x11D, 256, 0));
        for (int e = 0; e < errors; ++e)
            coded.back()[static_cast<std::size_t>((e * 11 + b) % (data + check))] ^= 0xA5;
    }
    std::vector<int> codewords;
    for (const auto& block : coded)
        codewords.insert(codewords.end(), block.begin(), block.begin() + data);
    for (const auto& block : coded)
        codewords.insert(codewords.end(), block.begin() + data, block.end());

    const int d = v->getDimensionForVersion();
    const int formatWord = model1FormatWord(level, mask);
    const std::vector<int> modules = moduleOfBit(d, formatWord, mask);
    if (modules.size() < codewords.size() * 8)
        return {};
    std::vector<bool> dark(static_cast<std::size_t>(d * d), false);
    // The top half of the first codeword is not in the symbol.
    for (std::size_t bit = 4; bit < codewords.size() * 8; ++bit)
        if ((codewords[bit / 8] >> (7 - bit % 8)) & 1)
            dark[static_cast<std::size_t>(modules[bit])] = true;
    Model1Symbol symbol;
    symbol.grid = maskedGrid(d, formatWord, mask, [&](int x, int y) { return dark[static_cast<std::size_t>(y * d + x)]; });
    symbol.blocks = blocks;
    return symbol;
}

TEST(Model1DecoderTest, LevelsOfSeveralBlocksDecodeWithErrorsInEveryBlock)
{
    const struct {
        int version;
        const ErrorCorrectionLevel& level;
        int mask;
        int errors;  // changed codewords per block
    } cases[] = {
        {1, ErrorCorrectionLevel::L, 2, 3},   // one block
        {5, ErrorCorrectionLevel::H, 7, 12},  // two blocks
        {6, ErrorCorrectionLevel::M, 1, 9},
        {7, ErrorCorrectionLevel::H, 4, 11},  // three blocks that leave two codewords over
        {10, ErrorCorrectionLevel::Q, 0, 14}, // a 16-bit byte count
        {13, ErrorCorrectionLevel::L, 5, 8},  // the symbol holds two codewords more than level L uses
        {14, ErrorCorrectionLevel::H, 3, 16}, // six blocks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + " level " + c.level.name());
        const QRVersion* v = QRVersion::getVersionForNumber(c.version, false, true);
        ASSERT_NE(v, nullptr);
        const auto ec = v->getECBlocksForLevel(c.level);
        std::string text;
        for (int i = 0; static_cast<int>(text.size()) < ec->getECBlocks()[0]->getCount() *
                                                              ec->getECBlocks()[0]->getDataCodewords() / 2;
             ++i)
            text += static_cast<char>('A' + (i * 7 + c.version) % 26);
        const Model1Symbol symbol = model1Symbol(c.version, c.level, c.mask, text, c.errors);
        if (!symbol.grid) {
            ADD_FAILURE() << "the parser reads no codewords from the grid";
            continue;
        }

        Decoder decoder(zxing::MM_NORMAL, true);
        VTRef<DecoderResult> result = decoder.decode(symbol.grid, false);
        if (!result) {
            ADD_FAILURE() << "not decoded";
            continue;
        }
        EXPECT_EQ(result->getText(), text);
        EXPECT_EQ(result->getECLevel(), c.level.name());
        EXPECT_EQ(result->getErrorsCorrected(), symbol.blocks * c.errors);
        EXPECT_TRUE(decoder.isQRM1());
    }
}

}  // namespace
