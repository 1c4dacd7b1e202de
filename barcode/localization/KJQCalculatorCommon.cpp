/*
 * Matches five measured element widths against a table of finder patterns, read forwards or
 * backwards. A ratio of two neighbouring pairs screens each direction, then pair sums are turned
 * into ideal widths that pick a table row, and the measured widths score that row. The result is
 * filled step by step, so after a failed match it may hold partial values.
 */
#include "localization/KJQCalculatorCommon.h"

#include <algorithm>
#include <cstdlib>

#include "oned/OnedPattern.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// The row count alone marks a table as the Expanded one, so the doubling and parity rules below
// apply to whichever table has six rows.
constexpr int kExpandedTableSize = 6;

int ClampPairSum(int v)
{
    return std::min(12, std::max(2, v));
}

}  // namespace

float KJQCalculatorCommon::matchScore(float a, float b)
{
    if (b == 0.0f)
        return 0.0f;
    const float r = a / b;
    if (r >= 5.0f && r <= 6.0f)
        return 100.0f;
    // Both slopes reach 50 at a ratio of 9 and of 2.5; beyond 12 the score goes negative, which
    // the callers' test for more than 50 rejects.
    if (r > 6.0f)
        return (12.0f - r) / 6.0f * 100.0f;
    return r / 5.0f * 100.0f;
}

int KJQCalculatorCommon::CalculateFinderPattenCheckSum(const int* patterns, int patternCount, int unit,
                                                       const int* widths, OnedPattern& result)
{
    int best = -1, bestScore = -1;
    for (int i = 0; i < patternCount; ++i) {
        const int score = CalcuFindPatternScore(unit, widths, 5, patterns + 5 * i, nullptr);
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    // Below 40 the result is left untouched, so an earlier score or row in it survives a failed
    // search.
    if (best < 0 || bestScore < 40)
        return -1;
    result.score = bestScore;
    std::copy(patterns + 5 * best, patterns + 5 * best + 5, result.widths);
    return best;
}

int KJQCalculatorCommon::GetElementsWidths(const int* pairSums, int* elements, int total, int pairs)
{
    const int n = 2 * pairs;
    if (pairs < 1)
        return 0;
    // The first width is a provisional 8; the alternating shift below corrects it without changing
    // any pair sum. With sums 3 and 10 and total 14 the elements start as 8, -5, 15, -4, the
    // smallest even one is 8, and a shift of 7 gives 1, 2, 8, 3.
    elements[0] = 8;
    int m = elements[0];
    int used = 0;
    for (int i = 1; i <= n - 3; i += 2) {
        elements[i] = pairSums[i - 1] - elements[i - 1];
        elements[i + 1] = pairSums[i] - elements[i];
        m = std::min(m, elements[i + 1]);
        used += pairSums[i];
    }
    elements[n - 1] = total - (8 + used);
    // An even element is already at 1 or less, so nothing is shifted and that minimum is returned
    // instead.
    if (m < 2)
        return m;
    for (int i = 0; i + 1 < n; i += 2) {
        elements[i] -= m - 1;
        elements[i + 1] += m - 1;
    }
    return m - 1;
}

bool KJQCalculatorCommon::FindFindPattern(const int* patterns, int patternCount, int unit, const int* widths,
                                          int previousScore, OnedPattern& result)
{
    if (unit < 1)
        return false;
    const float u = static_cast<float>(unit);
    // Sums of neighbours are rounded to whole modules, and the clamp keeps noisy widths within 2
    // to 12 modules.
    const int pairSums[2] = {ClampPairSum(MathUtils::round(static_cast<float>(widths[2] + widths[3]) / u)),
                             ClampPairSum(MathUtils::round(static_cast<float>(widths[2] + widths[1]) / u))};
    int elements[4];
    GetElementsWidths(pairSums, elements, 14, 2);
    // The elements were solved from the fourth width back to the first, hence the reversed order;
    // the fifth width is taken as one module, which makes 15 in all.
    const int expected[5] = {unit * elements[3], unit * elements[2], unit * elements[1], unit * elements[0], unit};
    int index = CalculateFinderPattenCheckSum(patterns, patternCount, unit, expected, result);
    result.moduleSize = unit;
    if (index < 0)
        index = CalculateFinderPattenCheckSum(patterns, patternCount, unit, widths, result);
    if (index >= 0) {
        // The row may have been chosen by the ideal widths, so it is scored again on the measured
        // ones; a 0 there means a measured element is out of tolerance and the table is searched
        // once more with the real widths.
        result.score = CalcuFindPatternScore(unit, widths, 5, patterns + 5 * index, nullptr);
        if (result.score == 0)
            index = CalculateFinderPattenCheckSum(patterns, patternCount, unit, widths, result);
    }
    if (index < 0)
        return false;
    if (patternCount == kExpandedTableSize)
        index *= 2;
    result.value = index;
    // A pattern score of 80 with a ratio score of 100 gives 48 + 40 = 88.
    result.score = static_cast<int>(result.score * 0.6 + previousScore * 0.4);
    return true;
}

bool KJQCalculatorCommon::MatchDatabarFindPattern(const int* patterns, int patternCount, int unit,
                                                  const int* widths, OnedPattern& result, bool evenIndex,
                                                  bool& reversed)
{
    // Widths 3, 8, 2, 1, 1 give 10 / 2 = 5 and score 100 forwards; reversed they give 3 / 11 here
    // and are left to the second test.
    const int s1 = static_cast<int>(matchScore(static_cast<float>(widths[1] + widths[2]),
                                               static_cast<float>(widths[3] + widths[4])));
    bool found = false;
    if (s1 > 50 && FindFindPattern(patterns, patternCount, unit, widths, s1, result)) {
        reversed = false;
        found = true;
    } else {
        const int s2 = static_cast<int>(matchScore(static_cast<float>(widths[2] + widths[3]),
                                                   static_cast<float>(widths[0] + widths[1])));
        if (s2 <= 50)
            return false;
        const int flipped[5] = {widths[4], widths[3], widths[2], widths[1], widths[0]};
        if (!FindFindPattern(patterns, patternCount, unit, flipped, s2, result))
            return false;
        // Doubled indices leave the odd values for reversed patterns; the row's widths are turned
        // back into the measured order.
        if (patternCount == kExpandedTableSize) {
            result.value += 1;
            std::reverse(result.widths, result.widths + 5);
        }
        reversed = true;
        found = true;
    }
    if (found && patternCount == kExpandedTableSize) {
        // The caller's parity wins over the direction found: a reversed match on row 2 has value
        // 5, which becomes 4 when evenIndex is set. The reversed flag still tells the measured
        // direction.
        const bool odd = (result.value & 1) != 0;
        if (evenIndex && odd)
            result.value -= 1;
        else if (!evenIndex && !odd)
            result.value += 1;
    }
    return found;
}

}  // namespace kjq
}  // namespace veltrosan
