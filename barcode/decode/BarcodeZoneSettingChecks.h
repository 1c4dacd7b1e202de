#pragma once

#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "api/KJQ_CodeArea.h"

// Quick tests of a located zone against the task's format specifications,
// run before any decode attempt.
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
// with format ids; barMin and barMax receive its first bar-count range
// (0, 0 when there is none).
VT_API bool JudgeIsValidByMinRatioOfBarcodeZoneWidthToHeight(const VTRef<KJQ_CodeArea>& zone,
                                                             KJQ_BarcodeReaderTaskSetting* setting, int& barMin,
                                                             int& barMax);

}  // namespace kjq
}  // namespace veltrosan
