#pragma once

#include <vector>

#include "falvex/VTCharRectTypeRecords.h"
#include "falvex/VT_PolynomialCurve.h"
#include "ostrune/VTQuad.h"
#include "ostrune/VTRect.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// One text row: its enclosing quadrilateral (top-left, top-right,
// bottom-right, bottom-left) and its character rectangles by ascending x.
struct VTTextRowRectsInfo {
    VT_Quad quad;
    std::vector<VTRect_<int>> rects;

    VTTextRowRectsInfo() = default;
    VTTextRowRectsInfo(const VTTextRowRectsInfo&) = default;
    VTTextRowRectsInfo& operator=(const VTTextRowRectsInfo&) = default;
    VTTextRowRectsInfo(VTTextRowRectsInfo&& other) noexcept : quad(other.quad), rects(std::move(other.rects)) {}
    VTTextRowRectsInfo& operator=(VTTextRowRectsInfo&& other) noexcept
    {
        quad = other.quad;
        rects = std::move(other.rects);
        return *this;
    }
};

// The rectangles of a row with their types, the four fitted edge curves
// (top, mean, base, descender line; null when unset) and the row direction
// in degrees (-1 when the curves give none).
struct VTTextLineRectsTypeInfo {
    int angle = -1;
    std::vector<VTRect_<int>> rects;
    std::vector<VTCharRectType> types;
    VTRef<VT_PolynomialCurve> edgeCurves[4];
};

}  // namespace veltrosan
