#pragma once

#include <algorithm>
#include <vector>

#include "ostrune/VTPoint.h"

namespace veltrosan {

#pragma pack(push, 1)

// Axis-aligned rectangle; inclusive: its last column is x + width - 1 and its
// last row y + height - 1.
template <typename T>
class VTRect_ {
public:
    VTRect_() : x(0), y(0), width(0), height(0) {}
    VTRect_(T left, T top, T w, T h) : x(left), y(top), width(w), height(h) {}

    // Bounding box of n points; fewer than two points leave the rectangle empty.
    VTRect_(const VTPoint_<T>* points, int n) : VTRect_()
    {
        if (points == nullptr || n < 2)
            return;
        SetBounds(points, n);
    }

    // Bounding box of the points; an empty list gives -1 in every field.
    explicit VTRect_(const std::vector<VTPoint_<T>>& points) : VTRect_()
    {
        if (points.empty()) {
            x = y = width = height = static_cast<T>(-1);
            return;
        }
        SetBounds(points.data(), static_cast<int>(points.size()));
    }

    VTPoint_<T> GetTLPoint() const { return VTPoint_<T>(x, y); }
    VTPoint_<T> GetBRPoint() const { return VTPoint_<T>(x + width - 1, y + height - 1); }

    T x;
    T y;
    T width;
    T height;

private:
    void SetBounds(const VTPoint_<T>* points, int n)
    {
        T minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
        for (int i = 1; i < n; ++i) {
            minX = std::min(minX, points[i].x);
            maxX = std::max(maxX, points[i].x);
            minY = std::min(minY, points[i].y);
            maxY = std::max(maxY, points[i].y);
        }
        x = minX;
        y = minY;
        width = maxX - minX + 1;
        height = maxY - minY + 1;
    }
};

#pragma pack(pop)

namespace basic_structures {
using CRect = VTRect_<int>;
}  // namespace basic_structures

}  // namespace veltrosan
