/*
 * Decodes the older Data Matrix symbols, square with an odd side of 9 to 49 modules, from grid to
 * text. decodeOnce orders the modules into a bit stream, removes the random mask, finds the error
 * correction level, runs the Viterbi decoder, splits off format, CRC and length, and accepts the
 * text only if the CRC agrees. The steps pass level, format, length and bit position through
 * members, so their order is fixed and one decoder object cannot serve two decodes at once.
 */
#include "twod/datamatrix/DMM1Decoder.h"

#include <algorithm>

#include "twod/datamatrix/ViterbiDecoder.h"

namespace zxing {
namespace datamatrix {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

namespace {
// Header lengths in bits: the data starts after 7 bits at level ECC_000 and after 19 at the levels
// matched by their header.
constexpr int kHeader000 = 7;
constexpr int kHeaderConvolutional = 19;

// Characters per group and the character of each value, per base.
struct Base {
    int base;
    int groupSize;
    // Index of this base's row in BITS_LENGTH.
    int row;
};
const Base kBase11{11, 6, 0};
const Base kBase27{27, 5, 1};
const Base kBase37{37, 4, 2};
const Base kBase41{41, 4, 3};

// Value 0 is a space in all four bases. Base 11 continues with the digits; the others have letters
// at 1 to 26, then digits from 27, then four punctuation marks from 37. So 28 is '1' and 40 is
// '/'. The value must be below the base, or the last lookup would leave its table.
char baseCharacter(int base, int value)
{
    if (value == 0)
        return ' ';
    if (base == 11)
        return static_cast<char>('0' + value - 1);
    if (value <= 26)
        return static_cast<char>('A' + value - 1);
    if (value <= 36)
        return static_cast<char>('0' + value - 27);
    static const char kPunctuation[] = {'.', ',', '-', '/'};
    return kPunctuation[value - 37];
}

const Base* baseOf(int base)
{
    switch (base) {
    case 11:
        return &kBase11;
    case 27:
        return &kBase27;
    case 37:
        return &kBase37;
    case 41:
        return &kBase41;
    default:
        return nullptr;
    }
}
}  // namespace

DMM1Decoder::DMM1Decoder(unsigned mirrorMode) : m_mirrorMode(mirrorMode) {}

const std::uint16_t* DMM1Decoder::getPlacement(int n)
{
    // One table per odd data-area size 7 to 47 (symbols 9 x 9 to 49 x 49).
    static const std::uint16_t* const kTables[] = {
        PLACEMENT7.data(),  PLACEMENT9.data(),  PLACEMENT11.data(), PLACEMENT13.data(), PLACEMENT15.data(),
        PLACEMENT17.data(), PLACEMENT19.data(), PLACEMENT21.data(), PLACEMENT23.data(), PLACEMENT25.data(),
        PLACEMENT27.data(), PLACEMENT29.data(), PLACEMENT31.data(), PLACEMENT33.data(), PLACEMENT35.data(),
        PLACEMENT37.data(), PLACEMENT39.data(), PLACEMENT41.data(), PLACEMENT43.data(), PLACEMENT45.data(),
        PLACEMENT47.data(),
    };
    // Even sizes must be refused before the division, which would round 8 down to the table for 7.
    // Size 47 gives index 20, the last of the 21 tables.
    if (n < 7 || n > 47 || n % 2 == 0)
        return nullptr;
    return kTables[(n - 7) / 2];
}

int DMM1Decoder::getBit(const VTArrayRef<std::uint8_t>& stream, int i)
{
    // Bits count from the top of each byte, so bit 9 is the second highest of byte 1. Reading past
    // the end yields 0. Negative indices need their own test because -1 / 8 is 0 in C++.
    if (i < 0 || i / 8 >= stream.size())
        return 0;
    return (stream[i / 8] >> (7 - i % 8)) & 1;
}

VTArrayRef<std::uint8_t> DMM1Decoder::getBitStream(const BitMatrix& bits, bool mirrored)
{
    const int height = static_cast<int>(bits.getHeight());
    const int n = height - 2;
    const std::uint16_t* placement = getPlacement(n);
    if (!placement || static_cast<int>(bits.getWidth()) != height)
        return VTArrayRef<std::uint8_t>();
    // A 9 x 9 symbol has 7 x 7 = 49 data modules, which take 7 bytes and leave 7 spare bits in the
    // last one.
    m_moduleCount = n * n;
    m_byteCount = (m_moduleCount + 7) / 8;
    m_spareBits = 8 * m_byteCount - m_moduleCount;
    VTArrayRef<std::uint8_t> stream(m_byteCount);
    int entry = 0;
    auto take = [&](int x, int y) {
        // The table entry is the module's bit index in the stream. The entries are consumed in
        // sequence, so take must be called in the symbol's own row order.
        const int g = placement[entry++];
        // The bottom-right data module is unused; bit 3 sits in the corner.
        if (g == 3) {
            x = mirrored ? 0 : height - 1;
            y = x;
        }
        if (bits.get(x, y))
            stream[g / 8] = static_cast<std::uint8_t>(stream[g / 8] | (0x80 >> (g % 8)));
    };
    if (!mirrored) {
        for (int y = 1; y <= n; ++y)
            for (int x = 1; x <= n; ++x)
                take(x, y);
    } else {
        // In a mirror image a symbol row is a grid column, and both directions run backwards.
        // Walking x outside and y inside, downwards, meets the modules in the same order as the
        // printed case.
        for (int x = n; x >= 1; --x)
            for (int y = n; y >= 1; --y)
                take(x, y);
    }
    return stream;
}

bool DMM1Decoder::unRandomizeBits(VTArrayRef<std::uint8_t> stream)
{
    if (stream.size() > kMasterRandomBytes)
        return false;
    // Works in place; decodeOnce goes on with the same array.
    for (int i = 0; i < stream.size(); ++i)
        stream[i] ^= MASTER_RANDOM_BITS[i];
    // The XOR can also set the spare bits, which hold no module. With 7 spare bits the mask keeps
    // just the top bit of the last byte.
    if (stream.size() > 0 && m_spareBits > 0)
        stream[stream.size() - 1] = static_cast<std::uint8_t>(stream[stream.size() - 1] & (0xFF << m_spareBits));
    return true;
}

void DMM1Decoder::readECCLevel(const VTArrayRef<std::uint8_t>& stream)
{
    int header = 0;
    // Reading 19 bits is harmless for a shorter header too, since m_position, set below, decides
    // where the data begins.
    for (int i = 0; i < kHeaderConvolutional; ++i)
        header = (header << 1) | getBit(stream, i);
    m_position = kHeaderConvolutional;
    if (header == ECC_BIT_FIELD[4])
        m_level = ECC_140;
    else if (header == ECC_BIT_FIELD[1])
        m_level = ECC_050;
    else if (header == ECC_BIT_FIELD[2])
        m_level = ECC_080;
    else if (header == ECC_BIT_FIELD[3])
        m_level = ECC_100;
    else {
        // Whatever matches no known header is taken as ECC_000. A damaged longer header ends here
        // as well, and it is left to the later steps to reject it.
        m_level = ECC_000;
        m_position = kHeader000;
    }
}

VTArrayRef<std::uint8_t> DMM1Decoder::viterbiDecode(VTArrayRef<std::uint8_t> stream)
{
    // Uses m_position as the start of the coded bits, so it has to run before deConstructionUBS
    // gives that member a new meaning.
    ViterbiDecoder viterbi(stream, m_position, m_level);
    return viterbi.decode();
}

void DMM1Decoder::deConstructionUBS(const VTArrayRef<std::uint8_t>& ubs)
{
    // At ECC_000 the 7 header bits are still in front of the fields; at the other levels the
    // fields begin at bit 0.
    const int start = m_level == ECC_000 ? kHeader000 : 0;
    int format = 0;
    for (int i = 0; i < 5; ++i)
        format = (format << 1) | getBit(ubs, start + i);
    // The stored number is one lower than the format used in decodeDataBits: stored 0 means format
    // 1.
    m_format = static_cast<std::uint8_t>(format + 1);
    int crc = 0;
    for (int i = 0; i < 16; ++i)
        crc = (crc << 1) | getBit(ubs, start + 5 + i);
    m_crc = static_cast<std::uint16_t>(crc);
    // The length is stored least significant bit first.
    int length = 0;
    for (int i = 0; i < 9; ++i)
        length |= getBit(ubs, start + 21 + i) << i;
    m_length = static_cast<std::uint16_t>(length);
    // Format, CRC and length take 5 + 16 + 9 = 30 bits, so the text starts at bit 30, or at 37 for
    // ECC_000.
    m_position = start + 30;
}

int DMM1Decoder::readBitsLsbFirst(const VTArrayRef<std::uint8_t>& ubs, int from, int count) const
{
    // The first bit read is the lowest: 1, 0, 0, 0, 0, 0, 1 gives 65, the letter A. A count of 0
    // gives 0.
    int value = 0;
    for (int i = 0; i < count; ++i)
        value |= getBit(ubs, from + i) << i;
    return value;
}

bool DMM1Decoder::decodeBaseXX(const VTArrayRef<std::uint8_t>& ubs, int base, std::string& text)
{
    const Base* b = baseOf(base);
    if (!b)
        return false;
    // Fourteen characters in base 11 make two groups of 6 and a rest of 2. The rest has its own
    // bit width in the table, whose entry 0 is the width of a full group.
    const int fullGroups = m_length / b->groupSize;
    const int rest = m_length % b->groupSize;
    const int fullBits = BITS_LENGTH[b->row][0];
    const int restBits = rest ? BITS_LENGTH[b->row][rest] : 0;
    // Rounded up to whole bytes and checked beforehand, because getBit would silently supply zeros
    // for missing data.
    const int needed = (fullBits * fullGroups + restBits + m_position + 7) / 8;
    if (ubs.size() < needed)
        return false;
    int at = m_position;
    auto group = [&](int count, int width) {
        long long value = 0;
        for (int i = 0; i < width; ++i)
            value |= static_cast<long long>(getBit(ubs, at + i)) << i;
        at += width;
        for (int i = 0; i < count; ++i) {
            // The lowest digit is the first character: a two-character group with value 30 in base
            // 11 gives 30 % 11 = 8, which is '7', then 2, which is '1'.
            text += baseCharacter(base, static_cast<int>(value % base));
            value /= base;
        }
    };
    for (int g = 0; g < fullGroups; ++g)
        group(b->groupSize, fullBits);
    if (rest)
        group(rest, restBits);
    return true;
}

bool DMM1Decoder::decodeASCII(const VTArrayRef<std::uint8_t>& ubs, bool eightBit, std::string& text)
{
    const int width = eightBit ? 8 : 7;
    const int totalBits = 8 * ubs.size();
    for (int c = 0; c < m_length; ++c) {
        const int from = m_position + c * width;
        // Past the end a character keeps only the bits that were there.
        const int available = std::max(0, std::min(width, totalBits - from));
        text += static_cast<char>(readBitsLsbFirst(ubs, from, available));
    }
    return true;
}

bool DMM1Decoder::decodeDataBits(const VTArrayRef<std::uint8_t>& ubs, std::string& text)
{
    text.clear();
    bool ok = false;
    // The formats do not follow the size of the base: 3 is base 41 and 4 is base 37.
    switch (m_format) {
    case 1:
        ok = decodeBaseXX(ubs, 11, text);
        break;
    case 2:
        ok = decodeBaseXX(ubs, 27, text);
        break;
    case 3:
        ok = decodeBaseXX(ubs, 41, text);
        break;
    case 4:
        ok = decodeBaseXX(ubs, 37, text);
        break;
    case 5:
        ok = decodeASCII(ubs, false, text);
        break;
    case 6:
        ok = decodeASCII(ubs, true, text);
        break;
    default:
        return false;
    }
    // A length of 0 leaves the text empty and counts as a failure.
    return ok && !text.empty();
}

bool DMM1Decoder::CRCAlgorithm(const std::string& text) const
{
    std::uint16_t crc = 0;
    auto feed = [&crc](std::uint8_t byte) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408) : static_cast<std::uint16_t>(crc >> 1);
    };
    // The format takes part in the checksum through two bytes from CRC_HEADER, high byte first.
    // The index is valid only for formats 1 to 6, which decodeDataBits has ensured by succeeding
    // first.
    feed(static_cast<std::uint8_t>(CRC_HEADER[m_format - 1] >> 8));
    feed(static_cast<std::uint8_t>(CRC_HEADER[m_format - 1] & 0xFF));
    for (char c : text)
        feed(static_cast<std::uint8_t>(c));
    // The loop above works with the lowest bit first, while m_crc was read highest bit first, so
    // the result is turned round before comparing: 0x0001 becomes 0x8000.
    std::uint16_t reversed = 0;
    for (int i = 0; i < 16; ++i)
        if (crc & (1u << i))
            reversed = static_cast<std::uint16_t>(reversed | (1u << (15 - i)));
    return reversed == m_crc;
}

VTRef<DecoderResult> DMM1Decoder::decodeOnce(const BitMatrix& bits, bool mirrored)
{
    VTArrayRef<std::uint8_t> stream = getBitStream(bits, mirrored);
    if (!stream || !unRandomizeBits(stream))
        return nullptr;
    readECCLevel(stream);
    VTArrayRef<std::uint8_t> ubs = viterbiDecode(stream);
    if (!ubs)
        return nullptr;
    deConstructionUBS(ubs);
    std::string text;
    if (!decodeDataBits(ubs, text) || !CRCAlgorithm(text))
        return nullptr;
    // The level is reported as a single character, so an m_level of 1 gives "0".
    const std::string level(1, static_cast<char>('0' + m_level - 1));
    VTRef<DecoderResult> result(new DecoderResult(textBytes(text), text, ByteSegments(), level));
    result->setIsMirrored(mirrored);
    return result;
}

VTRef<DecoderResult> DMM1Decoder::decode(VTRef<BitMatrix> bits)
{
    if (!bits)
        return nullptr;
    const int n = static_cast<int>(bits->getHeight()) - 2;
    if (!getPlacement(n))
        return nullptr;
    // MM_MIRROR tries the mirrored reading alone. MM_BOTH tries the printed one first and the
    // mirrored one only if that fails; other modes stop after the printed one.
    VTRef<DecoderResult> result = decodeOnce(*bits, m_mirrorMode == MM_MIRROR);
    if (!result && m_mirrorMode == MM_BOTH)
        result = decodeOnce(*bits, true);
    return result;
}

}  // namespace datamatrix
}  // namespace zxing
