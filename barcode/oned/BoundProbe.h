#pragma once

// Probes along a line of a binary image compared as the bound searches do:
// runs normalised as the classifier sees them, matched by position and length.

#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

struct BoundProbe {
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> runs;
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> sorted;
};

inline BoundProbe ProbeAlong(const VTMatrix* image, const VT_LineSegmentEnhanced& line)
{
    VT_BinaryImageProbeLine::ParameterObject parameters(image, line.startPoint, line.endPoint);
    parameters.firstSegmentColor = 0;
    VT_BinaryImageProbeLine probe(parameters, 0);
    probe.CalcNormalizedValueInSegmentInfoForOneDClassifier(false);
    return {probe.GetSegmentInfoVector(), probe.GetSortedSegmentInfoVector()};
}

// 0..100; positionTolerance is the share of a run its position may move.
inline int ProbeSimilarity(const BoundProbe& a, const BoundProbe& b, float positionTolerance)
{
    return VT_BinaryImageProbeLine::GetSimilarityScoreForSegmet(a.runs, b.runs, a.sorted, b.sorted,
                                                                positionTolerance, 0.2f, 2, false, false);
}

}  // namespace kjq
}  // namespace veltrosan
