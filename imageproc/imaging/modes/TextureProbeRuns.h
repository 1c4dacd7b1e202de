#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace modes {

// Runs of a plain probe line (step 1, whole line, any first colour) from
// start to end over a binary image: all of them, and those of colour 255.
struct ProbeRunCounts {
    int runs = 0;
    int whiteRuns = 0;
};

ProbeRunCounts CountProbeRuns(const VTMatrix* binary, const VTPoint_<int>& start, const VTPoint_<int>& end);

}  // namespace modes
}  // namespace veltrosan
