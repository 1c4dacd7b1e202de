#pragma once

#include <cstdint>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTContourImg.h"
#include "localization/IdAndDistanceAndDirection.h"
#include "localization/NearbyLinePropety.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// The line locators of other stages that the zone line locator hands its
// line groups and corners to: the 1D/PDF417, DataMatrix and postal ones.
// Each receives the contour image, the caller's mark array and the formats
// it would be constructed with; an empty slot accepts nothing.
struct LineGroupLocators {
    // Appends a 1D, PDF417 or MicroPDF417 zone for the group and marks its lines.
    bool (*isOneDOrPdf417)(VTContourImg* image, unsigned char* marks, std::uint64_t formats,
                           std::vector<VTRef<KJQ_CodeArea>>& zones, std::vector<IdAndDistanceAndDirection>& positions,
                           VTPoint_<int>* corners, int& lineId, bool vectorLine, int medianId) = nullptr;
    // Appends a DataMatrix zone when the corner at the line is a finder.
    bool (*isDataMatrix)(VTContourImg* image, unsigned char* marks, int formats,
                         std::vector<VTRef<KJQ_CodeArea>>& zones, NearbyLinePropety* nearby, int& lineId) = nullptr;
    // Appends a postal zone for the group and marks its lines.
    bool (*isPostalCode)(VTContourImg* image, unsigned char* marks, int formats,
                         std::vector<VTRef<KJQ_CodeArea>>& zones, std::vector<IdAndDistanceAndDirection>& positions,
                         int& lineId, int level, bool) = nullptr;
    // Whether the paired positions look like the bars of a postal code.
    bool (*isCodeAreaPostCode)(VTContourImg* image, std::vector<IdAndDistanceAndDirection>& positions) = nullptr;
};

// The installed locators; set once at load time (tests set their own).
VT_API const LineGroupLocators& GetLineGroupLocators();
VT_API void SetLineGroupLocators(const LineGroupLocators& locators);

}  // namespace kjq
}  // namespace veltrosan
