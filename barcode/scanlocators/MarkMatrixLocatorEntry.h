#pragma once

#include "api/KJQModuleEntryTypes.h"

// The statistic locator on mark matrices as the decoder entry table calls
// it; a time-out ends the call with the zones found so far.
extern "C" {
VT_API void StatisticCandidateMarkMatrixCodeArea(veltrosan::VTMatrix* binaryImage, veltrosan::VTContourImg* contourImg,
                                                 veltrosan::kjq::entry::ZoneList& zones, int targetType,
                                                 veltrosan::VT_TaskSettingBase* settings);
}
