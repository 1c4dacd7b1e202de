#include "twod/maxicode/DecodedBitStreamParser.h"

#include <string>
#include <utility>

namespace zxing {
namespace maxicode {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

namespace {
using P = DecodedBitStreamParser;
constexpr int kFS = 28, kGS = 29, kRS = 30;

const int kPostCode2[30] = {33, 34, 35, 36, 25, 26, 27, 28, 29, 30, 19, 20, 21, 22, 23,
                            24, 13, 14, 15, 16, 17, 18, 7,  8,  9,  10, 11, 12, 1,  2};
const int kPostCode2Length[6] = {39, 40, 41, 42, 31, 32};
const int kPostCode3[6][6] = {{39, 40, 41, 42, 31, 32}, {33, 34, 35, 36, 25, 26}, {27, 28, 29, 30, 19, 20},
                              {21, 22, 23, 24, 13, 14}, {15, 16, 17, 18, 7, 8},   {9, 10, 11, 12, 1, 2}};
const int kCountry[10] = {53, 54, 43, 44, 45, 46, 47, 48, 37, 38};
const int kServiceClass[10] = {55, 56, 57, 58, 59, 60, 49, 50, 51, 52};

// The zero-filled decimal text of a value, at least width digits.
std::string zeroFilled(long long value, int width)
{
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width - static_cast<int>(digits.size())), '0');
    return digits;
}

// Postal codes longer than this are not a carrier's code.
constexpr int kMaxPostCodeLength = 15;
// PAD in Code Set A.
constexpr int kPadCodeword = 33;
}  // namespace

// Code sets A to E: character values 0-255 or a function code.
const int DecodedBitStreamParser::SETS[5][64] = {
    // A
    {'\r', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
     'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', P::ECI, kFS, kGS, kRS, P::NS,
     ' ', P::PAD, '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/',
     '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', P::SHIFTB, P::SHIFTC, P::SHIFTD, P::SHIFTE, P::LATCHB},
    // B
    {'`', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',
     'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', P::ECI, kFS, kGS, kRS, P::NS,
     '{', P::PAD, '}', '~', 0x7F, ';', '<', '=', '>', '?', '[', '\\', ']', '^', '_', ' ',
     ',', '.', '/', ':', '@', '!', '|', P::PAD, P::TWOSHIFTA, P::THREESHIFTA, P::PAD, P::SHIFTA, P::SHIFTC, P::SHIFTD,
     P::SHIFTE, P::LATCHA},
    // C
    {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
     0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, P::ECI, kFS, kGS, kRS, P::NS,
     0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xAA, 0xAC, 0xB1, 0xB2, 0xB3, 0xB5, 0xB9, 0xBA, 0xBC, 0xBD, 0xBE,
     0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, P::LATCHA, ' ', P::LOCK, P::SHIFTD, P::SHIFTE,
     P::LATCHB},
    // D
    {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
     0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, P::ECI, kFS, kGS, kRS, P::NS,
     0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0xA1, 0xA8, 0xAB, 0xAF, 0xB0, 0xB4, 0xB7, 0xB8, 0xBB, 0xBF, 0x8A,
     0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, P::LATCHA, ' ', P::SHIFTC, P::LOCK, P::SHIFTE,
     P::LATCHB},
    // E
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
     0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, P::ECI, P::PAD, P::PAD, 0x1B, P::NS,
     kFS, kGS, kRS, 0x1F, 0x9F, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA9, 0xAD, 0xAE, 0xB6,
     0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, P::LATCHA, ' ', P::SHIFTC, P::SHIFTD, P::LOCK,
     P::LATCHB},
};

int DecodedBitStreamParser::getBit(int position, const VTArrayRef<std::uint8_t>& datawords)
{
    const int bit = position - 1;
    return (datawords[bit / 6] >> (5 - bit % 6)) & 1;
}

int DecodedBitStreamParser::getInt(const VTArrayRef<std::uint8_t>& datawords, const int* positions, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 1) | getBit(positions[i], datawords);
    return value;
}

int DecodedBitStreamParser::getPostCode2(const VTArrayRef<std::uint8_t>& datawords)
{
    return getInt(datawords, kPostCode2, 30);
}

int DecodedBitStreamParser::getPostCode2Length(const VTArrayRef<std::uint8_t>& datawords)
{
    return getInt(datawords, kPostCode2Length, 6);
}

std::string DecodedBitStreamParser::getPostCode3(const VTArrayRef<std::uint8_t>& datawords)
{
    std::string code;
    for (const auto& positions : kPostCode3) {
        const int value = SETS[0][getInt(datawords, positions, 6)];
        // A function code has no character to show.
        if (value < 256)
            code += static_cast<char>(value);
    }
    return code;
}

int DecodedBitStreamParser::getCountry(const VTArrayRef<std::uint8_t>& datawords)
{
    return getInt(datawords, kCountry, 10);
}

int DecodedBitStreamParser::getServiceClass(const VTArrayRef<std::uint8_t>& datawords)
{
    return getInt(datawords, kServiceClass, 10);
}

bool DecodedBitStreamParser::getMessage(const VTArrayRef<std::uint8_t>& datawords, int start, int length,
                                        std::string& text, ECIDesignators& designators)
{
    const int end = start + length;
    if (start < 0 || end > datawords.size())
        return false;
    int set = 0;
    int lastSet = 0;
    int pending = -1;
    for (int i = start; i < end; ++i) {
        const int value = SETS[set][datawords[i] & 0x3F];
        switch (value) {
        case SHIFTA:
        case SHIFTB:
        case SHIFTC:
        case SHIFTD:
        case SHIFTE:
            lastSet = set;
            set = value - SHIFTA;
            pending = 1;
            break;
        case TWOSHIFTA:
        case THREESHIFTA:
            lastSet = set;
            set = 0;
            pending = value == TWOSHIFTA ? 2 : 3;
            break;
        case LATCHA:
            set = 0;
            pending = -1;
            break;
        case LATCHB:
            set = 1;
            pending = -1;
            break;
        case LOCK:
            pending = -1;
            break;
        case NS: {
            // Nine digits in the next five codewords, which must be there.
            if (i + 5 >= end)
                return false;
            long long number = 0;
            for (int k = 1; k <= 5; ++k)
                number = (number << 6) | (datawords[i + k] & 0x3F);
            text += zeroFilled(number, 9);
            i += 5;
            break;
        }
        case ECI: {
            // The designator takes one to four codewords, told by the
            // leading bits of the first.
            if (i + 1 >= end)
                return false;
            const int first = datawords[++i] & 0x3F;
            int more = 0;
            int eci = 0;
            if ((first & 0x20) == 0) {
                eci = first;
            } else if ((first & 0x30) == 0x20) {
                more = 1;
                eci = first & 0x0F;
            } else if ((first & 0x38) == 0x30) {
                more = 2;
                eci = first & 0x07;
            } else if ((first & 0x3C) == 0x38) {
                more = 3;
                eci = first & 0x03;
            } else {
                return false;
            }
            if (i + more >= end)
                return false;
            for (int k = 0; k < more; ++k)
                eci = (eci << 6) | (datawords[++i] & 0x3F);
            if (eci > 999999)
                return false;
            designators.push_back({static_cast<int>(text.size()), eci});
            break;
        }
        case PAD:
            break;
        default:
            text += static_cast<char>(value);
            break;
        }
        if (pending == 0)
            set = lastSet;
        if (pending >= 0)
            --pending;
    }
    return true;
}

StructuredAppend DecodedBitStreamParser::readStructuredAppend(const VTArrayRef<std::uint8_t>& datawords, int& start,
                                                              int& length)
{
    // PAD, then position - 1 in the high three bits and count - 1 in the
    // low three; a message never opens with PAD otherwise.
    StructuredAppend info;
    if (length < 2 || start + 1 >= datawords.size() || (datawords[start] & 0x3F) != kPadCodeword)
        return info;
    const int value = datawords[start + 1] & 0x3F;
    const int index = value >> 3, count = (value & 7) + 1;
    if (count < 2 || index >= count)
        return info;
    info.index = index;
    info.count = count;
    start += 2;
    length -= 2;
    return info;
}

VTRef<DecoderResult> DecodedBitStreamParser::decode(VTArrayRef<std::uint8_t> datawords, int mode)
{
    if (!datawords)
        return nullptr;
    std::string text;
    ECIDesignators designators;
    StructuredAppend structuredAppend;
    switch (mode) {
    case 2:
    case 3: {
        if (datawords.size() < 94)
            return nullptr;
        std::string postcode;
        if (mode == 2) {
            const int length = getPostCode2Length(datawords);
            if (length > kMaxPostCodeLength)
                return nullptr;
            const int value = getPostCode2(datawords);
            if (length > 0 || value > 0)
                postcode = zeroFilled(value, length);
        } else {
            postcode = getPostCode3(datawords);
        }
        const std::string prefix = postcode + static_cast<char>(kGS) + zeroFilled(getCountry(datawords), 3) +
                                   static_cast<char>(kGS) + zeroFilled(getServiceClass(datawords), 3) +
                                   static_cast<char>(kGS);
        std::string message;
        int start = 10, length = 84;
        structuredAppend = readStructuredAppend(datawords, start, length);
        if (!getMessage(datawords, start, length, message, designators))
            return nullptr;
        const std::string header = std::string("[)>") + static_cast<char>(kRS) + "01" + static_cast<char>(kGS);
        const std::size_t at = message.compare(0, header.size(), header) == 0 ? 9 : 0;
        const std::size_t insertAt = std::min(at, message.size());
        text = message.substr(0, insertAt) + prefix + message.substr(insertAt);
        for (auto& designator : designators)
            if (static_cast<std::size_t>(designator.textOffset) >= insertAt)
                designator.textOffset += static_cast<int>(prefix.size());
        break;
    }
    case 4:
    case 5: {
        int start = 1, length = mode == 4 ? 93 : 77;
        structuredAppend = readStructuredAppend(datawords, start, length);
        if (!getMessage(datawords, start, length, text, designators))
            return nullptr;
        break;
    }
    default:
        break;
    }
    auto result = veltrosan::MakeRef<DecoderResult>(datawords, text);
    result->setECIDesignators(std::move(designators));
    result->setStructuredAppendInfo(std::move(structuredAppend));
    // Modes 2 and 3 carry a structured carrier message.
    result->setSymbologyIdentifier(mode == 2 || mode == 3 ? "]U1" : "]U0");
    return result;
}

}  // namespace maxicode
}  // namespace zxing
