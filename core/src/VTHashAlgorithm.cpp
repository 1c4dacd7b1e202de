#include "ostrune/VTHashAlgorithm.h"

#include <charconv>
#include <cstdint>

namespace veltrosan {

std::string VTHashAlgorithm::Generate_BKDRHash(const void* data, unsigned length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (bytes == nullptr)
        length = 0;
    uint32_t hash = 0;
    // Large buffers (whole images) are sampled so hashing stays cheap.
    const unsigned step = length / 32768 + 1;
    for (unsigned position = 0; position < length; position += step) {
        const int8_t value = static_cast<int8_t>(bytes[position]);
        hash = hash * 31u + static_cast<uint32_t>(static_cast<int32_t>(value));
        if (length - position <= step)
            break;  // the next position would wrap past the end
    }
    // Ids are made for every region and datum: no printf machinery here.
    char text[16] = "BKDR_";
    const std::to_chars_result end = std::to_chars(text + 5, text + sizeof(text), hash & 0x7FFFFFFFu);
    return std::string(text, end.ptr);
}

}  // namespace veltrosan
