#include "ostrune/VTHashAlgorithm.h"

#include <charconv>
#include <cstddef>
#include <cstdint>

namespace veltrosan {

std::string VTHashAlgorithm::Generate_BKDRHash(const void* data, unsigned length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (bytes == nullptr)
        length = 0;
    // Large buffers (whole images) are sampled so hashing stays cheap: the
    // bytes at 0, step, 2 step, ... below length.
    const unsigned step = length / 32768 + 1;
    const unsigned count = length == 0 ? 0 : (length - 1) / step + 1;
    auto sample = [&](unsigned i) {
        const int8_t value = static_cast<int8_t>(bytes[static_cast<size_t>(i) * step]);
        return static_cast<uint32_t>(static_cast<int32_t>(value));
    };
    // Four samples a round: hash * 31^4 + a * 31^3 + b * 31^2 + c * 31 + d is
    // four rounds of hash * 31 + v, without each waiting on the one before.
    uint32_t hash = 0;
    unsigned i = 0;
    for (; i + 4 <= count; i += 4)
        hash = hash * 923521u + sample(i) * 29791u + sample(i + 1) * 961u + sample(i + 2) * 31u + sample(i + 3);
    for (; i < count; ++i)
        hash = hash * 31u + sample(i);
    // Ids are made for every region and datum: no printf machinery here.
    char text[16] = "BKDR_";
    const std::to_chars_result end = std::to_chars(text + 5, text + sizeof(text), hash & 0x7FFFFFFFu);
    return std::string(text, end.ptr);
}

}  // namespace veltrosan
