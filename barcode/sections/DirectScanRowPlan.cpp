/*
 * Turns an image height and a requested stride into a list of rows, ordered by repeated halving so
 * that a scan stopped early has already spread its rows over the height.
 */
#include "sections/DirectScanRowPlan.h"

#include <algorithm>
#include <list>

namespace veltrosan {
namespace kjq {

std::vector<int> HalvingSlotOrder(int slots)
{
    std::vector<int> order;
    if (slots < 2)
        return order;
    std::list<int> bounds = {0, slots};
    for (bool split = true; split;) {
        split = false;
        // The middle goes in before j and i then moves on to j, so a new bound is first split in
        // the next sweep: 8 slots give 4, then 2, 6, then 1, 3, 5, 7.
        for (auto i = bounds.begin(), j = std::next(i); j != bounds.end(); i = j++) {
            if (*j <= *i + 1)
                continue;
            const int middle = (*i + *j) / 2;
            order.push_back(middle);
            bounds.insert(j, middle);
            split = true;
        }
    }
    return order;
}

DirectScanRowPlan PlanDirectScanRows(int height, int stride, bool rotatedPass)
{
    DirectScanRowPlan plan;
    std::vector<int> order;
    if (stride < 1 || stride >= height) {
        plan.stride = height / 32;
        if (!rotatedPass && height < 32)
            plan.stride = 1;
        plan.slots = 32;
        order.assign(DirectScanRowsVecIndexsRecordFixedArray.begin(), DirectScanRowsVecIndexsRecordFixedArray.end());
    } else {
        plan.stride = stride;
        // With height 100 and stride 60 the first pass still gets 2 slots, hence row 59; the
        // rotated pass gets 1 slot and no rows.
        plan.slots = rotatedPass ? height / stride : std::max(height / stride, 2);
        order = HalvingSlotOrder(plan.slots);
    }
    for (const int slot : order)
        plan.rows.push_back(slot * plan.stride - 1);
    return plan;
}

}  // namespace kjq
}  // namespace veltrosan
