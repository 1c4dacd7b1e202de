#include "imaging/io/PngGreyRows.h"

#include <algorithm>
#include <cstring>

#include "ostrune/Avx2Target.h"
#include "imaging/io/PngPaethPredictor.h"

namespace veltrosan {

namespace {

#if KIT_AVX2_TARGET
// Groups of sixteen lanes whose chains run side by side, lane l holding row
// l - 1 of the block and lane 0 the row above it.
constexpr int kGroups = (kGreyBlockRows + 1) / 16;
static_assert(16 * kGroups == kGreyBlockRows + 1, "a block's rows and the one above fill whole groups");

// Sixteen samples from p, the kept byte of each in a 16-bit lane: a 16-bit
// sample's first byte is its high one.
template <int sampleBytes>
__attribute__((target("avx2"))) __m256i LoadSamples(const unsigned char* p)
{
    if (sampleBytes == 1)
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    return _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), _mm256_set1_epi16(0xFF));
}

// Sixteen rows of sixteen 16-bit lanes turned into sixteen columns: two
// eight-by-eight turns in each half, then the halves traded.
__attribute__((target("avx2"))) void Transpose16(__m256i v[16])
{
    __m256i a[16], b[16];
    for (int k = 0; k < 16; k += 2) {
        a[k] = _mm256_unpacklo_epi16(v[k], v[k + 1]);
        a[k + 1] = _mm256_unpackhi_epi16(v[k], v[k + 1]);
    }
    for (int h = 0; h < 16; h += 8)
        for (int k = 0; k < 2; ++k) {
            b[h + 2 * k] = _mm256_unpacklo_epi32(a[h + k], a[h + k + 2]);
            b[h + 2 * k + 1] = _mm256_unpackhi_epi32(a[h + k], a[h + k + 2]);
            b[h + 2 * k + 4] = _mm256_unpacklo_epi32(a[h + k + 4], a[h + k + 6]);
            b[h + 2 * k + 5] = _mm256_unpackhi_epi32(a[h + k + 4], a[h + k + 6]);
        }
    // b[h + j] holds columns 2j and 2j + 1 of rows h to h + 3 (j < 4) or of
    // rows h + 4 to h + 7 (j >= 4), low half columns below 8.
    for (int j = 0; j < 4; ++j) {
        const __m256i low = _mm256_unpacklo_epi64(b[j], b[j + 4]), high = _mm256_unpackhi_epi64(b[j], b[j + 4]);
        const __m256i low8 = _mm256_unpacklo_epi64(b[j + 8], b[j + 12]);
        const __m256i high8 = _mm256_unpackhi_epi64(b[j + 8], b[j + 12]);
        v[2 * j] = _mm256_permute2x128_si256(low, low8, 0x20);
        v[2 * j + 8] = _mm256_permute2x128_si256(low, low8, 0x31);
        v[2 * j + 1] = _mm256_permute2x128_si256(high, high8, 0x20);
        v[2 * j + 9] = _mm256_permute2x128_si256(high, high8, 0x31);
    }
}

// Each lane's filter, all ones in its mask.
struct LaneFilters {
    __m256i sub, up, average, paeth;
};

// One step down the rows' chains of a group of lanes: from the samples
// given last `a`, the ones above them `b` and the lanes before the group's
// in `before`, the samples of this step. Lane l is a sample behind lane
// l - 1, so the samples above and above-left of its sample are the ones lane
// l - 1 gave in the last two steps.
__attribute__((target("avx2"), always_inline)) inline __m256i GreyStep(__m256i& a, __m256i& b, __m256i before,
                                                                       const LaneFilters& f, __m256i x)
{
    const __m256i c = b;
    b = _mm256_alignr_epi8(a, before, 14);
    const __m256i mean = _mm256_srli_epi16(_mm256_add_epi16(a, b), 1);
    const __m256i other = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(mean, f.average), _mm256_and_si256(b, f.up)), _mm256_and_si256(a, f.sub));
    const __m256i predicted = _mm256_or_si256(_mm256_and_si256(PaethPredictor(a, b, c), f.paeth), other);
    return a = _mm256_and_si256(_mm256_add_epi16(predicted, x), _mm256_set1_epi16(0xFF));
}

// Sixteen samples of a row from pixel p on, those left of the row's start
// and right of its end left out.
__attribute__((target("avx2"), always_inline)) inline void StoreClipped(__m256i samples, std::ptrdiff_t p,
                                                                        uint32_t width, unsigned char* row)
{
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(samples), _mm256_extracti128_si256(samples, 1));
    if (p >= 0 && p + 16 <= static_cast<std::ptrdiff_t>(width)) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + p), bytes);
        return;
    }
    alignas(16) unsigned char kept[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(kept), bytes);
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(p, 0);
    const std::ptrdiff_t to = std::min<std::ptrdiff_t>(p + 16, width);
    if (from < to)
        std::memcpy(row + from, kept + (from - p), static_cast<size_t>(to - from));
}

// The rows with their chains side by side, sixteen steps at a time: each
// lane's samples are loaded sixteen at a time from its skewed start and
// turned into steps, and the steps turned back into rows. Left of a row's
// start the samples are zero and so stay zero; right of its end they are
// never stored and reach no sample that is.
template <int sampleBytes, int groups>
__attribute__((target("avx2"))) void UndoBlock(const unsigned char* prior, const unsigned char* filtered,
                                               size_t stride, const int* filters, uint32_t width, int count,
                                               unsigned char* out, std::ptrdiff_t step)
{
    constexpr int lanes = 16 * groups;
    alignas(32) uint16_t masks[4][lanes] = {};
    const unsigned char* x[lanes] = {};
    for (int l = 1; l < lanes; ++l) {
        const int row = std::min(l, count) - 1;  // lanes past the block repeat its last row
        x[l] = filtered + static_cast<size_t>(row) * stride + 1;
        const int filter = l <= count ? filters[row] : 0;
        if (filter > 0)
            masks[filter - 1][l] = 0xFFFF;
    }
    LaneFilters laneFilters[groups];
    __m256i a[groups], b[groups];
    for (int g = 0; g < groups; ++g) {
        a[g] = b[g] = _mm256_setzero_si256();
        laneFilters[g].sub = _mm256_load_si256(reinterpret_cast<const __m256i*>(masks[0] + 16 * g));
        laneFilters[g].up = _mm256_load_si256(reinterpret_cast<const __m256i*>(masks[1] + 16 * g));
        laneFilters[g].average = _mm256_load_si256(reinterpret_cast<const __m256i*>(masks[2] + 16 * g));
        laneFilters[g].paeth = _mm256_load_si256(reinterpret_cast<const __m256i*>(masks[3] + 16 * g));
    }
    // The first steps read left of the rows' starts: from copies after zeros.
    constexpr size_t headSamples = 2 * lanes;
    alignas(32) unsigned char head[lanes][headSamples * sampleBytes];
    const size_t headBytes = static_cast<size_t>(sampleBytes) * std::min<uint32_t>(width, lanes);
    for (int l = 1; l < lanes; ++l) {
        std::memset(head[l], 0, sizeof(head[l]));
        std::memcpy(head[l] + lanes * sampleBytes, x[l], headBytes);
    }
    const size_t steps = static_cast<size_t>(width) + count;
    for (size_t i = 0; i < steps; i += 16) {
        __m256i v[lanes];
        v[0] = LoadSamples<1>(prior + i);
        for (int l = 1; l < lanes; ++l)
            v[l] = LoadSamples<sampleBytes>(i < static_cast<size_t>(l)
                                                ? head[l] + (lanes + i - static_cast<size_t>(l)) * sampleBytes
                                                : x[l] + (i - static_cast<size_t>(l)) * sampleBytes);
        for (int g = 0; g < groups; ++g)
            Transpose16(v + 16 * g);
#pragma GCC unroll 16
        for (int j = 0; j < 16; ++j) {
            // From the last group down, so that each reads the lanes before
            // it as they were.
#pragma GCC unroll 4
            for (int g = groups - 1; g > 0; --g)
                v[16 * g + j] = GreyStep(a[g], b[g], _mm256_permute2x128_si256(a[g - 1], a[g], 0x21), laneFilters[g],
                                         v[16 * g + j]);
            v[j] = GreyStep(a[0], b[0], _mm256_permute2x128_si256(a[0], a[0], 0x08), laneFilters[0], v[j]);
        }
        for (int g = 0; g < groups; ++g)
            Transpose16(v + 16 * g);
        for (int l = 1; l <= count; ++l)
            StoreClipped(v[l], static_cast<std::ptrdiff_t>(i) - l, width, out + (l - 1) * step);
    }
}

// A row with no chain along it: its samples as they are, or added to the
// ones above; 32 samples a step.
template <int sampleBytes>
__attribute__((target("avx2"))) void UndoPlainRow(int filter, const unsigned char* above, const unsigned char* x,
                                                  uint32_t width, unsigned char* row)
{
    const __m256i keep = _mm256_set1_epi16(0xFF);
    const __m256i none = _mm256_setzero_si256();
    uint32_t i = 0;
    for (; i + 32 <= width; i += 32) {
        __m256i samples;
        if (sampleBytes == 1) {
            samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        } else {
            const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + 2 * i));
            const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + 2 * i + 32));
            // Packed within halves: the second and third quarters trade places.
            samples = _mm256_permute4x64_epi64(
                _mm256_packus_epi16(_mm256_and_si256(first, keep), _mm256_and_si256(second, keep)),
                _MM_SHUFFLE(3, 1, 2, 0));
        }
        const __m256i added =
            filter == 2 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + i)) : none;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_add_epi8(samples, added));
    }
    for (; i < width; ++i)
        row[i] = static_cast<unsigned char>(x[sampleBytes * i] + (filter == 2 ? above[i] : 0));
}

template <int sampleBytes>
__attribute__((target("avx2"))) void UndoRows(const unsigned char* prior, const unsigned char* filtered,
                                              const int* filters, uint32_t width, int count, unsigned char* out,
                                              std::ptrdiff_t step)
{
    const size_t stride = static_cast<size_t>(width) * sampleBytes + 1;
    // Rows of None and Up alone need no chain of steps.
    if (std::all_of(filters, filters + count, [](int f) { return f == 0 || f == 2; })) {
        for (int k = 0; k < count; ++k)
            UndoPlainRow<sampleBytes>(filters[k], k == 0 ? prior : out + (k - 1) * step,
                                      filtered + k * stride + 1, width, out + k * step);
        return;
    }
    UndoBlock<sampleBytes, kGroups>(prior, filtered, stride, filters, width, count, out, step);
}
#endif

}  // namespace

bool UnfilterGreyRows(int sampleBytes, const unsigned char* prior, const unsigned char* filtered, uint32_t width,
                      int count, unsigned char* out, std::ptrdiff_t step)
{
    const size_t stride = static_cast<size_t>(width) * sampleBytes + 1;
    int filters[kGreyBlockRows];
    for (int k = 0; k < count; ++k) {
        filters[k] = filtered[k * stride];
        if (filters[k] > 4)
            return false;
    }
#if KIT_AVX2_TARGET
    if (sampleBytes == 2)
        UndoRows<2>(prior, filtered, filters, width, count, out, step);
    else
        UndoRows<1>(prior, filtered, filters, width, count, out, step);
    return true;
#else
    (void)prior;
    (void)out;
    (void)step;
    return false;
#endif
}

}  // namespace veltrosan
