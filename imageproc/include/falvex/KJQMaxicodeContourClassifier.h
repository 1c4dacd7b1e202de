#pragma once

#include "falvex/CodeConnBlock.h"
#include "falvex/VTContourTypeClassifierBase.h"

namespace veltrosan {
namespace kjq {

// Concentric rings of MaxiCode bullseyes (0x200).
class VT_API KJQMaxicodeContourClassifier : public VTContourTypeClassifierBase {
public:
    explicit KJQMaxicodeContourClassifier(VTContourImgBase* img) : VTContourTypeClassifierBase(img) {}
    ~KJQMaxicodeContourClassifier() override = default;
    // Radius of the outermost accepted ring, or -1; marks every accepted ring.
    float VerifyMaxicodeCircleBlock(std::vector<ContourInfo>& records, int i,
                                    const std::vector<std::vector<VTPoint_<int>>>& contours,
                                    std::vector<cv::Vec4i>& hierarchy, char unused, VTPoint_<int>& center,
                                    int& bestScore, int& ringId, int& ringCount);
    // True when the contour follows its quadrilateral too closely to be round.
    bool ContourInfoSideMidPtIsTooCloseToSide(const ContourInfo& record, const std::vector<VTPoint_<int>>& points);
    // Drops blocks whose centre lies in the box of another block's contour.
    void IntegrateMaxicodeCircleBlocks(std::vector<ContourInfo>& records,
                                       const std::vector<std::vector<VTPoint_<int>>>& contours,
                                       std::vector<cv::Vec4i>& hierarchy, std::vector<CodeConnBlock>& blocks);
    // Ring test by scan lines through the box: the ring width (bit set), a
    // wall width given as a negative value, 0 for a line crossed more than
    // four times, or -1.
    float VerifyMaxicodeCrescentBlock(ContourInfo& record, std::vector<VTPoint_<int>>& points);
    // Merges the ring parts (blocks of score 20) of the lists into out.
    void InterateMaxicodeCrescentBlocks(std::vector<ContourInfo>& records,
                                        const std::vector<std::vector<VTPoint_<int>>>& contours,
                                        std::vector<cv::Vec4i>& hierarchy, std::vector<CodeConnBlock>& out,
                                        std::vector<CodeConnBlock>* lists, int listCount);
};

}  // namespace kjq
}  // namespace veltrosan
