#include "sampling/MXShareSteps.h"

namespace veltrosan {
namespace kjq {

void MXShareSteps::assign(const std::vector<float>& shares)
{
    steps_.resize(shares.size());
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const float share = shares[i];
        const int whole = static_cast<int>(share);
        // The least sum at which the addition rounds up, kSums if none does:
        // most shares lie too far below a whole number for any sum.
        const auto roundsUp = [&](int sum) { return static_cast<int>(static_cast<float>(sum) + share) > sum + whole; };
        int lo = roundsUp(kSums - 1) ? 0 : kSums;
        int hi = kSums;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (roundsUp(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        steps_[i] = {whole, lo};
    }
}

}  // namespace kjq
}  // namespace veltrosan
