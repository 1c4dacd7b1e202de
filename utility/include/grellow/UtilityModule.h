#pragma once

#include "ostrune/VTExport.h"

namespace veltrosan {
namespace utility {

class VT_API CUtilityModule {
public:
    // The utility library's version text, also answered by its VT_GetLibVersion.
    static const char* GetVersion();
};

}  // namespace utility
}  // namespace veltrosan
