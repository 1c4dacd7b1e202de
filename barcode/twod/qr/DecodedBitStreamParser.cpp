#include "twod/qr/DecodedBitStreamParser.h"

#include <utility>

#include "twod/common/ECI.h"
#include "twod/qr/Mode.h"

namespace zxing {
namespace qrcode {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

const char DecodedBitStreamParser::ALPHANUMERIC_CHARS[46] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

namespace {

const char GROUP_SEPARATOR = 0x1D;

// The application indicator after FNC1 in second position: a two-digit
// number 00..99, or a letter coded as its ASCII value + 100.
bool appendApplicationIndicator(int value, std::string& text)
{
    if (value < 100) {
        text += static_cast<char>('0' + value / 10);
        text += static_cast<char>('0' + value % 10);
        return true;
    }
    int c = value - 100;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        text += static_cast<char>(c);
        return true;
    }
    return false;
}

bool readEci(BitSource& source, int& value)
{
    int first = 0;
    if (!source.readBits(8, first))
        return false;
    if ((first & 0x80) == 0) {
        value = first & 0x7F;
        return true;
    }
    int more = 0;
    if ((first & 0xC0) == 0x80) {
        if (!source.readBits(8, more))
            return false;
        value = ((first & 0x3F) << 8) | more;
        return true;
    }
    if ((first & 0xE0) == 0xC0) {
        if (!source.readBits(16, more))
            return false;
        value = ((first & 0x1F) << 16) | more;
        return true;
    }
    return false;
}

// How a 13-bit value of a two-byte character mode maps back to its byte
// pair: split by `radix`, then shift into one of two code ranges.
struct DoubleByteLayout {
    int radix;
    int split;
    int lowOffset;
    int highOffset;
};

bool decodeDoubleByteSegment(BitSource& source, std::string& text, int& count, const DoubleByteLayout& layout)
{
    if (count < 0 || static_cast<long long>(count) * 13 > source.available()) {
        count = -1;
        return false;
    }
    std::string out;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        source.readBits(13, value);
        int assembled = ((value / layout.radix) << 8) | (value % layout.radix);
        assembled += assembled < layout.split ? layout.lowOffset : layout.highOffset;
        out += static_cast<char>((assembled >> 8) & 0xFF);
        out += static_cast<char>(assembled & 0xFF);
    }
    text += out;
    return true;
}

}  // namespace

void DecodedBitStreamParser::append(std::string& text, const std::uint8_t* bytes, std::size_t length)
{
    text.append(reinterpret_cast<const char*>(bytes), length);
}

bool DecodedBitStreamParser::decodeNumericSegment(BitSource& source, std::string& text, int& count)
{
    std::string digits;
    int remaining = count;
    int value = 0;
    while (remaining >= 3) {
        if (source.available() < 10) {
            count = -1;
            return false;
        }
        source.readBits(10, value);
        if (value >= 1000)
            return false;
        digits += static_cast<char>('0' + value / 100);
        digits += static_cast<char>('0' + (value / 10) % 10);
        digits += static_cast<char>('0' + value % 10);
        remaining -= 3;
    }
    if (remaining == 2) {
        if (source.available() < 7) {
            count = -1;
            return false;
        }
        source.readBits(7, value);
        if (value >= 100)
            return false;
        digits += static_cast<char>('0' + value / 10);
        digits += static_cast<char>('0' + value % 10);
    } else if (remaining == 1) {
        if (source.available() < 4) {
            count = -1;
            return false;
        }
        source.readBits(4, value);
        if (value >= 10)
            return false;
        digits += static_cast<char>('0' + value);
    }
    text += digits;
    return true;
}

bool DecodedBitStreamParser::decodeAlphanumericSegment(BitSource& source, std::string& text, int& count,
                                                       bool fc1InEffect)
{
    std::string chars;
    int remaining = count;
    int value = 0;
    while (remaining > 1) {
        if (source.available() < 11) {
            count = -1;
            return false;
        }
        source.readBits(11, value);
        if (!isAlphaNumericChar(value / 45) || !isAlphaNumericChar(value % 45))
            return false;
        chars += toAlphaNumericChar(value / 45);
        chars += toAlphaNumericChar(value % 45);
        remaining -= 2;
    }
    if (remaining == 1) {
        if (source.available() < 6) {
            count = -1;
            return false;
        }
        source.readBits(6, value);
        if (!isAlphaNumericChar(value))
            return false;
        chars += toAlphaNumericChar(value);
    }
    if (fc1InEffect) {
        // Under FNC1 "%" stands for the group separator and "%%" for "%".
        std::string rewritten;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            if (chars[i] != '%') {
                rewritten += chars[i];
            } else if (i + 1 < chars.size() && chars[i + 1] == '%') {
                rewritten += '%';
                ++i;
            } else {
                rewritten += GROUP_SEPARATOR;
            }
        }
        chars.swap(rewritten);
    }
    text += chars;
    return true;
}

bool DecodedBitStreamParser::decodeByteSegment(BitSource& source, std::string& text, int& count,
                                               common::CharacterSetECI* /*currentCharacterSetECI*/,
                                               ByteSegments& byteSegments)
{
    if (count < 0 || static_cast<long long>(count) * 8 > source.available()) {
        count = -1;
        return false;
    }
    VTArrayRef<std::uint8_t> bytes(count);
    int value = 0;
    for (int i = 0; i < count; ++i) {
        source.readBits(8, value);
        bytes[i] = static_cast<std::uint8_t>(value);
    }
    append(text, bytes->data(), static_cast<std::size_t>(count));
    if (!byteSegments)
        byteSegments = ByteSegments(new veltrosan::Array<VTArrayRef<std::uint8_t>>());
    byteSegments->push_back(bytes);
    return true;
}

bool DecodedBitStreamParser::decodeKanjiSegment(BitSource& source, std::string& text, int& count)
{
    return decodeDoubleByteSegment(source, text, count, {0x0C0, 0x01F00, 0x08140, 0x0C140});
}

bool DecodedBitStreamParser::decodeHanziSegment(BitSource& source, std::string& text, int& count)
{
    return decodeDoubleByteSegment(source, text, count, {0x060, 0x00A00, 0x0A1A1, 0x0A6A1});
}

VTRef<DecoderResult> DecodedBitStreamParser::decode(VTArrayRef<std::uint8_t> bytes, const QRVersion* version,
                                                    const ErrorCorrectionLevel& level)
{
    if (!bytes || bytes.size() == 0 || !version)
        return VTRef<DecoderResult>();
    BitSource source(bytes);
    int firstByte = bytes[0];
    int skipped = 0;
    if (version->isModel1() && !source.readBits(4, skipped))
        return VTRef<DecoderResult>();

    std::string text;
    ByteSegments byteSegments(new veltrosan::Array<VTArrayRef<std::uint8_t>>());
    int sequenceByte = -1;
    int parityByte = -1;
    bool fc1InEffect = false;
    char modifier = version->isModel1() ? '0' : '1';
    common::CharacterSetECI* currentCharacterSet = nullptr;
    ECIDesignators designators;

    while (source.available() > 3) {
        int modeBits = 0;
        if (!source.readBits(4, modeBits))
            return VTRef<DecoderResult>();
        bool ok = false;
        const Mode& mode = Mode::forBits(modeBits, ok);
        if (!ok)
            return VTRef<DecoderResult>();
        if (mode == Mode::TERMINATOR)
            break;
        if (mode == Mode::FNC1_FIRST_POSITION) {
            fc1InEffect = true;
            modifier = '3';
        } else if (mode == Mode::FNC1_SECOND_POSITION) {
            fc1InEffect = true;
            modifier = '5';
            int indicator = 0;
            if (!source.readBits(8, indicator) || !appendApplicationIndicator(indicator, text))
                return VTRef<DecoderResult>();
        } else if (mode == Mode::STRUCTURED_APPEND) {
            if (source.available() < 16)
                return VTRef<DecoderResult>();
            source.readBits(8, sequenceByte);
            source.readBits(8, parityByte);
        } else if (mode == Mode::ECI) {
            int value = 0;
            if (!readEci(source, value))
                return VTRef<DecoderResult>();
            // Validated and recorded: the text keeps the symbol's bytes.
            // Binary data (899) names no character set but is valid.
            currentCharacterSet = common::CharacterSetECI::getCharacterSetECIByValue(value);
            if (!currentCharacterSet && value != common::ECI::BINARY)
                return VTRef<DecoderResult>();
            designators.push_back({static_cast<int>(text.size()), value});
        } else if (mode == Mode::HANZI) {
            int subset = 0;
            int count = 0;
            if (!source.readBits(4, subset) || !source.readBits(mode.getCharacterCountBits(version), count))
                return VTRef<DecoderResult>();
            if (subset == 1 && !decodeHanziSegment(source, text, count))
                return VTRef<DecoderResult>();
        } else {
            int count = 0;
            if (!source.readBits(mode.getCharacterCountBits(version), count) || count == 0)
                return VTRef<DecoderResult>();
            bool segmentOk = false;
            if (mode == Mode::NUMERIC)
                segmentOk = decodeNumericSegment(source, text, count);
            else if (mode == Mode::ALPHANUMERIC)
                segmentOk = decodeAlphanumericSegment(source, text, count, fc1InEffect);
            else if (mode == Mode::BYTE)
                segmentOk = decodeByteSegment(source, text, count, currentCharacterSet, byteSegments);
            else if (mode == Mode::KANJI)
                segmentOk = decodeKanjiSegment(source, text, count);
            if (!segmentOk)
                return VTRef<DecoderResult>();
        }
    }
    if (text.empty())
        return VTRef<DecoderResult>();

    int sequence = (((firstByte >> 4) & 0xF) << 8) | (sequenceByte & 0xFF);
    auto result = veltrosan::MakeRef<DecoderResult>(textBytes(text), text, byteSegments, level.name(), parityByte,
                                                    sequence);
    result->setECIDesignators(std::move(designators));
    result->setSymbologyIdentifier(std::string("]Q") + modifier);
    if (parityByte >= 0) {
        StructuredAppend info;
        info.index = (sequenceByte >> 4) & 0xF;
        info.count = (sequenceByte & 0xF) + 1;
        info.id = std::to_string(parityByte);
        result->setStructuredAppendInfo(std::move(info));
    }
    return result;
}

}  // namespace qrcode
}  // namespace zxing
