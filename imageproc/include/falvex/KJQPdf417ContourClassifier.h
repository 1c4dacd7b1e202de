#pragma once

#include "falvex/VTContourTypeClassifierBase.h"

namespace veltrosan {
namespace kjq {

// PDF417 start and stop blocks (0x400): one long straight side, a ragged
// opposite side.
class VT_API KJQPdf417ContourClassifier : public VTContourTypeClassifierBase {
public:
    explicit KJQPdf417ContourClassifier(VTContourImgBase* img) : VTContourTypeClassifierBase(img) {}
    ~KJQPdf417ContourClassifier() override = default;
    // Index of the longest straight side or -1; may write an angle estimate.
    int VerifyPDF417Block(std::vector<ContourInfo>& records, int i,
                          const std::vector<std::vector<VTPoint_<int>>>& contours, int& angle, int refLength);
    bool IsStrLine(ContourVertex& from, ContourVertex& to, int count, const std::vector<VTPoint_<int>>& points, int n);
    bool TwoPointsIsStraight(const VTPoint_<int>& p, const VTPoint_<int>& q, int count);

    bool strictMode = false;
};

}  // namespace kjq
}  // namespace veltrosan
