#pragma once

#include <vector>

#include "falvex/KJQ1DContourClassifier.h"
#include "falvex/KJQAztecContourClassifier.h"
#include "falvex/KJQQRContourClassifier.h"
#include "falvex/KJQTableContourClassifier.h"
#include "falvex/TextDetectionRecords.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTTextZoneExtractParam.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// A text detector that classifies the contours of a contour image itself
// (rejecting tables and barcode-like contours), keeps those of the dominant
// character sizes and drops boxes that merely frame text.
class VT_API VTTextDetection_Word : public VTObjectBase {
public:
    // A null parameter stands for one with every default.
    VTTextDetection_Word(VTRef<VTContourImg> img, VTTextZoneExtractParam* param);
    ~VTTextDetection_Word() override = default;

    // Outer contours that may be characters into out; heightRange (min, max)
    // applies when both bounds are at least 1; levels 7 to 9 skip the
    // symbology tests and the small contours.
    void ClassifyCharContours(int* heightRange, int level, std::vector<int>& out);
    // The candidates of the parameter's range and level, of the dominant
    // sizes when there are many, into the text contour list.
    void JustMarkSuspectTextContours();
    // Drops rectangles that frame a line of text or the image.
    void FilterNestContours(std::vector<int>& list);
    // This detector forms no lines.
    std::vector<int> CombineCharOnSameLine(int start, CenterPointSetStruct& points, char* visited, char* blockDone,
                                           unsigned char* blockDirection, float& ratio, int& width, int& height,
                                           bool statisticMode);

    std::vector<int>& GetTextContourIdxSet() { return m_textContours; }

protected:
    void ClassifyContours(int* heightRange, int level, std::vector<int>& out);

    VTRef<VTContourImg> m_contourImg;
    VTTextZoneExtractParam* m_param;
    std::vector<int> m_textContours;
    KJQ1DContourClassifier m_oneDClassifier;
    KJQTableContourClassifier m_tableClassifier;
    KJQAztecContourClassifier m_aztecClassifier;
    KJQQRContourClassifier m_qrClassifier;
};

// Population variance of the rectangles' y; 0 for none.
VT_API double CalcRectVarianceY(const std::vector<VTRect_<int>>& rects);

}  // namespace veltrosan
