/*
 * Both constructors ignore their arguments, and both Straighten methods return false with dst, the
 * grid and the corners untouched.
 */
#include "deformation/ResistDeformation.h"

namespace veltrosan {
namespace kjq {

ResistDeformationDataMatrix::ResistDeformationDataMatrix(VTRef<VTMatrix>, float, KJQ_CodeArea*, int, int,
                                                         VTContourImg*, CImageParameters*)
{
}

bool ResistDeformationDataMatrix::Straighten(KJQ_CodeArea*, VTRef<VTMatrix>&, int, int)
{
    // Set on each call, so GetStatus does not report 4 and point the caller to module splitting.
    m_status = 0;
    return false;
}

ResistDeformationQRCode::ResistDeformationQRCode(VTRef<VTMatrix>, float, KJQ_CodeArea*, int, int, VTContourImg*,
                                                 CImageParameters*)
{
}

bool ResistDeformationQRCode::Straighten(KJQ_CodeArea*, VTRef<VTMatrix>&, int)
{
    m_status = 0;
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
