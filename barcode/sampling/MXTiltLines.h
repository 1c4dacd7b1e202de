#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "falvex/VTMatrix.h"
#include "sampling/MXSampler.h"
#include "sampling/MXTiltLayout.h"
#include "sampling/MXTiltRunAdds.h"
#include "sampling/MXTiltStepSum.h"

namespace veltrosan {
namespace kjq {

// The pixel rows [start, start + count) whose steps a side's tilt search
// reads: modes 1 and 3 above the bull's eye, 2 and 4 below it, 0 all.
void diffBand(int mode, int centreY, float spacing, int height, int& start, int& count);

// The working tables of a band's search. A tilt search reads six bands
// of a size or two: each thread keeps the tables and refills them.
struct DiffTables {
    std::vector<StepSum> acc;
    std::vector<StepSum> sums;
    std::vector<unsigned char> bytes;
    std::vector<int> open;
    std::vector<RowRange> byFirst;
    std::vector<RowRange> byLast;

    // At least n sums from a multiple of 64 bytes on, the first of them
    // returned; the table is cleared where it grows. Vectors of four rows
    // read from a multiple of four then never span two cache lines.
    static StepSum* aligned(std::vector<StepSum>& table, std::size_t n)
    {
        const std::size_t slack = 64 / sizeof(StepSum) - 1;
        if (table.size() < n + slack) {
            StepSum none;
            none.fall = none.rise = 0;
            table.assign(n + slack, none);
        }
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(table.data());
        return table.data() + ((64 - at % 64) % 64) / sizeof(StepSum);
    }
};
// The five strongest rows of a band's image for each angle and polarity
// of the tilt search, as MXSampler::getDiffLine gives them; their rows go
// to rows where it is given.
void diffLines(const DiffLayout& layout, const VTMatrix& image, int centreY, float spacing,
               const std::vector<int>& leftSpan, const std::vector<int>& rightSpan, MXSampler::EdgeSlots& strengths,
               MXSampler::EdgeSlots* rows, int m, int mode, DiffTables& tables);

}  // namespace kjq
}  // namespace veltrosan
