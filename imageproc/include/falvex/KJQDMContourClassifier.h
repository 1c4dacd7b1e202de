#pragma once

#include "falvex/VTContourTypeClassifierBase.h"

namespace veltrosan {
namespace kjq {

// DataMatrix candidates (0x10): contours far longer than their quadrilateral.
class VT_API KJQDMContourClassifier : public VTContourTypeClassifierBase {
public:
    explicit KJQDMContourClassifier(VTContourImgBase* img) : VTContourTypeClassifierBase(img) {}
    ~KJQDMContourClassifier() override = default;
    void VerifyDataMatrixBlock(ContourInfo& record, const std::vector<VTPoint_<int>>& points);
};

}  // namespace kjq
}  // namespace veltrosan
