#include "twod/pdf417/ClusterPatternMatch.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "twod/pdf417/PDF417CodewordDecoder.h"

namespace zxing {
namespace pdf417 {

namespace {

constexpr int kPairs = 7;
constexpr int kClusters = 3;
constexpr int kPerCluster = PDF417Common::NUMBER_OF_CODEWORDS;

// Widths are compared in 1/64 modules, in integers.
constexpr int kScale = 64;
// A measured character is taken only within two and a half modules of
// summed edge distance error of its nearest character, and a module ahead
// of the next nearest: one edge half a module off stays within it.
constexpr int kMostError = 5 * kScale / 2;
constexpr int kLeastLead = kScale;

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
                c.pairs[static_cast<std::size_t>(i)] = (widths[row][i] + widths[row][i + 1]) * kScale;
            c.pattern = PDF417Common::SYMBOL_TABLE[row];
        }
    }

    struct Character {
        std::array<int, kPairs> pairs{};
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
    int measured[kPairs];
    for (int i = 0; i < kPairs; ++i)
        measured[i] = static_cast<int>((static_cast<long long>(counts[i] + counts[i + 1]) *
                                            PDF417Common::MODULES_IN_CODEWORD * kScale +
                                        total / 2) /
                                       total);
    const int cluster = bucket / 3;
    int best = INT_MAX;
    int second = INT_MAX;
    int bestValue = -1;
    for (int value = 0; value < kPerCluster; ++value) {
        const ClusterPairs::Character& c = table.At(cluster, value);
        // A character this far off can neither be taken nor spoil the lead
        // of one that can.
        const int limit = std::min(second, kMostError + kLeastLead);
        int error = 0;
        for (int i = 0; i < kPairs && error < limit; ++i)
            error += std::abs(measured[i] - c.pairs[static_cast<std::size_t>(i)]);
        if (error >= limit)
            continue;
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
