#include "imaging/ColumnFirstWindowSums.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/Avx2Usable.h"

namespace veltrosan {

namespace {

template <typename T>
void AddRow(T* sums, const unsigned char* row, int width)
{
    for (int x = 0; x < width; ++x)
        sums[x] = static_cast<T>(sums[x] + row[x]);
}

#if KIT_AVX2_TARGET
// MoveDownVectors on 32-bit sums sixteen pixels a step.
__attribute__((target("avx2"))) int MoveDownAvx2(int* sums, const unsigned char* entering, const unsigned char* leaving,
                                                 int width)
{
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i d =
            _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + x))),
                             _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + x))));
        __m256i* low = reinterpret_cast<__m256i*>(sums + x);
        __m256i* high = reinterpret_cast<__m256i*>(sums + x + 8);
        _mm256_storeu_si256(low, _mm256_add_epi32(_mm256_loadu_si256(low),
                                                  _mm256_cvtepi16_epi32(_mm256_castsi256_si128(d))));
        _mm256_storeu_si256(high, _mm256_add_epi32(_mm256_loadu_si256(high),
                                                   _mm256_cvtepi16_epi32(_mm256_extracti128_si256(d, 1))));
    }
    return x;
}

// The same on 16-bit sums.
__attribute__((target("avx2"))) int MoveDownAvx2(std::uint16_t* sums, const unsigned char* entering,
                                                 const unsigned char* leaving, int width)
{
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m256i* at = reinterpret_cast<__m256i*>(sums + x);
        const __m256i in = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + x)));
        const __m256i out = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + x)));
        _mm256_storeu_si256(at, _mm256_sub_epi16(_mm256_add_epi16(_mm256_loadu_si256(at), in), out));
    }
    return x;
}

// Eight differences, each half of four prefix-summed within itself, as
// running sums from base into out; base moves on by their total, added
// apart from the sums stored, so that one addition a step waits on the last.
__attribute__((target("avx2"))) inline void StoreRunningSums(__m256i d, __m256i& base, int* out)
{
    const __m256i lowTotal = _mm256_shuffle_epi32(d, 0xFF);
    d = _mm256_add_epi32(d, _mm256_permute2x128_si256(lowTotal, lowTotal, 0x08));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_add_epi32(base, d));
    base = _mm256_add_epi32(base, _mm256_permutevar8x32_epi32(d, _mm256_set1_epi32(7)));
}

// SlideVectors on 32-bit columns eight differences a step.
__attribute__((target("avx2"))) int SlideAvx2(const int* columns, int window, int* out, int width, int x, int& s)
{
    __m256i base = _mm256_set1_epi32(s);
    for (; x + 8 <= width; x += 8) {
        __m256i d = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x - 1 + window)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x - 1)));
        d = _mm256_add_epi32(d, _mm256_slli_si256(d, 4));
        StoreRunningSums(_mm256_add_epi32(d, _mm256_slli_si256(d, 8)), base, out + x);
    }
    s = _mm256_cvtsi256_si32(base);
    return x;
}

// SlideVectors on 16-bit columns sixteen differences a step, prefix-summed
// by fours in 16 bits as there, then widened.
__attribute__((target("avx2"))) int SlideAvx2(const std::uint16_t* columns, int window, int* out, int width, int x,
                                              int& s)
{
    __m256i base = _mm256_set1_epi32(s);
    for (; x + 16 <= width; x += 16) {
        __m256i d = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x - 1 + window)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x - 1)));
        d = _mm256_add_epi16(d, _mm256_slli_epi64(d, 16));
        d = _mm256_add_epi16(d, _mm256_slli_epi64(d, 32));
        StoreRunningSums(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(d)), base, out + x);
        StoreRunningSums(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(d, 1)), base, out + x + 8);
    }
    s = _mm256_cvtsi256_si32(base);
    return x;
}
#endif

#if defined(__SSE2__)
// The vector part of MoveDown on 32-bit sums; returns where it stopped. Each
// difference lies within +-255: formed in 16 bits, widened with its sign.
int MoveDownVectors(int* sums, const unsigned char* entering, const unsigned char* leaving, int width)
{
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        return MoveDownAvx2(sums, entering, leaving, width);
#endif
    const __m128i zero = _mm_setzero_si128();
    auto add = [](int* at, __m128i d16, bool high) {
        const __m128i pairs = high ? _mm_unpackhi_epi16(d16, d16) : _mm_unpacklo_epi16(d16, d16);
        __m128i* p = reinterpret_cast<__m128i*>(at);
        _mm_storeu_si128(p, _mm_add_epi32(_mm_loadu_si128(p), _mm_srai_epi32(pairs, 16)));
    };
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + x));
        const __m128i out = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + x));
        const __m128i low = _mm_sub_epi16(_mm_unpacklo_epi8(in, zero), _mm_unpacklo_epi8(out, zero));
        const __m128i high = _mm_sub_epi16(_mm_unpackhi_epi8(in, zero), _mm_unpackhi_epi8(out, zero));
        add(sums + x, low, false);
        add(sums + x + 4, low, true);
        add(sums + x + 8, high, false);
        add(sums + x + 12, high, true);
    }
    return x;
}

// The same on 16-bit sums, which the differences wrap to exactly.
int MoveDownVectors(std::uint16_t* sums, const unsigned char* entering, const unsigned char* leaving, int width)
{
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        return MoveDownAvx2(sums, entering, leaving, width);
#endif
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + x));
        const __m128i out = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + x));
        __m128i* low = reinterpret_cast<__m128i*>(sums + x);
        __m128i* high = reinterpret_cast<__m128i*>(sums + x + 8);
        _mm_storeu_si128(low, _mm_sub_epi16(_mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(in, zero)),
                                            _mm_unpacklo_epi8(out, zero)));
        _mm_storeu_si128(high, _mm_sub_epi16(_mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(in, zero)),
                                             _mm_unpackhi_epi8(out, zero)));
    }
    return x;
}

// The vector part of SlideAlong on 32-bit columns, from x with the running
// sum s; returns where it stopped. Four differences are prefix-summed in the
// register onto the running sum, which stays broadcast to every lane.
int SlideVectors(const int* columns, int window, int* out, int width, int x, int& s)
{
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        return SlideAvx2(columns, window, out, width, x, s);
#endif
    __m128i base = _mm_set1_epi32(s);
    for (; x + 4 <= width; x += 4) {
        __m128i d = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + x - 1 + window)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + x - 1)));
        d = _mm_add_epi32(d, _mm_slli_si128(d, 4));
        d = _mm_add_epi32(d, _mm_slli_si128(d, 8));
        const __m128i sums = _mm_add_epi32(base, d);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), sums);
        base = _mm_shuffle_epi32(sums, 0xFF);
    }
    s = _mm_cvtsi128_si32(base);
    return x;
}

// The same on 16-bit columns of at most kNarrowHeight rows: eight
// differences a step, prefix-summed in 16 bits by halves of four, whose
// running sums stay within 4 * 32 * 255 < 2^15.
int SlideVectors(const std::uint16_t* columns, int window, int* out, int width, int x, int& s)
{
#if KIT_AVX2_TARGET
    if (Avx2Usable())
        return SlideAvx2(columns, window, out, width, x, s);
#endif
    __m128i base = _mm_set1_epi32(s);
    for (; x + 8 <= width; x += 8) {
        __m128i d = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + x - 1 + window)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + x - 1)));
        d = _mm_add_epi16(d, _mm_slli_epi64(d, 16));
        d = _mm_add_epi16(d, _mm_slli_epi64(d, 32));
        const __m128i low = _mm_add_epi32(base, _mm_srai_epi32(_mm_unpacklo_epi16(d, d), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), low);
        base = _mm_shuffle_epi32(low, 0xFF);
        const __m128i high = _mm_add_epi32(base, _mm_srai_epi32(_mm_unpackhi_epi16(d, d), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), high);
        base = _mm_shuffle_epi32(high, 0xFF);
    }
    s = _mm_cvtsi128_si32(base);
    return x;
}
#endif

// sums += entering - leaving, pixel by pixel.
template <typename T>
void MoveDown(T* sums, const unsigned char* entering, const unsigned char* leaving, int width)
{
    int x = 0;
#if defined(__SSE2__)
    x = MoveDownVectors(sums, entering, leaving, width);
#endif
    for (; x < width; ++x)
        sums[x] = static_cast<T>(sums[x] + entering[x] - leaving[x]);
}

// out[x] = columns[x] + ... + columns[x + window - 1]: the first in full,
// each later one the previous plus the column entering less the one leaving.
template <typename T>
void SlideAlong(const T* columns, int window, int* out, int width)
{
    int s = 0;
    for (int k = 0; k < window; ++k)
        s += columns[k];
    out[0] = s;
    int x = 1;
#if defined(__SSE2__)
    x = SlideVectors(columns, window, out, width, x, s);
#endif
    for (; x < width; ++x) {
        s += columns[x - 1 + window] - columns[x - 1];
        out[x] = s;
    }
}

}  // namespace

ColumnFirstWindowSums::ColumnFirstWindowSums(const cv::Mat& src, int windowWidth, int windowHeight,
                                             Columns& columns)
    : m_src(src), m_halfWidth(windowWidth / 2), m_halfHeight(windowHeight / 2)
{
    if (windowHeight <= kNarrowHeight)
        Start(columns.narrow, m_narrow);
    else
        Start(columns.wide, m_wide);
}

template <typename T>
void ColumnFirstWindowSums::Start(std::vector<T>& storage, T*& columns)
{
    const size_t needed = static_cast<size_t>(m_src.cols) + 2 * static_cast<size_t>(m_halfWidth);
    if (storage.size() < needed)
        storage.resize(needed);
    columns = storage.data();
    T* inner = columns + m_halfWidth;
    std::fill(inner, inner + m_src.cols, T(0));
    for (int j = -m_halfHeight; j <= m_halfHeight; ++j)
        AddRow(inner, m_src.ptr<unsigned char>(std::min(std::max(j, 0), m_src.rows - 1)), m_src.cols);
}

void ColumnFirstWindowSums::NextRow(int* out)
{
    if (m_narrow != nullptr)
        Next(m_narrow, out);
    else
        Next(m_wide, out);
}

template <typename T>
void ColumnFirstWindowSums::Next(T* columns, int* out)
{
    const int rows = m_src.rows, cols = m_src.cols;
    T* inner = columns + m_halfWidth;
    if (m_y > 0) {
        const int entering = std::min(m_y + m_halfHeight, rows - 1);
        const int leaving = std::max(m_y - 1 - m_halfHeight, 0);
        // Past both edges at once the same row enters and leaves.
        if (entering != leaving)
            MoveDown(inner, m_src.ptr<unsigned char>(entering), m_src.ptr<unsigned char>(leaving), cols);
    }
    std::fill(columns, inner, inner[0]);
    std::fill(inner + cols, inner + cols + m_halfWidth, inner[cols - 1]);
    SlideAlong(columns, 2 * m_halfWidth + 1, out, cols);
    ++m_y;
}

}  // namespace veltrosan
