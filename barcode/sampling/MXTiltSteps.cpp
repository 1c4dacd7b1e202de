#include "sampling/MXTiltSteps.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ostrune/Avx2Target.h"

namespace veltrosan {
namespace kjq {

namespace {

// The falling (up - down) and rising (down - up) steps of n pixels, each
// a byte.
void stepBytes(const unsigned char* up, const unsigned char* down, int n, unsigned char* falls, unsigned char* rises)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= n; x += 16) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(falls + x), _mm_subs_epu8(u, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rises + x), _mm_subs_epu8(d, u));
    }
    // The rest of a row of sixteen or more as its last sixteen: the steps
    // written twice get the same values.
    if (x < n && n >= 16) {
        x = n - 16;
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(falls + x), _mm_subs_epu8(u, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rises + x), _mm_subs_epu8(d, u));
        x = n;
    }
#endif
    for (; x < n; ++x) {
        falls[x] = static_cast<unsigned char>(up[x] > down[x] ? up[x] - down[x] : 0);
        rises[x] = static_cast<unsigned char>(down[x] > up[x] ? down[x] - up[x] : 0);
    }
}

#if KIT_AVX2_TARGET
// stepBytes of a row where AVX2 runs: thirty-two pixels at a time, the
// rest of a row of thirty-two or more as its last thirty-two (the steps
// written twice get the same values).
__attribute__((target("avx2"), always_inline)) inline void stepBytesAvx2(const unsigned char* up,
                                                                        const unsigned char* down, int n,
                                                                        unsigned char* falls, unsigned char* rises)
{
    if (n < 32) {
        stepBytes(up, down, n, falls, rises);
        return;
    }
    const auto steps = [&](int x) __attribute__((target("avx2"), always_inline)) {
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + x));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(down + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(falls + x), _mm256_subs_epu8(u, d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rises + x), _mm256_subs_epu8(d, u));
    };
    const int last = n - 32;
    for (int x = 0; x < last; x += 32)
        steps(x);
    steps(last);
}

// The steps of groupSteps where AVX2 runs, the row loop and each row's
// steps in one function.
__attribute__((target("avx2"))) void groupStepsAvx2(const unsigned char* up, std::ptrdiff_t imageStep, const int* from,
                                                   const int* to, int rows, unsigned char* bytes,
                                                   std::size_t rowBytes)
{
    for (int r = 0; r < rows; ++r) {
        if (from[r] >= to[r])
            continue;
        const unsigned char* row = up + r * imageStep;
        unsigned char* falls = bytes + static_cast<std::size_t>(r) * rowBytes;
        unsigned char* rises = bytes + static_cast<std::size_t>(rows + r) * rowBytes;
        stepBytesAvx2(row + from[r], row + imageStep + from[r], to[r] - from[r], falls + from[r], rises + from[r]);
    }
}
#endif

// Zeros in [from, to), from <= to; a gap of up to sixteen bytes, none
// included, as one store of sixteen without a test, so the bytes after it
// up to from + 16 are to be written later or never read.
void clearGap(unsigned char* from, unsigned char* to)
{
    if (to - from > 16)
        std::fill(from, to, static_cast<unsigned char>(0));
    else
        std::memset(from, 0, 16);
}

}  // namespace

void groupSteps(const unsigned char* up, std::ptrdiff_t imageStep, int* from, int* to, int rows, int x0, int x1,
                unsigned char* bytes, std::size_t rowBytes, bool avx2)
{
    const auto falls = [&](int r) { return bytes + static_cast<std::size_t>(r) * rowBytes; };
    const auto rises = [&](int r) { return bytes + static_cast<std::size_t>(rows + r) * rowBytes; };
    for (int r = 0; r < rows; ++r) {
        if (from[r] >= to[r])
            from[r] = to[r] = x0;
        // Rows of the whole width, as in upright bands, have no gaps.
        if (from[r] > x0) {
            clearGap(falls(r) + x0, falls(r) + from[r]);
            clearGap(rises(r) + x0, rises(r) + from[r]);
        }
        if (to[r] < x1) {
            clearGap(falls(r) + to[r], falls(r) + x1);
            clearGap(rises(r) + to[r], rises(r) + x1);
        }
    }
#if KIT_AVX2_TARGET
    if (avx2) {
        groupStepsAvx2(up, imageStep, from, to, rows, bytes, rowBytes);
        return;
    }
#else
    (void)avx2;
#endif
    for (int r = 0; r < rows; ++r) {
        if (from[r] >= to[r])
            continue;
        const unsigned char* row = up + r * imageStep;
        stepBytes(row + from[r], row + imageStep + from[r], to[r] - from[r], falls(r) + from[r], rises(r) + from[r]);
    }
}

}  // namespace kjq
}  // namespace veltrosan
