#pragma once

// Model 1 QR symbols of the tests' own (the symbol generators at hand make
// Model 2 only): byte-mode data, the blocks laid out one after another, and
// the codewords placed where the kit's parser reads them.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "testsupport/QRFormatWords.h"
#include "testsupport/ReedSolomonCheckWords.h"
#include "twod/common/BitMatrix.h"
#include "twod/qr/BitMatrixParser.h"
#include "twod/qr/DataMask.h"
#include "twod/qr/FormatInformation.h"

namespace symboltools {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;
using zxing::BitMatrix;
using zxing::qrcode::BitMatrixParser;
using zxing::qrcode::DataMask;
using zxing::qrcode::ErrorCorrectionLevel;
using zxing::qrcode::FormatInformation;

inline int model1FormatWord(const ErrorCorrectionLevel& level, int mask)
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
inline VTRef<BitMatrix> maskedGrid(int d, int formatWord, int mask, Dark set)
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

inline VTArrayRef<std::uint8_t> model1Codewords(const VTRef<BitMatrix>& grid)
{
    VTRef<BitMatrixParser> parser = BitMatrixParser::createBitMatrixParser(grid, true, false);
    if (!parser || !parser->readFormatInformation() || !parser->readVersion())
        return VTArrayRef<std::uint8_t>();
    return parser->readCodewords();
}

// The module (y * d + x) behind every bit of the codewords the parser reads,
// found from grids whose modules each hold one bit of their own index.
inline std::vector<int> moduleOfBit(int d, int formatWord, int mask)
{
    std::vector<int> modules;
    for (int plane = 0; (1 << plane) < d * d; ++plane) {
        VTArrayRef<std::uint8_t> codewords =
            model1Codewords(maskedGrid(d, formatWord, mask, [&](int x, int y) { return ((y * d + x) >> plane) & 1; }));
        if (!codewords)
            return {};
        modules.resize(static_cast<std::size_t>(codewords.size()) * 8, 0);
        for (std::size_t bit = 0; bit < modules.size(); ++bit)
            if ((codewords[static_cast<int>(bit / 8)] >> (7 - bit % 8)) & 1)
                modules[bit] |= 1 << plane;
    }
    return modules;
}

// How a level of a Model 1 version divides its codewords.
struct Model1Layout {
    int version;
    const ErrorCorrectionLevel& level;
    int blocks;
    int data;   // data codewords per block
    int check;  // check codewords per block
};

// A Model 1 symbol holding text in byte mode, its blocks laid out one after
// another (data codewords, then check codewords), with `errors` codewords of
// every block changed; null when the parser reads too few codewords from
// the grid.
inline VTRef<BitMatrix> model1Symbol(const Model1Layout& layout, int mask, const std::string& text, int errors)
{
    const int version = layout.version;
    const int blocks = layout.blocks;
    const int data = layout.data;
    const int check = layout.check;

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
        coded.push_back(encode(part, check, 0x11D, 256, 0));
        for (int e = 0; e < errors; ++e)
            coded.back()[static_cast<std::size_t>((e * 11 + b) % (data + check))] ^= 0xA5;
    }
    std::vector<int> codewords;
    for (const auto& block : coded)
        codewords.insert(codewords.end(), block.begin(), block.begin() + data);
    for (const auto& block : coded)
        codewords.insert(codewords.end(), block.begin() + data, block.end());

    const int d = 4 * version + 17;
    const int formatWord = model1FormatWord(layout.level, mask);
    const std::vector<int> modules = moduleOfBit(d, formatWord, mask);
    if (modules.size() < codewords.size() * 8)
        return VTRef<BitMatrix>();
    std::vector<bool> dark(static_cast<std::size_t>(d * d), false);
    // The top half of the first codeword is not in the symbol.
    for (std::size_t bit = 4; bit < codewords.size() * 8; ++bit)
        if ((codewords[bit / 8] >> (7 - bit % 8)) & 1)
            dark[static_cast<std::size_t>(modules[bit])] = true;
    return maskedGrid(d, formatWord, mask, [&](int x, int y) { return dark[static_cast<std::size_t>(y * d + x)]; });
}

// The three finder patterns with their light separators and the two timing
// lines drawn into a grid, for a symbol to be located on a page.
inline void drawFinderAndTiming(BitMatrix& grid)
{
    const int d = static_cast<int>(grid.getWidth());
    auto put = [&grid](int x, int y, bool dark) {
        if (grid.get(x, y) != dark)
            grid.flip(x, y);
    };
    for (const auto& corner : {std::pair<int, int>(0, 0), {d - 7, 0}, {0, d - 7}})
        for (int y = -1; y <= 7; ++y)
            for (int x = -1; x <= 7; ++x) {
                const int gx = corner.first + x, gy = corner.second + y;
                if (gx < 0 || gy < 0 || gx >= d || gy >= d)
                    continue;
                const int ring = std::max(std::abs(2 * x - 6), std::abs(2 * y - 6)) / 2;
                put(gx, gy, ring != 2 && ring <= 3);
            }
    for (int k = 8; k < d - 8; ++k) {
        put(k, 6, k % 2 == 0);
        put(6, k, k % 2 == 0);
    }
}

}  // namespace symboltools
