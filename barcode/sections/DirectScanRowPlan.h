#pragma once

#include <array>
#include <vector>

#include "ostrune/VTExport.h"

namespace veltrosan {
namespace kjq {

// Row indexes of the default 32-slot plan, coarse to fine: each sweep
// halves the gaps the earlier ones left.
constexpr std::array<int, 31> DirectScanRowsVecIndexsRecordFixedArray = {
    16, 8, 24, 4, 12, 20, 28, 2, 6, 10, 14, 18, 22, 26, 30, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31};

// The rows one pass of the direct scan visits, in visiting order. Slot k
// lies on row k * stride - 1; slot 0 and the last slot are never visited.
struct DirectScanRowPlan {
    int stride = 0;
    int slots = 0;
    std::vector<int> rows;  // visiting order
};

// The slot indexes 1 .. slots - 1 in halving order.
VT_API std::vector<int> HalvingSlotOrder(int slots);
// stride < 1 or >= height takes the default plan of 32 slots at height / 32
// (at least 1 on the first pass).
VT_API DirectScanRowPlan PlanDirectScanRows(int height, int stride, bool rotatedPass);

}  // namespace kjq
}  // namespace veltrosan
