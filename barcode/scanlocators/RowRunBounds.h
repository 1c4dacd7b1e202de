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
    const auto other = [pixels](int b) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + b));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + b - 1));
        return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, before))) & 0xFFFFu;
    };
    // Most runs end within their first block: it is looked at before the
    // loop over the rest is set up.
    if (x + 16 <= last + 1) {
        if (const unsigned first = other(x))
            return x + __builtin_ctz(first);
        for (x += 16; x + 16 <= last + 1; x += 16)
            if (const unsigned next = other(x))
                return x + __builtin_ctz(next);
    }
    // The last block ends on last and starts within the run, whose pixels
    // all equal the pixel before them: the short ranges of the probes end
    // without a pixel-by-pixel tail.
    if (x <= last && last - 16 >= from) {
        const int block = last - 15;
        const unsigned changes = other(block);
        return changes != 0 ? block + __builtin_ctz(changes) : last + 1;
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

// The ends of the runs of pixels[from..last] from left to right: visit(end)
// gets for each run the first x past it, last + 1 for the run reaching last,
// and returns whether to go on. The colour changes of sixteen pixels are
// found by one compare and taken from its mask a bit at a time: on a text
// row the next end does not wait for a compare from the one before.
template <typename Visit>
inline void VisitRowRunEnds(const unsigned char* pixels, int from, int last, Visit visit)
{
    int x = from + 1;
#if defined(__SSE2__)
    // Bit i of a block from b tells pixel b + i from the one before it.
    const auto changes = [pixels](int b) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + b));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + b - 1));
        return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, before))) & 0xFFFFu;
    };
    for (; x + 16 <= last + 1; x += 16)
        for (unsigned other = changes(x); other != 0; other &= other - 1)
            if (!visit(x + __builtin_ctz(other)))
                return;
    // The last block ends on last; its pixels before x are behind.
    if (x <= last && last - 16 >= from) {
        const int block = last - 15;
        for (unsigned other = changes(block) & (~0u << (x - block)); other != 0; other &= other - 1)
            if (!visit(block + __builtin_ctz(other)))
                return;
        x = last + 1;
    }
#endif
    for (; x <= last; ++x)
        if (pixels[x] != pixels[x - 1] && !visit(x))
            return;
    visit(last + 1);
}

// The starts of the runs of pixels[first..from] from right to left:
// visit(start) gets for each run its leftmost x, first for the run reaching
// first, and returns whether to go on; the blocks as in VisitRowRunEnds.
template <typename Visit>
inline void VisitRowRunStarts(const unsigned char* pixels, int from, int first, Visit visit)
{
    int x = from;  // the pixels x..from are behind
#if defined(__SSE2__)
    // Bit i of a block from b tells pixel b + i from the one after it: a run
    // starts at b + i + 1.
    const auto changes = [pixels](int b) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + b));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + b + 1));
        return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, after))) & 0xFFFFu;
    };
    // The block's changes from the highest: the bit's index is found once
    // and the bit cleared by it.
    const auto visitBlock = [&visit](int b, unsigned other) {
        while (other != 0) {
            const int top = 31 - __builtin_clz(other);
            other ^= 1u << top;
            if (!visit(b + top + 1))
                return false;
        }
        return true;
    };
    for (; x - 16 >= first; x -= 16)
        if (!visitBlock(x - 16, changes(x - 16)))
            return;
    // The first block starts on first; its pixels from x on are behind.
    if (x > first && from - 16 >= first) {
        const unsigned ahead = x - first >= 16 ? 0xFFFFu : (1u << (x - first)) - 1u;
        if (!visitBlock(first, changes(first) & ahead))
            return;
        x = first;
    }
#endif
    for (; x > first; --x)
        if (pixels[x - 1] != pixels[x] && !visit(x))
            return;
    visit(first);
}

}  // namespace kjq
}  // namespace veltrosan
