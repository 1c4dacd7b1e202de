#pragma once

// Probe lines laid across a search quadrilateral, shared by the pattern
// scanners of the square symbologies. Frame point (a, b): a along edge 0,
// b from vertex 0 towards vertex 3.

#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {
namespace quadprobe {

inline VTPoint_<int> FramePoint(const VT_Quad& quad, float a, float b)
{
    VTPoint_<int> p;
    quad.CalcPointFromRelativeCoord(a, b, p);
    return p;
}

// The runs of image along line over [spanStart, spanEnd] (1/10000 of it).
inline VT_BinaryImageProbeLine Probe(const VTMatrix* image, const VT_LineSegmentEnhanced& line, unsigned mode,
                                     int firstRunValue, int spanStart = 0, int spanEnd = 10000)
{
    VT_BinaryImageProbeLine::ParameterObject parameters(image, line.startPoint, line.endPoint);
    parameters.probeMode = mode;
    parameters.firstSegmentColor = firstRunValue;
    parameters.relativeStart = spanStart;
    parameters.relativeEnd = spanEnd;
    return VT_BinaryImageProbeLine(parameters, 0);
}

// The b position of a line laid from edge 3 to edge 1.
inline int PositionAlongEdge3(const VT_Quad& quad, const VT_LineSegmentEnhanced& line)
{
    return static_cast<int>((1.0f - quad.GetEdge(3).CalcRelativeCoordFromPoint(line.startPoint)) * 10000.0f);
}

// The a position of a line laid from edge 0 to edge 2.
inline int PositionAlongEdge0(const VT_Quad& quad, const VT_LineSegmentEnhanced& line)
{
    return static_cast<int>(quad.GetEdge(0).CalcRelativeCoordFromPoint(line.startPoint) * 10000.0f);
}

}  // namespace quadprobe
}  // namespace kjq
}  // namespace veltrosan
