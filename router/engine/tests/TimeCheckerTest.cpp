#include <string>

#include <gtest/gtest.h>

#include "engine/QVLTimeChecker.h"

namespace {

using veltrosan::zkr::QVLTimeChecker;

// The tick thread is detached: a stop must leave nothing of it behind that
// still uses the checker, however soon the checker goes or starts again.
TEST(TimeChecker, StartsAndStopsInAnyOrderAndMayGoAtOnce)
{
    const struct {
        const char* steps;    // s start, t stop, a ask to stop; the checker goes after the last step
        const char* running;  // after each step: r running, - not, * either (an asked thread ends when it wakes;
                              // a start finds it ending or ended)
    } cases[] = {
        {"t", "-"},       {"s", "r"},         {"st", "r-"},     {"stt", "r--"},
        {"ss", "rr"},     {"sst", "rr-"},     {"stst", "r-r-"}, {"stts", "r--r"},
        {"tsts", "-r-r"}, {"ststststst", "r-r-r-r-r-"},
        {"a", "-"},       {"sa", "r*"},       {"sat", "r*-"},   {"saa", "r**"},
        {"sast", "r**-"}, {"satsa", "r*-r*"},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 20; ++round) {
            QVLTimeChecker checker;
            std::string seen;
            for (const char* step = c.steps; *step; ++step) {
                if (*step == 's')
                    checker.StartCheckTime();
                else if (*step == 't')
                    checker.StopCheckTime();
                else
                    checker.AskToStop();
                const char expected = c.running[step - c.steps];
                seen += expected == '*' ? '*' : checker.IsRunning() ? 'r' : '-';
            }
            ASSERT_EQ(c.running, seen) << c.steps;
        }
    }
}

}  // namespace
