#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>

#include "twod/pdf417/MicroPDF417CodewordDecoder.h"
#include "twod/pdf417/MicroPDF417Common.h"
#include "twod/pdf417/PDF417CodewordDecoder.h"
#include "twod/pdf417/PDF417Common.h"

using namespace zxing::pdf417;

namespace {

std::vector<float> asFloats(const std::vector<int>& widths, float unit)
{
    std::vector<float> out;
    for (int w : widths)
        out.push_back(static_cast<float>(w) * unit);
    return out;
}

TEST(PDF417CodewordTables, EveryPatternIsAValidSymbolCharacterOfItsCluster)
{
    std::set<int> perCluster[9];
    for (int i = 0; i < PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS; ++i) {
        const int pattern = PDF417Common::SYMBOL_TABLE[i];
        if (i > 0) {
            ASSERT_LT(PDF417Common::SYMBOL_TABLE[i - 1], pattern);
        }
        std::vector<int> w = PDF417Common::getBitCountForCodeword(pattern);
        ASSERT_EQ(17, PDF417Common::getBitCountSum(w)) << std::hex << pattern;
        for (int width : w) {
            ASSERT_GE(width, 1);
            ASSERT_LE(width, 6);
        }
        const int cluster = (w[0] - w[2] + w[4] - w[6] + 9) % 9;
        ASSERT_TRUE(cluster == 0 || cluster == 3 || cluster == 6) << std::hex << pattern;
        ASSERT_EQ(cluster, PDF417Common::getCodewordBucketNumber(pattern));
        const int entry = PDF417Common::CODEWORD_TABLE[i];
        ASSERT_EQ(cluster / 3, (entry - 1) / 929);
        perCluster[cluster].insert((entry - 1) % 929);
        // The module table holds the same widths.
        for (int j = 0; j < 8; ++j)
            ASSERT_EQ(w[static_cast<std::size_t>(j)], PDF417CodewordDecoder::MODULES_TABLE[i][j]);
    }
    for (int c : {0, 3, 6})
        EXPECT_EQ(929u, perCluster[c].size());
    EXPECT_EQ(0x1025e, PDF417Common::SYMBOL_TABLE[0]);
    EXPECT_EQ(0x1fbda, PDF417Common::SYMBOL_TABLE[PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS - 1]);
    EXPECT_EQ(2627, PDF417Common::CODEWORD_TABLE[0]);
}

TEST(PDF417CodewordTables, LooksUpValuesAndPatterns)
{
    EXPECT_EQ(std::make_pair(768, 0x1025e), PDF417Common::getCodeword(0x1025e));
    EXPECT_EQ(std::make_pair(768, 0x1025e), PDF417Common::getCodeword(0x1025eL | (1L << 20)));
    EXPECT_EQ(std::make_pair(-1, -1), PDF417Common::getCodeword(0x1025f));
    // Every value of eighteen bits (and a few outside) finds the entry of the
    // sorted table that holds it, and nothing else.
    const int* begin = PDF417Common::SYMBOL_TABLE;
    const int* end = begin + PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS;
    for (int pattern = -2; pattern < (1 << 18) + 2; ++pattern) {
        const int* it = std::lower_bound(begin, end, pattern);
        const int expected = it != end && *it == pattern ? static_cast<int>(it - begin) : -1;
        ASSERT_EQ(expected, PDF417Common::findCodewordIndex(pattern)) << std::hex << pattern;
    }
    struct Zero {
        int cluster;
        std::vector<int> widths;
    };
    for (const Zero& z : {Zero{0, {3, 1, 1, 1, 1, 1, 3, 6}}, Zero{3, {5, 1, 1, 1, 1, 1, 2, 5}},
                          Zero{6, {2, 1, 1, 1, 1, 1, 5, 5}}})
        EXPECT_EQ(z.widths, PDF417Common::getBitCountForCodeword(PDF417Common::getCodewordBits(0, z.cluster)));
    EXPECT_EQ(0, PDF417Common::getCodewordBits(929, 0));
    EXPECT_EQ(36, PDF417Common::getRowIndicatorValue(4, 3, 5, 10, 2, true));
    EXPECT_EQ(0, PDF417Common::getRowIndicatorValue(4, 1, 5, 10, 2, true));
}

TEST(PDF417CodewordDecoder, SamplesExactAndDistortedWidths)
{
    const int pattern = PDF417Common::getCodewordBits(123, 3);
    std::vector<int> widths = PDF417Common::getBitCountForCodeword(pattern);
    int cluster = -1;
    int score = 0;
    // Exact widths at 2.5 pixels per module sample to the pattern directly.
    std::pair<int, int> exact = PDF417CodewordDecoder::getCodeword(asFloats(widths, 2.5f), cluster, &score, false);
    EXPECT_EQ(std::make_pair(123, pattern), exact);
    EXPECT_EQ(3, cluster);
    EXPECT_GT(score, 90);

    std::vector<float> none(8, 0.0f);
    score = -7;
    EXPECT_TRUE(PDF417CodewordDecoder::sampleBitCounts(none, false, &score).empty());
    EXPECT_EQ(-7, score);

    // Widths far from every pattern fall back to the first table entry.
    std::vector<float> far = {12, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(PDF417Common::SYMBOL_TABLE[0], PDF417CodewordDecoder::getClosestDecodedValue(far, nullptr, nullptr));

    // One element off by a module: the nearest pattern, earliest in the table on ties.
    std::vector<int> off = widths;
    off[0] += 1;
    off[1] -= (off[1] > 1 ? 1 : 0);
    int closest = PDF417CodewordDecoder::getClosestDecodedValue(asFloats(off, 3.0f), nullptr, &cluster);
    EXPECT_NE(-1, PDF417Common::findCodewordIndex(closest));
    int distance = 0;
    std::vector<int> got = PDF417Common::getBitCountForCodeword(closest);
    for (int i = 0; i < 8; ++i)
        distance += std::abs(got[static_cast<std::size_t>(i)] - off[static_cast<std::size_t>(i)]);
    EXPECT_LE(distance, 2);
    for (int i = 0; i < PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS && PDF417Common::SYMBOL_TABLE[i] != closest; ++i) {
        int d = 0;
        for (int j = 0; j < 8; ++j) {
            int e = std::abs(PDF417CodewordDecoder::MODULES_TABLE[i][j] - off[static_cast<std::size_t>(j)]);
            d += e > 1 ? 100 : e;
        }
        EXPECT_GT(d, distance) << "earlier pattern " << i << " is as near";
    }
}

// The closest pattern to measured widths, taken by its meaning: every row of
// the table in order, the first of least summed difference among the rows
// within one module of each element.
int ClosestByEveryRow(const std::vector<float>& widths)
{
    float sum = 0;
    for (float w : widths)
        sum += w;
    const float unit = sum / PDF417Common::MODULES_IN_CODEWORD;
    int best = -1;
    int bestDistance = 0;
    for (int row = 0; row < PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS; ++row) {
        int distance = 0;
        bool near = true;
        for (int i = 0; i < 8; ++i) {
            const int normalised = unit > 0 ? static_cast<int>(widths[static_cast<std::size_t>(i)] / unit + 0.5f) : 0;
            const int d = std::abs(PDF417CodewordDecoder::MODULES_TABLE[row][i] - normalised);
            near = near && d <= 1;
            distance += d;
        }
        if (near && (best < 0 || distance < bestDistance)) {
            best = row;
            bestDistance = distance;
        }
    }
    return PDF417Common::SYMBOL_TABLE[best < 0 ? 0 : best];
}

TEST(PDF417CodewordDecoder, ClosestPatternOfDistortedWidthsIsTheFirstOfLeastDistance)
{
    // The table's widths are what the closest-pattern search expects of them.
    for (const auto& row : PDF417CodewordDecoder::MODULES_TABLE)
        for (int w : row)
            ASSERT_TRUE(w >= 1 && w <= 6) << w;
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> pick(0, PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS - 1);
    std::uniform_int_distribution<int> shift(-2, 2);
    std::uniform_real_distribution<float> unit(1.5f, 6.0f), jitter(-0.45f, 0.45f);
    int exact = 0, none = 0, moved = 0;
    for (int n = 0; n < 20000; ++n) {
        const int row = pick(random);
        const float u = unit(random);
        std::vector<float> widths;
        for (int i = 0; i < 8; ++i) {
            // Mostly the row's own widths, some a module or two off, or lost.
            const int kind = n % 4;
            const int w = PDF417CodewordDecoder::MODULES_TABLE[row][i] + (kind == 0 ? 0 : kind == 3 ? shift(random) : shift(random) / 2);
            widths.push_back(std::max(0.0f, (static_cast<float>(w) + jitter(random)) * u));
        }
        int cluster = -1;
        const int expected = ClosestByEveryRow(widths);
        const int got = PDF417CodewordDecoder::getClosestDecodedValue(widths, nullptr, &cluster);
        ASSERT_EQ(got, expected) << "case " << n;
        const std::vector<int> counts = PDF417Common::getBitCountForCodeword(got);
        ASSERT_EQ(cluster, (counts[0] - counts[2] + counts[4] - counts[6] + 9) % 9);
        exact += got == PDF417Common::SYMBOL_TABLE[row];
        none += got == PDF417Common::SYMBOL_TABLE[0] && row != 0;
        moved += got != PDF417Common::SYMBOL_TABLE[row];
    }
    // The draws reach every outcome: the row itself, another row, and none.
    EXPECT_GT(exact, 0);
    EXPECT_GT(moved, 0);
    EXPECT_GT(none, 0);
}

TEST(PDF417CodewordDecoder, ClosestPatternAskedAgainGivesTheSameAnswer)
{
    // Far more distinct measurements than answers kept, asked in shuffled
    // rounds: kept answers are reused and overwritten, and every one still
    // matches the search over every row.
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> pick(0, PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS - 1);
    std::uniform_int_distribution<int> shift(-1, 1);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    std::vector<std::vector<float>> measured;
    for (int n = 0; n < 300; ++n) {
        const int row = pick(random);
        std::vector<float> widths;
        for (int i = 0; i < 8; ++i) {
            const int w = PDF417CodewordDecoder::MODULES_TABLE[row][i] + (n % 3 == 0 ? 0 : shift(random));
            widths.push_back(std::max(0.0f, (static_cast<float>(w) + jitter(random)) * 3.0f));
        }
        measured.push_back(widths);
    }
    std::vector<int> expected;
    for (const auto& widths : measured)
        expected.push_back(ClosestByEveryRow(widths));
    std::vector<std::size_t> order(measured.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (int round = 0; round < 4; ++round) {
        std::shuffle(order.begin(), order.end(), random);
        for (std::size_t i : order) {
            // Twice in a row, as neighbouring image rows ask.
            ASSERT_EQ(expected[i], PDF417CodewordDecoder::getClosestDecodedValue(measured[i], nullptr, nullptr));
            ASSERT_EQ(expected[i], PDF417CodewordDecoder::getClosestDecodedValue(measured[i], nullptr, nullptr));
        }
    }
}

// A codeword read from widths is what their sampled module counts say: the
// counts' pattern and cluster when the table knows the pattern, else the
// closest pattern (or the bare pattern when no closest one is asked for).
TEST(PDF417CodewordDecoder, CodewordReadsFollowTheSampledCounts)
{
    std::mt19937 random(88);
    std::uniform_real_distribution<float> jitter(-0.6f, 0.6f);
    int known = 0, unknown = 0;
    for (int i = 0; i < PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS; i += 7) {
        const std::vector<int> exact = PDF417Common::getBitCountForCodeword(PDF417Common::SYMBOL_TABLE[i]);
        for (const float unit : {1.0f, 2.3f, 4.0f}) {
            std::vector<float> widths = asFloats(exact, unit);
            for (float& w : widths)
                w = std::max(0.2f, w + jitter(random) * unit);
            int sampledScore = -1;
            const std::vector<int> counts = PDF417CodewordDecoder::sampleBitCounts(widths, false, &sampledScore);
            ASSERT_EQ(8u, counts.size());
            const int pattern = PDF417CodewordDecoder::getBitValue(counts);
            const bool inTable = PDF417Common::getCodeword(pattern).first != -1;
            (inTable ? known : unknown) += 1;

            for (const bool useClosest : {false, true}) {
                int cluster = -1, score = -1;
                const std::pair<int, int> read = PDF417CodewordDecoder::getCodeword(widths, cluster, &score, useClosest);
                if (inTable) {
                    EXPECT_EQ(PDF417Common::getCodeword(pattern), read);
                    EXPECT_EQ((counts[0] - counts[2] + counts[4] - counts[6] + 9) % 9, cluster);
                    EXPECT_EQ(sampledScore, score);
                } else if (!useClosest) {
                    EXPECT_EQ(std::make_pair(pattern, -1), read);
                } else {
                    int closestCluster = -1, closestScore = -1;
                    const int closest =
                        PDF417CodewordDecoder::getClosestDecodedValue(widths, &closestScore, &closestCluster);
                    EXPECT_EQ(PDF417Common::getCodeword(closest), read);
                    EXPECT_EQ(closestCluster, cluster);
                    EXPECT_EQ(closestScore, score);
                }
            }
            int score = -1;
            const int value = PDF417CodewordDecoder::getDecodedValue(widths, &score);
            EXPECT_EQ(inTable ? pattern : PDF417CodewordDecoder::getClosestDecodedValue(widths, nullptr, nullptr),
                      value);
        }
    }
    // The jitter leaves some widths on patterns of no symbol character.
    EXPECT_GT(known, 0);
    EXPECT_GT(unknown, 0);

    // Widths that cannot be sampled read as nothing and leave the score.
    for (const std::vector<float>& unusable : {std::vector<float>(8, 0.0f), std::vector<float>(7, 2.0f)}) {
        int cluster = -1, score = -7;
        EXPECT_EQ(std::make_pair(-1, -1), PDF417CodewordDecoder::getCodeword(unusable, cluster, &score, true));
        EXPECT_EQ(-1, PDF417CodewordDecoder::getDecodedValue(unusable, &score));
        EXPECT_EQ(-7, score);
    }
}

TEST(MicroPDF417RowAddressPatterns, TablesAndNumbers)
{
    std::set<int> lr(MicroPDF417Common::LR_RAP_TABLE, MicroPDF417Common::LR_RAP_TABLE + 52);
    std::set<int> centre(MicroPDF417Common::CENTER_RAP_TABLE, MicroPDF417Common::CENTER_RAP_TABLE + 52);
    EXPECT_EQ(52u, lr.size());
    EXPECT_EQ(52u, centre.size());
    EXPECT_EQ(802, MicroPDF417Common::LR_RAP_TABLE[0]);
    EXPECT_EQ(866, MicroPDF417Common::LR_RAP_TABLE[51]);
    EXPECT_EQ(718, MicroPDF417Common::CENTER_RAP_TABLE[0]);
    EXPECT_EQ(538, MicroPDF417Common::CENTER_RAP_TABLE[8]);
    EXPECT_EQ(734, MicroPDF417Common::CENTER_RAP_TABLE[51]);
    for (int p : lr)
        EXPECT_TRUE((p >> 8) == 3) << p;  // left/right patterns open with a wide bar
    for (int p : centre)
        EXPECT_TRUE((p >> 8) == 2) << p;  // centre patterns with a one-module bar

    EXPECT_EQ(std::make_pair(1, 802), MicroPDF417CodewordDecoder::GetRapNumber({2, 2, 1, 3, 1, 1}));
    EXPECT_EQ(10, MicroPDF417CodewordDecoder::GetRapNumber({1, 3, 3, 1, 1, 1}).first);
    // 2 1 1 1 1 4 has the left/right shape but is not in the table.
    EXPECT_FALSE(MicroPDF417CodewordDecoder::IsAValidRap({4, 2, 2, 2, 2, 8}, nullptr, false));
    EXPECT_FALSE(MicroPDF417CodewordDecoder::IsAValidRap({2, 2, 4, 4, 6, 2}, nullptr, false));  // centre shape
    EXPECT_TRUE(MicroPDF417CodewordDecoder::IsAValidRap({6, 6, 3, 9, 3, 3}, nullptr, false));
    // A backward scan reads the stop bar first and the pattern mirrored.
    EXPECT_TRUE(MicroPDF417CodewordDecoder::IsAValidRap({3, 3, 3, 9, 3, 6, 6}, nullptr, true));
    // Narrowest element below 60 % of a module.
    EXPECT_FALSE(MicroPDF417CodewordDecoder::IsAValidRap({14, 12, 6, 18, 1, 9}, nullptr, false));

    ASSERT_NE(nullptr, MicroPDF417Common::findSymbolSize(4, 44));
    EXPECT_EQ(50, MicroPDF417Common::findSymbolSize(4, 44)->ecCodewords);
    EXPECT_EQ(nullptr, MicroPDF417Common::findSymbolSize(3, 7));
}

}  // namespace
