#pragma once

#include "ostrune/VTExport.h"

// VT_GetLibVersion: every library exports its version under that one name;
// this library's answers "10.0.31.5142".
#include "ostrune/CoreModule.h"

namespace veltrosan {
namespace kjq {

class VT_API CBarcodeReaderModule {
public:
    // This library's version text.
    static const char* GetVersion();
};

}  // namespace kjq
}  // namespace veltrosan
