#pragma once

// Probes along a line of a binary image compared as the bound searches do:
// runs normalised as the classifier sees them, matched by position and length.

#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

inline VT_BinaryImageProbeLine ProbeAlong(const VTMatrix* image, const VT_LineSegmentEnhanced& line)
{
    VT_BinaryImageProbeLine::ParameterObject parameters(image, line.startPoint, line.endPoint);
    parameters.firstSegmentColor = 0;
    VT_BinaryImageProbeLine probe(parameters, 0);
    probe.CalcNormalizedValueInSegmentInfoForOneDClassifier(false);
    return probe;
}

// 0..100; positionTolerance is the share of a run its position may move.
inline int ProbeSimilarity(const VT_BinaryImageProbeLine& a, const VT_BinaryImageProbeLine& b, float positionTolerance)
{
    return VT_BinaryImageProbeLine::GetSimilarityScoreForSegmet(a.GetSegmentInfoVector(), b.GetSegmentInfoVector(),
                                                                a.GetSortedSegmentInfoVector(), positionTolerance,
                                                                0.2f, 2, false);
}

}  // namespace kjq
}  // namespace veltrosan
