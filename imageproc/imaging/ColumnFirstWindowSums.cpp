#include "imaging/ColumnFirstWindowSums.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrosan {

namespace {

void AddRow(int* sums, const unsigned char* row, int width)
{
    for (int x = 0; x < width; ++x)
        sums[x] += row[x];
}

// sums += entering - leaving, pixel by pixel.
void MoveDown(int* sums, const unsigned char* entering, const unsigned char* leaving, int width)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Each difference lies within +-255: formed in 16 bits, widened with its sign.
    auto add = [](int* at, __m128i d16, bool high) {
        const __m128i pairs = high ? _mm_unpackhi_epi16(d16, d16) : _mm_unpacklo_epi16(d16, d16);
        __m128i* p = reinterpret_cast<__m128i*>(at);
        _mm_storeu_si128(p, _mm_add_epi32(_mm_loadu_si128(p), _mm_srai_epi32(pairs, 16)));
    };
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
#endif
    for (; x < width; ++x)
        sums[x] += entering[x] - leaving[x];
}

// out[x] = columns[x] + ... + columns[x + window - 1]: the first in full,
// each later one the previous plus the column entering less the one leaving.
void SlideAlong(const int* columns, int window, int* out, int width)
{
    int s = 0;
    for (int k = 0; k < window; ++k)
        s += columns[k];
    out[0] = s;
    int x = 1;
#if defined(__SSE2__)
    // Four differences prefix-summed in the register onto the running sum,
    // which stays broadcast to every lane.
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
#endif
    for (; x < width; ++x) {
        s += columns[x - 1 + window] - columns[x - 1];
        out[x] = s;
    }
}

}  // namespace

ColumnFirstWindowSums::ColumnFirstWindowSums(const cv::Mat& src, int windowWidth, int windowHeight,
                                             std::vector<int>& columns)
    : m_src(src), m_halfWidth(windowWidth / 2), m_halfHeight(windowHeight / 2)
{
    const size_t needed = static_cast<size_t>(src.cols) + 2 * static_cast<size_t>(m_halfWidth);
    if (columns.size() < needed)
        columns.resize(needed);
    m_columns = columns.data();
    int* inner = m_columns + m_halfWidth;
    std::fill(inner, inner + src.cols, 0);
    for (int j = -m_halfHeight; j <= m_halfHeight; ++j)
        AddRow(inner, src.ptr<unsigned char>(std::min(std::max(j, 0), src.rows - 1)), src.cols);
}

void ColumnFirstWindowSums::NextRow(int* out)
{
    const int rows = m_src.rows, cols = m_src.cols;
    int* inner = m_columns + m_halfWidth;
    if (m_y > 0) {
        const int entering = std::min(m_y + m_halfHeight, rows - 1);
        const int leaving = std::max(m_y - 1 - m_halfHeight, 0);
        // Past both edges at once the same row enters and leaves.
        if (entering != leaving)
            MoveDown(inner, m_src.ptr<unsigned char>(entering), m_src.ptr<unsigned char>(leaving), cols);
    }
    std::fill(m_columns, inner, inner[0]);
    std::fill(inner + cols, inner + cols + m_halfWidth, inner[cols - 1]);
    SlideAlong(m_columns, 2 * m_halfWidth + 1, out, cols);
    ++m_y;
}

}  // namespace veltrosan
