#pragma once

namespace veltrosan {
namespace kjq {

// Element-width scores shared by the bar-pattern matchers (finder patterns,
// guards and characters of linear codes).
class KJQCalculatorCommon {
public:
    // How well one element matches: 100 for no deviation, falling with the
    // square of the weighted deviation; 0 when expected is not positive.
    static int CalcuOneSegmentScore(int expected, int deviation, int coefficient)
    {
        if (expected <= 0)
            return 0;
        const float x =
            static_cast<float>(expected - ((deviation * coefficient) >> 3)) / static_cast<float>(expected);
        return static_cast<int>(static_cast<double>(x) * static_cast<double>(x) * 100.0);
    }
    // Tolerance and score coefficient of an element modules wide at the given
    // unit. Widths of 4 to 9 modules (and other unlisted ones) keep the
    // caller's coefficient, so it carries over from the previous element.
    static void CalcOneSegmentVarCoefficient(int modules, int unit, int& tolerance, int& coefficient);
};

}  // namespace kjq
}  // namespace veltrosan
