/*
 * Feeds hand-built strings of '0' and '1' characters to the GS1 decoding routines and compares the
 * text they produce. Small helpers encode numbers, digit pairs and dates, and the cases join these
 * with the latch constants into streams whose fields follow one another with no gap. Most tests
 * walk a table of such streams, with the case name traced so that a failure can be placed. The
 * layers run from the general-purpose field alone, through a whole Expanded element string and the
 * composite methods, to byte-packed components and the number and score helpers. The tests share
 * constants but no mutable state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oned/DecodeCommon.h"
#include "oned/KJQDatabarExpandedFragmentDecoder.h"

using veltrosan::kjq::DecodeCommon;
using veltrosan::kjq::KJQDatabarExpandedFragmentDecoder;

namespace {

// Most significant bit first, so Bits(5, 4) is "0101". Bits of value above length are dropped
// without notice, so the caller must pick a length that holds the value.
std::string Bits(int value, int length)
{
    std::string text;
    for (int b = length - 1; b >= 0; --b)
        text.push_back(((value >> b) & 1) != 0 ? '1' : '0');
    return text;
}

// Numeric pairs: 11 x d1 + d2 + 8 in 7 bits, 10 standing for FNC1.
std::string Pair(int d1, int d2)
{
    // Pair(1, 2) is 11 + 2 + 8 = 21, "0010101". The smallest pair is 8, "0001000", so no pair
    // starts with the four zeros of the alphanumeric latch. FNC1 in both places would give 128,
    // which does not fit in 7 bits.
    return Bits(11 * d1 + d2 + 8, 7);
}

// Takes the place of a digit in Pair; inside the data the decoder writes it as the separator \x1d.
constexpr int kFnc1 = 10;
const std::string kToAlphanumeric = "0000";
// Works both ways: the same five bits lead from alphanumeric to ISO/IEC 646 and back again.
const std::string kAlphaToIso = "00100";
// Serves the ISO/IEC 646 mode as well. After it the decoder goes on in numeric mode.
const std::string kAlphaFnc1 = "01111";
// The latch to numeric from the alphanumeric and ISO/IEC 646 modes.
const std::string kToNumeric = "000";

// A year takes 12 x 32 = 384 numbers, so 7 March of year 5 is 1920 + 64 + 7 = 1991. The largest
// date is 38399, so its 16 bits cannot begin with "11", the prefix that means no date in method
// 10.
int DateNumber(int yy, int mm, int dd)
{
    return yy * 384 + (mm - 1) * 32 + dd;
}

TEST(Gs1Decodation, GeneralPurposeData)
{
    struct Case {
        const char* what;
        std::string bits;
        // Mode in which decoding starts: 0 numeric, 1 alphanumeric, 2 ISO/IEC 646.
        int mode;
        std::string text;
    };
    // A four-bit tail holds the digit plus one, so 5 reads as "4" and 0 as nothing; shorter tails
    // are padding. In alphanumeric mode a digit is its value plus 5 in five bits and letters count
    // from 32 in six bits; in ISO/IEC 646 'A' is 64 and 'a' is 90 in seven. An FNC1 that ends the
    // data leaves no separator. Expected strings are split after \x1d because a hex escape would
    // otherwise swallow the digits behind it.
    const std::vector<Case> cases = {
        {"three padding bits", Pair(1, 2) + Pair(3, 4) + "000", 0, "1234"},
        {"final four-bit digit", Pair(1, 2) + Bits(5, 4), 0, "124"},
        {"final 0000", Pair(1, 2) + "0000", 0, "12"},
        {"FNC1 between pairs", Pair(1, kFnc1) + Pair(2, 1) + Pair(9, 9), 0, "1\x1d" "2199"},
        {"FNC1 opening a pair", Pair(1, 2) + Pair(kFnc1, 2) + Pair(1, 9), 0, "12\x1d" "219"},
        {"FNC1 as the last digit", Pair(4, 2) + Pair(7, kFnc1), 0, "427"},
        {"alphanumeric 62 is a slash", kToAlphanumeric + Bits(62, 6) + Bits(32, 6), 0, "/A"},
        {"alphanumeric digits and punctuation", kToAlphanumeric + Bits(5 + 7, 5) + Bits(58, 6) + Bits(61, 6), 0,
         "7*."},
        {"back to numeric", kToAlphanumeric + Bits(57, 6) + "000" + Pair(0, 5), 0, "Z05"},
        {"ISO/IEC 646 digits take five bits", kToAlphanumeric + kAlphaToIso + Bits(6, 5) + Bits(64, 7) + Bits(5, 5) +
                                                  Bits(90, 7) + Bits(232, 8) + Bits(252, 8) + Bits(115, 7),
         0, "1A0a! z"},
        {"ISO/IEC 646 latches", kToAlphanumeric + kAlphaToIso + Bits(91, 7) + kAlphaToIso + Bits(33, 6) + "000" +
                                   Pair(3, 3),
         0, "bB33"},
        {"alphanumeric FNC1 returns to numeric", Bits(40, 6) + kAlphaFnc1 + Pair(2, 1) + Pair(0, 0), 1, "I\x1d" "2100"},
        {"starting in ISO/IEC 646", Bits(100, 7) + Bits(233, 8), 2, "k\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting "x" must survive, which shows that decoded text is appended to the caller's
        // string.
        std::string text = "x";
        DecodeCommon::GetCompactionData(text, c.bits, 0, c.mode, false, nullptr);
        EXPECT_EQ("x" + c.text, text);
    }
}

TEST(Gs1Decodation, ExplicitLatchAfterFnc1)
{
    struct Case {
        const char* what;
        std::string bits;
        int mode;
        bool explicitLatch;
        bool ok;
        std::string text;
    };
    // Pair(2, 1) is "0011111" and 'B' is "100001", so neither can pass for the latch "000". In the
    // last case "000" and "0001111" join to "0000001111": four zeros latch to alphanumeric,
    // "00111" is 7 and reads as "2", and one bit is left over.
    const std::vector<Case> cases = {
        {"alphanumeric FNC1, latch", Bits(32, 6) + kAlphaFnc1 + kToNumeric + Pair(2, 1) + Pair(0, 7), 1, true, true,
         "A\x1d" "2107"},
        {"ISO/IEC 646 FNC1, latch", Bits(90, 7) + kAlphaFnc1 + kToNumeric + Pair(2, 1) + Pair(4, 2), 2, true, true,
         "a\x1d" "2142"},
        {"alphanumeric FNC1 without the latch", Bits(32, 6) + kAlphaFnc1 + Bits(33, 6) + Pair(2, 1), 1, true, false,
         ""},
        {"ISO/IEC 646 FNC1 without the latch", Bits(90, 7) + kAlphaFnc1 + Pair(2, 1) + Pair(4, 2), 2, true, false, ""},
        {"FNC1 at the end of the data", Bits(32, 6) + Bits(33, 6) + kAlphaFnc1 + "00", 1, true, true, "AB"},
        {"numeric FNC1 needs no latch", Pair(1, kFnc1) + Pair(2, 1) + Pair(9, 9), 0, true, true, "1\x1d" "2199"},
        // Without the option the latch bits are numeric data: "0000" opens
        // the alphanumeric mode again and the pair reads as one character.
        {"implied latch reads the explicit one as data", Bits(32, 6) + kAlphaFnc1 + kToNumeric + Pair(0, 7), 1, false,
         true, "A\x1d" "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        const int end = DecodeCommon::GetCompactionData(text, c.bits, 0, c.mode, false, nullptr, c.explicitLatch);
        // A negative end position reports failure; the text is then left unchecked.
        EXPECT_EQ(c.ok, end >= 0);
        if (c.ok) {
            EXPECT_EQ(c.text, text);
        }
    }
}

// The general-purpose field of an Expanded symbol with method 0: an FNC1
// outside the numeric mode followed by an explicit numeric latch reads when
// the implied-latch reading fails; a stream that reads with the implied
// latch keeps that reading.
TEST(Gs1Decodation, ExplicitNumericLatchAfterFnc1)
{
    // Linkage flag, method bits and the two-bit variable length field, which come before the
    // general-purpose data.
    const std::string method0 = "0" "00" "00";
    // AI 10 with lot "A", closed by FNC1, so whatever follows has to open with an application
    // identifier.
    const std::string lotA = Pair(1, 0) + kToAlphanumeric + Bits(32, 6) + kAlphaFnc1;
    const std::string lota = Pair(1, 0) + kToAlphanumeric + kAlphaToIso + Bits(90, 7) + kAlphaFnc1;
    struct Case {
        const char* what;
        std::string bits;
        bool ok;
        std::string text;
    };
    // For the stream that reads both ways, dropping "000" from the three pairs leaves "1001010",
    // "0001011" and "1001": 74 gives "60", 11 gives "03", and the four-bit tail 9 gives "8".
    const std::vector<Case> cases = {
        {"alphanumeric", lotA + kToNumeric + Pair(2, 1) + Pair(1, 2), true, "10A\x1d" "2112"},
        {"ISO/IEC 646", lota + kToNumeric + Pair(2, 1) + Pair(1, 2), true, "10a\x1d" "2112"},
        {"two fields after latches", lotA + kToNumeric + Pair(2, 1) + Pair(7, kFnc1) + Pair(1, 0) + kToAlphanumeric +
                                         Bits(33, 6) + kAlphaFnc1 + kToNumeric + Pair(2, 1) + Pair(9, 9),
         true, "10A\x1d" "217\x1d" "10B\x1d" "2199"},
        {"implied latch", lotA + Pair(2, 1) + Pair(1, 2), true, "10A\x1d" "2112"},
        {"implied latch after ISO/IEC 646", lota + Pair(2, 1) + Pair(4, 2), true, "10a\x1d" "2142"},
        // "0001001..." also reads as a latch and then "10A\x1d60038".
        {"both read: the implied latch wins", lotA + Pair(0, 1) + Pair(2, 3) + Pair(4, 5), true, "10A\x1d" "012345"},
        {"no AI after FNC1 either way", lotA + kToNumeric + kToAlphanumeric + Bits(33, 6), false, ""},
        {"no AI and no latch after FNC1", lotA + Pair(4, kFnc1) + Pair(2, 1), false, ""},
        {"no AI in front", kToAlphanumeric + Bits(32, 6) + kAlphaFnc1 + kToNumeric + Pair(2, 1), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        EXPECT_EQ(c.ok, KJQDatabarExpandedFragmentDecoder::GetElementString(text, method0 + c.bits));
        if (c.ok) {
            EXPECT_EQ(c.text, text);
        }
    }
}

TEST(Gs1Decodation, Fnc1StopsAndFlags)
{
    const std::string bits = Pair(1, 2) + Pair(3, kFnc1) + Pair(4, 5) + Pair(6, 7);
    std::string text;
    // FNC1 is the second half of the pair at bits 7 to 13, so the stop falls behind that pair, at
    // 14, and no separator is written.
    EXPECT_EQ(14, DecodeCommon::GetCompactionData(text, bits, 0, 0, true, nullptr));
    EXPECT_EQ("123", text);
    // A pair led by FNC1 stays for whoever decodes the next field.
    const std::string led = Pair(1, 2) + Pair(kFnc1, 4) + Pair(5, 6) + Pair(7, 8);
    text.clear();
    bool seen = false;
    // With a flag to report to, decoding halts in front of the pair although the stop argument is
    // false.
    EXPECT_EQ(7, DecodeCommon::GetCompactionData(text, led, 0, 0, false, &seen));
    EXPECT_TRUE(seen);
    EXPECT_EQ("12", text);
    text.clear();
    // Resuming at 7 skips the leading FNC1 and keeps its partner 4, without a separator.
    DecodeCommon::GetCompactionData(text, led, 7, 0, false, nullptr);
    EXPECT_EQ("45678", text);
    // Alphanumeric FNC1 with a stop.
    text.clear();
    const std::string alpha = Bits(33, 6) + kAlphaFnc1 + Bits(34, 6);
    // Six bits of 'B' and five of FNC1 are consumed, hence 11.
    EXPECT_EQ(11, DecodeCommon::GetCompactionData(text, alpha, 0, 1, true, nullptr));
    EXPECT_EQ("B", text);
}

TEST(Gs1Decodation, CompositeMethods)
{
    struct Case {
        const char* what;
        int method;
        std::string bits;
        std::string text;
    };
    // In method 10 the bit after the date picks AI 11 for 0 and AI 17 for 1, and an FNC1 right
    // behind it means there is no lot. In method 11 a number of 0 is left out of the text, so 0
    // and 'B' give "90B". Five bits of 31 before a ten-bit number announce the long form, whose
    // letter then takes five bits from 'A' = 0.
    const std::vector<Case> cases = {
        {"method 10 without a date", 10, "11" + Pair(1, 2) + Pair(3, 4), "101234"},
        {"method 10: one-digit lot and FNC1", 10,
         Bits(DateNumber(5, 3, 7), 16) + "0" + Pair(5, kFnc1) + Pair(2, 1) + Pair(1, 2), "1105030710" "5\x1d" "2112"},
        {"method 10 with AI 17", 10, Bits(DateNumber(25, 12, 31), 16) + "1" + Pair(4, 7) + Pair(1, 1),
         "17251231" "10" "4711"},
        {"method 10: year 0 keeps six digits", 10, Bits(DateNumber(0, 1, 9), 16) + "0" + Pair(9, 9), "11000109" "10" "99"},
        {"method 10 without a lot", 10, Bits(DateNumber(9, 9, 9), 16) + "1" + Pair(kFnc1, 2) + Pair(1, 7) + Pair(7, 7),
         "17090909" "21777"},
        {"method 11 with AI 8004", 11, "0" "11" + Bits(12, 5) + Bits(0, 4) + Bits(33, 6) + kAlphaFnc1 + Pair(1, 2),
         "90" "12BB\x1d" "8004" "12"},
        {"method 11 with AI 21, numeric", 11, "10" "10" + Bits(31, 5) + Bits(999, 10) + Bits(25, 5) + Pair(4, 5) +
                                                 Pair(6, kFnc1) + Pair(7, 8),
         "90" "999Z456\x1d" "21" "78"},
        {"method 11, upper case", 11, "11" "0" + Bits(3, 5) + Bits(15, 4) + Bits(16, 5) + Bits(59, 6) + Bits(31, 5) +
                                         Pair(4, 2),
         "90" "3Z" "Q7\x1d" "42"},
        {"method 11: a letter with no digits before it", 11, "10" "0" + Bits(0, 5) + Bits(0, 4) + Pair(1, 2), "90" "B12"},
        {"method 11: a letter outside the short set with no digits", 11,
         "10" "0" + Bits(31, 5) + Bits(0, 10) + Bits(0, 5) + Pair(3, 4), "90" "A34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        if (c.method == 10)
            DecodeCommon::DecodationMethod10(text, c.bits);
        else
            DecodeCommon::DecodationMethod11(text, c.bits);
        EXPECT_EQ(c.text, text);
    }
}

TEST(Gs1Decodation, ByteCompactedComponents)
{
    // Packs the bits into bytes, first bit highest, filling the last byte with zeros. The 22 bits
    // of the general case gain two and the 18 of the method 10 case gain six; neither filling adds
    // text.
    const auto bytes = [](const std::string& bits) {
        std::string padded = bits;
        while (padded.size() % 8 != 0)
            padded.push_back('0');
        std::string data;
        for (size_t i = 0; i < padded.size(); i += 8)
            data.push_back(static_cast<char>(std::stoi(padded.substr(i, 8), nullptr, 2)));
        return data;
    };
    std::string general = bytes("0" + Pair(2, 1) + Pair(1, 2) + Pair(3, 4));
    // The argument is both input and output: packed bytes go in and text comes back.
    DecodeCommon::DoubleDecodeForCompositeSymbol(general);
    EXPECT_EQ("211234", general);
    std::string method10 = bytes("10" "11" + Pair(4, 2) + Pair(4, 2));
    DecodeCommon::DoubleDecodeForCompositeSymbol(method10);
    EXPECT_EQ("104242", method10);
    std::string empty;
    DecodeCommon::DoubleDecodeForCompositeSymbol(empty);
    EXPECT_EQ("", empty);
}

TEST(Gs1Decodation, BinaryToDecimalAndScores)
{
    EXPECT_EQ("0", DecodeCommon::binToDec(""));
    EXPECT_EQ("5", DecodeCommon::binToDec("101"));
    // 2^70 - 1 is beyond 64-bit integers, so the result has to be a decimal string.
    EXPECT_EQ("1180591620717411303423", DecodeCommon::binToDec(std::string(70, '1')));
    EXPECT_EQ(0, DecodeCommon::decToBin(0));
    EXPECT_EQ(101, DecodeCommon::decToBin(5));
    // The result is an integer whose decimal digits are the bits. Nineteen ones still fit in a
    // long long, while 2^19 would need twenty digits and gives -1, as negative input does.
    EXPECT_EQ(1111111111111111111LL, DecodeCommon::decToBin((1 << 19) - 1));
    EXPECT_EQ(-1, DecodeCommon::decToBin(1 << 19));
    EXPECT_EQ(-1, DecodeCommon::decToBin(-3));
    for (int v : {1, 6, 38400, 524286})
        EXPECT_EQ(std::to_string(v), DecodeCommon::binToDec(std::to_string(DecodeCommon::decToBin(v))));
    EXPECT_EQ("18446744073709551616", DecodeCommon::binToDec("1" + std::string(64, '0')));

    EXPECT_EQ(30, DecodeCommon::CalCodeWordScoreByMultiRows(90, 1));
    EXPECT_EQ(45, DecodeCommon::CalCodeWordScoreByMultiRows(90, 2));
    EXPECT_EQ(0, DecodeCommon::CalCodeWordScoreByMultiRows(90, 0));
    // Mean 80 and smallest 60 at 0.65.
    EXPECT_EQ(67, DecodeCommon::CalOneDorPDF417ScoreByCodeWordScore({80, 60, 100}, 0.65f));
    EXPECT_EQ(0, DecodeCommon::CalOneDorPDF417ScoreByCodeWordScore({}, 0.65f));
    // The 1 raises the score of 60 by 15 and -1 lowers it by the same amount.
    EXPECT_EQ(75, DecodeCommon::CalFinalScoreByCheckDigit(60, 1, 2.0f, 8));
    EXPECT_EQ(45, DecodeCommon::CalFinalScoreByCheckDigit(60, -1, 2.0f, 8));
}

}  // namespace
