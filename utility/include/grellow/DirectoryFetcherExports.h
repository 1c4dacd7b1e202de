#pragma once

#include "falvex/VT_DirectoryFetcherSetting.h"
#include "ostrune/ImageSourceAdapter.h"
#include "ostrune/VTExport.h"

// Plain entry points through which the router makes directory sources.

// A new CDirectoryFetcher over the setting's directory, filter, recursion
// and PDF reading mode, returned whatever the error code says (the caller
// releases it with DeleteDirectoryFetcher); null with -10002 for a null
// setting. A null errorCode is not written.
VT_EXTERN_C VT_API veltrosan::basic_structures::CImageSourceAdapter* CreateDirectoryFetcher(
    veltrosan::VT_DirectoryFetcherSetting* setting, int* errorCode);
// Stops and deletes a fetcher; null is ignored.
VT_EXTERN_C VT_API void DeleteDirectoryFetcher(veltrosan::basic_structures::CImageSourceAdapter* fetcher);
