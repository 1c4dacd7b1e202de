#pragma once

#include <vector>

#include "api/BarcodeSharedConstants.h"
#include "classification/PDF417Classifier.h"

namespace veltrosan {
namespace kjq {

// The start and stop patterns are read on lines of this scanner, in its few
// ways; the scan, the line reading and the group checks share them.

using Scanner = PDF417Classifier::StartAndStopPatternScanner;
using Slice = Scanner::PotentialPDF417StartAndReverseStopPatternSlice;
using Group = Scanner::PotentialPDF417StartAndReverseStopPatternSliceGroup;
using Runs = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

// The patterns sit at the start of a scan line.
constexpr int kScanLineRuns = 15;

inline VT_BinaryImageProbeLine Probe(VT_BinaryImageProbeLine::ParameterObject parameters, const VTPoint_<int>& start,
                                     const VTPoint_<int>& end)
{
    parameters.start = start;
    parameters.end = end;
    return VT_BinaryImageProbeLine(parameters, 0);
}

inline VTPoint_<int> RelativePoint(const VT_Quad& quad, float a, float b)
{
    VTPoint_<int> p;
    quad.CalcPointFromRelativeCoord(a, b, p);
    return p;
}

}  // namespace kjq
}  // namespace veltrosan
