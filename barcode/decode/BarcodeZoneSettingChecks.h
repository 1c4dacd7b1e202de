#pragma once

#include <cstdint>

#include "api/CImageParameters.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "api/KJQ_CodeArea.h"

// Quick tests of a located zone against what the read asks for, run before
// any decode attempt: the template's task setting and format
// specifications, or the direct reader's run-time parameters.
namespace veltrosan {
namespace kjq {

// Whether the zone keeps the "BarcodeZoneMinDistanceToImageBorders" of the
// first specification covering its formats from the borders of a width x
// height image; without a positive distance a zone may reach out by a tenth
// of the image's longer side.
VT_API bool JudgeIsValidByBarcodeZoneMinDistanceToImageBorders(const VTRef<KJQ_CodeArea>& zone,
                                                               KJQ_BarcodeReaderTaskSetting* setting, int width,
                                                               int height);
// Whether the zone's side 0 over side 1 reaches the
// "MinRatioOfBarcodeZoneWidthToHeight" / 100 of the first specification
// covering its formats; barMin and barMax receive that specification's
// first bar-count range (0, 0 when there is none). A zone without side 1
// fails.
VT_API bool JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(const VTRef<KJQ_CodeArea>& zone,
                                                             KJQ_BarcodeReaderTaskSetting* setting, int& barMin,
                                                             int& barMax);

// The direct reader's form: formats receives the zone's formats less those
// of every format parameters entry whose angle, width or height ranges
// refuse the zone (vertices times scale). Entries are checked in format
// order until one accepts the zone with its width-to-height ratio above
// the entry's minimum. A zone of located type exactly one-dimensional and
// DataBar adds its formats to what the caller passes. True while formats
// remain.
VT_API bool JudgeisCodeAreaValid(const VTRef<KJQ_CodeArea>& zone, const CImageParameters* parameters, int scale,
                                 std::uint64_t& formats);

// Whether the parameters' format mask asks for the zone's located kind.
VT_API bool IsLocationTypeMatchOptionFormat(const BarcodeFormatContainer& container,
                                            const CImageParameters* parameters);

}  // namespace kjq
}  // namespace veltrosan
