/*
 * Packs bits into 32-bit words, lowest bit first, and searches, reverses and prints them. The
 * searches and reverse() handle whole words, so both must allow for the unused places left in the
 * last word when the size is not a multiple of 32.
 */
#include "twod/common/BitArray.h"

namespace zxing {

namespace {

std::uint32_t reverseWord(std::uint32_t v)
{
    // Swaps neighbouring bits, then pairs, nibbles, bytes and halves, so bit i ends at 31 - i and
    // 0x00000001 becomes 0x80000000.
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

}  // namespace

BitArray::BitArray(std::size_t size) : m_size(size), m_bits((size + 31) / 32, 0u) {}

// Widths 2, 1, 3 give a size of 38: bits 16 and 17 set, 18 clear, 19 to 21 set, then 16 clear
// bits. A negative width counts as zero in both passes, which keeps the size and the positions in
// step.
BitArray::BitArray(const std::vector<int>& runWidths) : m_size(32), m_bits()
{
    for (int w : runWidths)
        m_size += static_cast<std::size_t>(w > 0 ? w : 0);
    m_bits.assign((m_size + 31) / 32, 0u);
    std::size_t pos = 16;
    for (std::size_t k = 0; k < runWidths.size(); ++k) {
        int w = runWidths[k] > 0 ? runWidths[k] : 0;
        if (k % 2 == 0)
            setRange(static_cast<int>(pos), static_cast<int>(pos) + w);
        pos += static_cast<std::size_t>(w);
    }
}

void BitArray::setRange(int start, int end)
{
    for (int i = start; i < end; ++i)
        set(static_cast<std::size_t>(i));
}

bool BitArray::isRange(int start, int end, bool value) const
{
    for (int i = start; i < end; ++i)
        if (get(static_cast<std::size_t>(i)) != value)
            return false;
    return true;
}

void BitArray::clear()
{
    for (auto& w : m_bits)
        w = 0;
}

int BitArray::numberOfTrailingZeros(std::uint32_t word)
{
    // Without this test the loop below would never end for a zero word.
    if (word == 0)
        return 32;
    int n = 0;
    while (!(word & 1u)) {
        word >>= 1;
        ++n;
    }
    return n;
}

int BitArray::getNextWithValue(int from, bool value) const
{
    int size = static_cast<int>(m_size);
    if (from < 0)
        from = 0;
    if (from >= size)
        return size;
    // Looking for a clear bit is looking for a set bit in the complement.
    const std::uint32_t flip = value ? 0u : ~0u;
    std::size_t k = static_cast<std::size_t>(from) >> 5;
    // The mask drops the places before from in the first word only: for from = 35, bits 32 to 34
    // are ignored.
    std::uint32_t word = (m_bits[k] ^ flip) & ~((1u << (from & 31)) - 1u);
    while (word == 0) {
        if (++k == m_bits.size())
            return size;
        word = m_bits[k] ^ flip;
    }
    int result = static_cast<int>(k * 32) + numberOfTrailingZeros(word);
    // setBulk() can leave bits set past the size, and clear searches see unused places as hits, so
    // the result is capped: with size 40, a hit at 45 returns 40.
    return result > size ? size : result;
}

int BitArray::getNextSet(int from) const
{
    return getNextWithValue(from, true);
}

int BitArray::getNextUnset(int from) const
{
    return getNextWithValue(from, false);
}

void BitArray::reverse()
{
    std::size_t n = m_bits.size();
    if (n == 0)
        return;
    std::vector<std::uint32_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[n - 1 - i] = reverseWord(m_bits[i]);
    // Reversing whole words puts the unused places at the front, and shifting down by their number
    // removes them. With size 40, bit 0 lands on 63 and moves by 24 to 39.
    std::size_t shift = n * 32 - m_size;
    if (shift > 0) {
        for (std::size_t i = 0; i < n; ++i) {
            // Reads the next word before its own turn to be shifted, so the loop must run upwards.
            // The shift > 0 test above also keeps this from shifting by 32, which is undefined.
            std::uint32_t hi = i + 1 < n ? out[i + 1] << (32 - shift) : 0u;
            out[i] = (out[i] >> shift) | hi;
        }
    }
    m_bits.swap(out);
}

std::ostream& operator<<(std::ostream& out, const BitArray& bits)
{
    std::size_t size = bits.getSize();
    if (size == 0)
        return out;
    bool current = bits.get(0);
    int run = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (bits.get(i) == current) {
            ++run;
        } else {
            out << run << ' ';
            current = !current;
            run = 1;
        }
    }
    return out;
}

}  // namespace zxing
