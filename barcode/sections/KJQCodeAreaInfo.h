#pragma once

#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "ostrune/ThreadKeptBlocks.h"
#include "twod/common/Result.h"

namespace veltrosan {
class VTContourImg;
namespace kjq {

// One zone on its way down the decode chain: the image it is read in next,
// the zone in that image's coordinates and what the earlier stages found.
// Each stage works on its own copy: the zone is cloned, images are shared.
// Every zone makes some: blocks are kept per thread and taken in batches.
class VT_API KJQCodeAreaInfo : public VTObjectBase, public ThreadKeptAllocation<KJQCodeAreaInfo, 16, 8> {
public:
    KJQCodeAreaInfo(VTRef<VTMatrix> image_, VTRef<KJQ_CodeArea> codeArea_, VTRef<VTMatrix> grayImage_,
                    VTRef<KJQ_CodeArea> originalCodeArea_, VTRef<VTMatrix> transformMatrix_);
    // Shares everything but the zone, which is cloned.
    explicit KJQCodeAreaInfo(const KJQCodeAreaInfo& other);
    KJQCodeAreaInfo& operator=(const KJQCodeAreaInfo&) = delete;
    ~KJQCodeAreaInfo() override;

    VTRef<VTMatrix> image;
    VTRef<KJQ_CodeArea> codeArea;
    float scale = 1.0f;
    VTRef<VTMatrix> grayImage;
    VTRef<KJQ_CodeArea> originalCodeArea;  // the localized zone itself
    VTRef<VTMatrix> transformMatrix;       // source image to grayImage
    std::vector<VTRef<zxing::PDF417DecodeInfo>>* pdf417DecodeInfos = nullptr;          // the zone's
    std::vector<VTRef<zxing::DataMatrixDecodeInfo>>* dataMatrixDecodeInfos = nullptr;  // the zone's
    int basedOnLocBinAndDeepAnalysisFlag = 0;
    VTRef<zxing::Result> result;  // decoded while resisting deformation
    VTContourImg* contourImage = nullptr;  // not owned; contour images are not built yet
};

}  // namespace kjq
}  // namespace veltrosan
