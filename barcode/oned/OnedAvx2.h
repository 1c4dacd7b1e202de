#pragma once

#include <opencv2/core/utility.hpp>

// Whether single functions of the linear decode can be built for AVX2
// beside the SSE2 baseline, for paths chosen at run time.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KIT_ONED_AVX2 1
#include <immintrin.h>
#else
#define KIT_ONED_AVX2 0
#endif

namespace veltrosan {
namespace kjq {

// True where the AVX2 paths may run.
inline bool OnedAvx2Usable()
{
    static const bool usable = KIT_ONED_AVX2 && cv::checkHardwareSupport(CV_CPU_AVX2);
    return usable;
}

}  // namespace kjq
}  // namespace veltrosan
