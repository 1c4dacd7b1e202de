#include "sampling/MXColumnSteps.h"

#include "ostrune/Avx2Target.h"

namespace veltrosan {
namespace kjq {

#if KIT_AVX2_TARGET
namespace {

// The steps between neighbouring pixels of thirty-two columns from row.
__attribute__((target("avx2"))) inline __m256i stepsOf32(const unsigned char* row)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 1));
    return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}

}  // namespace

// Declared in MXColumnSteps.h: segCols sums the steps of its strips with it.
// Adds the steps between neighbouring pixels of count rows to the sums of
// their columns, thirty-two columns at a time while thirty-two are left,
// each block over all the rows: its sums stay in registers until its last
// row. Two rows' steps interleaved are added pairwise by one multiply-add
// into sums kept in the interleaving's column order, put back in order at
// the block's end. The column it reaches returned.
__attribute__((target("avx2"))) std::size_t addRowStepsOf32(const unsigned char* const* rows, std::size_t count,
                                                            std::size_t n, std::uint16_t* out)
{
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i zero = _mm256_setzero_si256();
    std::size_t x = 0;
    for (; x + 32 <= n; x += 32) {
        // Columns 0-7 and 16-23 of the block, and 8-15 and 24-31.
        __m256i first = zero;
        __m256i second = zero;
        std::size_t i = 0;
        for (; i + 2 <= count; i += 2) {
            const __m256i d = stepsOf32(rows[i] + x);
            const __m256i e = stepsOf32(rows[i + 1] + x);
            first = _mm256_add_epi16(first, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(d, e), ones));
            second = _mm256_add_epi16(second, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(d, e), ones));
        }
        if (i < count) {
            const __m256i d = stepsOf32(rows[i] + x);
            first = _mm256_add_epi16(first, _mm256_unpacklo_epi8(d, zero));
            second = _mm256_add_epi16(second, _mm256_unpackhi_epi8(d, zero));
        }
        __m256i* lo = reinterpret_cast<__m256i*>(out + x);
        __m256i* hi = reinterpret_cast<__m256i*>(out + x + 16);
        const __m256i low = _mm256_permute2x128_si256(first, second, 0x20);
        const __m256i high = _mm256_permute2x128_si256(first, second, 0x31);
        _mm256_storeu_si256(lo, _mm256_add_epi16(_mm256_loadu_si256(lo), low));
        _mm256_storeu_si256(hi, _mm256_add_epi16(_mm256_loadu_si256(hi), high));
    }
    return x;
}
#endif

}  // namespace kjq
}  // namespace veltrosan
