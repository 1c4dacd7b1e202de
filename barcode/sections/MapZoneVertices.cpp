/*
 * Takes the zone's corners out, transforms them in one local array and stores them in the zone
 * again.
 */
#include "sections/MapZoneVertices.h"

#include "falvex/VTTransform.h"

namespace veltrosan {
namespace kjq {

void MapZoneVertices(KJQ_CodeArea& zone, const VTMatrix* m)
{
    VTPoint_<int> corners[4];
    zone.GetVertices(corners, 4);
    VTTransform::CalOperatePts(corners, corners, 4, m);
    zone.SetVertices(corners);
}

}  // namespace kjq
}  // namespace veltrosan
