#include "ostrune/VTHashAlgorithm.h"

#include <algorithm>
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

// "BKDR_" and the decimal hash written at text, which holds at least 16
// characters; returns the end.
char* writeIdText(uint32_t hash, char* text)
{
    // Ids are made for every region and datum: no printf machinery here.
    const char prefix[] = "BKDR_";
    std::copy(prefix, prefix + 5, text);
    return std::to_chars(text + 5, text + 16, hash & 0x7FFFFFFFu).ptr;
}

std::string idText(uint32_t hash)
{
    char text[16];
    return std::string(text, writeIdText(hash, text));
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

std::string VTHashAlgorithm::BKDRHashText(uint32_t hash, char separator, int number)
{
    // One string at its full length: a datum's id would otherwise be built
    // from the hash's text and copied again with its number.
    char text[16 + 1 + 12];
    char* end = writeIdText(hash, text);
    *end++ = separator;
    end = std::to_chars(end, text + sizeof(text), number).ptr;
    return std::string(text, end);
}

}  // namespace veltrosan
