#pragma once

#include "falvex/VTTextDetection_Word.h"

namespace veltrosan {

// The word detector followed by the removal of frames around text.
class VT_API VTTextDetection_Line : public VTTextDetection_Word {
public:
    VTTextDetection_Line(VTRef<VTContourImg> img, VTTextZoneExtractParam* param) : VTTextDetection_Word(img, param) {}
    ~VTTextDetection_Line() override = default;

    void ExtractAllRowRects();
    void FindCharRectsByTextDetector(float) {}
    void PretreatmentCharContour() {}
};

}  // namespace veltrosan
