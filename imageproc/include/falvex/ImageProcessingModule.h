#pragma once

#include "ostrune/VTExport.h"

namespace veltrosan {
namespace fkw {

class VT_API CImageProcessingModule {
public:
    // This library's version text.
    static const char* GetVersion();
};

}  // namespace fkw
}  // namespace veltrosan
