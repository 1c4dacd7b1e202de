#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
class KJQ_BarcodeFormatSpecification;
class VTMatrix;
namespace kjq {

// What one decode attempt hands down into the readers, samplers, decoders
// and deblurring. A plain value: copies share the contour image and borrow
// the specifications.
struct VT_API DecodeUnitSettings {
    DecodeUnitSettings();
    // The copy takes the stop flag's state at the time of the copy.
    DecodeUnitSettings(const DecodeUnitSettings& other);
    DecodeUnitSettings& operator=(const DecodeUnitSettings& other);
    ~DecodeUnitSettings();

    std::uint64_t barcodeFormat = 0;
    // Raised on the other attempts of a batch once one attempt is
    // confident; long loops poll it (StopRequested) and return early.
    std::atomic<bool> needToStop{false};
    bool isDeformationResisted = false;
    // The scale-up the attempt was made under, borrowed from its maker (a
    // deblur node or a zone's decode unit, which outlive the attempt); null:
    // none, as scaleUp() tells. A copy per attempt and per copy of one would
    // copy the record's strings and take its lock each time.
    const VTLX_ScaleUpModeStruct* scaleUpMode = nullptr;
    float scaleRatio = 1.0f;  // attempt image over zone image
    const KJQ_BarcodeFormatSpecification* formatSpecification = nullptr;
    const std::vector<KJQ_BarcodeFormatSpecification*>* formatSpecifications = nullptr;
    // The source image's contour image (a VTContourImg), held by its
    // object base while the barcode stages still pass contour images as an
    // opaque type.
    VTRef<VTObjectBase> contourImg;
    // The grey image the attempt's binary image was thresholded from,
    // borrowed from the attempt; null when there is none. Of the binary
    // image's size unless grayTransform (borrowed too) maps the binary
    // image's points onto it.
    const VTMatrix* grayImage = nullptr;
    const VTMatrix* grayTransform = nullptr;
    // The binary image is the localisation's, thresholded over the whole
    // page rather than by this attempt from the zone: the linear rows cut
    // from it are measured again on grayImage.
    bool rowsOnGray = false;

    // The names the decoders written before this record use.
    std::uint64_t& formats = barcodeFormat;
    std::atomic<bool>& exitFlag = needToStop;

    bool shouldStop() const { return needToStop.load(std::memory_order_relaxed); }
    // The attempt's scale-up; SUM_SKIP when it was made under none.
    const VTLX_ScaleUpModeStruct& scaleUp() const;
};

inline bool StopRequested(const DecodeUnitSettings* settings)
{
    return settings != nullptr && settings->shouldStop();
}

}  // namespace kjq
}  // namespace veltrosan

namespace zxing {
// The detectors and decoders take the driver's settings as they are.
using veltrosan::kjq::DecodeUnitSettings;
using veltrosan::kjq::StopRequested;
}  // namespace zxing
