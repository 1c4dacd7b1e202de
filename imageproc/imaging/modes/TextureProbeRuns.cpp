#include "imaging/modes/TextureProbeRuns.h"

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {
namespace modes {

// Kept apart from the morphology code: the probe line header and the blur
// header both declare a binary colour enumeration.
ProbeRunCounts CountProbeRuns(const VTMatrix* binary, const VTPoint_<int>& start, const VTPoint_<int>& end)
{
    ProbeRunCounts counts;
    if (!binary)
        return counts;
    VT_BinaryImageProbeLine::ParameterObject parameters(binary, start, end);
    VT_BinaryImageProbeLine line(parameters, 0);
    for (const VT_BinaryImageProbeLine::SegmentInfo& run : line.GetSegmentInfoVector()) {
        ++counts.runs;
        if (run.color == 255)
            ++counts.whiteRuns;
    }
    return counts;
}

}  // namespace modes
}  // namespace veltrosan
