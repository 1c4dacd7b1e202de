#pragma once

#include "localization/PixBoundDetector.h"
#include "localization/PixBoundDetector_1D.h"
#include "localization/PixBoundDetector_MaxiCode.h"
#include "localization/PixBoundDetector_PDF417.h"

namespace veltrosan {
namespace kjq {

class VTContourImg;

// Entry point of the boundary-line search: hands each search to the pixel
// detector that suits the zone's candidate formats.
class VT_API KJQBoundDetectorBase {
public:
    explicit KJQBoundDetectorBase(const VTMatrix* image);
    KJQBoundDetectorBase(const KJQBoundDetectorBase&) = delete;
    KJQBoundDetectorBase& operator=(const KJQBoundDetectorBase&) = delete;

    PixBoundDetector* GetTargetPixBoundDetector();
    // Always true; the fifth argument is ignored.
    bool SearchForBarcodeBoundLine(const VT_LineSegmentEnhanced& line, SearchDirection direction, bool wideTravel,
                                   int step, bool ignored, VT_LineSegmentEnhanced& result, float& score,
                                   bool& isGood, const VT_LineSegmentEnhanced* reference, bool keepGivenLine,
                                   int farDistance, bool oneDLongSide, int endToMove, const int* maxExtend,
                                   float* finalScore, bool extendFlag);

    // Inputs handed to the chosen detector on every search.
    const void* extra = nullptr;
    KJQ_CodeArea* zone = nullptr;
    float extendLimit = 9999.0f;
    int mode = 0;
    int boundIndex = -1;  // 0..3 a side of the zone; anything else -1

private:
    VTContourImg* m_contourImage = nullptr;
    const VTMatrix* m_image;
    int m_width;
    int m_height;
    PixBoundDetector m_plain;
    PixBoundDetector_1D m_oneD;
    PixBoundDetector_PDF417 m_pdf417;
    PixBoundDetector_MaxiCode m_maxiCode;
};

}  // namespace kjq
}  // namespace veltrosan
