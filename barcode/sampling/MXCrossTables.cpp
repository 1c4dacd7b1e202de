#include "sampling/MXCrossTables.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"

namespace veltrosan {
namespace kjq {

// Whether the pixel at p or one of its four neighbours inside the image has
// the value want.
bool crossHas(const cv::Mat& f, const VTPoint_<int>& p, unsigned char want)
{
    static const int kNear[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    if (p.x >= 1 && p.y >= 1 && p.x + 1 < f.cols && p.y + 1 < f.rows) {
        // The whole cross lies inside: no checks per pixel.
        const unsigned char* row = f.ptr<unsigned char>(p.y) + p.x;
        const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(f.step[0]);
        return row[0] == want || row[-1] == want || row[1] == want || row[-step] == want || row[step] == want;
    }
    for (const auto& n : kNear) {
        const int x = p.x + n[0];
        const int y = p.y + n[1];
        if (x >= 0 && y >= 0 && x < f.cols && y < f.rows && f.ptr<unsigned char>(y)[x] == want)
            return true;
    }
    return false;
}

namespace {

// The cross tests of one row's columns [lx, end), up and down the rows
// above and below: sixteen a vector, the rest of a span of sixteen or more
// as its last sixteen (the cells written twice get the same values), then
// one at a time.
__attribute__((always_inline)) inline void crossSpan(const unsigned char* up, const unsigned char* row,
                                                     const unsigned char* down, unsigned char want, int lx, int end,
                                                     unsigned char* out)
{
#if defined(__SSE2__)
    const __m128i value = _mm_set1_epi8(static_cast<char>(want));
    const __m128i one = _mm_set1_epi8(1);
    const auto same = [&](const unsigned char* p) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), value);
    };
    const auto sixteen = [&](int at) {
        const __m128i across = _mm_or_si128(_mm_or_si128(same(row + at), same(row + at - 1)), same(row + at + 1));
        const __m128i any = _mm_or_si128(across, _mm_or_si128(same(up + at), same(down + at)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_and_si128(any, one));
    };
    const int start = lx;
    for (; lx + 16 <= end; lx += 16)
        sixteen(lx);
    if (lx < end && end - 16 >= start) {
        sixteen(end - 16);
        lx = end;
    }
#endif
    for (; lx < end; ++lx)
        out[lx] = static_cast<unsigned char>((row[lx] == want) | (row[lx - 1] == want) | (row[lx + 1] == want) |
                                             (up[lx] == want) | (down[lx] == want));
}

#if KIT_AVX2_TARGET
// Thirty-two bytes from p compared with value.
__attribute__((target("avx2"))) inline __m256i sameOf32(const unsigned char* p, __m256i value)
{
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), value);
}

// The cross tests of columns [lx, end) of a row, end - lx at least
// thirty-two, as crossTable makes them: thirty-two a vector, the rest as the
// last thirty-two (the cells written twice get the same values).
__attribute__((target("avx2"))) inline void crossRunAvx2(const unsigned char* up, const unsigned char* row,
                                                        const unsigned char* down, unsigned char want, int lx,
                                                        int end, unsigned char* out)
{
    const __m256i value = _mm256_set1_epi8(static_cast<char>(want));
    const __m256i one = _mm256_set1_epi8(1);
    for (int at = lx;; at = std::min(at + 32, end - 32)) {
        const __m256i across = _mm256_or_si256(
            _mm256_or_si256(sameOf32(row + at, value), sameOf32(row + at - 1, value)), sameOf32(row + at + 1, value));
        const __m256i any =
            _mm256_or_si256(across, _mm256_or_si256(sameOf32(up + at, value), sameOf32(down + at, value)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), _mm256_and_si256(any, one));
        if (at + 32 >= end)
            return;
    }
}

// crossTable's rows, all in one call: the rows of the rectangle from
// corner (its pixel at the top left) on, step bytes apart, their tables
// width cells apart. A row's call to a kernel of its own cost about as much
// as the kernel.
__attribute__((target("avx2"))) void crossRowsAvx2(const unsigned char* corner, std::ptrdiff_t step, int width,
                                                  int height, unsigned char want, const int* from, const int* to,
                                                  unsigned char* hits)
{
    const unsigned char* row = corner + step;
    unsigned char* out = hits + width;
    for (int ly = 1; ly + 1 < height; ++ly, row += step, out += width) {
        const int end = std::min(width - 1, to[ly]);
        int lx = std::max(1, from[ly]);
        if (lx >= end)
            continue;
        const unsigned char* up = row - step;
        const unsigned char* down = row + step;
        if (end - lx >= 32)
            crossRunAvx2(up, row, down, want, lx, end, out);
        else
            crossSpan(up, row, down, want, lx, end, out);
    }
}
#endif

}  // namespace

// The cross test of the pixels of the rectangle whose cross lies inside
// it, in each row ly the columns [from[ly], to[ly]): 1 where the pixel or a
// neighbour has the value want. The rest is left unset.
void crossTable(const cv::Mat& f, const VTRect_<int>& r, unsigned char want, const int* from, const int* to,
                unsigned char* hits)
{
    const std::size_t width = static_cast<std::size_t>(r.width);
#if KIT_AVX2_TARGET
    if (r.height > 2 && Avx2Usable()) {
        crossRowsAvx2(f.ptr<unsigned char>(r.y) + r.x, static_cast<std::ptrdiff_t>(f.step[0]), r.width, r.height, want,
                      from, to, hits);
        return;
    }
#endif
    for (int ly = 1; ly + 1 < r.height; ++ly) {
        const int end = std::min(r.width - 1, to[ly]);
        int lx = std::max(1, from[ly]);
        if (lx >= end)
            continue;
        const unsigned char* up = f.ptr<unsigned char>(r.y + ly - 1) + r.x;
        const unsigned char* row = f.ptr<unsigned char>(r.y + ly) + r.x;
        const unsigned char* down = f.ptr<unsigned char>(r.y + ly + 1) + r.x;
        crossSpan(up, row, down, want, lx, end, hits + static_cast<std::size_t>(ly) * width);
    }
}

}  // namespace kjq
}  // namespace veltrosan
