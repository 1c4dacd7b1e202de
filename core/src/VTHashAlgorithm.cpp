#include "ostrune/VTHashAlgorithm.h"

#include <charconv>
#include <cstddef>
#include <cstdint>

namespace veltrosan {

namespace {

// hash taken on over count samples, step bytes apart.
inline uint32_t runOn(uint32_t hash, const unsigned char* bytes, unsigned count, unsigned step)
{
    auto sample = [&](unsigned i) {
        const int8_t value = static_cast<int8_t>(bytes[static_cast<size_t>(i) * step]);
        return static_cast<uint32_t>(static_cast<int32_t>(value));
    };
    // Four samples a round: hash * 31^4 + a * 31^3 + b * 31^2 + c * 31 + d is
    // four rounds of hash * 31 + v, without each waiting on the one before.
    unsigned i = 0;
    for (; i + 4 <= count; i += 4)
        hash = hash * 923521u + sample(i) * 29791u + sample(i + 1) * 961u + sample(i + 2) * 31u + sample(i + 3);
    for (; i < count; ++i)
        hash = hash * 31u + sample(i);
    return hash;
}

std::string idText(uint32_t hash)
{
    // Ids are made for every region and datum: no printf machinery here.
    char text[16] = "BKDR_";
    const std::to_chars_result end = std::to_chars(text + 5, text + sizeof(text), hash & 0x7FFFFFFFu);
    return std::string(text, end.ptr);
}

}  // namespace

std::string VTHashAlgorithm::Generate_BKDRHash(const void* data, unsigned length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (bytes == nullptr)
        length = 0;
    // Large buffers (whole images) are sampled so hashing stays cheap: the
    // bytes at 0, step, 2 step, ... below length.
    const unsigned step = length / kWholeTextLength + 1;
    const unsigned count = length == 0 ? 0 : (length - 1) / step + 1;
    return idText(runOn(0, bytes, count, step));
}

uint32_t VTHashAlgorithm::RunBKDRHash(uint32_t hash, const void* data, unsigned length)
{
    return data ? runOn(hash, static_cast<const unsigned char*>(data), length, 1) : hash;
}

std::string VTHashAlgorithm::BKDRHashText(uint32_t hash)
{
    return idText(hash);
}

}  // namespace veltrosan
