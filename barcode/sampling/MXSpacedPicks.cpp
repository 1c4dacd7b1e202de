#include "sampling/MXSpacedPicks.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "falvex/Avx2Usable.h"

namespace veltrosan {
namespace kjq {

namespace {

// Row indices ordered by value, largest first; equal values keep the order
// of their indices. The values are sorted along with their indices: a sort
// that looks each value up through its index misses the cache.
std::vector<int> byValueDescending(const std::vector<long long>& values)
{
    // Sums of pixels and steps fit 32 bits: each value then sits above its
    // index counted down, so one compare orders by value and ties by index.
    std::vector<std::uint64_t> keys(values.size());
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::uint64_t value = static_cast<std::uint64_t>(values[i]);
        bits |= value;
        keys[i] = value << 32 | (0xFFFFFFFFu - static_cast<std::uint32_t>(i));
    }
    if (bits >> 32 == 0) {
        std::sort(keys.begin(), keys.end(), std::greater<std::uint64_t>());
        std::vector<int> order(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            order[i] = static_cast<int>(0xFFFFFFFFu - static_cast<std::uint32_t>(keys[i]));
        return order;
    }
    struct Entry {
        long long value;
        int index;
    };
    std::vector<Entry> entries(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        entries[i] = {values[i], static_cast<int>(i)};
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.value > b.value || (a.value == b.value && a.index < b.index);
    });
    std::vector<int> order(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].index;
    return order;
}

#if KIT_AVX2_TARGET
// The greatest of the eight lanes.
__attribute__((target("avx2"))) inline int greatestLane(__m256i v)
{
    __m128i m = _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0xB1));
    return _mm_cvtsi128_si32(m);
}

// The greatest of keys [0, n), n a positive multiple of eight.
__attribute__((target("avx2"))) int greatestKeyAvx2(const int* keys, std::size_t n)
{
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys));
    for (std::size_t i = 8; i < n; i += 8)
        a = _mm256_max_epi32(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys + i)));
    return greatestLane(a);
}

// Keys [from, to) set to -1, in whole vectors of eight from a multiple of
// eight: the scan right after loads whole vectors, and a load that spans
// smaller stores waits until they are written.
__attribute__((target("avx2"))) void closeKeysAvx2(int* keys, int from, int to)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i first = _mm256_set1_epi32(from - 1);
    const __m256i end = _mm256_set1_epi32(to);
    for (int base = from / 8 * 8; base < to; base += 8) {
        const __m256i at = _mm256_add_epi32(lanes, _mm256_set1_epi32(base));
        const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(at, first), _mm256_cmpgt_epi32(end, at));
        __m256i* p = reinterpret_cast<__m256i*>(keys + base);
        _mm256_storeu_si256(p, _mm256_or_si256(_mm256_loadu_si256(p), inside));
    }
}
#endif

}  // namespace

MXSpacedPicks::MXSpacedPicks(const std::vector<long long>& values) : m_size(static_cast<int>(values.size()))
{
    if (values.empty())
        return;
#if KIT_AVX2_TARGET
    if (Avx2Usable()) {
        while ((std::size_t{1} << m_indexBits) < values.size())
            ++m_indexBits;
        const long long room = 1LL << (31 - m_indexBits);
        const bool fit = m_indexBits < 31 && std::all_of(values.begin(), values.end(), [&](long long v) {
                             return v >= 0 && v < room;
                         });
        if (fit) {
            const int mask = static_cast<int>((1LL << m_indexBits) - 1);
            const std::size_t block = kBlock;
            const std::size_t blocks = (values.size() + block - 1) / block;
            m_keys.assign(blocks * block, -1);
            for (int i = 0; i < m_size; ++i)
                m_keys[static_cast<std::size_t>(i)] =
                    static_cast<int>(values[static_cast<std::size_t>(i)] << m_indexBits) | (mask - i);
            m_blockKeys.assign((blocks + 7) / 8 * 8, -1);
            for (std::size_t b = 0; b < blocks; ++b)
                m_blockKeys[b] = greatestKeyAvx2(m_keys.data() + b * block, block);
            return;
        }
    }
#endif
    m_order = byValueDescending(values);
    m_closed.assign(values.size(), 0);
}

int MXSpacedPicks::next()
{
#if KIT_AVX2_TARGET
    if (!m_keys.empty()) {
        const int key = greatestKeyAvx2(m_blockKeys.data(), m_blockKeys.size());
        if (key < 0)
            return -1;
        const int mask = static_cast<int>((1LL << m_indexBits) - 1);
        return mask - (key & mask);
    }
#endif
    while (m_cursor < m_order.size() && m_closed[static_cast<std::size_t>(m_order[m_cursor])] != 0)
        ++m_cursor;
    return m_cursor < m_order.size() ? m_order[m_cursor] : -1;
}

void MXSpacedPicks::close(int index)
{
#if KIT_AVX2_TARGET
    if (!m_keys.empty()) {
        closeKeys(index, index + 1);
        return;
    }
#endif
    m_closed[static_cast<std::size_t>(index)] = 1;
}

void MXSpacedPicks::closeNear(int at, long long reach)
{
    const long long from = std::max(0LL, static_cast<long long>(at) - reach + 1);
    const long long to = std::min(static_cast<long long>(m_size), static_cast<long long>(at) + reach);
    if (from >= to)
        return;
#if KIT_AVX2_TARGET
    if (!m_keys.empty()) {
        closeKeys(static_cast<int>(from), static_cast<int>(to));
        return;
    }
#endif
    std::fill(m_closed.begin() + from, m_closed.begin() + to, static_cast<unsigned char>(1));
}

#if KIT_AVX2_TARGET
void MXSpacedPicks::closeKeys(int from, int to)
{
    closeKeysAvx2(m_keys.data(), from, to);
    for (int b = from / kBlock; b * kBlock < to; ++b)
        m_blockKeys[static_cast<std::size_t>(b)] =
            greatestKeyAvx2(m_keys.data() + static_cast<std::size_t>(b * kBlock), kBlock);
}
#endif

}  // namespace kjq
}  // namespace veltrosan
