#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "twod/common/BitMatrix.h"
#include "twod/datamatrix/DMM1Decoder.h"
#include "twod/datamatrix/DMM1Tables.h"
#include "twod/datamatrix/ViterbiDecoder.h"

using namespace zxing;
using namespace zxing::datamatrix;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;

namespace {

// A small ECC 000-140 encoder built from the same tables: the unprotected
// bit stream, the convolutional codes and the 9 x 9 symbol layout.
struct Bits {
    std::vector<int> v;
    void msbFirst(int value, int width)
    {
        for (int b = width - 1; b >= 0; --b)
            v.push_back((value >> b) & 1);
    }
    void lsbFirst(long long value, int width)
    {
        for (int b = 0; b < width; ++b)
            v.push_back(static_cast<int>((value >> b) & 1));
    }
    VTArrayRef<std::uint8_t> pack(int totalBits) const
    {
        VTArrayRef<std::uint8_t> bytes((totalBits + 7) / 8);
        for (int i = 0; i < totalBits && i < static_cast<int>(v.size()); ++i)
            if (v[static_cast<std::size_t>(i)])
                bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] | (0x80 >> (i % 8)));
        return bytes;
    }
};

int valueOf(int format, char c)
{
    if (c == ' ')
        return 0;
    if (format == 1)
        return c - '0' + 1;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 1;
    if (c >= '0' && c <= '9')
        return c - '0' + 27;
    return std::string(".,-/").find(c) + 37;
}

struct Format {
    int format;
    int base;
    int groupSize;
    int row;
};
const Format kFormats[] = {{1, 11, 6, 0}, {2, 27, 5, 1}, {3, 41, 4, 3}, {4, 37, 4, 2}, {5, 0, 0, 0}, {6, 0, 0, 0}};

std::uint16_t expectedCrc(int format, const std::string& text)
{
    std::uint16_t crc = 0;
    auto feed = [&crc](std::uint8_t byte) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408) : static_cast<std::uint16_t>(crc >> 1);
    };
    feed(static_cast<std::uint8_t>(format));
    feed(0);
    for (char c : text)
        feed(static_cast<std::uint8_t>(c));
    std::uint16_t reversed = 0;
    for (int i = 0; i < 16; ++i)
        if (crc & (1u << i))
            reversed = static_cast<std::uint16_t>(reversed | (1u << (15 - i)));
    return reversed;
}

// Format, CRC, length and data; crcFlip spoils the CRC field.
Bits unprotected(int format, const std::string& text, int crcFlip = 0)
{
    Bits bits;
    bits.msbFirst(format - 1, 5);
    bits.msbFirst(expectedCrc(format, text) ^ crcFlip, 16);
    bits.lsbFirst(static_cast<long long>(text.size()), 9);
    const Format& f = kFormats[format - 1];
    if (f.base == 0) {
        for (char c : text)
            bits.lsbFirst(static_cast<unsigned char>(c), format == 5 ? 7 : 8);
        return bits;
    }
    for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(f.groupSize)) {
        const int count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(f.groupSize), text.size() - at));
        long long value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = value * f.base + valueOf(format, text[at + static_cast<std::size_t>(i)]);
        bits.lsbFirst(value, count == f.groupSize ? BITS_LENGTH[f.row][0] : BITS_LENGTH[f.row][count]);
    }
    return bits;
}

struct Code {
    int n, k, stateBits;
    const int* masks;
};
Code codeOf(int level)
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

int parity(long long v)
{
    int p = 0;
    for (; v; v >>= 1)
        p ^= static_cast<int>(v & 1);
    return p;
}

// Header and convolutionally coded stream; the input is flushed with zeros.
Bits protect(int level, const Bits& ubs)
{
    const Code code = codeOf(level);
    Bits out;
    out.msbFirst(ECC_BIT_FIELD[level - 1], 19);
    std::vector<int> input = ubs.v;
    while (input.size() % static_cast<std::size_t>(code.k))
        input.push_back(0);
    input.insert(input.end(), static_cast<std::size_t>(code.stateBits + 2 * code.k), 0);
    long long state = 0;
    for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(code.k)) {
        int symbol = 0;
        for (int b = 0; b < code.k; ++b)
            symbol = (symbol << 1) | input[at + static_cast<std::size_t>(b)];
        const long long reg = (static_cast<long long>(symbol) << code.stateBits) | state;
        for (int j = 0; j < code.n; ++j)
            out.v.push_back(parity(reg & code.masks[j]));
        state = reg >> code.k;
    }
    return out;
}

// A printed 9 x 9 ECC 000 symbol holding a stream of 49 bits.
VTRef<BitMatrix> symbol9(const Bits& stream)
{
    VTArrayRef<std::uint8_t> bytes = stream.pack(49);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] ^= MASTER_RANDOM_BITS[i];
    bytes[6] &= 0x80;
    VTRef<BitMatrix> grid(new BitMatrix(9, 9));
    for (int i = 0; i < 9; ++i) {
        grid->set(0, i);
        grid->set(i, 8);
        if (i % 2 == 0)
            grid->set(i, 0);
        if (i % 2 == 0)
            grid->set(8, i);
    }
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 7; ++c) {
            const int g = PLACEMENT7[(r - 1) * 7 + (c - 1)];
            const bool dark = (bytes[g / 8] >> (7 - g % 8)) & 1;
            if (g == 3)
                EXPECT_TRUE(dark) << "bit 3 must match the dark corner";
            else if (dark)
                grid->set(c, r);
        }
    return grid;
}

Bits ecc000(int format, const std::string& text, int crcFlip = 0)
{
    Bits stream;
    stream.msbFirst(ECC_BIT_FIELD[0], 7);
    Bits ubs = unprotected(format, text, crcFlip);
    stream.v.insert(stream.v.end(), ubs.v.begin(), ubs.v.end());
    return stream;
}

VTRef<BitMatrix> mirrored(const BitMatrix& printed)
{
    const int n = static_cast<int>(printed.getHeight());
    VTRef<BitMatrix> out(new BitMatrix(n, n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (printed.get(n - 1 - y, n - 1 - x))
                out->set(x, y);
    return out;
}

}  // namespace

TEST(DMM1DecoderTest, PlacementTableIsAPermutationWithFixedCorners)
{
    std::vector<bool> seen(49, false);
    for (int i = 0; i < 49; ++i) {
        ASSERT_LT(PLACEMENT7[i], 49);
        EXPECT_FALSE(seen[PLACEMENT7[i]]);
        seen[PLACEMENT7[i]] = true;
    }
    EXPECT_EQ(PLACEMENT7[0], 2);
    EXPECT_EQ(PLACEMENT7[6], 1);
    EXPECT_EQ(PLACEMENT7[42], 0);
    EXPECT_EQ(PLACEMENT7[48], 3);
    EXPECT_EQ(DMM1Decoder::getPlacement(7), PLACEMENT7);
    EXPECT_EQ(DMM1Decoder::getPlacement(8), nullptr);
}

TEST(DMM1DecoderTest, Ecc000RoundTripInEveryFormat)
{
    struct Case {
        int format;
        std::string text;
    };
    const Case cases[] = {{1, "7 1"}, {2, "OK"}, {3, "A/"}, {4, "Z9"}, {5, "~"}, {6, "\xe9"}};
    for (const Case& c : cases) {
        VTRef<BitMatrix> grid = symbol9(ecc000(c.format, c.text));
        DMM1Decoder decoder(MM_NORMAL);
        VTRef<DecoderResult> result = decoder.decode(grid);
        ASSERT_TRUE(result) << c.format;
        EXPECT_EQ(result->getText(), c.text) << c.format;
        EXPECT_EQ(result->getECLevel(), "0");
        EXPECT_FALSE(result->getIsMirrored());
        EXPECT_EQ(decoder.getLevel(), ECC_000);
        EXPECT_EQ(decoder.getPosition(), 37);
    }
}

TEST(DMM1DecoderTest, CrcMismatchAndMirrorModes)
{
    VTRef<BitMatrix> bad = symbol9(ecc000(2, "OK", 0x0001));
    for (unsigned mode : {MM_NORMAL, MM_MIRROR, MM_BOTH})
        EXPECT_FALSE(DMM1Decoder(mode).decode(bad)) << mode;

    VTRef<BitMatrix> printed = symbol9(ecc000(4, "Q7"));
    VTRef<BitMatrix> mirror = mirrored(*printed);
    EXPECT_FALSE(DMM1Decoder(MM_NORMAL).decode(mirror));
    EXPECT_FALSE(DMM1Decoder(MM_MIRROR).decode(printed));
    for (unsigned mode : {MM_MIRROR, MM_BOTH}) {
        VTRef<DecoderResult> result = DMM1Decoder(mode).decode(mirror);
        ASSERT_TRUE(result) << mode;
        EXPECT_EQ(result->getText(), "Q7");
        EXPECT_TRUE(result->getIsMirrored());
    }

    // Sizes without a placement table are refused.
    EXPECT_FALSE(DMM1Decoder(MM_BOTH).decode(VTRef<BitMatrix>(new BitMatrix(11, 11))));
    EXPECT_FALSE(DMM1Decoder(MM_BOTH).decode(VTRef<BitMatrix>(new BitMatrix(10, 10))));
}

TEST(DMM1DecoderTest, ConvolutionalLevelsRoundTripAndCorrect)
{
    struct Case {
        int format;
        std::string text;
    };
    // Final groups of 3 characters: 17 bits in Base 41, 16 in Base 37.
    const Case cases[] = {{1, "0123456789 42"}, {2, "HELLO WORLD"}, {3, "AB-12/X.,Z"},
                          {4, "ABCD123"},       {5, "Mixed Case!"}, {6, std::string("\x00\xff\x80 b", 5)}};
    for (int level : {ECC_050, ECC_080, ECC_100, ECC_140}) {
        for (const Case& c : cases) {
            Bits coded = protect(level, unprotected(c.format, c.text));
            const int total = static_cast<int>(coded.v.size());
            for (int errors : {0, 1}) {
                Bits sent = coded;
                if (errors)
                    sent.v[25] ^= 1;
                VTArrayRef<std::uint8_t> stream = sent.pack(total);
                DMM1Decoder decoder(MM_NORMAL);
                decoder.readECCLevel(stream);
                ASSERT_EQ(decoder.getLevel(), level);
                VTArrayRef<std::uint8_t> ubs = decoder.viterbiDecode(stream);
                decoder.deConstructionUBS(ubs);
                EXPECT_EQ(decoder.getFormat(), c.format);
                EXPECT_EQ(decoder.getLength(), static_cast<int>(c.text.size()));
                std::string text;
                ASSERT_TRUE(decoder.decodeDataBits(ubs, text)) << level << " " << c.format;
                EXPECT_EQ(text, c.text) << "level " << level << " format " << c.format << " errors " << errors;
                EXPECT_TRUE(decoder.CRCAlgorithm(text));
            }
        }
    }
}

TEST(DMM1DecoderTest, ShortBaseStreamsAndUnknownFormatsFail)
{
    DMM1Decoder decoder(MM_NORMAL);
    // Base 27 text announced longer than the stream holds.
    Bits ubs = unprotected(2, "AB");
    ubs.v[21 + 4] = 1;  // length 2 -> 18
    Bits stream;
    stream.msbFirst(ECC_BIT_FIELD[0], 7);
    stream.v.insert(stream.v.end(), ubs.v.begin(), ubs.v.end());
    VTArrayRef<std::uint8_t> bytes = stream.pack(49);
    decoder.readECCLevel(bytes);
    decoder.deConstructionUBS(bytes);
    std::string text;
    EXPECT_EQ(decoder.getLength(), 18);
    EXPECT_FALSE(decoder.decodeDataBits(bytes, text));

    // Format field 7 (stored 6) has no encodation.
    Bits seven;
    seven.msbFirst(ECC_BIT_FIELD[0], 7);
    seven.msbFirst(6, 5);
    VTArrayRef<std::uint8_t> sevenBytes = seven.pack(49);
    decoder.readECCLevel(sevenBytes);
    decoder.deConstructionUBS(sevenBytes);
    EXPECT_FALSE(decoder.decodeDataBits(sevenBytes, text));
}
