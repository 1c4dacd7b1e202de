#pragma once

#include <cstddef>
#include <cstdint>

#include "ostrune/Avx2Target.h"
#include "ostrune/VTPoint.h"
#include "sampling/MXSampler.h"

namespace veltrosan {
namespace kjq {

// Whole quotients of many dividends by one positive divisor, without a
// division each: the product with the divisor's reciprocal, (2^64 - 1) / d
// rounded down, lies less than 1 under n / d, so it is the quotient or one
// less, and the remainder tells which.
class WholeQuotients {
public:
    explicit WholeQuotients(std::uint64_t divisor) : m_divisor(divisor), m_reciprocal(~std::uint64_t(0) / divisor) {}

    std::uint64_t of(std::uint64_t n) const
    {
        std::uint64_t q = static_cast<std::uint64_t>((static_cast<unsigned __int128>(n) * m_reciprocal) >> 64);
        if (n - q * m_divisor >= m_divisor)
            ++q;
        return q;
    }

private:
    std::uint64_t m_divisor;
    std::uint64_t m_reciprocal;
};

// The scores of calPositionScore for one tolerance: 1000 less the squared
// offset in thousandths of the squared tolerance, its one divisor taken
// through WholeQuotients.
class PositionScores {
public:
    PositionScores(int s, int t)
        : m_denominator(static_cast<long long>(s) * s + static_cast<long long>(t) * t),
          m_quotients(m_denominator > 0 ? static_cast<std::uint64_t>(m_denominator) : 1)
    {
    }

    int of(const VTPoint_<int>& expected, const VTPoint_<int>& found) const
    {
        // Bull's eyes too small to give a tolerance match nothing.
        if (m_denominator == 0)
            return 0;
        const long long dx = found.x - expected.x;
        const long long dy = found.y - expected.y;
        const long long quotient =
            static_cast<long long>(m_quotients.of(static_cast<std::uint64_t>(1000 * (dx * dx + dy * dy))));
        return static_cast<int>(1000 - quotient);
    }

private:
    long long m_denominator;
    WholeQuotients m_quotients;
};

#if KIT_AVX2_TARGET
// addPositionScore's new scores of the candidates from the first, four a
// vector, while they stay exact in doubles; the number done.
__attribute__((target("avx2"))) std::size_t positionScoresAvx2(MXSampler::LocationModule* m, std::size_t n,
                                                                const VTPoint_<int>& expected, long long denominator);

// adjModuleScore's shares of the candidates from the first, four a vector,
// while they stay exact in doubles; the number done.
__attribute__((target("avx2"))) std::size_t sharesAvx2(MXSampler::LocationModule* m, std::size_t n, long long total);
#endif

}  // namespace kjq
}  // namespace veltrosan
