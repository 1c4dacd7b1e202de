#pragma once

#include <cstdint>
#include <vector>

#include "sampling/MXSampler.h"

namespace veltrosan {
namespace kjq {

// The working lists of the row and column searches, kept by each thread:
// a symbol's lists have the sizes of its image, so warm calls neither
// allocate nor clear them. Each search uses its own lists; the row
// search (MXSamplerSegmentation.cpp) and the column search
// (MXSamplerColumns.cpp) share one room a thread.
struct SegmentationRoom {
    // SegRows
    std::vector<long long> rowSums;
    std::vector<long long> rowSteps;
    std::vector<long long> nonZeroSteps;
    std::vector<MXSampler::RowMark> marks;
    std::vector<int> taken;
    // segCols
    std::vector<int> evenRows;
    std::vector<int> oddRows;
    // imageColumnBoundaries
    std::vector<long long> columnSteps;
    std::vector<std::uint16_t> runSteps;
    std::vector<const unsigned char*> rowsAt;
};

}  // namespace kjq
}  // namespace veltrosan
