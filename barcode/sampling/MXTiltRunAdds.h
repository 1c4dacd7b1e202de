#pragma once

#include <cstddef>

#include "ostrune/Avx2Target.h"
#include "sampling/MXTiltLayout.h"
#include "sampling/MXTiltStepSum.h"

namespace veltrosan {
namespace kjq {

// Pixel rows [lo, hi) of a band.
struct RowRange {
    int lo, hi;
};
// Adds every run of the layout to the cells of its angle, acc holding bins
// cells an angle, the cells of angle k from acc + k * cellRow on. A run at
// offset o adds pixel row z to cell row z + o; angle indices k and 2m - k
// slant alike the other way and share the runs with opposite offsets, and
// each row reads its sums once for the two. The cells of an angle have
// margins of the layout's reach before and after them, never read: the
// rows of a run whose cells lie past either end add to them, so that no
// run is split by where its rows land. A row whose span misses a run's
// columns adds nothing to it: where rows have spans, a run [first, last)
// adds only the rows in both byFirst[first] and byLast[last]. The cells
// need not be cleared before: the run at offset 0 of each pair of angles
// goes first and stores its rows, which lie in the cells, and only the
// cells it misses are cleared.
void addLayoutRuns(const DiffLayout& layout, const StepSum* sums, std::size_t stride, StepSum* acc,
                   std::size_t cellRow, int bins, int m, const RowRange* byFirst, const RowRange* byLast);

#if KIT_AVX2_TARGET
// addLayoutRuns with the AVX2 kernel inlined.
__attribute__((target("avx2"))) void addLayoutRunsAvx2(const DiffLayout& layout, const StepSum* sums,
                                                       std::size_t stride, StepSum* acc, std::size_t cellRow,
                                                       int bins, int m, const RowRange* byFirst,
                                                       const RowRange* byLast);
#endif

}  // namespace kjq
}  // namespace veltrosan
