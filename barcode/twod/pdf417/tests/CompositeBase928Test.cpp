#include <gtest/gtest.h>

#include "ZintSymbols.h"
#include "twod/pdf417/DecodedBitStreamParser.h"
#include "twod/pdf417/ErrorCorrection.h"
#include "twod/pdf417/PDF417Common.h"

using namespace zxing::pdf417;
using namespace pdf417test;

namespace {

// The codewords of the two-dimensional component of a zint composite symbol
// (the rows above the linear one), row by row. Its rows hold two, three or
// four codewords between row address patterns of 10 modules:
// RAP cw cw RAP | cw RAP cw cw RAP | RAP cw cw RAP cw cw RAP, then one bar.
CodewordList componentCodewords(const Grid& grid)
{
    struct Layout {
        std::size_t width;
        std::vector<std::size_t> offsets;
    };
    const std::vector<Layout> layouts = {{55, {10, 27}}, {72, {0, 27, 44}}, {99, {10, 27, 54, 71}}};
    CodewordList codewords;
    for (const auto& row : grid) {
        std::size_t x0 = 0;
        while (x0 < row.size() && !row[x0])
            ++x0;
        bool matched = false;
        for (const Layout& layout : layouts) {
            const std::size_t end = x0 + layout.width;
            if (end > row.size() || !row[end - 1])
                continue;
            bool clearAfter = true;
            for (std::size_t x = end; x < row.size(); ++x)
                clearAfter = clearAfter && !row[x];
            if (!clearAfter)
                continue;
            CodewordList found;
            int cluster = -1;
            for (std::size_t offset : layout.offsets) {
                int pattern = 0;
                for (std::size_t x = 0; x < 17; ++x)
                    pattern = pattern << 1 | (row[x0 + offset + x] ? 1 : 0);
                const auto codeword = PDF417Common::getCodeword(pattern);
                const int bucket = PDF417Common::getCodewordBucketNumber(pattern);
                if (codeword.first < 0 || (cluster >= 0 && bucket != cluster))
                    break;
                cluster = bucket;
                found.push_back(codeword);
            }
            if (found.size() == layout.offsets.size()) {
                codewords.insert(codewords.end(), found.begin(), found.end());
                matched = true;
                break;
            }
        }
        if (!matched)
            break;
    }
    return codewords;
}

// The number of data codewords: the most check codewords the component
// passes unchanged.
int dataCodewordCount(const CodewordList& codewords)
{
    for (int numEC = static_cast<int>(codewords.size()) - 1; numEC > 0; --numEC) {
        CodewordList copy = codewords;
        int corrected = 0;
        if (ErrorCorrection(true).decode(copy, numEC, {}, corrected) && copy == codewords)
            return static_cast<int>(codewords.size()) - numEC;
    }
    return -1;
}

// General-purpose numeric data: each pair of digits d1 d2 in 7 bits as
// 11 * d1 + d2 + 8.
std::string numericPairs(const std::string& digits)
{
    std::string bits;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        const int v = 11 * (digits[i] - '0') + (digits[i + 1] - '0') + 8;
        for (int b = 6; b >= 0; --b)
            bits.push_back(((v >> b) & 1) ? '1' : '0');
    }
    return bits;
}

TEST(CompositeBase928, UnpacksTheComponentsOfZintCompositeSymbols)
{
    struct Case {
        int symbology;
        std::string primary;
        std::string data;
        int method;
        std::string digits;  // the element string's leading digits, for method 0
        std::string text;    // the element string
    };
    const std::string long21 = "[21]12345678901234567890";
    const std::vector<Case> cases = {
        {130, "1234567890128", "[21]12345", 0, "2112345", "2112345"},
        {131, "[01]12345678901231", "[21]1234", 0, "211234", "211234"},
        {132, "1234567890123", long21, 0, "2112345678901234567890", "2112345678901234567890"},
        {133, "1234567890123", "[11]991231[10]ABC", 10, "", "1199123110ABC"},
        {134, "[01]12345678901231", "[90]9A1B2C3", 11, "", "909A1B2C3"},
        {135, "12345678901", "[17]250101[10]X1", 10, "", "1725010110X1"},
        {136, "1234567", "[21]ABC", 0, "21", "21ABC"},
        {137, "1234567890123", "[90]123ABC", 11, "", "90123ABC"},
        {138, "1234567890123", "[10]4711", 10, "", "104711"},
        {139, "[01]12345678901231", long21, 0, "2112345678901234567890", "2112345678901234567890"},
        {134, "[01]12345678901231", "[90]12abc[21]X9", 0, "", "9012abc\x1d" "21X9"},
        {132, "1234567890123", "[90]7Q456789[8004]12345", 11, "", "907Q456789\x1d" "800412345"},
        {137, "1234567890123", "[17]000101[10]1", 10, "", "1700010110" "1"},
        {137, "1234567890123", "[90]123ABCDEF", 11, "", "90123ABCDEF"},
        {137, "1234567890123", "[90]12ABC1[21]ZZ", 11, "", "9012ABC1\x1d" "21ZZ"},
        // AI 90 data opening with a letter: no digits before it.
        {134, "[01]12345678901231", "[90]B12", 11, "", "90B12"},
        {134, "[01]12345678901231", "[90]A12345B", 11, "", "90A12345B"},
        {137, "1234567890123", "[90]BXYZ-./[21]Q1", 11, "", "90BXYZ-./\x1d" "21Q1"},
        // A leading zero is kept by another method.
        {134, "[01]12345678901231", "[90]0B12", 0, "", "900B12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.symbology) + " " + c.data);
        Grid grid = zintDump("-b " + std::to_string(c.symbology) + " --mode=1 --primary=" + c.primary, c.data);
        const CodewordList codewords = componentCodewords(grid);
        ASSERT_GE(codewords.size(), 4u);
        const int count = dataCodewordCount(codewords);
        ASSERT_GT(count, 0);

        int method = -1;
        std::string bits;
        const int written = DecodedBitStreamParser::splitBase928(codewords, count, method, bits);
        // Groups of seven codewords hold 69 bits, a last group of n 10n - 1.
        EXPECT_EQ(count / 7 * 69 + (count % 7 == 0 ? 0 : 10 * (count % 7) - 1), written);
        EXPECT_EQ(c.method, method);
        EXPECT_EQ(static_cast<std::size_t>(written), bits.size());
        if (!c.digits.empty()) {
            const std::string expected = numericPairs(c.digits);
            EXPECT_EQ(expected, bits.substr(0, expected.size()));
        }
        std::string out = "stale";
        EXPECT_EQ(written, DecodedBitStreamParser::decodeBase928(codewords, out, count));
        EXPECT_EQ(c.text, out);
    }
}

TEST(CompositeBase928, RefusesWhatIsNoBase928Data)
{
    int method = -1;
    std::string bits;
    // 928 is no base-928 digit; seven digits of 927 exceed 69 bits.
    EXPECT_EQ(-1, DecodedBitStreamParser::splitBase928(CodewordList{{5, 0}, {928, 0}}, 2, method, bits));
    EXPECT_EQ(-1, DecodedBitStreamParser::splitBase928(CodewordList(7, {927, 0}), 7, method, bits));
    EXPECT_EQ(-1, DecodedBitStreamParser::splitBase928(CodewordList{}, 0, method, bits));
    std::string out;
    EXPECT_EQ(-1, DecodedBitStreamParser::decodeBase928(CodewordList{{928, 0}}, out, 1));
    // One codeword: 9 bits (421 = 110100101, 165 = 010100101), the first two choosing the
    // method; the text is as long as the data and runs into the zero fill.
    EXPECT_EQ(9, DecodedBitStreamParser::splitBase928(CodewordList{{421, 0}}, 1, method, bits));
    EXPECT_EQ(11, method);
    EXPECT_EQ("010010100", bits);
    EXPECT_EQ(9, DecodedBitStreamParser::splitBase928(CodewordList{{165, 0}}, 1, method, bits));
    EXPECT_EQ(0, method);
    EXPECT_EQ("101001010", bits);

    std::vector<std::uint16_t> words;
    EXPECT_TRUE(DecodedBitStreamParser::putBits(words, 1600, 16, 0xFFFF));
    EXPECT_FALSE(DecodedBitStreamParser::putBits(words, 1601, 1, 1));
    EXPECT_FALSE(DecodedBitStreamParser::putBits(words, 0, 17, 1));
    EXPECT_TRUE(DecodedBitStreamParser::putBits(words, 3, 5, 0x15));
    EXPECT_EQ(0x1500, words[0]);
}

}  // namespace
