#pragma once

#include <string>
#include <vector>

#include "api/BarcodeColourModeStruct.h"
#include "api/BarcodeModeStructs.h"
#include "api/DeformationResistingModeStruct.h"
#include "api/ImageParameterModeRecords.h"
#include "api/LocalizationModeStruct.h"
#include "api/ModeStruct.h"
#include "falvex/VTLX_ColourConversionModeStruct.h"
#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"
#include "falvex/VTLX_RegionPredetectionModeStruct.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTLX_TextureDetectionModeStruct.h"

// Conversions between the generic mode lists of the run-time parameters and
// their typed lists. FromGeneric checks every record and fills typed only
// when all pass (0); on the first bad record it writes message and returns
// -10033, leaving typed as it was. ToGeneric replaces generic.
namespace veltrosan {
namespace kjqgeneric {

#define KJQ_GENERIC_MODE_LIST(Record)                                                                 \
    VT_API int FromGeneric(const std::vector<ModeStruct>& generic, std::vector<Record>& typed,        \
                           std::string& message);                                                    \
    VT_API void ToGeneric(const std::vector<Record>& typed, std::vector<ModeStruct>& generic)

KJQ_GENERIC_MODE_LIST(BarcodeComplementModeStruct);
KJQ_GENERIC_MODE_LIST(TextResultOrderModeStruct);
KJQ_GENERIC_MODE_LIST(DPMCodeReadingModeStruct);
KJQ_GENERIC_MODE_LIST(VTLX_GrayscaleTransformationModeStruct);
KJQ_GENERIC_MODE_LIST(DeblurModeStruct);
KJQ_GENERIC_MODE_LIST(VTLX_TextureDetectionModeStruct);
KJQ_GENERIC_MODE_LIST(BarcodeColourModeStruct);
KJQ_GENERIC_MODE_LIST(VTLX_ColourConversionModeStruct);
KJQ_GENERIC_MODE_LIST(VTLX_ScaleUpModeStruct);
KJQ_GENERIC_MODE_LIST(LocalizationModeStruct);
KJQ_GENERIC_MODE_LIST(DeformationResistingModeStruct);
KJQ_GENERIC_MODE_LIST(ColourClusteringModeStruct);
KJQ_GENERIC_MODE_LIST(AccompanyingTextRecognitionModeStruct);
// Contrast modes carry bracketed list texts; only the first item of each
// range list is written back.
KJQ_GENERIC_MODE_LIST(VTLX_RegionPredetectionModeStruct);

#undef KJQ_GENERIC_MODE_LIST

}  // namespace kjqgeneric
}  // namespace veltrosan
