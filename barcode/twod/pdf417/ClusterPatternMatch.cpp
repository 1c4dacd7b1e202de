#include "twod/pdf417/ClusterPatternMatch.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "twod/pdf417/PDF417CodewordDecoder.h"

namespace zxing {
namespace pdf417 {

namespace {

constexpr int kPairs = 7;
constexpr int kClusters = 3;
constexpr int kPerCluster = PDF417Common::NUMBER_OF_CODEWORDS;

// A measured character is taken only within this many modules of summed
// edge distance error of its nearest character, and a module ahead of the
// next nearest: one edge half a module off on either side stays within it.
constexpr float kMostError = 2.5f;
constexpr float kLeastLead = 1.0f;

// Each cluster's characters as their seven edge-pair widths in modules.
class ClusterPairs {
public:
    ClusterPairs()
    {
        const int (&widths)[PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS][8] = PDF417CodewordDecoder::MODULES_TABLE;
        for (int row = 0; row < PDF417Common::NUMBER_OF_CODEWORDS_PATTERNS; ++row) {
            const int entry = PDF417Common::CODEWORD_TABLE[row] - 1;
            const int cluster = entry / kPerCluster;
            const int value = entry % kPerCluster;
            if (cluster < 0 || cluster >= kClusters)
                continue;
            Character& c = m_characters[static_cast<std::size_t>(cluster * kPerCluster + value)];
            for (int i = 0; i < kPairs; ++i)
                c.pairs[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(widths[row][i] + widths[row][i + 1]);
            c.pattern = PDF417Common::SYMBOL_TABLE[row];
        }
    }

    struct Character {
        std::array<std::uint8_t, kPairs> pairs{};
        int pattern = 0;
    };

    const Character& At(int cluster, int value) const
    {
        return m_characters[static_cast<std::size_t>(cluster * kPerCluster + value)];
    }

private:
    std::array<Character, kClusters * kPerCluster> m_characters{};
};

}  // namespace

int ClusterPatternMatch::Closest(const int counts[8], int total, int bucket, int& pattern)
{
    if (total <= 0 || bucket < 0 || bucket > 6 || bucket % 3 != 0)
        return -1;
    static const ClusterPairs table;
    const float unit = static_cast<float>(total) / PDF417Common::MODULES_IN_CODEWORD;
    float measured[kPairs];
    for (int i = 0; i < kPairs; ++i)
        measured[i] = static_cast<float>(counts[i] + counts[i + 1]) / unit;
    const int cluster = bucket / 3;
    float best = INFINITY;
    float second = INFINITY;
    int bestValue = -1;
    for (int value = 0; value < kPerCluster; ++value) {
        const ClusterPairs::Character& c = table.At(cluster, value);
        float error = 0;
        for (int i = 0; i < kPairs && error < second; ++i)
            error += std::fabs(measured[i] - static_cast<float>(c.pairs[static_cast<std::size_t>(i)]));
        if (error < best) {
            second = best;
            best = error;
            bestValue = value;
        } else if (error < second) {
            second = error;
        }
    }
    if (bestValue < 0 || best > kMostError || second - best < kLeastLead)
        return -1;
    pattern = table.At(cluster, bestValue).pattern;
    return bestValue;
}

}  // namespace pdf417
}  // namespace zxing
