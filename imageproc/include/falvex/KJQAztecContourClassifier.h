#pragma once

#include "falvex/VTContourTypeClassifierBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// The 5-module middle ring of Aztec bullseyes (0x1).
class VT_API KJQAztecContourClassifier : public VTContourTypeClassifierBase {
public:
    explicit KJQAztecContourClassifier(VTContourImgBase* img) : VTContourTypeClassifierBase(img) {}
    ~KJQAztecContourClassifier() override = default;
    // A contour without a parent keeps its type bits.
    void VerifyAztecBlock(std::vector<ContourInfo>& records, int i,
                          const std::vector<std::vector<VTPoint_<int>>>& contours, std::vector<cv::Vec4i>& hierarchy,
                          char unused);
};

// Runs VerifyAztecBlock of the Aztec classifier the reference holds.
VT_API void ContourVerifyAztecBlock(VTRef<VTObjectBase> classifier, std::vector<ContourInfo>& records, int i,
                                    const std::vector<std::vector<VTPoint_<int>>>& contours,
                                    std::vector<cv::Vec4i>& hierarchy, char unused);

}  // namespace veltrosan
