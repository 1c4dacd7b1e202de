#pragma once

#include <cmath>
#include <cstdlib>
#include <vector>

#include "falvex/VTContourImg.h"
#include "falvex/VTSpatialIndexOfLines.h"
#include "falvex/VT_ContourLine.h"
#include "localization/QRPatternGeometry.h"

namespace veltrosan {
namespace kjq {
namespace linesegs {

// Searches poll the time-out once per this many examined entries.
constexpr int kTimeoutPollPeriod = 500;

inline std::vector<VT_ContourLine>& Lines(VTContourImg* image)
{
    return image->GetLineSet()->values();
}

inline VTSpatialIndexOfLines* LineIndex(VTContourImg* image)
{
    return image->GetSpatialIndexOfLines(SIBS_16).get();
}

// The level's cell, or null outside the grid.
inline LinesInfoForSpatialIndex* Cell(VTSpatialIndexOfLines* index, int level, const VTPoint_<int>& c)
{
    if (level < 0 || level >= index->GetLevelCount())
        return nullptr;
    if (c.x < 0 || c.y < 0 || c.y >= index->GetLevelRowsByLevel(level) || c.x >= index->GetLevelColsByLevel(level))
        return nullptr;
    return &index->GetGrid()[level][c.y][c.x];
}

// Counts one examined entry; true when the poll due now finds the time spent.
inline bool PollTimeout(VTContourImg* image, int& examined)
{
    return ++examined % kTimeoutPollPeriod == 0 && image->IsNeedExiting();
}

// |a - b| of two angles folded into 0..90 (lines, modulo 180).
inline int LineAngleDifference(int a, int b)
{
    const int d = std::abs(qrgeometry::Mod(a, 180) - qrgeometry::Mod(b, 180));
    return d > 90 ? 180 - d : d;
}

// How far from perpendicular two lines are, degrees 0..90.
inline int PerpendicularDeviation(int a, int b)
{
    return std::abs(std::abs(qrgeometry::Mod(a, 180) - qrgeometry::Mod(b, 180)) - 90);
}

// Whether two directions differ by 91 to 270 degrees (they point apart).
inline bool PointApart(int a, int b)
{
    const int d = qrgeometry::Mod(a - b, 360);
    return d >= 91 && d <= 270;
}

inline bool Touches(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

// The cells at level 0 the line passes through, from its start: the index's
// cached list, or scratch filled when the index keeps none.
inline const std::vector<VTPoint_<int>>& LineCells(VTSpatialIndexOfLines* index, const VT_ContourLine& line, int id,
                                                   std::vector<VTPoint_<int>>& scratch)
{
    if (const std::vector<VTPoint_<int>>* cached = index->GetLineBlocks(0, id))
        return *cached;
    index->CalcSpatialIndexsThroughLine(scratch, line, 0);
    return scratch;
}

}  // namespace linesegs
}  // namespace kjq
}  // namespace veltrosan
