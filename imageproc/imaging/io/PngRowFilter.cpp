#include "imaging/io/PngRowFilter.h"

#include <cstdlib>
#include <cstring>

#include <opencv2/core/utility.hpp>
#include "ostrune/Avx2Target.h"
#include "imaging/io/PngPaethPredictor.h"

namespace veltrosan {

namespace {

unsigned char Paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<unsigned char>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Byte by byte, for any pixel size.
void UnfilterBytes(int filter, size_t bpp, const unsigned char* prior, const unsigned char* x, unsigned char* row,
                   size_t bytes)
{
    const size_t first = bpp < bytes ? bpp : bytes;
    switch (filter) {
    case 1:
        std::memcpy(row, x, first);
        for (size_t i = bpp; i < bytes; ++i)
            row[i] = static_cast<unsigned char>(x[i] + row[i - bpp]);
        break;
    case 3:
        for (size_t i = 0; i < first; ++i)
            row[i] = static_cast<unsigned char>(x[i] + (prior[i] >> 1));
        for (size_t i = bpp; i < bytes; ++i)
            row[i] = static_cast<unsigned char>(x[i] + ((row[i - bpp] + prior[i]) >> 1));
        break;
    case 4:
        // With nothing to the left the predictor is the byte above.
        for (size_t i = 0; i < first; ++i)
            row[i] = static_cast<unsigned char>(x[i] + prior[i]);
        for (size_t i = bpp; i < bytes; ++i)
            row[i] = static_cast<unsigned char>(x[i] + Paeth(row[i - bpp], prior[i], prior[i - bpp]));
        break;
    default:
        break;
    }
}

#if KIT_AVX2_TARGET
__attribute__((target("avx2"))) __m128i Load4(const unsigned char* p)
{
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

// Eight bytes widened to 16-bit lanes.
__attribute__((target("avx2"))) __m128i Load8Wide(const unsigned char* p)
{
    return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

struct SubStep {
    __m128i a = _mm_setzero_si128();  // the pixel to the left, as undone
    __attribute__((target("avx2"))) __m128i operator()(const unsigned char* x, const unsigned char*)
    {
        return a = _mm_add_epi8(a, Load4(x));
    }
};

struct AverageStep {
    __m128i a = _mm_setzero_si128();
    // The average rounded down: the rounded-up one less the odd bit.
    __attribute__((target("avx2"))) __m128i operator()(const unsigned char* x, const unsigned char* above)
    {
        const __m128i b = Load4(above);
        const __m128i odd = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1));
        return a = _mm_add_epi8(Load4(x), _mm_sub_epi8(_mm_avg_epu8(a, b), odd));
    }
};

// Pixel by pixel, all bytes of a pixel at once, each stored by 4 bytes:
// at 3 or 2 bytes a pixel the last store spills one or two bytes past the row.
template <int bpp, typename Step>
__attribute__((target("avx2"))) void EachPixel(const unsigned char* prior, const unsigned char* x, unsigned char* row,
                                               size_t pixels)
{
    Step step;
#pragma GCC unroll 2
    for (size_t i = 0; i < pixels; ++i) {
        const int done = _mm_cvtsi128_si32(step(x + bpp * i, prior + bpp * i));
        std::memcpy(row + bpp * i, &done, 4);
    }
}

// The pixel above the left one is loaded again rather than carried over.
template <int bpp>
__attribute__((target("avx2"))) void PaethPixels(const unsigned char* prior, const unsigned char* x,
                                                 unsigned char* row, size_t pixels)
{
    const __m128i low = _mm_set1_epi16(0xFF);
    // With nothing to the left the predictor is the pixel above.
    __m128i a = _mm_and_si128(_mm_add_epi16(Load8Wide(prior), Load8Wide(x)), low);
    int done = _mm_cvtsi128_si32(_mm_packus_epi16(a, a));
    std::memcpy(row, &done, 4);
#pragma GCC unroll 2
    for (size_t i = 1; i < pixels; ++i) {
        const __m128i b = Load8Wide(prior + bpp * i), c = Load8Wide(prior + bpp * (i - 1));
        a = _mm_and_si128(_mm_add_epi16(PaethPredictor(a, b, c), Load8Wide(x + bpp * i)), low);
        done = _mm_cvtsi128_si32(_mm_packus_epi16(a, a));
        std::memcpy(row + bpp * i, &done, 4);
    }
}

// Two rows at once, the lower one a pixel behind, so that the pixels above
// and above-left of its pixel are the upper row's last two: one chain of
// steps for both rows, the upper row's pixel in the low four lanes and the
// lower row's in the high four.
struct PaethPairStep {
    __m128i a, b;  // the last pixels undone and the pixels above them
    // The upper row's pixel below `above` and the lower row's before it, as bytes.
    __attribute__((target("avx2"))) __m128i operator()(const unsigned char* above, const unsigned char* x,
                                                        const unsigned char* nextX)
    {
        const __m128i c = b;
        b = _mm_unpacklo_epi64(Load8Wide(above), a);
        const __m128i filtered = _mm_unpacklo_epi64(Load8Wide(x), Load8Wide(nextX));
        a = _mm_and_si128(_mm_add_epi16(PaethPredictor(a, b, c), filtered), _mm_set1_epi16(0xFF));
        return _mm_packus_epi16(a, a);
    }
};

template <int bpp>
__attribute__((target("avx2"))) void PaethPixelPairs(const unsigned char* prior, const unsigned char* x,
                                                     const unsigned char* nextX, unsigned char* row,
                                                     unsigned char* next, size_t pixels)
{
    // The upper row's first pixel as in one row; zeros left of the lower row's.
    PaethPairStep step;
    step.b = _mm_move_epi64(Load8Wide(prior));
    step.a = _mm_and_si128(_mm_add_epi16(step.b, _mm_move_epi64(Load8Wide(x))), _mm_set1_epi16(0xFF));
    int done = _mm_cvtsi128_si32(_mm_packus_epi16(step.a, step.a));
    std::memcpy(row, &done, 4);
#pragma GCC unroll 2
    for (size_t i = 1; i < pixels; ++i) {
        const __m128i both = step(prior + bpp * i, x + bpp * i, nextX + bpp * (i - 1));
        done = _mm_cvtsi128_si32(both);
        std::memcpy(row + bpp * i, &done, 4);
        done = _mm_extract_epi32(both, 1);
        std::memcpy(next + bpp * (i - 1), &done, 4);
    }
    // Past the upper row's end the lower row's last pixel is left.
    done = _mm_extract_epi32(step(prior + bpp * pixels, x + bpp * pixels, nextX + bpp * (pixels - 1)), 1);
    std::memcpy(next + bpp * (pixels - 1), &done, 4);
}

// Four rows at once as two are above, each a pixel behind the one above
// it: row r's pixel in lanes 4r to 4r+3 of a 256-bit chain of steps.
struct PaethQuadStep {
    __m256i a, b;  // as in the pairs
    // `above` the pixel above the top row's, widened; `x` the four rows'
    // filtered pixels, 4 bytes each. Gives the rows' pixels as bytes, the
    // top two rows' in the low half, the others in the high one.
    __attribute__((target("avx2"))) __m256i operator()(__m128i above, __m128i x)
    {
        const __m256i c = b;
        b = _mm256_blend_epi32(_mm256_permute4x64_epi64(a, _MM_SHUFFLE(2, 1, 0, 0)), _mm256_castsi128_si256(above),
                               0x03);
        a = _mm256_and_si256(_mm256_add_epi16(PaethPredictor(a, b, c), _mm256_cvtepu8_epi16(x)),
                             _mm256_set1_epi16(0xFF));
        return _mm256_packus_epi16(a, a);
    }
};

__attribute__((target("avx2"))) __m128i Load4x4(const unsigned char* p0, const unsigned char* p1,
                                                const unsigned char* p2, const unsigned char* p3)
{
    int v1, v2, v3;
    std::memcpy(&v1, p1, 4);
    std::memcpy(&v2, p2, 4);
    std::memcpy(&v3, p3, 4);
    return _mm_insert_epi32(_mm_insert_epi32(_mm_insert_epi32(Load4(p0), v1, 1), v2, 2), v3, 3);
}

// A first or last step, where some rows have no pixel: those take zeros,
// so a row's lanes stay zero until it begins, as left of its first pixel.
template <int bpp>
__attribute__((target("avx2"))) void PaethQuadEdge(PaethQuadStep& step, const unsigned char* prior,
                                                   const unsigned char* const x[4], unsigned char* const rows[4],
                                                   size_t pixels, size_t i)
{
    static const unsigned char zeros[4] = {};
    const unsigned char* in[4];
    for (size_t r = 0; r < 4; ++r)
        in[r] = i >= r && i - r < pixels ? x[r] + bpp * (i - r) : zeros;
    const __m128i above = i < pixels ? Load8Wide(prior + bpp * i) : _mm_setzero_si128();
    alignas(32) unsigned char done[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(done), step(above, Load4x4(in[0], in[1], in[2], in[3])));
    for (size_t r = 0; r < 4; ++r)
        if (in[r] != zeros)
            std::memcpy(rows[r] + bpp * (i - r), done + (r >> 1) * 16 + (r & 1) * 4, 4);
}

template <int bpp>
__attribute__((target("avx2"))) void PaethPixelQuads(const unsigned char* prior, const unsigned char* const x[4],
                                                     unsigned char* const rows[4], size_t pixels)
{
    PaethQuadStep step;
    step.a = step.b = _mm256_setzero_si256();
    size_t i = 0;
    for (; i < 3; ++i)
        PaethQuadEdge<bpp>(step, prior, x, rows, pixels, i);
    // The pointers held apart from the arrays, which the stores might reach;
    // offsets from the bottom row's pixel.
    const unsigned char *x0 = x[0], *x1 = x[1], *x2 = x[2], *x3 = x[3];
    unsigned char *row0 = rows[0], *row1 = rows[1], *row2 = rows[2], *row3 = rows[3];
#pragma GCC unroll 2
    for (; i < pixels; ++i) {
        const size_t at = bpp * (i - 3);
        const __m256i done = step(Load8Wide(prior + at + 3 * bpp),
                                  Load4x4(x0 + at + 3 * bpp, x1 + at + 2 * bpp, x2 + at + bpp, x3 + at));
        const __m128i low = _mm256_castsi256_si128(done), high = _mm256_extracti128_si256(done, 1);
        int v = _mm_cvtsi128_si32(low);
        std::memcpy(row0 + at + 3 * bpp, &v, 4);
        v = _mm_extract_epi32(low, 1);
        std::memcpy(row1 + at + 2 * bpp, &v, 4);
        v = _mm_cvtsi128_si32(high);
        std::memcpy(row2 + at + bpp, &v, 4);
        v = _mm_extract_epi32(high, 1);
        std::memcpy(row3 + at, &v, 4);
    }
    for (; i < pixels + 3; ++i)
        PaethQuadEdge<bpp>(step, prior, x, rows, pixels, i);
}

template <int bpp>
__attribute__((target("avx2"))) void UnfilterPixels(int filter, const unsigned char* prior, const unsigned char* x,
                                                    unsigned char* row, size_t pixels)
{
    if (filter == 1)
        EachPixel<bpp, SubStep>(prior, x, row, pixels);
    else if (filter == 3)
        EachPixel<bpp, AverageStep>(prior, x, row, pixels);
    else
        PaethPixels<bpp>(prior, x, row, pixels);
}

template <int bpp>
__attribute__((target("avx2"))) void PaethRows(int count, const unsigned char* prior, const unsigned char* const x[4],
                                               unsigned char* const rows[4], size_t pixels)
{
    if (count == 4)
        PaethPixelQuads<bpp>(prior, x, rows, pixels);
    else
        PaethPixelPairs<bpp>(prior, x[0], x[1], rows[0], rows[1], pixels);
}
#endif

}  // namespace

bool UnfilterPngRow(int filter, int pixelBytes, const unsigned char* prior, const unsigned char* filtered,
                    unsigned char* row, size_t bytes)
{
    if (filter < 0 || filter > 4)
        return false;
    if (filter == 0) {
        std::memcpy(row, filtered, bytes);
        return true;
    }
    if (filter == 2) {
        for (size_t i = 0; i < bytes; ++i)
            row[i] = static_cast<unsigned char>(filtered[i] + prior[i]);
        return true;
    }
#if KIT_AVX2_TARGET
    const bool wide = cv::checkHardwareSupport(CV_CPU_AVX2);
    if (wide && pixelBytes == 2) {
        UnfilterPixels<2>(filter, prior, filtered, row, bytes / 2);
        return true;
    }
    if (wide && pixelBytes == 3) {
        UnfilterPixels<3>(filter, prior, filtered, row, bytes / 3);
        return true;
    }
    if (wide && pixelBytes == 4) {
        UnfilterPixels<4>(filter, prior, filtered, row, bytes / 4);
        return true;
    }
#endif
    UnfilterBytes(filter, static_cast<size_t>(pixelBytes), prior, filtered, row, bytes);
    return true;
}

int UnfilterPngRows(int pixelBytes, const unsigned char* prior, const unsigned char* filtered,
                    unsigned char* const rows[4], int most, size_t bytes)
{
#if KIT_AVX2_TARGET
    // Paeth rows go by four or by two, any other row alone.
    int paeth = 0;
    while (paeth < most && paeth < 4 && filtered[static_cast<size_t>(paeth) * (bytes + 1)] == 4)
        ++paeth;
    if (paeth >= 2 && pixelBytes >= 2 && pixelBytes <= 4 && cv::checkHardwareSupport(CV_CPU_AVX2)) {
        const int count = paeth == 4 ? 4 : 2;
        const unsigned char* x[4] = {};
        for (int r = 0; r < count; ++r)
            x[r] = filtered + static_cast<size_t>(r) * (bytes + 1) + 1;
        if (pixelBytes == 2)
            PaethRows<2>(count, prior, x, rows, bytes / 2);
        else if (pixelBytes == 3)
            PaethRows<3>(count, prior, x, rows, bytes / 3);
        else
            PaethRows<4>(count, prior, x, rows, bytes / 4);
        return count;
    }
#else
    (void)most;
#endif
    return UnfilterPngRow(filtered[0], pixelBytes, prior, filtered + 1, rows[0], bytes) ? 1 : 0;
}

}  // namespace veltrosan
