#pragma once

#include "falvex/VTContourTypeClassifierBase.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// GS1 DataBar blocks (0x800): a blob whose outline zigzags along one side,
// the bar ends merged by binarisation.
class VT_API KJQDataBarContourClassifier : public VTContourTypeClassifierBase {
public:
    explicit KJQDataBarContourClassifier(VTContourImgBase* img) : VTContourTypeClassifierBase(img) {}
    ~KJQDataBarContourClassifier() override = default;
    // side receives the ragged side, angle (on success) the bar direction;
    // context, extraOut and image are not read.
    void VerifyDataBarBlock(std::vector<ContourInfo>& records, int i,
                            const std::vector<std::vector<VTPoint_<int>>>& contours, std::vector<cv::Vec4i>& hierarchy,
                            int& side, int& angle, void* context, int* extraOut, VTRef<VTMatrix> image);
    // Appends points startIdx..endIdx (wrapping); with refine only the
    // stretch that runs off the chord between the ends, false when none.
    bool GetPartPointSet(const std::vector<VTPoint_<int>>& points, std::vector<VTPoint_<int>>& part, int endIdx,
                         int startIdx, bool refine);
};

}  // namespace kjq
}  // namespace veltrosan
