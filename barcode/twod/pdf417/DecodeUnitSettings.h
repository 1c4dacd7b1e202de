#pragma once

// The decoding core reads the decode driver's attempt settings.
#include "decode/DecodeUnitSettings.h"

// Run-time image parameters and contour images are passed through untouched.
class CImageParameters;

namespace veltrosan {
class VTContourImg;
}  // namespace veltrosan
