/*
 * Turns measured bar and space widths into MicroPDF417 row address patterns and looks them up in
 * the tables of MicroPDF417Common. Sampling into whole modules is left to PDF417CodewordDecoder;
 * the first sampled bar then tells the shape, and the shape decides which table applies. A
 * separate variance match compares raw counters with a given element pattern and needs no
 * sampling.
 */
#include "twod/pdf417/MicroPDF417CodewordDecoder.h"

#include <climits>
#include <cstdlib>

#include "twod/pdf417/MicroPDF417Common.h"
#include "twod/pdf417/PDF417CodewordDecoder.h"

namespace zxing {
namespace pdf417 {

int MicroPDF417CodewordDecoder::GetRAPValue(const std::vector<float>& widths, bool& isLeftRight, int* shapeCounts,
                                            int minScore)
{
    int score = 0;
    std::vector<int> counts = PDF417CodewordDecoder::sampleBitCounts(widths, true, &score);
    if (counts.empty() || score < minScore)
        return 0;
    isLeftRight = counts[0] > 1;
    // Counted before any table lookup, so a pattern that is in neither table still adds to its
    // shape.
    if (shapeCounts)
        ++shapeCounts[isLeftRight ? 0 : 1];
    return PDF417CodewordDecoder::getBitValue(counts);
}

std::pair<int, int> MicroPDF417CodewordDecoder::GetRapNumber(const std::vector<float>& widths)
{
    bool isLeftRight = false;
    int pattern = GetRAPValue(widths, isLeftRight, nullptr, 0);
    if (pattern == 0)
        return {-1, -1};
    const int* table = isLeftRight ? MicroPDF417Common::LR_RAP_TABLE : MicroPDF417Common::CENTER_RAP_TABLE;
    for (int i = 0; i < MicroPDF417Common::RAP_COUNT; ++i)
        if (table[i] == pattern)
            return {i + 1, pattern};
    return {-1, -1};
}

bool MicroPDF417CodewordDecoder::IsAValidRap(const std::vector<int>& counters, int* shapeCounts, bool reversed)
{
    if (counters.size() < (reversed ? 7u : 6u) || counters[0] == 0)
        return false;
    std::vector<float> widths(6);
    int sum = 0;
    for (int i = 0; i < 6; ++i) {
        // A backward scan is read from counters[6] down to counters[1], leaving out the stop bar
        // in counters[0]; hence the seven entries demanded above.
        int w = reversed ? counters[static_cast<std::size_t>(6 - i)] : counters[static_cast<std::size_t>(i)];
        widths[static_cast<std::size_t>(i)] = static_cast<float>(w);
        sum += w;
    }
    // About 0.6 of a module, rounded: a sum of 30 pixels means 3 pixels a module and a floor of 2.
    const int narrowest = static_cast<int>(0.6 * sum / 10 + 0.5);
    for (float w : widths)
        if (w < narrowest)
            return false;
    if (widths[0] < sum / 10)
        return false;
    bool isLeftRight = false;
    int pattern = GetRAPValue(widths, isLeftRight, shapeCounts, 45);
    if (pattern == 0 || !isLeftRight)
        return false;
    for (int p : MicroPDF417Common::LR_RAP_TABLE)
        if (p == pattern)
            return true;
    return false;
}

bool MicroPDF417CodewordDecoder::patternMatchVariance(const std::vector<int>& counters, int n, const int* pattern, int,
                                                      int maxIndividualVariance, float& difference)
{
    int total = 0;
    int patternLength = 0;
    int evens = 0;
    int odds = 0;
    for (int i = 0; i < n && i < static_cast<int>(counters.size()); ++i) {
        total += counters[static_cast<std::size_t>(i)];
        patternLength += pattern[i];
        (i % 2 == 0 ? evens : odds) += counters[static_cast<std::size_t>(i)];
    }
    if (total < patternLength || patternLength == 0)
        return false;
    // Added to the caller's running value, even when the match then fails below.
    difference += static_cast<float>(evens) / 11 - static_cast<float>(odds) / (n == 8 ? 6 : 7);
    // Pixels per module in 1/256 steps: 34 pixels over 17 modules give 512, so a counter of 5
    // against 2 modules is off by 1280 - 1024 = 256.
    const int unit = (total << 8) / patternLength;
    const int maxIndividual = (maxIndividualVariance * unit) >> 8;
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        int v = std::abs((counters[static_cast<std::size_t>(i)] << 8) - pattern[i] * unit);
        if (v > maxIndividual)
            return false;
        sum += v;
    }
    return sum / total <= 106;
}

}  // namespace pdf417
}  // namespace zxing
