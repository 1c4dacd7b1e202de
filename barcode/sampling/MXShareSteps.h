#pragma once

#include <vector>

namespace veltrosan {
namespace kjq {

// A MaxiCode candidate's score adds the shares of its points to a whole
// running sum as sum = int(float(sum) + share). For sums from 0 up to
// kSums the same additions in integers: a share's whole part, one more
// from the least sum at which the float addition rounds up to the next
// whole number (spacing of floats grows with the sum, so it rounds up from
// there on). Integer additions do not wait on conversions, and the score's
// test against a floor is decided sooner.
class MXShareSteps {
public:
    static constexpr int kSums = 4096;

    struct Step {
        int whole;
        int from;
    };

    // The steps of shares, each at least 0 and under kSums.
    void assign(const std::vector<float>& shares);

    // The steps by index, for loops that keep them in a register.
    const Step* data() const { return steps_.data(); }

    // int(float(sum) + share), sum in [0, kSums), of the share of steps[index].
    static int add(const Step* steps, int sum, int index)
    {
        // Sums and their thresholds are not negative: an unsigned compare
        // leaves its borrow for one subtraction.
        const Step& step = steps[index];
        return sum + step.whole + 1 - (static_cast<unsigned>(sum) < static_cast<unsigned>(step.from) ? 1 : 0);
    }

    int add(int sum, int index) const { return add(steps_.data(), sum, index); }

private:
    std::vector<Step> steps_;
};

}  // namespace kjq
}  // namespace veltrosan
