#pragma once

#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// The kinds of Aztec bull's-eye a probe window or a search can find.
enum StatusOfAztecCodeFinderPatternProbeLine : int {
    AZTEC_FULL_RANGE = 0,  // 11-module window
    AZTEC_COMPACT = 1,     // 7-module window
    AZTEC_NONE = 2,
};

// A located Aztec bull's-eye: the square around it (half a module wider),
// vertex k near zone vertex k.
struct AztecLocationPattern {
    float moduleSize = -1.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
    VTPoint_<int> vertices[4];
    int score = -1;
    int patternType = AZTEC_NONE;
};

}  // namespace kjq
}  // namespace veltrosan
