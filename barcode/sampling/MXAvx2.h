#pragma once

#include <opencv2/core/utility.hpp>

#include "ostrune/Avx2Target.h"

namespace veltrosan {
namespace kjq {

// True where the MaxiCode sampling's AVX2 paths may run.
inline bool MXAvx2Usable()
{
    static const bool usable = KIT_AVX2_TARGET && cv::checkHardwareSupport(CV_CPU_AVX2);
    return usable;
}

}  // namespace kjq
}  // namespace veltrosan
