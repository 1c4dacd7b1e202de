#include "imaging/io/PngRowFilter.h"

#include <cstdlib>
#include <cstring>

#include <opencv2/core/utility.hpp>
#include "ostrune/Avx2Target.h"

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
// at 3 bytes a pixel the last store spills one byte past the row.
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

// The predictor in 16-bit lanes, its distances being up to 510.
__attribute__((target("avx2"))) __m128i PaethPredictor(__m128i a, __m128i b, __m128i c)
{
    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    const __m128i pa = _mm_abs_epi16(bc), pb = _mm_abs_epi16(ac), pc = _mm_abs_epi16(_mm_add_epi16(ac, bc));
    // a unless farther than b or c; then b unless farther than c.
    const __m128i bOrC = _mm_blendv_epi8(b, c, _mm_cmpgt_epi16(pb, pc));
    return _mm_blendv_epi8(a, bOrC, _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc)));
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

// Whether two Paeth rows of this pixel size go in one chain of steps.
bool PaethPairs(int filter, int nextFilter, int pixelBytes)
{
    return filter == 4 && nextFilter == 4 && (pixelBytes == 3 || pixelBytes == 4) &&
           cv::checkHardwareSupport(CV_CPU_AVX2);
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

int UnfilterPngRows(int filter, int nextFilter, int pixelBytes, const unsigned char* prior,
                    const unsigned char* filtered, const unsigned char* nextFiltered, unsigned char* row,
                    unsigned char* next, size_t bytes)
{
#if KIT_AVX2_TARGET
    if (PaethPairs(filter, nextFilter, pixelBytes)) {
        if (pixelBytes == 3)
            PaethPixelPairs<3>(prior, filtered, nextFiltered, row, next, bytes / 3);
        else
            PaethPixelPairs<4>(prior, filtered, nextFiltered, row, next, bytes / 4);
        return 2;
    }
#else
    (void)nextFilter;
    (void)nextFiltered;
    (void)next;
#endif
    return UnfilterPngRow(filter, pixelBytes, prior, filtered, row, bytes) ? 1 : 0;
}

}  // namespace veltrosan
