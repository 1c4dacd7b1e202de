#pragma once

#include <algorithm>
#include <vector>

#include "falvex/VTContourTypeClassifierBase.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

// Character contours of a contour image and the direction of their text.
// Until character statistics are gathered every size reads -1, the
// pretreatment code is 0 and no contour is judged sticky text.
class VT_API VTTextDetection : public VTContourTypeClassifierBase {
public:
    explicit VTTextDetection(VTContourImgBase* img) : VTContourTypeClassifierBase(img) {}
    ~VTTextDetection() override = default;

    void PretreatmentCharContour() {}
    void StatisticDirectionOfCharContours(std::vector<ContourInfo>&) {}
    void ResetCharInfo();
    // Leaves stickyTextDir as it is: no contour is claimed as sticky text.
    void VerifyStickyText(ContourInfo&) {}

    int GetPeakCharLenght() const { return std::max(m_peakCharWidth, m_peakCharHeight); }
    int GetCharBlockPretreatmentCode() const { return m_pretreatmentCode; }
    int GetPeakCharWidth() const { return m_peakCharWidth; }
    int GetPeakCharHeight() const { return m_peakCharHeight; }
    std::vector<int>* GetCharIdxSet() { return &m_charIdxSet; }
    std::vector<VTRect_<int>>* GetOuterRectSet() { return &m_outerRectSet; }
    int GetCharStringAngleRange() const { return m_charStringAngleRange; }
    int GetCharStringIsHor() const { return m_charStringIsHor; }
    int GetMostCharAngle() const { return m_mostCharAngle; }

private:
    int m_peakCharWidth = -1;
    int m_peakCharHeight = -1;
    int m_pretreatmentCode = 0;
    std::vector<int> m_charIdxSet;
    std::vector<VTRect_<int>> m_outerRectSet;
    int m_charStringAngleRange = -1;
    int m_charStringIsHor = -1;
    int m_mostCharAngle = -1;
};

}  // namespace veltrosan
