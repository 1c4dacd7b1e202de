#pragma once

#include <cstddef>
#include <string>

#include "ostrune/ErrorCode.h"

// Refusals of the checked and generic forms of the run-time parameters.
namespace veltrosan {
namespace kjqgeneric {

constexpr int kInvalidValueCode = EC_JSON_VALUE_INVALID;
constexpr const char kDuplicateMessage[] = "There are duplicate elements in this array.";

// "[index]" followed by suffix.
inline std::string IndexedMessage(std::size_t index, const char* suffix)
{
    return "[" + std::to_string(index) + "]" + suffix;
}

// Stores value into target when it lies in minimum..maximum: 0, else
// kInvalidValueCode with target untouched.
template <typename T>
int StoreInRange(int value, int minimum, int maximum, T& target)
{
    if (value < minimum || value > maximum)
        return kInvalidValueCode;
    target = static_cast<T>(value);
    return 0;
}

}  // namespace kjqgeneric
}  // namespace veltrosan
