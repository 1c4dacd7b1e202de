#pragma once

#include "ostrune/VTObjectBase.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"

namespace veltrosan {
namespace kjq {

// The detector as the direct-part-mark stage receives it through the entry
// table's object handle; the stage casts the handle back and drives the
// detector's operations itself.
class VT_API KJQMarkMatrixBoundDetectorObject : public VTObjectBase {
public:
    KJQMarkMatrixBoundDetectorObject(VTRef<VTMatrix>& binaryImage, VTRef<VTMatrix>& grayImage,
                                     VTContourImg* contourImg, VTRef<KJQ_CodeArea>& codeArea)
        : detector(binaryImage, grayImage, contourImg, codeArea, nullptr)
    {
    }

    KJQMarkMatrixBoundDetector detector;
};

// The decode driver's factory for a direct-part-mark attempt: the zone's
// binary image first, its grey image second. Null without a zone or images.
VT_API VTRef<VTObjectBase> MakeMarkMatrixBoundDetector(VTRef<VTMatrix> binaryImage, VTRef<VTMatrix> grayImage,
                                                       VTContourImg* contourImg, KJQ_CodeArea* zone);

}  // namespace kjq
}  // namespace veltrosan
