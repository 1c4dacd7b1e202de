#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "ostrune/VTObjectBase.h"

namespace zxing {

// A row of bits: one grid row, a symbol bit stream or a run-length pattern.
class BitArray : public veltrosan::VTObjectBase {
public:
    explicit BitArray(std::size_t size = 0);
    // Even entries are set runs, odd entries clear gaps; 16 clear bits pad
    // each end so pattern matchers can look past the edges.
    explicit BitArray(const std::vector<int>& runWidths);

    std::size_t getSize() const { return m_size; }

    bool get(std::size_t i) const { return (m_bits[i >> 5] >> (i & 31)) & 1u; }
    void set(std::size_t i) { m_bits[i >> 5] |= 1u << (i & 31); }
    void setBulk(std::size_t i, std::uint32_t word) { m_bits[i >> 5] = word; }
    void setRange(int start, int end);
    bool isRange(int start, int end, bool value) const;
    void clear();

    int getNextSet(int from) const;
    int getNextUnset(int from) const;
    void reverse();

    std::vector<std::uint32_t>& getBitArray() { return m_bits; }
    const std::vector<std::uint32_t>& getBitArray() const { return m_bits; }

    static int numberOfTrailingZeros(std::uint32_t word);
    static int wordsForBits(int bits) { return (bits + 31) / 32; }

private:
    // First position at or after `from` whose bit equals `value`; the size when none.
    int getNextWithValue(int from, bool value) const;

    std::size_t m_size;
    std::vector<std::uint32_t> m_bits;
};

// Run lengths from bit 0, each followed by a blank; the last run is left out.
std::ostream& operator<<(std::ostream& out, const BitArray& bits);

}  // namespace zxing
