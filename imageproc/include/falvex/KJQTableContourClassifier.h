#pragma once

#include "falvex/VTContourTypeClassifierBase.h"

namespace veltrosan {

// Tables: very large contours with many grandchildren (type bit 0x2).
class VT_API KJQTableContourClassifier : public VTContourTypeClassifierBase {
public:
    explicit KJQTableContourClassifier(VTContourImgBase* img) : VTContourTypeClassifierBase(img) {}
    ~KJQTableContourClassifier() override = default;
    // Also stores the point count in pointCount and pointsWithChildren.
    void VerifyTableBlock(std::vector<ContourInfo>& records, int i,
                          const std::vector<std::vector<VTPoint_<int>>>& contours, std::vector<cv::Vec4i>& hierarchy);
};

}  // namespace veltrosan
