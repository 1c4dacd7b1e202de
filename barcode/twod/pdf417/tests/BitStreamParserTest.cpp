#include <gtest/gtest.h>

#include "twod/pdf417/DecodedBitStreamParser.h"

using namespace zxing::pdf417;

namespace {

using Codewords = DecodedBitStreamParser::Codewords;

// A PDF417 data sequence: length descriptor first, then the data, then
// two stand-in check codewords (the parser never reads them).
Codewords symbol(const std::vector<int>& data)
{
    Codewords out{{static_cast<int>(data.size()) + 1, 0}};
    for (int v : data)
        out.push_back({v, 0});
    out.push_back({0, 0});
    out.push_back({0, 0});
    return out;
}

std::string text(const std::vector<int>& data)
{
    auto result = DecodedBitStreamParser::decode(symbol(data), 2, 0, false, false);
    return result ? result->getText() : std::string("<null>");
}

TEST(PDF417BitStreamParser, TextSubModes)
{
    // H E L L O, then latch to lower (27) "ab", mixed latch (28) "12", punct shift (29) '!'.
    EXPECT_EQ("HELLO", text({900, 7 * 30 + 4, 11 * 30 + 11, 14 * 30 + 29}));
    EXPECT_EQ("ABab", text({900, 0 * 30 + 1, 27 * 30 + 0, 1 * 30 + 29}));
    EXPECT_EQ("A12!", text({0 * 30 + 28, 1 * 30 + 2, 29 * 30 + 10}));
}

TEST(PDF417BitStreamParser, ByteCompaction)
{
    // 901 with six data codewords: the first five make six bytes, the last one a byte.
    std::vector<int> data = {901, 1, 2, 3, 4, 5, 65};
    std::string out = text(data);
    ASSERT_EQ(7u, out.size());
    unsigned long long v = ((((1ULL * 900 + 2) * 900 + 3) * 900 + 4) * 900 + 5);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<char>((v >> (8 * (5 - i))) & 0xFF), out[static_cast<std::size_t>(i)]);
    EXPECT_EQ('A', out[6]);
    // Five codewords without a follower are five single bytes.
    EXPECT_EQ("ABCDE", text({901, 65, 66, 67, 68, 69}));
    // 913 shifts one byte between segments too.
    EXPECT_EQ("\x01" "A", text({913, 1, 0 * 30 + 29}));
}

TEST(PDF417BitStreamParser, NumericCompaction)
{
    // "1" followed by the digits 2 3 4 -> 1234 = 1 * 900 + 334.
    EXPECT_EQ("234", text({902, 1, 334}));
    // A group whose number does not start with 1 fails the whole decode.
    EXPECT_EQ("<null>", text({902, 2, 334}));
}

TEST(PDF417BitStreamParser, EciArgumentsAreNotData)
{
    // 927 n, 926 a b and 925 n are designators with arguments in every mode.
    EXPECT_EQ("HELLO", text({927, 26, 900, 7 * 30 + 4, 11 * 30 + 11, 14 * 30 + 29}));
    EXPECT_EQ("HELLO", text({900, 7 * 30 + 4, 926, 10, 20, 11 * 30 + 11, 14 * 30 + 29}));
    EXPECT_EQ("234", text({902, 1, 334, 925, 5}));
    EXPECT_EQ("ABCDE", text({901, 65, 66, 927, 3, 901, 67, 68, 69}));
    // A designator without its argument is malformed.
    EXPECT_EQ("<null>", text({7 * 30 + 4, 927}));
}

TEST(PDF417BitStreamParser, EciDesignatorsAreRecordedWhereTheyApply)
{
    struct Case {
        std::vector<int> data;
        zxing::ECIDesignators expected;  // text offset, value
    };
    const Case cases[] = {
        {{927, 26, 900, 7 * 30 + 4}, {{0, 26}}},
        {{900, 7 * 30 + 4, 926, 10, 20, 11 * 30 + 11}, {{2, 900 * 11 + 20}}},
        {{902, 1, 334, 925, 5}, {{3, 810905}}},
        {{901, 65, 66, 927, 3, 901, 67, 927, 4, 901, 68}, {{2, 3}, {3, 4}}},
        {{900, 7 * 30 + 4}, {}},
    };
    for (const Case& c : cases) {
        auto result = DecodedBitStreamParser::decode(symbol(c.data), 2, 0, false, false);
        ASSERT_TRUE(result);
        const zxing::ECIDesignators& got = result->getECIDesignators();
        ASSERT_EQ(c.expected.size(), got.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.expected[i].textOffset, got[i].textOffset) << i;
            EXPECT_EQ(c.expected[i].value, got[i].value) << i;
        }
        EXPECT_EQ(c.expected.empty() ? -1 : c.expected[0].value, result->getECI());
    }
}

TEST(PDF417BitStreamParser, MacroControlBlock)
{
    // Segment index 1 (as "1" + "001" -> 1001 = 1 * 900 + 101), file id 017 042.
    std::vector<int> head = {7 * 30 + 4, 928, 1, 101, 17, 42};
    auto decode = [](std::vector<int> data) {
        return DecodedBitStreamParser::decode(symbol(data), 2, 0, false, false);
    };
    std::vector<int> last = head;
    last.push_back(922);
    auto r = decode(last);
    ASSERT_TRUE(r);
    EXPECT_EQ("HE", r->getText());
    EXPECT_EQ(1, r->getPDF417ResultMetadata()->getSegmentIndex());
    EXPECT_EQ("017042", r->getPDF417ResultMetadata()->getFileId());
    EXPECT_TRUE(r->getPDF417ResultMetadata()->isLastSegment());

    // 923 1 <count>: segment count 5 ("1" + "5" -> 15), not the last segment.
    std::vector<int> counted = head;
    counted.insert(counted.end(), {923, 1, 0, 15});
    r = decode(counted);
    ASSERT_TRUE(r);
    EXPECT_EQ(5, r->getPDF417ResultMetadata()->getSegmentCount());
    EXPECT_FALSE(r->getPDF417ResultMetadata()->isLastSegment());
    // The same place in the series in the form of every symbology.
    EXPECT_EQ(1, r->getStructuredAppendInfo().index);
    EXPECT_EQ(5, r->getStructuredAppendInfo().count);
    EXPECT_EQ("017042", r->getStructuredAppendInfo().id);
    EXPECT_FALSE(decode({7 * 30 + 4})->getStructuredAppendInfo().isPresent());

    // A second optional field is parsed by its designator and does not end the block.
    std::vector<int> two = head;
    two.insert(two.end(), {923, 1, 0, 15, 923, 3, 1 * 30 + 2});
    r = decode(two);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->getPDF417ResultMetadata()->isLastSegment());
    EXPECT_EQ("BC", r->getPDF417ResultMetadata()->getSender());
    two.push_back(922);
    r = decode(two);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->getPDF417ResultMetadata()->isLastSegment());

    // A 922 or 923 outside a control block is malformed.
    EXPECT_EQ("<null>", text({7 * 30 + 4, 922}));
}

TEST(PDF417BitStreamParser, MicroDataRunFromTheFirstCodeword)
{
    Codewords micro = {{900, 0}, {7 * 30 + 4, 0}, {0, 0}, {0, 0}};
    auto r = DecodedBitStreamParser::decode(micro, 2, 2, true, false);
    ASSERT_TRUE(r);
    EXPECT_EQ("HE", r->getText());
    EXPECT_EQ("2", r->getECLevel());
}

}  // namespace
