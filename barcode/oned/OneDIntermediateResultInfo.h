#pragma once

#include <cstdint>

namespace veltrosan {
namespace kjq {

// What a single-row decode learnt about its row.
struct oneDIntermediateResultInfo {
    std::uint32_t startElement = 0xFFFFFFFFu;  // first element of the start pattern
    std::int32_t endElement = -1;              // last element of the end pattern
    std::int32_t startEndScore = 0;            // quality of the row's start and end patterns
};

}  // namespace kjq
}  // namespace veltrosan
