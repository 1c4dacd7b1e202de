#pragma once

#include <vector>

#include "localization/AlignedPositionSpatialIndexInfo.h"
#include "localization/AssembledContourGroupInfo.h"
#include "localization/KJQBarcodeZoneLocatorBase.h"

namespace veltrosan {
namespace kjq {

// Base of the locators that work on the connected blocks of a contour
// image; shares one locator base among them.
class VT_API KJQBarcodeZoneContourLocator : public virtual KJQBarcodeZoneLocatorBase {
public:
    explicit KJQBarcodeZoneContourLocator(VTContourImg* image);
    ~KJQBarcodeZoneContourLocator() override;

    // Grows a group of bar blocks from seedId across the bars, both ways.
    // Ids below the linear block count address the linear blocks, the
    // others the postal-only blocks (postal mode only). usedFlags holds one
    // byte per id: bit 0 consumed (left alone here), bit 1 taken by this
    // group. The main pass also records each block's distance from the
    // seed's main line in group.positions. Nothing happens without an
    // image, for an unknown seed or with usedFlags shorter than the lists.
    static void IteratedAssemble1DOrPostalCodeContour(VTContourImg* image, int seedId,
                                                      AssembledContourGroupInfo& group,
                                                      const std::vector<AlignedPositionSpatialIndexInfo>& indexes,
                                                      bool postal, std::vector<unsigned char>& usedFlags);
};

}  // namespace kjq
}  // namespace veltrosan
