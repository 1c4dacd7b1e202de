#pragma once

// Whether the compiler can build single functions for AVX2 beside the SSE2
// baseline, for paths chosen at run time.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KIT_AVX2_TARGET 1
#include <immintrin.h>
#else
#define KIT_AVX2_TARGET 0
#endif

#if KIT_AVX2_TARGET && defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define KIT_CPU_FEATURES_FROM_LIBC 1
#endif
#endif

namespace veltrosan {

// Whether the processor and the system run AVX2. The C library's answer, found
// once at start-up, where it exists: the compiler's own check probes the
// processor again in a constructor of every library that asks, and each probe
// traps to the host under a hypervisor.
inline bool ProcessorRunsAvx2()
{
#if defined(KIT_CPU_FEATURES_FROM_LIBC)
    return CPU_FEATURE_ACTIVE(AVX2);
#elif KIT_AVX2_TARGET
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace veltrosan
