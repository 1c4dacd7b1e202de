#pragma once

#include <string>
#include <vector>

#include "ostrune/VTExport.h"

namespace veltrosan {

class VT_API CCoreModule {
public:
    // The core library's version text.
    static const char* GetVersion();
};

}  // namespace veltrosan

// Appends the files below directory (see PathHelper::GetAllFiles).
VT_EXTERN_C VT_API void VT_GetAllFiles(const std::string& directory, std::vector<std::string>& files, bool recursive,
                                       const char* filter);
// Replaces *target by an array-new copy of source (the caller frees it with
// delete[]); nothing happens when either argument is null.
VT_EXTERN_C VT_API void VT_CopyCharArray(const char* source, char** target);
VT_EXTERN_C VT_API double OQ_Sqrt(double value);
VT_EXTERN_C VT_API const char* VT_GetLibVersion();
