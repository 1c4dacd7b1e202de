/*
 * Exported functions with C linkage, so none of these names can be overloaded, although their C++
 * parameter types still call for a C++ caller. Each takes the locator as its first argument.
 */
#pragma once

#include "api/KJQModuleEntryTypes.h"

// The direct-scan driver as the decoder entry table calls it; locator is a
// KJQ_BarcodeZoneDirectScanLocator.
extern "C" {
VT_API void SetRestrictedArea(veltrosan::kjq::entry::ObjectRef locator, const veltrosan::kjq::entry::IntRuns& area);
VT_API veltrosan::kjq::entry::IntRuns* GetOneDRestrictedArea(veltrosan::kjq::entry::ObjectRef locator);
VT_API veltrosan::kjq::entry::PointPairs* GetOneDDecodeDirectlyStartAndEndPts(
    veltrosan::kjq::entry::ObjectRef locator);
VT_API std::vector<int>* GetDMBoundarySearchDirections(veltrosan::kjq::entry::ObjectRef locator);
// zone is a reference to the caller's VTRef, so the function can point it at another area.
VT_API void GetInitCodeAreaByCodeCharacter(veltrosan::kjq::entry::ObjectRef locator, int character,
                                           veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea>& zone);
VT_API void RotatedInitialization(veltrosan::kjq::entry::ObjectRef locator);
VT_API int CalcScanRowCodeCharacter(veltrosan::kjq::entry::ObjectRef locator, int row, int xFrom, int xTo, int pass);
}
