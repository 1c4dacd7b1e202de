/*
 * Reads bit fields across byte boundaries, carrying a byte and bit offset between calls.
 */
#include "twod/common/BitSource.h"

namespace zxing {

bool BitSource::readBits(int n, int& value)
{
    if (n < 1 || n > 32 || n > available())
        return false;
    std::uint32_t result = 0;
    for (int i = 0; i < n; ++i) {
        std::uint32_t bit = (m_bytes[m_byteOffset] >> (7 - m_bitOffset)) & 1u;
        result = (result << 1) | bit;
        if (++m_bitOffset == 8) {
            m_bitOffset = 0;
            ++m_byteOffset;
        }
    }
    // A 32-bit read with its top bit set comes out negative.
    value = static_cast<int>(result);
    return true;
}

}  // namespace zxing
