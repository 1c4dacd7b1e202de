#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrosan {
namespace kjq {

// Run ends along a row of the binary image.

// The first x in from + 1..last whose pixel differs from pixels[from], or
// last + 1 when the run reaches last. Text strokes and module runs are a
// few pixels long: sixteen pixels a compare find their end without a branch
// a pixel. Within a run the first pixel unlike the run's colour is the first
// unlike the pixel before it, so the compare is with the row shifted by one
// and needs no colour spread over a register.
inline int RowRunEnd(const unsigned char* pixels, int from, int last)
{
    int x = from + 1;
#if defined(__SSE2__)
    while (x + 16 <= last + 1) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x - 1));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, before))) & 0xFFFFu;
        if (other != 0)
            return x + __builtin_ctz(other);
        x += 16;
    }
    // The last block ends on last and starts within the run, whose pixels
    // all equal the pixel before them: the short ranges of the probes end
    // without a pixel-by-pixel tail.
    if (x <= last && last - 16 >= from) {
        const int block = last - 15;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + block));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + block - 1));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, before))) & 0xFFFFu;
        return other != 0 ? block + __builtin_ctz(other) : last + 1;
    }
    const unsigned char colour = pixels[from];
#else
    const unsigned char colour = pixels[from];
    const std::uint64_t all = 0x0101010101010101ULL * colour;
    std::uint64_t word;
    while (x + 8 <= last + 1) {
        std::memcpy(&word, pixels + x, sizeof word);
        if (word != all)
            break;
        x += 8;
    }
#endif
    while (x <= last && pixels[x] == colour)
        ++x;
    return x;
}

// The first x in first..from from which pixels up to from have the colour
// of pixels[from]: the start of the run at from, walking left.
// Bit i of the compare tells pixel x - 16 + i from the one after it.
inline int RowRunStart(const unsigned char* pixels, int from, int first)
{
    int x = from;  // pixels x..from have the colour
#if defined(__SSE2__)
    while (x - 16 >= first) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x - 16));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x - 15));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, after))) & 0xFFFFu;
        if (other != 0)
            return x - 16 + (32 - __builtin_clz(other));
        x -= 16;
    }
    // The first block starts on first and ends within the run.
    if (x > first && from - 16 >= first) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + first));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + first + 1));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, after))) & 0xFFFFu;
        return other != 0 ? first + (32 - __builtin_clz(other)) : first;
    }
#endif
    const unsigned char colour = pixels[from];
    while (x > first && pixels[x - 1] == colour)
        --x;
    return x;
}

}  // namespace kjq
}  // namespace veltrosan
