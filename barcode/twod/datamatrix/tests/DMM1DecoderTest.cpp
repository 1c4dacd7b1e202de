/*
 * Checks DMM1Decoder and ViterbiDecoder against symbols made with the helpers of the test encoder.
 * The round-trip tests build a bit stream with unprotected and stream, then either place it in a
 * grid with symbol or pack it and call the decoding stages one by one. Placement tables, random
 * bytes and an ECC 050 example are compared with fixed values as well, so those checks do not rest
 * on encoder and decoder merely agreeing with each other.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "twod/common/BitMatrix.h"
#include "twod/datamatrix/DMM1Decoder.h"
#include "twod/datamatrix/DMM1Tables.h"
#include "twod/datamatrix/ViterbiDecoder.h"
#include "testsupport/DMM1TestEncoder.h"

using namespace zxing;
using namespace zxing::datamatrix;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;

using namespace dmm1test;

namespace {

Bits ecc000(int format, const std::string& text, int crcFlip = 0)
{
    return stream(ECC_000, unprotected(format, text, crcFlip));
}

}  // namespace

TEST(DMM1DecoderTest, PlacementTableIsAPermutationWithFixedCorners)
{
    std::vector<bool> seen(49, false);
    // Forty-nine values below 49 with no repeat make a permutation. The bound is asserted first
    // because the value then indexes seen.
    for (int i = 0; i < 49; ++i) {
        ASSERT_LT(PLACEMENT7[i], 49);
        EXPECT_FALSE(seen[PLACEMENT7[i]]);
        seen[PLACEMENT7[i]] = true;
    }
    // In row-major order the corners of the 7 x 7 area are indexes 0, 6, 42 and 48; they hold
    // stream bits 2, 1, 0 and 3.
    EXPECT_EQ(PLACEMENT7[0], 2);
    EXPECT_EQ(PLACEMENT7[6], 1);
    EXPECT_EQ(PLACEMENT7[42], 0);
    EXPECT_EQ(PLACEMENT7[48], 3);
    EXPECT_EQ(DMM1Decoder::getPlacement(7), PLACEMENT7.data());
    EXPECT_EQ(DMM1Decoder::getPlacement(8), nullptr);
}

TEST(DMM1DecoderTest, Ecc000RoundTripInEveryFormat)
{
    struct Case {
        int format;
        std::string text;
    };
    // A 7 x 7 area has 49 bits and the header takes 37, which leaves 12 for the text, hence the
    // very short strings.
    const Case cases[] = {{1, "7 1"}, {2, "OK"}, {3, "A/"}, {4, "Z9"}, {5, "~"}, {6, "\xe9"}};
    for (const Case& c : cases) {
        VTRef<BitMatrix> grid = symbol(7, ecc000(c.format, c.text));
        DMM1Decoder decoder(MM_NORMAL);
        VTRef<DecoderResult> result = decoder.decode(grid);
        ASSERT_TRUE(result) << c.format;
        EXPECT_EQ(result->getText(), c.text) << c.format;
        EXPECT_EQ(result->getECLevel(), "0");
        EXPECT_FALSE(result->getIsMirrored());
        EXPECT_EQ(decoder.getLevel(), ECC_000);
        // 7 level bits, 5 format bits, 16 CRC bits and 9 length bits make 37.
        EXPECT_EQ(decoder.getPosition(), 37);
    }
}

// A wrong CRC must fail in all three modes, and a single-orientation mode must refuse the other
// orientation. The sizes refused at the end have data areas of 5, 8 and 49 modules a side: too
// small, even and too large.
TEST(DMM1DecoderTest, CrcMismatchAndMirrorModes)
{
    VTRef<BitMatrix> bad = symbol(7, ecc000(2, "OK", 0x0001));
    for (unsigned mode : {MM_NORMAL, MM_MIRROR, MM_BOTH})
        EXPECT_FALSE(DMM1Decoder(mode).decode(bad)) << mode;

    VTRef<BitMatrix> printed = symbol(7, ecc000(4, "Q7"));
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
    for (int size : {7, 10, 51})
        EXPECT_FALSE(DMM1Decoder(MM_BOTH).decode(VTRef<BitMatrix>(new BitMatrix(size, size)))) << size;
}

// Runs the stages by hand on a packed stream, without a grid: level, trellis decoding, header,
// data, CRC. The order matters because later stages take the level, format and length from the
// decoder object, not from arguments.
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
        // The format 6 text starts with a zero byte, so its length of 5 is given explicitly; a
        // plain literal would end up empty.
        for (const Case& c : cases) {
            Bits coded = stream(level, unprotected(c.format, c.text));
            const int total = coded.size();
            for (int errors : {0, 1}) {
                Bits sent = coded;
                // The flipped bit 25 must leave the level recognisable and be repaired by the
                // trellis search, so both rounds expect the same text.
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
    // The 9-bit length field starts at bit 21, after 5 format and 16 CRC bits. Its fifth bit
    // weighs 16, so 2 becomes 18, far more Base 27 characters than the 12 bits behind the 37-bit
    // header can carry.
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
    // The 5-bit field stores the format number minus one, so 6 means format 7.
    seven.msbFirst(6, 5);
    VTArrayRef<std::uint8_t> sevenBytes = seven.pack(49);
    decoder.readECCLevel(sevenBytes);
    decoder.deConstructionUBS(sevenBytes);
    EXPECT_FALSE(decoder.decodeDataBits(sevenBytes, text));
}

TEST(DMM1DecoderTest, PlacementTablesFollowTheRuleAtEverySize)
{
    const std::uint16_t kPlacement7[49] = {
        2,  45, 10, 38, 24, 21, 1,  12, 40, 26, 5,  33, 19, 47, 22, 31, 29, 15, 43, 8,  36, 34, 20, 48, 13,
        41, 27, 6,  44, 9,  37, 23, 17, 30, 16, 39, 25, 4,  32, 18, 46, 11, 0,  28, 14, 42, 7,  35, 3,
    };
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(PLACEMENT7[static_cast<std::size_t>(i)], kPlacement7[i]) << i;
    // For side 9 only the first and last rows are pinned by value; the last one starts at index 8
    // * 9 = 72.
    const std::uint16_t kFirstRow9[9] = {2, 19, 55, 10, 46, 28, 64, 73, 1};
    const std::uint16_t kLastRow9[9] = {0, 72, 36, 18, 54, 9, 45, 27, 3};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(PLACEMENT9[static_cast<std::size_t>(i)], kFirstRow9[i]) << i;
        EXPECT_EQ(PLACEMENT9[static_cast<std::size_t>(72 + i)], kLastRow9[i]) << i;
    }
    // Covers the 21 odd sides from 7 to 47. The asserts on the pointer and on the range come
    // before the accesses that rely on them.
    for (int n = 7; n <= 47; n += 2) {
        const std::uint16_t* table = DMM1Decoder::getPlacement(n);
        ASSERT_NE(table, nullptr) << n;
        std::vector<bool> seen(static_cast<std::size_t>(n * n), false);
        for (int i = 0; i < n * n; ++i) {
            ASSERT_LT(table[i], n * n) << n;
            EXPECT_FALSE(seen[table[i]]) << n << " " << i;
            seen[table[i]] = true;
        }
        EXPECT_EQ(table[0], 2) << n;
        EXPECT_EQ(table[n - 1], 1) << n;
        EXPECT_EQ(table[(n - 1) * n], 0) << n;
        EXPECT_EQ(table[n * n - 1], 3) << n;
    }
    EXPECT_EQ(DMM1Decoder::getPlacement(49), nullptr);
    EXPECT_EQ(DMM1Decoder::getPlacement(5), nullptr);
}

TEST(DMM1DecoderTest, MasterRandomStreamCoversTheLargestArea)
{
    // 47 * 47 = 2209 bits need 277 bytes: 276 full bytes cover 2208, so a single bit of the last
    // byte is needed.
    EXPECT_EQ(kMasterRandomBytes, (47 * 47 + 7) / 8);
    const std::uint8_t kFirst[8] = {0x05, 0xFF, 0xC7, 0x31, 0x88, 0xA8, 0x83, 0x9C};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(MASTER_RANDOM_BITS[i], kFirst[i]) << i;
    EXPECT_EQ(MASTER_RANDOM_BITS[211], 0xBC);
    EXPECT_EQ(MASTER_RANDOM_BITS[kMasterRandomBytes - 1], 0x00);
}

namespace {

// A text of the format's characters, as long as the symbol holds with the
// coder's flush (at most the 511 characters of the length field).
std::string fillingText(int n, int level, int format, unsigned seed)
{
    // 30 is the header in front of the data: 5 format, 16 CRC and 9 length bits.
    const int room = capacity(n, level) - 30;
    int length = 0;
    // Stops at the last length that fits. If not even one character does, the text is empty, and
    // the caller has to handle that.
    while (length < 511 && dataBits(format, length + 1) <= room)
        ++length;
    std::string text;
    for (int i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = seed >> 16;
        const Format& f = formatOf(format);
        // Formats without an alphabet draw 1 to 127 for format 5 and 1 to 255 otherwise; zero is
        // left out.
        if (f.alphabet)
            text += f.alphabet[r % static_cast<unsigned>(f.base)];
        else
            text += static_cast<char>(1 + r % (format == 5 ? 127u : 255u));
    }
    return text;
}

}  // namespace

TEST(DMM1DecoderTest, EverySizeAndLevelDecodesAlsoMirrored)
{
    struct Level {
        int level;
        const char* name;
    };
    const Level kLevels[] = {{ECC_000, "0"}, {ECC_050, "1"}, {ECC_080, "2"}, {ECC_100, "3"}, {ECC_140, "4"}};
    for (int size = 9; size <= 49; size += 2) {
        const int n = size - 2;
        for (const Level& l : kLevels) {
            // The formats take turns; where the turn's characters do not
            // fit, Base 11 with its 4-bit final group may.
            int format = 1 + (n + l.level) % 6;
            std::string text = fillingText(n, l.level, format, static_cast<unsigned>(size * 10 + l.level));
            if (text.empty()) {
                format = 1;
                text = fillingText(n, l.level, format, static_cast<unsigned>(size * 10 + l.level));
            }
            const std::string where = std::to_string(size) + "x" + std::to_string(size) + " level " + l.name +
                                      " format " + std::to_string(format);
            if (text.empty()) {
                // No room for one character of any format: the smaller
                // sizes carry only the lower levels.
                EXPECT_LT(capacity(n, l.level), 30 + dataBits(1, 1)) << where;
                // Skipping is allowed only for the coded levels and for symbols up to 15 x 15, so
                // a larger symbol without room fails here instead of passing unseen.
                EXPECT_GE(l.level, ECC_050) << where;
                EXPECT_LE(size, 15) << where;
                continue;
            }
            const Bits bits = stream(l.level, unprotected(format, text));
            // Bit 3, read from the dark corner, is dark after randomising.
            ASSERT_EQ(bits.v[3] ^ ((MASTER_RANDOM_BITS[0] >> 4) & 1), 1) << where;
            VTRef<BitMatrix> printed = symbol(n, bits);

            DMM1Decoder decoder(MM_NORMAL);
            VTRef<DecoderResult> result = decoder.decode(printed);
            ASSERT_TRUE(result) << where;
            EXPECT_EQ(result->getText(), text) << where;
            EXPECT_EQ(result->getECLevel(), l.name) << where;
            EXPECT_FALSE(result->getIsMirrored()) << where;
            EXPECT_EQ(decoder.getLevel(), l.level) << where;

            VTRef<BitMatrix> back = mirrored(*printed);
            EXPECT_FALSE(DMM1Decoder(MM_NORMAL).decode(back)) << where;
            for (unsigned mode : {MM_MIRROR, MM_BOTH}) {
                VTRef<DecoderResult> turned = DMM1Decoder(mode).decode(back);
                ASSERT_TRUE(turned) << where << " mode " << mode;
                EXPECT_EQ(turned->getText(), text) << where;
                EXPECT_TRUE(turned->getIsMirrored()) << where;
            }

            // ECC 000 adds no redundancy, so it has nothing to repair a wrong module with.
            if (l.level != ECC_000) {
                // A wrong module in mid-stream is corrected.
                VTRef<DecoderResult> corrected = DMM1Decoder(MM_NORMAL).decode(symbol(n, bits, {n * n / 2}));
                ASSERT_TRUE(corrected) << where;
                EXPECT_EQ(corrected->getText(), text) << where;
            }

            // A spoilt CRC field fails in both readings.
            const Bits spoilt = stream(l.level, unprotected(format, text, 0x0100));
            // The CRC bit is flipped before the convolutional coding, so the trellis search sees a
            // valid stream and has nothing to repair; the CRC comparison has to refuse the symbol.
            EXPECT_FALSE(DMM1Decoder(MM_BOTH).decode(symbol(n, spoilt))) << where;
        }
    }
}

TEST(DMM1DecoderTest, Ecc050WorkedExampleDecodesWithBitErrors)
{
    const Bits unprotectedBits =
        Bits::parse("000101001101010101110011000000001001011110110011111011111111110");
    const Bits protectedBits = Bits::parse("000010101011111110101010101000000100001101101000010100011000000011101010100110"
                                           "101001100001001010");
    // Confirms the test encoder on fixed bits first. 63 input bits are 21 steps, the flush adds 3,
    // and 24 steps of 4 output bits make 96.
    ASSERT_EQ(convolve(ECC_050, unprotectedBits).v, protectedBits.v);

    // Zero to six flips among the 96 bits, with the first and last bit included. Flips within a
    // set lie at least 12 bits apart.
    const std::vector<std::vector<int>> kErrors = {
        {}, {0}, {95}, {17, 64}, {3, 40, 81}, {8, 30, 52, 74}, {1, 15, 43, 58, 70}, {6, 23, 47, 61, 77, 91},
    };
    for (const std::vector<int>& errors : kErrors) {
        Bits received = protectedBits;
        for (int at : errors)
            received.v[static_cast<std::size_t>(at)] ^= 1;
        ViterbiDecoder viterbi(received.pack(received.size()), 0, ECC_050);
        VTArrayRef<std::uint8_t> ubs = viterbi.decode();
        // 24 steps of 3 bits: the 63 bits and the 9 zeros of the flush.
        ASSERT_EQ(ubs.size(), 9) << errors.size();
        for (int i = 0; i < 72; ++i)
            EXPECT_EQ(DMM1Decoder::getBit(ubs, i), i < 63 ? unprotectedBits.v[static_cast<std::size_t>(i)] : 0)
                << errors.size() << " errors, bit " << i;
    }
}
