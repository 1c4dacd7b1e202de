#pragma once

#include <cstdint>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"

namespace zxing {

// Reads a byte string as a bit stream, most significant bit of each byte first.
class BitSource : public veltrosan::VTObjectBase {
public:
    explicit BitSource(veltrosan::VTArrayRef<std::uint8_t> bytes) : m_bytes(bytes) {}

    int available() const { return 8 * (m_bytes.size() - m_byteOffset) - m_bitOffset; }
    // Fails, consuming nothing, for n outside 1..32 or beyond what remains.
    bool readBits(int n, int& value);

    int getByteOffset() const { return m_byteOffset; }
    int getBitOffset() const { return m_bitOffset; }

private:
    veltrosan::VTArrayRef<std::uint8_t> m_bytes;
    int m_byteOffset = 0;
    int m_bitOffset = 0;
};

}  // namespace zxing
