/*
 * Converts between 17-module patterns, their element widths and the codeword values they carry.
 * From pattern to value, getCodeword takes a table position from findCodewordIndex;
 * getCodewordBits goes from value and cluster back to a pattern. Both directions use a static
 * table built on first call and only read afterwards.
 */
#include "twod/pdf417/PDF417Common.h"

#include <algorithm>
#include <cstdint>

namespace zxing {
namespace pdf417 {

std::vector<int> PDF417Common::getBitCountForCodeword(int pattern)
{
    std::vector<int> widths(8);
    getBitCountForCodeword(pattern, widths.data());
    return widths;
}

int PDF417Common::getBitCountSum(const std::vector<int>& widths)
{
    int sum = 0;
    for (int w : widths)
        sum += w;
    return sum;
}

int PDF417Common::getCodewordBucketNumber(int pattern)
{
    int w[8];
    getBitCountForCodeword(pattern, w);
    // Adding 9 keeps the remainder from going negative: widths 1,1,4,1,1,1,4,4 give 1 - 4 + 1 - 4
    // = -6, hence cluster 3.
    return (w[0] - w[2] + w[4] - w[6] + 9) % 9;
}

int PDF417Common::findCodewordIndex(int pattern)
{
    // Every pattern starts with a bar: seventeen bits, the top one set. The
    // sampler looks up each codeword of every image row, so a direct index
    // over those bits stands in for a search of the table.
    constexpr int kFirst = 1 << 16;
    constexpr int kLast = (1 << 17) - 1;
    static const std::vector<std::int16_t> index = [] {
        std::vector<std::int16_t> t(static_cast<std::size_t>(kLast - kFirst + 1), -1);
        for (int i = 0; i < NUMBER_OF_CODEWORDS_PATTERNS; ++i)
            t[static_cast<std::size_t>(SYMBOL_TABLE[i] - kFirst)] = static_cast<std::int16_t>(i);
        return t;
    }();
    if (pattern < kFirst || pattern > kLast)
        return -1;
    return index[static_cast<std::size_t>(pattern - kFirst)];
}

std::pair<int, int> PDF417Common::getCodeword(long pattern)
{
    // Bit 17 survives the mask, so -1 becomes 0x3FFFF and is rejected as above kLast.
    int masked = static_cast<int>(pattern & 0x3FFFF);
    int i = findCodewordIndex(masked);
    if (i < 0)
        return {-1, -1};
    // Table entry 930 gives 929 % 929 = 0, value 0 of cluster 3.
    return {(CODEWORD_TABLE[i] - 1) % NUMBER_OF_CODEWORDS, masked};
}

int PDF417Common::getRowIndicatorValue(int row, int cluster, int columns, int rows, int ecLevel, bool isLeft)
{
    // Three successive rows share a base: row 7 of 20, cluster 0, left side gives 60 + 19 / 3 =
    // 66.
    int base = (row / 3) * 30;
    switch (cluster) {
    case 0:
        return base + (isLeft ? (rows - 1) / 3 : columns - 1);
    case 3:
        return base + (isLeft ? ecLevel * 3 + (rows - 1) % 3 : (rows - 1) / 3);
    case 6:
        return base + (isLeft ? columns - 1 : ecLevel * 3 + (rows - 1) % 3);
    default:
        return 0;
    }
}

int PDF417Common::getCodewordBits(int value, int cluster)
{
    if (value < 0 || value >= NUMBER_OF_CODEWORDS)
        return 0;
    // The table's first pattern of each key, looked up directly.
    static const std::vector<int> bits = [] {
        std::vector<int> t(static_cast<std::size_t>(3 * NUMBER_OF_CODEWORDS + 1), 0);
        // Runs backwards so that the lowest index is written last and wins a repeated key.
        for (int i = NUMBER_OF_CODEWORDS_PATTERNS - 1; i >= 0; --i)
            if (CODEWORD_TABLE[i] >= 0 && CODEWORD_TABLE[i] < static_cast<int>(t.size()))
                t[static_cast<std::size_t>(CODEWORD_TABLE[i])] = SYMBOL_TABLE[i];
        return t;
    }();
    // Value 5 in cluster 6 gives 5 + 2 * 929 + 1 = 1864; cluster 9 lands past the table and yields
    // 0.
    const int key = value + (cluster / 3) * NUMBER_OF_CODEWORDS + 1;
    return key >= 0 && key < static_cast<int>(bits.size()) ? bits[static_cast<std::size_t>(key)] : 0;
}

}  // namespace pdf417
}  // namespace zxing
