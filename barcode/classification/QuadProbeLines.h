#pragma once

// Probe lines laid across a search quadrilateral, shared by the pattern
// scanners of the square symbologies. Frame point (a, b): a along edge 0,
// b from vertex 0 towards vertex 3.

#include <vector>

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

// The frame rectangle [a0, a1] x [b0, b1] as four points, clockwise from
// (a0, b0).
inline void FrameRectangle(const VT_Quad& quad, float a0, float b0, float a1, float b1, VTPoint_<int>* out)
{
    out[0] = FramePoint(quad, a0, b0);
    out[1] = FramePoint(quad, a1, b0);
    out[2] = FramePoint(quad, a1, b1);
    out[3] = FramePoint(quad, a0, b1);
}

// The module size of a square pattern modules wide on its four corners:
// the mean side plus the one pixel the corners lie inside it.
inline float ModuleSizeOfSquare(const VTPoint_<int>* corners, int modules)
{
    float sides = 0.0f;
    for (int k = 0; k < 4; ++k)
        sides += VT_LineSegmentEnhanced(corners[k], corners[(k + 1) % 4]).GetRealLength();
    return (sides * 0.25f + 1.0f) / static_cast<float>(modules);
}

// Probing image along line over [spanStart, spanEnd] (1/10000 of it).
inline VT_BinaryImageProbeLine::ParameterObject ProbeParameters(const VTMatrix* image,
                                                                const VT_LineSegmentEnhanced& line, unsigned mode,
                                                                int firstRunValue, int spanStart = 0,
                                                                int spanEnd = 10000)
{
    VT_BinaryImageProbeLine::ParameterObject parameters(image, line.startPoint, line.endPoint);
    parameters.probeMode = mode;
    parameters.firstSegmentColor = firstRunValue;
    parameters.relativeStart = spanStart;
    parameters.relativeEnd = spanEnd;
    return parameters;
}

// The runs of image along line over [spanStart, spanEnd] (1/10000 of it).
inline VT_BinaryImageProbeLine Probe(const VTMatrix* image, const VT_LineSegmentEnhanced& line, unsigned mode,
                                     int firstRunValue, int spanStart = 0, int spanEnd = 10000)
{
    return VT_BinaryImageProbeLine(ProbeParameters(image, line, mode, firstRunValue, spanStart, spanEnd), 0);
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

// Where the runs [first, end) of line lie: their length in pixels, their
// start and their middle in 1/10000 of the line from its first vertex.
inline void MeasureRunWindow(const VT_BinaryImageProbeLine& line, int first, int end, int& patternLength,
                             int& startPosition, int& centerPosition)
{
    const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs = line.GetSegmentInfoVector();
    patternLength = 0;
    for (int k = first; k < end; ++k)
        patternLength += runs[static_cast<size_t>(k)].length;
    const int pixels = line.GetPixelLength();
    startPosition = runs[static_cast<size_t>(first)].startPosition * 10000 / pixels;
    centerPosition = startPosition + patternLength * 5000 / pixels;
}

}  // namespace quadprobe
}  // namespace kjq
}  // namespace veltrosan
