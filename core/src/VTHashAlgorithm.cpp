#include "ostrune/VTHashAlgorithm.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// "00" to "99", two characters each.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int k = 0; k < 100; ++k) {
        pairs[static_cast<size_t>(2 * k)] = static_cast<char>('0' + k / 10);
        pairs[static_cast<size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
    }
    return pairs;
}();

constexpr uint32_t kPowersOfTen[] = {1u,      10u,      100u,      1000u,      10000u,
                                     100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

void writePair(char* at, uint32_t pair)
{
    std::memcpy(at, &kDigitPairs[2 * pair], 2);
}

// Decimal digits of value, 1 for 0.
unsigned digitCount(uint32_t value)
{
    // floor(log10) from the bit length, one below at most; value | 1 has as
    // many digits as value and at least one bit.
    const uint32_t odd = value | 1u;
    const unsigned guess = (static_cast<unsigned>(32 - __builtin_clz(odd)) * 1233u) >> 12;
    return guess + (odd >= kPowersOfTen[guess] ? 1u : 0u);
}

// The decimal digits of value at text, which holds at least 10 characters
// whatever value's length; returns the end.
char* writeDecimal(uint32_t value, char* text)
{
    // All ten places at once by fixed divisions, then as many as value has:
    // ids are written for every region and datum.
    char places[20] = {};
    const uint32_t low = value % 100000000u;
    writePair(places, value / 100000000u);
    writePair(places + 2, low / 1000000u);
    writePair(places + 4, low / 10000u % 100u);
    writePair(places + 6, low / 100u % 100u);
    writePair(places + 8, low % 100u);
    const unsigned count = digitCount(value);
    std::memcpy(text, places + 10 - count, 10);
    return text + count;
}

// "BKDR_" and the decimal hash written at text, which holds at least 16
// characters; returns the end.
char* writeIdText(uint32_t hash, char* text)
{
    const char prefix[] = "BKDR_";
    std::copy(prefix, prefix + 5, text);
    return writeDecimal(hash & 0x7FFFFFFFu, text + 5);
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
    // Numbers are stages and modes, none negative.
    if (number >= 0)
        end = writeDecimal(static_cast<uint32_t>(number), end);
    else
        end = std::to_chars(end, text + sizeof(text), number).ptr;
    return std::string(text, end);
}

}  // namespace veltrosan
