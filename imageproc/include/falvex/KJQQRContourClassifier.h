#pragma once

#include "falvex/VTContourTypeClassifierBase.h"

namespace veltrosan {

// Outer rings of QR finder patterns (0x8).
class VT_API KJQQRContourClassifier : public VTContourTypeClassifierBase {
public:
    explicit KJQQRContourClassifier(VTContourImgBase* img) : VTContourTypeClassifierBase(img) {}
    ~KJQQRContourClassifier() override = default;
    // Score 0..100, 0 when rejected.
    int VerifyQRBlock(std::vector<ContourInfo>& records, int i, const std::vector<std::vector<VTPoint_<int>>>& contours,
                      std::vector<cv::Vec4i>& hierarchy, char unused);
    static bool JudgePtsIsCircle(const std::vector<VTPoint_<int>>& points, const VTPoint_<int>& center);
};

}  // namespace veltrosan
