#pragma once
#include <cstddef>
#include <cstdint>

namespace veltrosan {

// zlib's adler32: the running checksum `adler` (1 to begin with) carried
// over `bytes` more bytes.
uint32_t Adler32(uint32_t adler, const unsigned char* data, size_t bytes);

}  // namespace veltrosan
