// Two PDF417 symbols side by side, as on a label sheet, one to six modules
// apart. The direct scan finds one symbol's start or stop pattern and the
// bound detection grows its zone in long steps while texture goes on: across
// so narrow a gap it ran on into the neighbour. The symbol still read from
// that zone, which then covered the neighbour, and the neighbour's own zone
// was not read; or neither read.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

TEST_F(MadePageTaskRun, Pdf417BesideANeighbourAFewModulesAwayReadsBoth)
{
    const struct {
        int module;  // pixels
        int gap;     // modules between the two symbols
        int lower;   // pixels the second symbol sits lower
        int turn;    // degrees the page turns
        int columns[2];
        const char* data[2];
    } cases[] = {
        {4, 1, 55, 0, {3, 2}, {"YLqHhDP0UJyRbb96hFLebmT7J3d6mTwcYu7aQKF", "QtQAh4oMSUAKckZqnWJ"}},
        {2, 2, 0, 0, {4, 2}, {"qFPGchweMQJcfq8uRyk50tzH04", "TnTZSySNeRMRRKU79oNWEbSRijQs"}},
        {4, 3, 0, 0, {3, 4}, {"8qT83fKSi9gPoSqiRWZCNMbLrTuW8a", "H0jDr5Z6emjov78GSkr5by2ZSa"}},
        {2, 3, 0, 0, {5, 2}, {"ZrsBBqCuyX2Gighz8KCPwcrJXG6tZXg0jm09PUdXdSmD3UUY3h", "iT6iYPsh1HXNWwVJorF1Cbxm7bknDbV"}},
        // Found by the pass over the page's quarter turn.
        {2, 2, 0, 90, {4, 2}, {"qFPGchweMQJcfq8uRyk50tzH04", "TnTZSySNeRMRRKU79oNWEbSRijQs"}},
        // Turned patterns: the scan meets the stop pattern first.
        {4, 3, 0, 180, {3, 4}, {"8qT83fKSi9gPoSqiRWZCNMbLrTuW8a", "H0jDr5Z6emjov78GSkr5by2ZSa"}},
        {4, 3, 0, 270, {3, 4}, {"8qT83fKSi9gPoSqiRWZCNMbLrTuW8a", "H0jDr5Z6emjov78GSkr5by2ZSa"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.module) + " px, gap " + std::to_string(c.gap) + ", turn " +
                     std::to_string(c.turn));
        const std::string options[2] = {"--cols=" + std::to_string(c.columns[0]),
                                        "--cols=" + std::to_string(c.columns[1])};
        const std::string data[2] = {c.data[0], c.data[1]};
        std::vector<std::string> expected = {c.data[0], c.data[1]};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, ReadSideBySide(55, c.module, options, data, c.gap, c.lower, c.turn));
    }
}

}  // namespace
