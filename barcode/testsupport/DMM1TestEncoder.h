#pragma once

// An ECC 000-140 encoder of the tests' own: the six encodations, the CRC,
// the convolutional codes, the master random pattern and the module
// placement rule, for every symbol size 9 x 9 to 49 x 49.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/datamatrix/DMM1Tables.h"

namespace dmm1test {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;
using zxing::BitMatrix;
using namespace zxing::datamatrix;

struct Bits {
    std::vector<int> v;
    void msbFirst(long long value, int width)
    {
        for (int b = width - 1; b >= 0; --b)
            v.push_back(static_cast<int>((value >> b) & 1));
    }
    void lsbFirst(long long value, int width)
    {
        for (int b = 0; b < width; ++b)
            v.push_back(static_cast<int>((value >> b) & 1));
    }
    void append(const Bits& other) { v.insert(v.end(), other.v.begin(), other.v.end()); }
    int size() const { return static_cast<int>(v.size()); }
    static Bits parse(const std::string& text)
    {
        Bits bits;
        for (char c : text)
            bits.v.push_back(c == '1');
        return bits;
    }
    VTArrayRef<std::uint8_t> pack(int totalBits) const
    {
        VTArrayRef<std::uint8_t> bytes((totalBits + 7) / 8);
        for (int i = 0; i < totalBits && i < size(); ++i)
            if (v[static_cast<std::size_t>(i)])
                bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] | (0x80 >> (i % 8)));
        return bytes;
    }
};

// Encodation per format 1 .. 6: base (0 for 7- and 8-bit characters),
// characters per group, row of BITS_LENGTH and alphabet (value order).
struct Format {
    int base;
    int groupSize;
    int row;
    const char* alphabet;
};
inline const Format& formatOf(int format)
{
    static const Format kFormats[] = {
        {11, 6, 0, " 0123456789"},
        {27, 5, 1, " ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {41, 4, 3, " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,-/"},
        {37, 4, 2, " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
        {0, 0, 0, nullptr},
        {0, 0, 0, nullptr},
    };
    return kFormats[format - 1];
}

// Bits the data of a text of length characters takes.
inline int dataBits(int format, int length)
{
    if (format == 5 || format == 6)
        return length * (format == 5 ? 7 : 8);
    const Format& f = formatOf(format);
    const int rest = length % f.groupSize;
    return length / f.groupSize * BITS_LENGTH[f.row][0] + (rest ? BITS_LENGTH[f.row][rest] : 0);
}

// The CRC field: CRC-16/KERMIT with its bits reversed, which is the
// unreflected CCITT CRC (0x1021, initial 0) over the bit-reversed bytes.
inline std::uint16_t fieldCrc(int format, const std::string& text)
{
    std::uint16_t crc = 0;
    auto feed = [&crc](unsigned byte) {
        unsigned reversed = 0;
        for (int b = 0; b < 8; ++b)
            reversed |= ((byte >> b) & 1u) << (7 - b);
        crc = static_cast<std::uint16_t>(crc ^ (reversed << 8));
        for (int i = 0; i < 8; ++i)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    };
    feed(static_cast<unsigned>(format));
    feed(0);
    for (char c : text)
        feed(static_cast<unsigned char>(c));
    return crc;
}

// Format, CRC, length and data; crcFlip spoils the CRC field.
inline Bits unprotected(int format, const std::string& text, int crcFlip = 0)
{
    Bits bits;
    bits.msbFirst(format - 1, 5);
    bits.msbFirst(fieldCrc(format, text) ^ crcFlip, 16);
    bits.lsbFirst(static_cast<long long>(text.size()), 9);
    const Format& f = formatOf(format);
    if (f.base == 0) {
        for (char c : text)
            bits.lsbFirst(static_cast<unsigned char>(c), format == 5 ? 7 : 8);
        return bits;
    }
    const std::string alphabet(f.alphabet);
    for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(f.groupSize)) {
        const int count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(f.groupSize), text.size() - at));
        long long value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = value * f.base + static_cast<long long>(alphabet.find(text[at + static_cast<std::size_t>(i)]));
        bits.lsbFirst(value, count == f.groupSize ? BITS_LENGTH[f.row][0] : BITS_LENGTH[f.row][count]);
    }
    return bits;
}

struct Code {
    int n, k, stateBits;
    const int* masks;
};
inline Code codeOf(int level)
{
    switch (level) {
    case ECC_050:
        return {4, 3, 9, ECC_050_POLY};
    case ECC_080:
        return {3, 2, 22, ECC_080_POLY};
    case ECC_100:
        return {2, 1, 15, ECC_100_POLY};
    default:
        return {4, 1, 13, ECC_140_POLY};
    }
}

inline int headerBits(int level) { return level == ECC_000 ? 7 : 19; }

// Unprotected bits an n x n data area carries, keeping room for the zeros
// that bring the coder back to state 0.
inline int capacity(int n, int level)
{
    const int payload = n * n - headerBits(level);
    if (level == ECC_000)
        return payload;
    const Code code = codeOf(level);
    return payload / code.n * code.k - code.stateBits;
}

// The convolutional code of the level over the input, zeros appended until
// the coder is back in state 0.
inline Bits convolve(int level, const Bits& input)
{
    const Code code = codeOf(level);
    std::vector<int> in = input.v;
    while (in.size() % static_cast<std::size_t>(code.k))
        in.push_back(0);
    in.insert(in.end(), static_cast<std::size_t>(code.stateBits), 0);
    Bits out;
    long long state = 0;
    for (std::size_t at = 0; at < in.size(); at += static_cast<std::size_t>(code.k)) {
        long long reg = 0;
        for (int b = 0; b < code.k; ++b)
            reg = (reg << 1) | in[at + static_cast<std::size_t>(b)];
        reg = (reg << code.stateBits) | state;
        for (int j = 0; j < code.n; ++j)
            out.v.push_back(__builtin_parityll(static_cast<unsigned long long>(reg & code.masks[j])));
        state = reg >> code.k;
    }
    return out;
}

// Header followed by the unprotected or the coded bits.
inline Bits stream(int level, const Bits& ubs)
{
    Bits out;
    if (level == ECC_000) {
        out.msbFirst(ECC_BIT_FIELD[0], 7);
        out.append(ubs);
    } else {
        out.msbFirst(ECC_BIT_FIELD[level - 1], 19);
        out.append(convolve(level, ubs));
    }
    return out;
}

// Module (row, column) of each stream bit of an n x n data area: rows in
// bit-reversed order, a diagonal walk of columns, bits 0 to 3 moved to the
// bottom-left, top-right, top-left and bottom-right corners.
inline std::vector<std::pair<int, int>> modulesOf(int n)
{
    auto reversed = [](unsigned v) {
        unsigned r = 0;
        for (int b = 0; b < 16; ++b)
            r |= ((v >> b) & 1u) << (15 - b);
        return r;
    };
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return reversed(static_cast<unsigned>(a)) < reversed(static_cast<unsigned>(b));
    });
    std::vector<std::pair<int, int>> at(static_cast<std::size_t>(n * n));
    for (int i = 0; i < n * n; ++i) {
        const int y = order[static_cast<std::size_t>(i % n)];
        const int p = static_cast<int>(std::find(order.begin(), order.end(), i / n) - order.begin());
        at[static_cast<std::size_t>(i)] = {n - 1 - y, (p + 2 * y) % n};
    }
    const std::pair<int, int> corners[4] = {{n - 1, 0}, {0, n - 1}, {0, 0}, {n - 1, n - 1}};
    for (int bit = 0; bit < 4; ++bit) {
        const auto other = std::find(at.begin(), at.end(), corners[bit]);
        std::swap(*other, at[static_cast<std::size_t>(bit)]);
    }
    return at;
}

// The printed symbol of the stream: randomised, placed, with the finder L
// on the left and bottom and the timing pattern on the top and right. The
// data module of bit 3 is left light: readers take bit 3 from the corner.
inline VTRef<BitMatrix> symbol(int n, const Bits& bits, std::vector<int> flips = {})
{
    const int height = n + 2;
    VTRef<BitMatrix> grid(new BitMatrix(height, height));
    for (int i = 0; i < height; ++i) {
        grid->set(0, i);
        grid->set(i, height - 1);
        if (i % 2 == 0) {
            grid->set(i, 0);
            grid->set(height - 1, i);
        }
    }
    const std::vector<std::pair<int, int>> at = modulesOf(n);
    for (int i = 0; i < n * n; ++i) {
        const int random = (MASTER_RANDOM_BITS[i / 8] >> (7 - i % 8)) & 1;
        int dark = (i < bits.size() ? bits.v[static_cast<std::size_t>(i)] : 0) ^ random;
        if (std::find(flips.begin(), flips.end(), i) != flips.end())
            dark ^= 1;
        if (i != 3 && dark)
            grid->set(at[static_cast<std::size_t>(i)].second + 1, at[static_cast<std::size_t>(i)].first + 1);
    }
    return grid;
}

// The symbol as seen from the back: the data area turned about its
// anti-diagonal.
inline VTRef<BitMatrix> mirrored(const BitMatrix& printed)
{
    const int n = static_cast<int>(printed.getHeight());
    VTRef<BitMatrix> out(new BitMatrix(n, n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (printed.get(n - 1 - y, n - 1 - x))
                out->set(x, y);
    return out;
}

}  // namespace dmm1test
