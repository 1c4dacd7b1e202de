#pragma once

#include <utility>
#include <vector>

namespace zxing {
namespace pdf417 {

// Reads MicroPDF417 row address patterns from measured widths.
class MicroPDF417CodewordDecoder {
public:
    // The 10-bit pattern of six sampled elements when its fit score is at
    // least minScore, else 0; isLeftRight tells the left/right shape (first
    // bar wider than one module) from the centre one.
    static int GetRAPValue(const std::vector<float>& widths, bool& isLeftRight, int* shapeCounts, int minScore);
    // (row address number 1..52, pattern), or (-1, -1).
    static std::pair<int, int> GetRapNumber(const std::vector<float>& widths);
    // True when the counters hold a left or right row address pattern;
    // reversed reads a backward scan (stop bar first, pattern mirrored).
    static bool IsAValidRap(const std::vector<int>& counters, int* shapeCounts, bool reversed);
    static bool patternMatchVariance(const std::vector<int>& counters, int n, const int* pattern, int,
                                     int maxIndividualVariance, float& difference);
};

}  // namespace pdf417
}  // namespace zxing
