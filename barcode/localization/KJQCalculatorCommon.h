#pragma once

#include <algorithm>
#include <cstdlib>

namespace veltrosan {
namespace kjq {

struct OnedPattern;

// Element-width scores shared by the bar-pattern matchers (finder patterns,
// guards and characters of linear codes), and the DataBar finder-pattern
// matcher built on them. Stateless; the pattern tables are the callers'.
// A pattern table is an array of five-int rows: element widths in modules.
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
    // 100 while a / b lies in 5..6 (a finder's wide pair against its narrow
    // pair), falling linearly on either side; 0 for b = 0.
    static float matchScore(float a, float b);
    // Tolerance and score coefficient of an element modules wide at the given
    // unit. Widths of 4 to 9 modules (and other unlisted ones) keep the
    // caller's coefficient, so it carries over from the previous element.
    // Inline: the matchers call it once per element.
    static void CalcOneSegmentVarCoefficient(int modules, int unit, int& tolerance, int& coefficient)
    {
        // Whole modules by table: the elements of a row differ, and a switch
        // on them mispredicts where these loads do not.
        if (modules >= 0 && modules <= 9) {
            static constexpr double kTolerance[10] = {1.0, 0.7, 0.8, 0.9, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
            static constexpr int kCoefficient[10] = {0, 5, 6, 7, 0, 0, 0, 0, 0, 0};  // 0: the caller's stays
            tolerance = static_cast<int>(unit * kTolerance[modules]);
            const int c = kCoefficient[modules];
            coefficient = c != 0 ? c : coefficient;
            return;
        }
        switch (modules) {
        case 10:
            coefficient = 8;
            break;
        case 15:
            coefficient = 9;
            break;
        case 20:
            coefficient = 10;
            break;
        case 25:
            coefficient = 12;
            break;
        case 30:
            coefficient = 14;
            break;
        default:
            break;
        }
        // Values above 9 are tenths of a module (1.0, 1.5, ... modules).
        tolerance = modules > 9 ? 10 * unit : unit;
    }

    // 0..100: how well count measured widths match one pattern at the given
    // unit; 0 as soon as one element is beyond its tolerance, or for a unit
    // below 1. The last argument is not read. Inline: a table is scored row
    // by row, and most rows fail on their first element.
    static int CalcuFindPatternScore(int unit, const int* widths, int count, const int* pattern, int*)
    {
        if (unit < 1 || count < 1)
            return 0;
        int minScore = 100, sum = 0, deviations = 0, coefficient = 0;
        for (int i = 0; i < count; ++i) {
            const int expected = unit * pattern[i];
            const int deviation = std::abs(expected - widths[i]);
            int tolerance = 0;
            CalcOneSegmentVarCoefficient(pattern[i], unit, tolerance, coefficient);
            if (tolerance < deviation)
                return 0;
            deviations += deviation + 1;
            const int s = CalcuOneSegmentScore(expected, deviation, coefficient);
            if (s > 0) {
                sum += s;
                minScore = std::min(minScore, s);
            }
        }
        const int c = minScore / 2 + (sum / count) / 2;
        const int divisor = pattern[0] <= 9 ? 10 : (count <= 5 ? 50 : 80);
        const double penalty =
            static_cast<double>(static_cast<float>(deviations) / static_cast<float>(unit * divisor)) * c * 0.5;
        return static_cast<int>(c - std::min(penalty, 0.5 * c));
    }
    // Index of the best-scoring five-element table row (the first of equals),
    // or -1 when its score is below 40; on a match result takes the score and
    // the row's widths.
    static int CalculateFinderPattenCheckSum(const int* patterns, int patternCount, int unit, const int* widths,
                                             OnedPattern& result);
    // Widths of 2 * pairs elements from the sums of neighbouring pairs, the
    // narrowest even element brought to 1; returns the shift applied.
    static int GetElementsWidths(const int* pairSums, int* elements, int total, int pairs);
    // A finder pattern of the table among five measured widths; result gets
    // the unit, the table index (doubled for the six-row Expanded table) and
    // a score blended with previousScore. False for a unit below 1.
    static bool FindFindPattern(const int* patterns, int patternCount, int unit, const int* widths, int previousScore,
                                OnedPattern& result);
    // FindFindPattern on the widths as measured or, failing the bar ratio
    // check, reversed. For the Expanded table the value is made even when
    // evenIndex, odd otherwise.
    static bool MatchDatabarFindPattern(const int* patterns, int patternCount, int unit, const int* widths,
                                        OnedPattern& result, bool evenIndex, bool& reversed);
};

}  // namespace kjq
}  // namespace veltrosan
