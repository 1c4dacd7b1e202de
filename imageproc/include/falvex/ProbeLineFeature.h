#pragma once

#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTArray.h"

namespace veltrosan {
namespace kjq {

enum ProbeLineFeatureType : int {
    PLFT_NONE = 0,
    PLFT_DOMINANT_RUN_BLACK_FIRST = 1,  // one run dominates, first segment colour 0
    PLFT_DOMINANT_RUN = 2,              // one run dominates, first segment colour not 0
    PLFT_REGULAR = 3,                   // regular widths along the whole line
    PLFT_REGULAR_FIRST_HALF = 4,
    PLFT_REGULAR_SECOND_HALF = 5,
    PLFT_REGULAR_FEW_RUNS = 6,          // regular, fewer than 7 runs (score halved)
};

struct ProbeLineFeatureInfo {
    ProbeLineFeatureType type = PLFT_NONE;
    int score = 0;
    float moduleSize = 0.0f;
};

// Splits the runs between relStart and relEnd (1/10000 of the line) into every
// other run from the first (first) and the runs between (second). 0 success,
// -3 success with at most 5 runs, -1 / -2 one run dominates (first segment
// colour 0 / not 0).
VT_API int GetBlackWhiteLengthByRelativePosition(const VT_BinaryImageProbeLine& line, VTArrayRef<int>& first,
                                                 VTArrayRef<int>& second, int& firstCount, int& secondCount,
                                                 int relStart, int relEnd);
// Width-consistency score 0..100 of the two width lists; sorts both in place.
VT_API int JudgeBlackWhiteFocus(const VT_BinaryImageProbeLine& line, int* first, int* second, int firstCount,
                                int secondCount, float& moduleSize);
VT_API void GetProbeLineFeatureType(const VT_BinaryImageProbeLine& line, ProbeLineFeatureInfo& info, bool penalise);
VT_API ProbeLineFeatureType GetProbeLineFeatureTypeForDataMatrix(const VT_BinaryImageProbeLine& line,
                                                                 float& moduleSize);

}  // namespace kjq
}  // namespace veltrosan
