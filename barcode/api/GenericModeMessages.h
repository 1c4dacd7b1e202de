#pragma once

#include <cstddef>
#include <string>

#include "ostrune/ErrorCode.h"

// Refusals of the generic mode forms of the run-time parameters.
namespace veltrosan {
namespace kjqgeneric {

constexpr int kInvalidValueCode = EC_JSON_VALUE_INVALID;
constexpr const char kDuplicateMessage[] = "There are duplicate elements in this array.";

// "[index]" followed by suffix.
inline std::string IndexedMessage(std::size_t index, const char* suffix)
{
    return "[" + std::to_string(index) + "]" + suffix;
}

}  // namespace kjqgeneric
}  // namespace veltrosan
