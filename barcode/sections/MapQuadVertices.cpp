/*
 * Copies the quad's corners to a local array, transforms that array in place and writes it back.
 */
#include "sections/MapQuadVertices.h"

#include "falvex/VTTransform.h"

namespace veltrosan {
namespace kjq {

void MapQuadVertices(VT_Quad& quad, const VTMatrix* m)
{
    VTPoint_<int> corners[4];
    quad.GetVertices(corners, 4);
    VTTransform::CalOperatePts(corners, corners, 4, m);
    quad.SetVertices(corners);
}

}  // namespace kjq
}  // namespace veltrosan
