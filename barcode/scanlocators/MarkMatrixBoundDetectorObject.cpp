/*
 * Puts the raw zone pointer in a VTRef and builds the bound detector behind an object handle;
 * contourImg is handed on without a test for null.
 */
#include "scanlocators/MarkMatrixBoundDetectorObject.h"

namespace veltrosan {
namespace kjq {

VTRef<VTObjectBase> MakeMarkMatrixBoundDetector(VTRef<VTMatrix> binaryImage, VTRef<VTMatrix> grayImage,
                                                VTContourImg* contourImg, KJQ_CodeArea* zone)
{
    if (!zone || !binaryImage || !grayImage)
        return VTRef<VTObjectBase>();
    VTRef<KJQ_CodeArea> area(zone);
    return MakeRef<KJQMarkMatrixBoundDetectorObject>(binaryImage, grayImage, contourImg, area);
}

}  // namespace kjq
}  // namespace veltrosan
