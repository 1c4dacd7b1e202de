#pragma once

#include "falvex/VTContourTypeClassifierBase.h"

namespace veltrosan {

// Bars of linear codes (0x4) and short, stubby bars (0x1000).
class VT_API KJQ1DContourClassifier : public VTContourTypeClassifierBase {
public:
    explicit KJQ1DContourClassifier(VTContourImgBase* img) : VTContourTypeClassifierBase(img) {}
    ~KJQ1DContourClassifier() override = default;
    // Needs pointCount (stored by the table verification).
    void VerifyOneDBlock(std::vector<ContourInfo>& records, int i,
                         const std::vector<std::vector<VTPoint_<int>>>& contours, std::vector<cv::Vec4i>& hierarchy,
                         void* context);
};

}  // namespace veltrosan
