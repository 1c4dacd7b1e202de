#pragma once

// Internal to the core: Heron's formula on rounded integer sides, shared by
// the public and the working quadrilateral.
#include <cstdint>

namespace veltrosan {
namespace heron {

// The truncated area of the triangle with these sides, 0 when rounding made
// Heron's product negative. Exact while the product fits 64 bits; beyond
// that (sides of hundreds of thousands of pixels) it is computed in extended
// precision instead of overflowing.
int64_t TriangleArea(int64_t side1, int64_t side2, int64_t side3);

// The area of a quadrilateral cut into two triangles by a diagonal: their
// sum, or their difference when one triangle holds the other. Areas beyond
// the int range (a 60000 by 60000 quadrilateral) give the largest int.
int QuadrilateralArea(int64_t area1, int64_t area2, bool oneHoldsTheOther);

}  // namespace heron
}  // namespace veltrosan
