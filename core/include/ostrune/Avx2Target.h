#pragma once

// Whether the compiler can build single functions for AVX2 beside the SSE2
// baseline, for paths chosen at run time.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KIT_AVX2_TARGET 1
#include <immintrin.h>
#else
#define KIT_AVX2_TARGET 0
#endif
