#include "twod/common/CorrectionRisk.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zxing {

namespace {

double logChoose(int n, int k)
{
    return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0);
}

}  // namespace

double correctionRisk(int length, int checkWords, int symbolBits, int corrected, int flippedBits)
{
    if (corrected <= 0)
        return 0.0;
    corrected = std::min(corrected, length);
    const double logSyndromes = checkWords * symbolBits * std::log(2.0);
    const double logValues = std::log(std::pow(2.0, symbolBits) - 1.0);
    // The words reach a codeword through one of its syndromes each; every
    // pattern of up to corrected changed codewords is one syndrome.
    auto patterns = [&](int changed, double share) {
        return std::exp(logChoose(length, changed) + changed * logValues + std::log(share) - logSyndromes);
    };
    double byCodewords = 0.0;
    for (int e = 0; e <= corrected; ++e)
        byCodewords += patterns(e, 1.0);
    // Counting the flipped bits only lowers the share; not worth it when
    // the codeword count alone leaves nothing to fear.
    if (byCodewords < 1e-12 || flippedBits >= corrected * symbolBits)
        return std::min(1.0, byCodewords);

    // weights[w]: the share of patterns of e changed codewords, each by a
    // value out of 2^symbolBits - 1, that flip w bits in all.
    std::vector<double> single(static_cast<std::size_t>(symbolBits) + 1, 0.0);
    for (int w = 1; w <= symbolBits; ++w)
        single[static_cast<std::size_t>(w)] = std::exp(logChoose(symbolBits, w) - logValues);
    std::vector<double> weights(static_cast<std::size_t>(flippedBits) + 1, 0.0), next(weights.size());
    weights[0] = 1.0;
    double risk = patterns(0, 1.0);
    for (int e = 1; e <= corrected; ++e) {
        std::fill(next.begin(), next.end(), 0.0);
        for (int total = 0; total <= flippedBits; ++total) {
            if (weights[static_cast<std::size_t>(total)] == 0.0)
                continue;
            for (int w = 1; w <= symbolBits && total + w <= flippedBits; ++w)
                next[static_cast<std::size_t>(total + w)] +=
                    weights[static_cast<std::size_t>(total)] * single[static_cast<std::size_t>(w)];
        }
        weights.swap(next);
        double share = 0.0;
        for (double s : weights)
            share += s;
        if (share > 0.0)
            risk += patterns(e, share);
    }
    return std::min(1.0, risk);
}

}  // namespace zxing
