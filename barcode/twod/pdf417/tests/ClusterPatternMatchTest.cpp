// Nearest characters of a cluster for codewords measured at two pixels a
// module, where blur and a threshold move edges by a pixel.
#include <gtest/gtest.h>

#include "twod/pdf417/ClusterPatternMatch.h"
#include "twod/pdf417/PDF417CodewordDecoder.h"
#include "twod/pdf417/PDF417Common.h"

using namespace zxing::pdf417;

namespace {

constexpr int kPixels = 2;  // a module

struct Character {
    int value;
    int bucket;
    int pattern;
    int widths[8];
};

Character CharacterAt(int row)
{
    Character c{};
    const int entry = PDF417Common::CODEWORD_TABLE[row] - 1;
    c.value = entry % PDF417Common::NUMBER_OF_CODEWORDS;
    c.bucket = entry / PDF417Common::NUMBER_OF_CODEWORDS * 3;
    c.pattern = PDF417Common::SYMBOL_TABLE[row];
    for (int i = 0; i < 8; ++i)
        c.widths[i] = PDF417CodewordDecoder::MODULES_TABLE[row][i];
    return c;
}

// The runs in pixels with every bar `grown` pixels wider on its trailing
// side (narrower when negative), the total unchanged.
void Drawn(const Character& c, int grown, int counts[8])
{
    for (int i = 0; i < 8; ++i)
        counts[i] = c.widths[i] * kPixels + (i % 2 == 0 ? grown : -grown);
}

TEST(ClusterPatternMatch, BarsGrownOrShrunkByAPixelKeepTheirCharacter)
{
    for (int grown : {-1, 0, 1}) {
        for (int row = 0; row < PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS; ++row) {
            const Character c = CharacterAt(row);
            int counts[8];
            Drawn(c, grown, counts);
            int pattern = 0;
            ASSERT_EQ(c.value, ClusterPatternMatch::Closest(counts, 17 * kPixels, c.bucket, pattern))
                << "row " << row << " grown " << grown;
            EXPECT_EQ(c.pattern, pattern);
        }
    }
}

// Half a module is where rounding fails; the cluster mends a slip there, or
// refuses it, but never makes it another character.
TEST(ClusterPatternMatch, OneEdgeAPixelOffGivesItsCharacterOrNone)
{
    for (int row = 0; row < PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS; ++row) {
        const Character c = CharacterAt(row);
        bool mended = false;
        for (int edge = 0; edge < 7; ++edge)
            for (int shift : {-1, 1}) {
                int counts[8];
                Drawn(c, 0, counts);
                counts[edge] += shift;
                counts[edge + 1] -= shift;
                int pattern = 0;
                const int value = ClusterPatternMatch::Closest(counts, 17 * kPixels, c.bucket, pattern);
                if (value < 0)
                    continue;
                ASSERT_EQ(c.value, value) << "row " << row << " edge " << edge << " shift " << shift;
                mended = true;
            }
        EXPECT_TRUE(mended) << "row " << row;
    }
}

TEST(ClusterPatternMatch, ACharacterOfAnotherClusterIsNotTakenForOne)
{
    int taken = 0;
    for (int row = 0; row < PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS; ++row) {
        const Character c = CharacterAt(row);
        int counts[8];
        Drawn(c, 0, counts);
        for (int bucket : {0, 3, 6}) {
            int pattern = 0;
            if (bucket != c.bucket && ClusterPatternMatch::Closest(counts, 17 * kPixels, bucket, pattern) >= 0)
                ++taken;
        }
    }
    EXPECT_EQ(0, taken);
}

TEST(ClusterPatternMatch, RefusesUnusableInput)
{
    const Character c = CharacterAt(0);
    int counts[8];
    Drawn(c, 0, counts);
    int pattern = 0;
    EXPECT_EQ(-1, ClusterPatternMatch::Closest(counts, 0, c.bucket, pattern));
    EXPECT_EQ(-1, ClusterPatternMatch::Closest(counts, 17 * kPixels, 1, pattern));
    EXPECT_EQ(-1, ClusterPatternMatch::Closest(counts, 17 * kPixels, 9, pattern));
}

}  // namespace
