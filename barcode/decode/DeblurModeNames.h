#pragma once

#include <string>

#include "api/BarcodeModes.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace kjq {

// The reserved deblur mode: only the top bit set.
constexpr int kDeblurModeReserved = static_cast<int>(0x80000000u);

// The short name of a deblur mode, used as the log directory layer of its
// attempts ("DIRECT", "THRESHOLD", ...); "unkown" for any other value.
VT_API std::string GetDeblurModeName(DeblurMode mode);
// The kind of attempt in debug image names ("Direct", "Threshold", ...);
// empty for modes without one.
VT_API std::string GetTryDecodeTypeName(int mode);
// Whether the mode is among the default attempts of a deblur level.
VT_API bool IsDeblurModeMatchLv(DeblurMode mode, int level);

}  // namespace kjq
}  // namespace veltrosan
