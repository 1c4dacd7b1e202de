#pragma once

// The main pass of the connected-block mode over a classified contour
// image: every free bar block of more than 9 px seeds a group, and each
// group is offered to the 1D and PDF417 zone assembly.

#include <vector>

#include "falvex/VTContourImg.h"
#include "localization/KJQ1DContourLocator.h"

namespace locator_test {

inline std::vector<veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea>> LocateLinearZones(veltrosan::VTContourImg& contours)
{
    using namespace veltrosan;
    using namespace veltrosan::kjq;
    std::vector<CodeConnBlock>& linear = contours.GetOnedPdf417ConnBlockSet();
    std::vector<CodeConnBlock>& postal = contours.GetPostalCodeShortestBlockSet();
    VTRef<VTSpatialIndexOfPolygons>& index = contours.GetSpatialIndexOfPolygons();
    index->ClearSpatialIndex();
    index->InsertBlocksToSpatialIndex(linear, contours.GetContourInfoSet(), RPT_CENTRE_POINT, &postal);
    std::vector<unsigned char> used(linear.size() + postal.size(), 0);
    const std::vector<AlignedPositionSpatialIndexInfo> indexes{{AlignedPositionSpatialIndexInfo::kMiddle, index}};
    KJQ1DContourLocator locator(&contours);
    std::vector<VTRef<KJQ_CodeArea>> zones;
    for (int i = 0; i < static_cast<int>(linear.size()); ++i) {
        if (used[static_cast<std::size_t>(i)] || linear[static_cast<std::size_t>(i)].length <= 9)
            continue;
        AssembledContourGroupInfo group;
        KJQBarcodeZoneContourLocator::IteratedAssemble1DOrPostalCodeContour(&contours, i, group, indexes, false,
                                                                            used);
        locator.AssemblingOneDAndPdf417CodeArea(zones, i, group, used);
    }
    KJQBarcodeZoneLocatorBase::SortSuspectedArea(zones);
    return zones;
}

}  // namespace locator_test
