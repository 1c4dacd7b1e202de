#pragma once

#include "api/KJQModuleEntryTypes.h"

// The connected-block locators as the decoder entry table calls them.
extern "C" {
VT_API void GetMaxicodeAreasByConnectBlock(veltrosan::kjq::entry::ZoneList& zones, veltrosan::VTContourImg* contourImage,
                                           veltrosan::kjq::entry::ZoneUnitList& units);
VT_API void GetDataBarAreasByConnectBlock(veltrosan::kjq::entry::ZoneList& zones, veltrosan::VTContourImg* contourImage);
}
