#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "api/ModeStruct.h"

// Shared helpers of the run-time parameter tests.

// A generic mode record with the given integer and text slots.
inline ModeStruct M(int mode, std::vector<std::pair<int, int>> ints = {},
                    std::vector<std::pair<int, std::string>> texts = {})
{
    ModeStruct record;
    record.mode = mode;
    for (const auto& slot : ints)
        record.intArguments[slot.first] = slot.second;
    for (const auto& slot : texts)
        record.textArguments[slot.first] = slot.second;
    return record;
}

// One checked setter: the accepted values are stored in turn, the refused
// ones give -10033 and keep the last accepted value.
template <typename Parameters>
struct CheckedSetterCase {
    const char* name;
    std::function<int(Parameters&, int)> set;
    std::function<int(const Parameters&)> get;
    std::vector<int> accepted;
    std::vector<int> refused;
};

template <typename Parameters>
void ExpectCheckedSetters(const std::vector<CheckedSetterCase<Parameters>>& cases)
{
    for (const CheckedSetterCase<Parameters>& c : cases) {
        Parameters parameters;
        for (int value : c.accepted) {
            EXPECT_EQ(0, c.set(parameters, value)) << c.name << " " << value;
            EXPECT_EQ(value, c.get(parameters)) << c.name;
        }
        const int kept = c.get(parameters);
        for (int value : c.refused) {
            EXPECT_EQ(-10033, c.set(parameters, value)) << c.name << " " << value;
            EXPECT_EQ(kept, c.get(parameters)) << c.name;
        }
    }
}
