#pragma once

#include <cmath>

#include "ostrune/VTExport.h"

namespace veltrosan {

#pragma pack(push, 1)

// Point in image coordinates (x to the right, y downward).
template <typename T>
class VTPoint_ {
public:
    VTPoint_() : x(0), y(0) {}
    VTPoint_(T xValue, T yValue) : x(xValue), y(yValue) {}
    // Converting between coordinate types truncates toward zero.
    template <typename U>
    explicit VTPoint_(const VTPoint_<U>& other) : x(static_cast<T>(other.x)), y(static_cast<T>(other.y))
    {
    }

    double DistanceTo(const VTPoint_& other) const
    {
        const double dx = static_cast<double>(x) - static_cast<double>(other.x);
        const double dy = static_cast<double>(y) - static_cast<double>(other.y);
        return std::sqrt(dx * dx + dy * dy);
    }

    T x;
    T y;
};

#pragma pack(pop)

// Equal when both coordinates are equal.
VT_API bool operator==(const VTPoint_<int>& a, const VTPoint_<int>& b);
inline bool operator!=(const VTPoint_<int>& a, const VTPoint_<int>& b) { return !(a == b); }

namespace basic_structures {
using CPoint = VTPoint_<int>;
}  // namespace basic_structures

}  // namespace veltrosan
