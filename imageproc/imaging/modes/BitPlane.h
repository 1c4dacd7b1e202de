#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace veltrosan {

// The bits of word k that stand for columns x0 to x1.
inline unsigned WordSpan(int k, int x0, int x1)
{
    const int lo = std::max(x0 - k * 16, 0);
    const int hi = std::min(x1 - k * 16, 15);
    return ((0xFFFFu >> (15 - hi)) >> lo) << lo;
}

// One bit per pixel in 16-bit words, bit i of a word being its i-th column,
// the order in which SSE2 hands out byte masks. The near-mean mask and the
// hollow-stroke filler both keep planes: out of an unnamed namespace.
class BitPlane {
public:
    void Assign(int rows, int cols)
    {
        m_cols = cols;
        m_words = (cols + 15) / 16;
        m_bits.assign(static_cast<size_t>(rows) * m_words, 0);
    }
    bool Test(int x, int y) const { return (Row(y)[x >> 4] >> (x & 15)) & 1u; }
    void SetSpan(int y, int x0, int x1)
    {
        uint16_t* r = Row(y);
        for (int k = x0 >> 4; k <= x1 >> 4; ++k)
            r[k] = static_cast<uint16_t>(r[k] | WordSpan(k, x0, x1));
    }
    bool AnyInSpan(int y, int x0, int x1) const
    {
        const uint16_t* r = Row(y);
        for (int k = x0 >> 4; k <= x1 >> 4; ++k)
            if (r[k] & WordSpan(k, x0, x1))
                return true;
        return false;
    }
    uint16_t* Row(int y) { return &m_bits[static_cast<size_t>(y) * m_words]; }
    const uint16_t* Row(int y) const { return &m_bits[static_cast<size_t>(y) * m_words]; }
    int Cols() const { return m_cols; }
    int Words() const { return m_words; }

private:
    int m_cols = 0;
    int m_words = 0;
    std::vector<uint16_t> m_bits;
};

}  // namespace veltrosan
