/*
 * Holds the image and zone it is given; both Split versions return false and leave dst, the result
 * and the INT_MIN corners as they were.
 */
#include "deformation/ModuleSplitter.h"

namespace veltrosan {
namespace kjq {

VTModuleSplitter::VTModuleSplitter(VTRef<VTMatrix>& image, float, VTRef<KJQ_CodeArea>& area, VTMatrix*,
                                   DecodeUnitSettings&, VTContourImg*, CImageParameters*)
    : m_image(image), m_area(area)
{
}

bool VTModuleSplitter::Split(KJQ_CodeArea*, VTRef<VTMatrix>&, int)
{
    return false;
}

bool QRModuleSplitter::Split(KJQ_CodeArea*, VTRef<VTMatrix>&, int)
{
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
