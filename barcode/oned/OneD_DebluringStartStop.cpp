/*
 * Overwrites the measured widths at both ends of a row with the start and stop widths of Code 128,
 * Code 93 or Code 39, mirrored when direction is negative. The work is done in place on segments,
 * whose final entry is neither read nor changed. Direction must be set before the forcing runs,
 * while GetPossibleDir derives one for Code 39 from the computed widths alone.
 */
#include <initializer_list>
#include <vector>

#include "oned/OneD_Debluring.h"

// Start and stop patterns of the target format forced onto the first and
// last elements, and the reading direction of a Code 39 row.
namespace veltrosan {
namespace kjq {

namespace {

const std::vector<int> kCode39Forward = {1, 3, 1, 1, 3, 1, 3, 1, 1};
const std::vector<int> kCode39Reverse = {1, 1, 3, 1, 3, 1, 1, 3, 1};

void Force(Bar& b, int value)
{
    b.barSize = b.computedBarSize = value;
    b.altBarSize = 0;
    b.formatMatchState = 1;
}

bool Matches(const Bar& b, int value)
{
    return b.computedBarSize == value || b.barSize == value || b.altBarSize == value;
}

// Forces the first forced elements of pattern at first when fewer than five
// of all its elements miss.
void ForceWhenClose(std::vector<Bar>& bars, int first, const std::vector<int>& pattern, size_t forced)
{
    if (first < 0 || first + static_cast<int>(pattern.size()) > static_cast<int>(bars.size()))
        return;
    // Misses are counted over the whole pattern even when only part of it is forced. The limit
    // ignores length: six elements pass with two agreeing, nine need five.
    int misses = 0;
    for (size_t k = 0; k < pattern.size(); ++k)
        misses += Matches(bars[static_cast<size_t>(first) + k], pattern[k]) ? 0 : 1;
    if (misses >= 5)
        return;
    for (size_t k = 0; k < forced && k < pattern.size(); ++k)
        Force(bars[static_cast<size_t>(first) + k], pattern[k]);
}

}  // namespace

void OneD_Debluring::AdjustStartEndBarSizeByFormat()
{
    if (deblurType == 0 || direction == 0)
        return;
    const int real = static_cast<int>(segments.size()) - 1;
    auto at = [&](int i) -> Bar& { return segments[static_cast<size_t>(i)]; };
    if (targetFormat == kDeblurCode128) {
        // Six start and seven stop elements make 13, so the two ranges cannot overlap: at exactly
        // 13 the stop begins at element 6.
        if (real < 13)
            return;
        if (direction > 0) {
            for (int i = 0; i < 6; ++i)
                at(i).formatMatchState = 1;
            // Starts A, B and C share only these three widths, so the next three keep their
            // measured values although marked as matched.
            at(0).computedBarSize = 2;
            at(1).computedBarSize = 1;
            at(2).computedBarSize = 1;
            const int stop[] = {2, 3, 3, 1, 1, 1, 2};
            for (int k = 0; k < 7; ++k)
                Force(at(real - 7 + k), stop[k]);
        } else {
            const int stop[] = {2, 1, 1, 1, 3, 3, 2};
            // The forward stop is forced unconditionally; this mirrored one needs at least four of
            // its seven computed widths to agree.
            int differ = 0;
            for (int k = 0; k < 7; ++k)
                differ += at(k).computedBarSize != stop[k] ? 1 : 0;
            if (differ < 4)
                for (int k = 0; k < 7; ++k)
                    Force(at(k), stop[k]);
            for (int i = real - 6; i < real; ++i)
                at(i).formatMatchState = 1;
        }
    } else if (targetFormat == kDeblurCode93) {
        if (real < 13)
            return;
        if (direction > 0) {
            ForceWhenClose(segments, 0, {1, 1, 1, 1, 4, 1}, 6);
            ForceWhenClose(segments, real - 7, {1, 1, 1, 1, 4, 1, 1}, 7);
        } else {
            ForceWhenClose(segments, 0, {1, 1, 4, 1, 1, 1, 1}, 7);
            ForceWhenClose(segments, real - 6, {1, 4, 1, 1, 1, 1}, 6);
        }
    } else if (targetFormat == kDeblurCode39) {
        if (real < 18)
            return;
        // The start's last three elements belong to its gap and next character.
        const std::vector<int>& pattern = direction > 0 ? kCode39Forward : kCode39Reverse;
        ForceWhenClose(segments, 0, pattern, direction > 0 ? 6 : 9);
        ForceWhenClose(segments, real - 9, pattern, 9);
    }
}

int OneD_Debluring::GetPossibleDir(std::uint64_t format) const
{
    const int real = static_cast<int>(segments.size()) - 1;
    if (format != kDeblurCode39 || real < 9)
        return 0;
    // Two misses score 80, three drop to 70 and count as 0. The two patterns differ in four
    // places, so a clean end of one scores 0 for the other.
    auto score = [&](int first, const std::vector<int>& pattern) {
        int s = 100;
        for (size_t k = 0; k < pattern.size(); ++k)
            s -= segments[static_cast<size_t>(first) + k].computedBarSize != pattern[k] ? 10 : 0;
        return s < 71 ? 0 : s;
    };
    // Reaching 71 takes both ends, as 100 and 0 average only 50.
    const int forward = (score(0, kCode39Forward) + score(real - 9, kCode39Forward)) / 2;
    if (forward >= 71)
        return 1;
    const int reverse = (score(0, kCode39Reverse) + score(real - 9, kCode39Reverse)) / 2;
    // A tie, including no score either way, gives 0 for undecided.
    return forward < reverse ? -1 : reverse < forward ? 1 : 0;
}

}  // namespace kjq
}  // namespace veltrosan
