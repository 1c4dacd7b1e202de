#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "falvex/ContourInfo.h"
#include "falvex/VTContourImgBase.h"
#include "ostrune/VTLineSegmentEnhanced.h"

// Measures of contour records shared by the symbology classifiers.
namespace veltrosan {
namespace classifier_geometry {

inline VTPoint_<int> Pt(const ContourVertex& v)
{
    return VTPoint_<int>(v.x, v.y);
}

inline double Distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

inline double Distance(const ContourVertex& a, const ContourVertex& b)
{
    return Distance(Pt(a), Pt(b));
}

// Points of side k (from vertex k + 1 back to vertex k along the contour).
inline int SideSpan(const ContourInfo& r, int k, int n)
{
    const int span = r.quadVertices[k].pointIdx - r.quadVertices[(k + 1) % 4].pointIdx;
    return span < 0 ? span + n : span;
}

// Angle of the segment a -> b in degrees modulo 180.
inline int Angle180(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VT_LineSegmentEnhanced(a, b).CalcAngle() % 180;
}

inline void EnsureSides(ContourInfo& r)
{
    if (r.sideLengths[0] < 0)
        ContourInfoCalcSideLengths(r);
}

// Quadrilateral distances (vertex distance + 1) of contour j, quad computed first.
inline void QuadDistances(VTContourImgBase* img, std::vector<ContourInfo>& records, int j, double d[4])
{
    if (!records[j].quadReady)
        img->GetContourQuadVertices(j);
    const ContourInfo& r = records[j];
    for (int k = 0; k < 4; ++k)
        d[k] = Distance(r.quadVertices[k], r.quadVertices[(k + 1) % 4]) + 1.0;
}

inline double QuadArea(VTContourImgBase* img, std::vector<ContourInfo>& records, int j)
{
    double d[4];
    QuadDistances(img, records, j, d);
    return std::max(d[0], d[2]) * std::max(d[1], d[3]);
}

inline void SetFlag(ContourInfo& r, uint32_t bit, bool on)
{
    if (on)
        r.typeFlags |= bit;
    else
        r.typeFlags &= ~bit;
}

// Once-bit: false when the verification already ran, else marks it.
inline bool FirstVerification(ContourInfo& r, uint32_t bit)
{
    if (r.verifiedFlags & bit)
        return false;
    r.verifiedFlags |= bit;
    return true;
}

// Neighbouring sides whose ratio is below least (0.5 by default) fail the
// ring tests.
inline bool NeighbourSidesBalanced(const ContourInfo& r, float least = 0.5f)
{
    for (int k = 1; k <= 4; ++k) {
        const float a = r.sideLengths[k - 1], b = r.sideLengths[k % 4];
        if (std::min(a, b) / std::max(a, b) < least)
            return false;
    }
    return true;
}

// Evaluates the unevaluated sides; false when one is not straight.
inline bool AllSidesStraight(VTContourImgBase* img, std::vector<ContourInfo>& records, int i)
{
    for (int k = 0; k < 4; ++k) {
        if (records[i].sideStraightness[k] == 0)
            img->CalcContourVertexIsApproximateStrLine(i, k);
        if (records[i].sideStraightness[k] == -1)
            return false;
    }
    return true;
}

// Diagonal product against the box: below 0.7 the corners are not a quad.
inline bool DiagonalsFillBox(const ContourInfo& r)
{
    if (!r.quadFromCorners)
        return true;
    const double d = (Distance(r.quadVertices[0], r.quadVertices[2]) + 1) *
                     (Distance(r.quadVertices[1], r.quadVertices[3]) + 1) * 0.5;
    return d / (static_cast<double>(r.boundBox.width) * r.boundBox.height) >= 0.7;
}

// Length of a DataBar block from the distance across its ragged side and
// the bar direction; with bars along an image axis the distance is the length.
inline int DataBarBlockLength(double dist, int angle)
{
    const double sine = std::sin(angle / 180.0 * 3.141592653);
    return std::fabs(sine) < 1e-3 ? static_cast<int>(std::fabs(dist)) : static_cast<int>(dist / sine);
}

}  // namespace classifier_geometry
}  // namespace veltrosan
