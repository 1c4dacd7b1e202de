#pragma once

#include <opencv2/core/utility.hpp>

#include "ostrune/Avx2Target.h"

namespace veltrosan {

// True where paths built for AVX2 may run: the compiler built them and the
// processor has it. Asked once per library.
inline bool Avx2Usable()
{
    static const bool usable = KIT_AVX2_TARGET && cv::checkHardwareSupport(CV_CPU_AVX2);
    return usable;
}

}  // namespace veltrosan
