#pragma once

#include "ostrune/VTExport.h"

namespace veltrosan {
namespace zkr {

class VT_API CLumivexRouterModule {
public:
    // The router library's version text, also answered by its VT_GetLibVersion.
    static const char* GetVersion();
};

}  // namespace zkr
}  // namespace veltrosan
