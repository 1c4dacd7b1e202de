/*
 * Compares two integer points exactly, coordinate by coordinate, without tolerance.
 */
#include "ostrune/VTPoint.h"

namespace veltrosan {

bool operator==(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return a.x == b.x && a.y == b.y;
}

}  // namespace veltrosan
