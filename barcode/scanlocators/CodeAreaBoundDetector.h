#pragma once

#include <cstdint>

#include "api/KJQ_CodeArea.h"
#include "localization/PixBoundDetector.h"
#include "falvex/VT_TaskSettingBase.h"
#include "scanlocators/AreaBoundsInfo.h"
#include "scanlocators/BoundTypes.h"

namespace veltrosan {
namespace kjq {

// Moves a zone's edges onto the borders of the code it holds and classifies
// the code. Detectors are installed by the scan locators; until one is
// installed Create answers null.
class VT_API CodeAreaBoundDetector : public VTObjectBase {
public:
    using Factory = VTRef<CodeAreaBoundDetector> (*)(AreaBoundsInfo* bounds, VTMatrix* locatedImage, VTMatrix* image,
                                                     const VTMatrix* transform, std::uint64_t formats,
                                                     VT_TaskSettingBase* setting);

    static VTRef<CodeAreaBoundDetector> Create(AreaBoundsInfo* bounds, VTMatrix* locatedImage, VTMatrix* image,
                                               const VTMatrix* transform, std::uint64_t formats,
                                               VT_TaskSettingBase* setting);
    static void SetFactory(Factory factory);

    // Sets the zone's sideBoundFound, angle and located type (0 for a zone
    // that proves invalid) and status.state; false when no bound is found.
    virtual bool DetectBound(BoundStatus& status) = 0;
    // Sets the zone's located type, scores and per-format details.
    virtual void ClassifyBarcodeFormat() = 0;
    virtual bool IsValidCodeArea() = 0;

    // The located type that stands for a format mask; true when the mask
    // holds a one-dimensional format. withoutMicroKinds leaves MicroPDF417
    // and MaxiCode out.
    static bool ConvertExternalBarcodeFormat(std::uint64_t formats, BarcodeFormatContainer& out,
                                             bool withoutMicroKinds);
    // The share of value along line (PixBoundDetector's); ratio, when given,
    // receives it too.
    static float CalcLineBlackWhiteRatio(const VTMatrix* image, const VT_LineSegmentEnhanced& line,
                                         unsigned char value, bool band, int distance, float* ratio)
    {
        const float share = PixBoundDetector::CalcLineBlackWhiteRatio(image, line, value, band, distance);
        if (ratio)
            *ratio = share;
        return share;
    }
};

}  // namespace kjq
}  // namespace veltrosan
