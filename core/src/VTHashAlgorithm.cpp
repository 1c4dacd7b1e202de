#include "ostrune/VTHashAlgorithm.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// 31 to the power n, n = 0..16.
constexpr std::array<uint32_t, 17> kPowersOf31 = [] {
    std::array<uint32_t, 17> powers{};
    uint32_t power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 31u;
    }
    return powers;
}();

// 31^(15 - i) for i = 0..15, then zeros, as low and high 16-bit halves: the
// byte at place i of a block of 16 weighs 31^(15 - i). Halves are signed
// words, the high one carrying the low one's sign, so that the words' sum
// is the weight modulo 2^32.
struct BlockWeights {
    int16_t low[32];
    int16_t high[32];
};

constexpr BlockWeights kWeights = [] {
    BlockWeights weights{};
    for (int i = 0; i < 16; ++i) {
        const uint32_t weight = kPowersOf31[static_cast<size_t>(15 - i)];
        const int16_t low = static_cast<int16_t>(static_cast<uint16_t>(weight & 0xFFFFu));
        const uint32_t rest = weight - static_cast<uint32_t>(static_cast<int32_t>(low));
        weights.low[i] = low;
        weights.high[i] = static_cast<int16_t>(static_cast<uint16_t>(rest >> 16));
    }
    return weights;
}();

// 16 zero bytes, then 16 with every bit set: as a mask, the 16 from place n
// keep the last n bytes of a block and clear the others.
constexpr std::array<unsigned char, 32> kLastBytes = [] {
    std::array<unsigned char, 32> mask{};
    for (size_t i = 16; i < 32; ++i)
        mask[i] = 0xFF;
    return mask;
}();

__m128i words(const int16_t* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The sum of the 16 signed bytes of block, the first eight weighed from
// place first of kWeights, the last eight from place 8.
uint32_t weighedBlock(__m128i block, int first)
{
    const __m128i front = _mm_srai_epi16(_mm_unpacklo_epi8(block, block), 8);
    const __m128i back = _mm_srai_epi16(_mm_unpackhi_epi8(block, block), 8);
    const __m128i low = _mm_add_epi32(_mm_madd_epi16(front, words(kWeights.low + first)),
                                      _mm_madd_epi16(back, words(kWeights.low + 8)));
    const __m128i high = _mm_add_epi32(_mm_madd_epi16(front, words(kWeights.high + first)),
                                       _mm_madd_epi16(back, words(kWeights.high + 8)));
    __m128i sum = _mm_add_epi32(low, _mm_slli_epi32(high, 16));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
}

__m128i bytesAt(const unsigned char* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

__m128i eightBytesAt(const unsigned char* at)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
}

// hash taken on over count bytes in a row, 16 at a time: ids are hashed
// for every zone and datum. Nothing outside the count bytes is read.
uint32_t runOnRow(uint32_t hash, const unsigned char* bytes, unsigned count)
{
    if (count < 8)
        return runOn(hash, bytes, count, 1);
    if (count < 16) {
        // The first eight and the last eight, without the ones both hold.
        const __m128i last = _mm_and_si128(eightBytesAt(bytes + count - 8), eightBytesAt(kLastBytes.data() + count));
        const __m128i block = _mm_unpacklo_epi64(eightBytesAt(bytes), last);
        return hash * kPowersOf31[count] + weighedBlock(block, static_cast<int>(16 - count));
    }
    const unsigned char* const end = bytes + count;
    for (; end - bytes >= 16; bytes += 16)
        hash = hash * kPowersOf31[16] + weighedBlock(bytesAt(bytes), 0);
    const unsigned rest = static_cast<unsigned>(end - bytes);
    if (rest == 0)
        return hash;
    // The last 16 bytes, of which the ones already taken are cleared.
    const __m128i block = _mm_and_si128(bytesAt(end - 16), bytesAt(kLastBytes.data() + rest));
    return hash * kPowersOf31[rest] + weighedBlock(block, 0);
}
#else
uint32_t runOnRow(uint32_t hash, const unsigned char* bytes, unsigned count)
{
    return runOn(hash, bytes, count, 1);
}
#endif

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
    // All ten places at once, then as many as value has: ids are written for
    // every region and datum. value / 10^8 in 32.32 fixed point, by
    // ceil(2^57 / 10^8) and one more: its fraction gives the next two digits
    // each time it is multiplied by 100, exact for every 32-bit value.
    char places[20] = {};
    uint64_t fixed = ((static_cast<uint64_t>(value) * 1441151881u) >> 25) + 1u;
    writePair(places, static_cast<uint32_t>(fixed >> 32));
    for (size_t place = 2; place < 10; place += 2) {
        fixed = (fixed & 0xFFFFFFFFu) * 100u;
        writePair(places + place, static_cast<uint32_t>(fixed >> 32));
    }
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
    return idText(step == 1 ? runOnRow(0, bytes, count) : runOn(0, bytes, count, step));
}

uint32_t VTHashAlgorithm::RunBKDRHash(uint32_t hash, const void* data, unsigned length)
{
    return data ? runOnRow(hash, static_cast<const unsigned char*>(data), length) : hash;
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

std::string VTHashAlgorithm::BKDRHashText(uint32_t hash, const std::string& tail)
{
    // A node's datum ids all end with the same stage number: written once
    // by the node, and here only copied.
    char text[16 + 24];
    char* end = writeIdText(hash, text);
    if (tail.size() > static_cast<size_t>(text + sizeof(text) - end))
        return std::string(text, end) + tail;
    std::memcpy(end, tail.data(), tail.size());
    return std::string(text, end + tail.size());
}

}  // namespace veltrosan
