/*
 * Checks the bit stream parsers of full-size and Micro QR on streams written by hand, field by
 * field. BitWriter packs the mode, count and data fields into bytes, parse and parseMicro pass
 * them on with a version, and the tests compare the text and metadata or expect a null result. No
 * symbol grid or error correction takes part, so a failure points to the parsing itself.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "twod/qr/DecodedBitStreamParser.h"
#include "twod/qr/MicroQRDecodedBitStreamParser.h"
#include "twod/qr/MicroQRMode.h"
#include "twod/qr/Mode.h"

namespace {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;
using zxing::DecoderResult;
using zxing::qrcode::DecodedBitStreamParser;
using zxing::qrcode::ErrorCorrectionLevel;
using zxing::qrcode::MicroQRDecodedBitStreamParser;
using zxing::qrcode::MicroQRMode;
using zxing::qrcode::Mode;
using zxing::qrcode::QRVersion;

// Packs fields most significant bit first into bytes, zero-padded.
class BitWriter {
public:
    // Writes the low bits of value and returns the writer, so that a stream reads as one chain of
    // fields.
    BitWriter& put(int value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            m_bits.push_back((value >> i) & 1);
        return *this;
    }
    VTArrayRef<std::uint8_t> bytes(std::size_t minimum = 0) const
    {
        // Rounds up to whole bytes, and minimum can add zero bytes after them. Bit 10, for
        // example, lands in byte 1 under mask 0x80 >> 2 = 0x20.
        std::size_t n = std::max(minimum, (m_bits.size() + 7) / 8);
        VTArrayRef<std::uint8_t> out(static_cast<int>(n));
        for (std::size_t i = 0; i < m_bits.size(); ++i)
            if (m_bits[i])
                out[static_cast<int>(i / 8)] = static_cast<std::uint8_t>(out[static_cast<int>(i / 8)] | (0x80 >> (i % 8)));
        return out;
    }

private:
    std::vector<int> m_bits;
};

// Adds no bytes beyond the last field, so a stream cut short in a test really does end there.
VTRef<DecoderResult> parse(const BitWriter& writer, int version = 1)
{
    return DecodedBitStreamParser::decode(writer.bytes(), QRVersion::getVersionForNumber(version),
                                          ErrorCorrectionLevel::M);
}

TEST(DecodedBitStreamParserTest, NumericSegmentsAndRangeChecks)
{
    BitWriter digits;
    // Eight digits split into groups of 3, 3 and 2, taking 10, 10 and 7 bits. The group 12 must
    // come out as "012", with its leading zero.
    digits.put(1, 4).put(8, 10).put(12, 10).put(345, 10).put(67, 7).put(0, 4);
    VTRef<DecoderResult> result = parse(digits);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "01234567");
    EXPECT_EQ(result->getECLevel(), "M");
    EXPECT_EQ(result->getStructuredAppendParity(), -1);
    EXPECT_EQ(result->getStructuredAppendSequenceNumber(), 0x1FF) << "mode 1 in the high half of the first byte";

    BitWriter tooLarge;
    // 1000 fits in 10 bits but is no three-digit group.
    tooLarge.put(1, 4).put(3, 10).put(1000, 10).put(0, 4);
    EXPECT_FALSE(parse(tooLarge));

    BitWriter truncated;
    // The count promises nine digits, but the 24 bits end after the first three.
    truncated.put(1, 4).put(9, 10).put(123, 10);
    EXPECT_FALSE(parse(truncated));

    BitWriter empty;
    empty.put(0, 4).put(0, 8);
    EXPECT_FALSE(parse(empty)) << "no text";
}

TEST(DecodedBitStreamParserTest, SegmentReadersMarkRunningOutOfBits)
{
    BitWriter few;
    // The 7 bits are padded to 8, still short of the 10 that three digits need. The reader signals
    // this by setting count to -1.
    few.put(5, 7);
    zxing::BitSource source(few.bytes());
    std::string text;
    int count = 3;
    EXPECT_FALSE(DecodedBitStreamParser::decodeNumericSegment(source, text, count));
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(text.empty());

    BitWriter outOfRange;
    // Two characters encode to at most 44 * 45 + 44 = 2024, while 11 bits can hold up to 2047.
    outOfRange.put(2030, 11);
    zxing::BitSource alnum(outOfRange.bytes());
    count = 2;
    EXPECT_FALSE(DecodedBitStreamParser::decodeAlphanumericSegment(alnum, text, count, false));
    EXPECT_EQ(count, 2) << "an out-of-range value is not a shortage";
}

TEST(DecodedBitStreamParserTest, Fnc1AlphanumericPercentRules)
{
    // FNC1 in first position, then "A%%B%C" as alphanumeric.
    const std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    // A character's position is its alphanumeric value: 'A' is 10 and '%' is 38, so the first pair
    // is 10 * 45 + 38 = 488.
    auto v = [&](char c) { return static_cast<int>(chars.find(c)); };
    BitWriter w;
    w.put(5, 4).put(2, 4).put(6, 9);
    // The doubled percent sign is split over the first two pairs, so it cannot be resolved within
    // a single pair. It yields one '%', and the lone one becomes the separator 0x1D.
    w.put(v('A') * 45 + v('%'), 11).put(v('%') * 45 + v('B'), 11).put(v('%') * 45 + v('C'), 11);
    w.put(0, 4);
    VTRef<DecoderResult> result = parse(w);
    ASSERT_TRUE(result);
    // The literal is split because "\x1dC" would be read as one longer hex escape.
    EXPECT_EQ(result->getText(), "A%B\x1d" "C");
}

TEST(DecodedBitStreamParserTest, Fnc1SecondPositionEmitsTheApplicationIndicator)
{
    struct Case {
        int indicator;
        const char* expected;
    };
    // Values below 100 give two digits, so 5 becomes "05". Letters are stored as their ASCII code
    // plus 100: 165 gives 'A' and 197 gives 'a'.
    for (const Case& c : {Case{37, "37AB"}, Case{5, "05AB"}, Case{197, "aAB"}, Case{165, "AAB"}}) {
        BitWriter w;
        w.put(9, 4).put(c.indicator, 8).put(4, 4).put(2, 8).put('A', 8).put('B', 8).put(0, 4);
        VTRef<DecoderResult> result = parse(w);
        ASSERT_TRUE(result) << c.indicator;
        EXPECT_EQ(result->getText(), c.expected);
    }
    // Values that are neither two digits nor a letter are refused.
    BitWriter bad;
    // 150 - 100 = 50 is the character '2', not a letter.
    bad.put(9, 4).put(150, 8).put(4, 4).put(1, 8).put('A', 8).put(0, 4);
    EXPECT_FALSE(parse(bad));
    BitWriter cut;
    // Only four of the indicator's eight bits are present.
    cut.put(9, 4).put(3, 4);
    EXPECT_FALSE(parse(cut));
}

TEST(DecodedBitStreamParserTest, ByteCountLengthsFollowTheVersion)
{
    Mode byte = Mode::BYTE;
    EXPECT_EQ(byte.getCharacterCountBits(QRVersion::getVersionForNumber(1)), 8);
    EXPECT_EQ(byte.getCharacterCountBits(QRVersion::getVersionForNumber(10)), 16);
    // Model 1 version 10 is stored as number 50 but is expected to use the same count width as
    // Model 2 version 10.
    EXPECT_EQ(byte.getCharacterCountBits(QRVersion::getVersionForNumber(10, false, true)), 16);
    EXPECT_EQ(Mode::NUMERIC.getCharacterCountBits(QRVersion::getVersionForNumber(27)), 14);
    bool ok = true;
    for (int bits : {6, 10, 11, 12, 14, 15}) {
        Mode::forBits(bits, ok);
        EXPECT_FALSE(ok) << bits;
    }
    Mode::forBits(13, ok);
    EXPECT_TRUE(ok);

    BitWriter w;
    // Version 10 takes a 16-bit count. The bytes must pass through unchanged, and the zero byte is
    // why the expected string is built with an explicit length.
    w.put(4, 4).put(3, 16).put(0xC3, 8).put(0x00, 8).put(0xFF, 8).put(0, 4);
    VTRef<DecoderResult> result = parse(w, 10);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), std::string("\xc3\x00\xff", 3));
    ASSERT_EQ(result->getByteSegments().size(), 1);
    EXPECT_EQ(result->getByteSegments()[0].size(), 3);
}

TEST(DecodedBitStreamParserTest, KanjiHanziAndEci)
{
    BitWriter kanji;
    // The first value, 0, maps to 0x8140, the start of the lower Shift JIS range; the second lands
    // in the upper range, which has a different offset.
    kanji.put(8, 4).put(2, 8).put(0, 13).put(0x1AAA, 13).put(0, 4);
    VTRef<DecoderResult> k = parse(kanji);
    ASSERT_TRUE(k);
    // 0x1AAA = 0x23 * 0xC0 + 0x6A -> 0x236A + 0xC140 = 0xE4AA.
    EXPECT_EQ(k->getText(), "\x81\x40\xe4\xaa");

    BitWriter hanzi;
    hanzi.put(13, 4).put(1, 4).put(2, 8).put(0, 13).put(0x3C0, 13).put(0, 4);
    VTRef<DecoderResult> h = parse(hanzi);
    ASSERT_TRUE(h);
    // 0x3C0 = 10 * 0x60 + 0 -> 0x0A00 + 0xA6A1 = 0xB0A1.
    EXPECT_EQ(h->getText(), "\xa1\xa1\xb0\xa1");

    BitWriter otherSubset;
    // Count 1 is followed by no 13-bit character, so "Z" appears only if the parser goes straight
    // on to the next mode indicator.
    otherSubset.put(13, 4).put(2, 4).put(1, 8).put(4, 4).put(1, 8).put('Z', 8).put(0, 4);
    VTRef<DecoderResult> other = parse(otherSubset);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->getText(), "Z") << "other Hanzi subsets add nothing";

    for (int eci : {26, 3, 170}) {
        BitWriter w;
        // Designators below 128 take one byte. Larger ones take two, marked by the leading bits
        // 10, so 170 is written as 0x80, 0xAA.
        if (eci < 128)
            w.put(7, 4).put(eci, 8);
        else
            w.put(7, 4).put(0x80 | (eci >> 8), 8).put(eci & 0xFF, 8);
        w.put(4, 4).put(2, 8).put(0xC3, 8).put(0xA9, 8).put(0, 4);
        VTRef<DecoderResult> result = parse(w);
        ASSERT_TRUE(result) << eci;
        EXPECT_EQ(result->getText(), "\xc3\xa9");
    }
    // Without a character set a designator is refused, but for 899, binary.
    for (int eci : {14, 900, 899}) {
        BitWriter w;
        w.put(7, 4).put(0x80 | (eci >> 8), 8).put(eci & 0xFF, 8).put(4, 4).put(1, 8).put('A', 8).put(0, 4);
        VTRef<DecoderResult> result = parse(w);
        EXPECT_EQ(static_cast<bool>(result), eci == 899) << eci;
        if (result) {
            EXPECT_EQ(result->getECI(), 899);
        }
    }
    BitWriter badForm;
    // 0xE0 starts with the bits 111, which match none of the one-, two- or three-byte forms.
    badForm.put(7, 4).put(0xE0, 8).put(4, 4).put(1, 8).put('A', 8);
    EXPECT_FALSE(parse(badForm));
}

TEST(DecodedBitStreamParserTest, StructuredAppendHeader)
{
    BitWriter w;
    w.put(3, 4).put(0x12, 8).put(0x5A, 8).put(4, 4).put(1, 8).put('Q', 8).put(0, 4);
    VTRef<DecoderResult> result = parse(w);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "Q");
    EXPECT_EQ(result->getStructuredAppendParity(), 0x5A);
    // The mode, 3, sits above the sequence byte 0x12, just as mode 1 sits above 0xFF when there is
    // no header.
    EXPECT_EQ(result->getStructuredAppendSequenceNumber(), 0x312);

    BitWriter headerOnly;
    headerOnly.put(3, 4).put(0x12, 8).put(0x5A, 8).put(0, 4);
    EXPECT_FALSE(parse(headerOnly));
}

TEST(DecodedBitStreamParserTest, Model1StartsInTheLowHalfOfTheFirstCodeword)
{
    BitWriter w;
    // The first four bits are not a mode indicator here. Read as one, their 0 would be a
    // terminator and no text would follow.
    w.put(0, 4).put(4, 4).put(2, 8).put('H', 8).put('I', 8).put(0, 4);
    VTRef<DecoderResult> result = DecodedBitStreamParser::decode(
        w.bytes(), QRVersion::getVersionForNumber(1, false, true), ErrorCorrectionLevel::L);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "HI");
    EXPECT_EQ((result->getStructuredAppendSequenceNumber() >> 8) & 0xF, 0);
}

VTRef<DecoderResult> parseMicro(const BitWriter& writer, int version, std::size_t bytes)
{
    // The bytes argument pads the stream to the data codewords of the symbol: 3 for M1, 5 for M2,
    // 11 for M3-L and 16 for M4-L.
    QRVersion* v = QRVersion::getVersionForNumber(version, true);
    return MicroQRDecodedBitStreamParser::decode(writer.bytes(bytes), v, ErrorCorrectionLevel::L);
}

TEST(MicroQRDecodedBitStreamParserTest, TerminatorsAndModes)
{
    QRVersion* m3 = QRVersion::getVersionForNumber(3, true);
    // The M3 terminator is 7 zero bits. The mode indicator takes 2 and the alphanumeric count 4,
    // which leaves 1 to check.
    EXPECT_EQ(MicroQRMode::ALPHANUMERIC.getRemainingTerminatorLength(m3), 1);
    EXPECT_EQ(MicroQRMode::getModeIndicatorLength(m3), 2);
    EXPECT_EQ(MicroQRMode::BYTE.getCharacterCountBits(QRVersion::getVersionForNumber(4, true)), 5);

    // M1: no mode indicator, numeric only.
    BitWriter m1;
    // Count 5 in three bits, then 123 in ten bits and 45 in seven.
    m1.put(5, 3).put(123, 10).put(45, 7);
    VTRef<DecoderResult> r1 = parseMicro(m1, 1, 3);
    ASSERT_TRUE(r1);
    EXPECT_EQ(r1->getText(), "12345");

    // M3: alphanumeric "AB" then a zero count whose last terminator bit is 0.
    BitWriter ok;
    ok.put(1, 2).put(2, 4).put(10 * 45 + 11, 11).put(1, 2).put(0, 4).put(0, 1);
    VTRef<DecoderResult> r3 = parseMicro(ok, 3, 11);
    ASSERT_TRUE(r3);
    EXPECT_EQ(r3->getText(), "AB");
    EXPECT_EQ(r3->getStructuredAppendSequenceNumber(), -1);

    BitWriter badTerminator;
    // Differs from the accepted stream only in the last terminator bit.
    badTerminator.put(1, 2).put(2, 4).put(10 * 45 + 11, 11).put(1, 2).put(0, 4).put(1, 1);
    EXPECT_FALSE(parseMicro(badTerminator, 3, 11));

    // M2 has a one-bit mode indicator: byte mode does not exist there.
    BitWriter m2;
    // Indicator 1 selects alphanumeric, count 1 takes three bits, and a single character takes
    // six; 10 is 'A'.
    m2.put(1, 1).put(1, 3).put(10, 6);
    VTRef<DecoderResult> r2 = parseMicro(m2, 2, 5);
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->getText(), "A");

    // M4 indicator values above 3 name no mode.
    BitWriter m4;
    m4.put(5, 3).put(1, 5);
    EXPECT_FALSE(parseMicro(m4, 4, 16));
}

}  // namespace
