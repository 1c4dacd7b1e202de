/*
 * Translates the corrected data codewords of an ECC 200 symbol into text plus side information.
 * decode runs a small state machine: ASCII is the home mode, its latch codewords choose one of the
 * other encodations, and each of those segments returns to ASCII when it ends. All segments read
 * from one shared BitSource and append to one string, so each must leave the reader on a codeword
 * boundary for the next. Function codewords put what they announce into Extras, which decode
 * transfers to the result at the end. Any malformed segment makes the whole decode return null.
 */
#include "twod/datamatrix/DecodedBitStreamParser.h"

#include <utility>

namespace zxing {
namespace datamatrix {

using veltrosan::MakeRef;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;

// Values 0 to 2 are shifts, caught before the table is read; their asterisks only keep the later
// indices aligned, so that value 4 is '0' and 14 is 'A'.
const char DecodedBitStreamParser::C40_BASIC_SET_CHARS[40] = {
    '*', '*', '*', ' ', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F',
    'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'};

const char DecodedBitStreamParser::TEXT_BASIC_SET_CHARS[40] = {
    '*', '*', '*', ' ', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f',
    'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z'};

const char DecodedBitStreamParser::C40_SHIFT2_SET_CHARS[27] = {
    '!', '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/', ':', ':' + 1, '<', '=', '>',
    '?', '@', '[', '\\', ']', '^', '_'};

const char DecodedBitStreamParser::TEXT_SHIFT3_SET_CHARS[32] = {
    '`', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '{', '|', '}', '~', 127};

namespace {
constexpr char kGS = 29;
constexpr char kRS = 30;
constexpr char kEOT = 4;
}  // namespace

VTRef<DecoderResult> DecodedBitStreamParser::decode(VTArrayRef<std::uint8_t> bytes)
{
    if (!bytes)
        return nullptr;
    BitSource bits(bytes);
    std::string result;
    Extras extras;
    Mode mode = ASCII_ENCODE;
    do {
        if (mode == ASCII_ENCODE) {
            if (!decodeAsciiSegment(bits, result, extras, mode))
                return nullptr;
        } else {
            bool ok = false;
            switch (mode) {
            case C40_ENCODE:
                ok = decodeC40OrTextSegment(bits, result, false);
                break;
            case TEXT_ENCODE:
                ok = decodeC40OrTextSegment(bits, result, true);
                break;
            case ANSIX12_ENCODE:
                ok = decodeAnsiX12Segment(bits, result);
                break;
            case EDIFACT_ENCODE:
                ok = decodeEdifactSegment(bits, result);
                break;
            case BASE256_ENCODE:
                ok = decodeBase256Segment(bits, result);
                break;
            default:
                break;
            }
            if (!ok)
                return nullptr;
            // Segments end by unlatch, by length or near the end of the stream, and in each case
            // reading resumes in ASCII.
            mode = ASCII_ENCODE;
        }
    } while (mode != PAD_ENCODE && bits.available() > 0);
    // The macro trailer closes the message, so it can be added only after the last segment.
    result += extras.trailer;
    // Function codewords alone do not make a result: a symbol that yields no text gives null even
    // if it carried an ECI or structured append.
    if (result.empty())
        return nullptr;

    auto decoded = MakeRef<DecoderResult>(textBytes(result), result, ByteSegments(), std::string(), extras.saParity,
                                          extras.saSequence);
    decoded->setECIDesignators(std::move(extras.designators));
    decoded->setStructuredAppendInfo(std::move(extras.structuredAppend));
    decoded->setSymbologyIdentifier(symbologyIdentifier('d', '1', extras.leadingFnc1));
    return decoded;
}

bool DecodedBitStreamParser::decodeAsciiSegment(BitSource& bits, std::string& result, Extras& extras, Mode& next)
{
    // Local to this call, which returns after one plain character, so the shift cannot leak into a
    // later one.
    bool upperShift = false;
    int codeword = 0;
    while (bits.available() >= 8) {
        if (!bits.readBits(8, codeword))
            return false;
        if (codeword == 0)
            return false;
        // ASCII values are stored plus one: 66 gives 65, 'A'. After an upper shift the same
        // codeword gives 193.
        if (codeword <= 128) {
            int value = codeword - 1;
            if (upperShift)
                value += 128;
            result += static_cast<char>(value);
            next = ASCII_ENCODE;
            return true;
        }
        if (codeword == 129) {
            next = PAD_ENCODE;
            return true;
        }
        // Two digits in one codeword: 142 - 130 = 12 appends "12", and 130 appends "00".
        if (codeword <= 229) {
            const int digits = codeword - 130;
            result += static_cast<char>('0' + digits / 10);
            result += static_cast<char>('0' + digits % 10);
            continue;
        }
        switch (codeword) {
        case 230:
            next = C40_ENCODE;
            return true;
        case 231:
            next = BASE256_ENCODE;
            return true;
        case 232: {
            // The position is judged from the text decoded so far, and only until one leading FNC1
            // has been recorded; any later one becomes a GS separator.
            const Fnc1Position at =
                extras.leadingFnc1 == Fnc1Position::None ? fnc1Position(result) : Fnc1Position::Elsewhere;
            if (at == Fnc1Position::Elsewhere)
                result += kGS;
            else
                extras.leadingFnc1 = at;
            break;
        }
        case 233:
            // Structured append: position/total and a two-codeword file id.
            if (!readStructuredAppend(bits, extras))
                return false;
            break;
        case 241:
            // ECI designator: one to three codewords name the interpretation
            // of the bytes that follow; they are not data.
            if (!readEci(bits, result, extras))
                return false;
            break;
        // These add no text. 254 can turn up here because a C40, Text or X12 segment leaves a lone
        // last codeword unread, even when it is the unlatch.
        case 234:
        case 254:
            break;
        case 235:
            upperShift = true;
            break;
        case 236:
        // The macro codewords abbreviate a fixed header and trailer. The header goes in now; the
        // trailer waits in extras until decode has read everything.
        case 237:
            result += "[)>";
            result += kRS;
            result += codeword == 236 ? "05" : "06";
            result += kGS;
            extras.trailer = std::string(1, kRS) + std::string(1, kEOT);
            break;
        case 238:
            next = ANSIX12_ENCODE;
            return true;
        case 239:
            next = TEXT_ENCODE;
            return true;
        case 240:
            next = EDIFACT_ENCODE;
            return true;
        default:
            return false;
        }
    }
    next = ASCII_ENCODE;
    return true;
}

bool DecodedBitStreamParser::readStructuredAppend(BitSource& bits, Extras& extras)
{
    int indicator = 0, file1 = 0, file2 = 0;
    if (!bits.readBits(8, indicator) || !bits.readBits(8, file1) || !bits.readBits(8, file2))
        return false;
    // High nibble: position - 1; low nibble: 17 - total.
    const int position = (indicator >> 4) + 1;
    // For indicator 0x1E the position is 1 + 1 = 2 and the total 17 - 14 = 3. A low nibble of 0
    // would mean 17 symbols and is rejected.
    const int total = 17 - (indicator & 0x0F);
    if (total < 2 || total > 16 || position > total)
        return false;
    // Both nibbles are stored less one, so the second of three becomes 0x12.
    extras.saSequence = ((position - 1) << 4) | (total - 1);
    extras.saParity = (file1 << 8) | file2;
    extras.structuredAppend.index = position - 1;
    extras.structuredAppend.count = total;
    extras.structuredAppend.id = std::to_string(extras.saParity);
    return true;
}

bool DecodedBitStreamParser::readEci(BitSource& bits, const std::string& text, Extras& extras)
{
    int c1 = 0;
    if (!bits.readBits(8, c1) || c1 == 0 || c1 == 255)
        return false;
    // The three forms cover adjoining ranges: one codeword gives 0 to 126, two give 127 (128, 1)
    // to 16382 (191, 254), and three start at 16383 (192, 1, 1). The factors are 254 and 254 *
    // 254, since each following codeword takes the values 1 to 254.
    int value = 0;
    if (c1 <= 127) {
        value = c1 - 1;
    } else if (c1 <= 191) {
        int c2 = 0;
        if (!bits.readBits(8, c2) || c2 == 0 || c2 == 255)
            return false;
        value = (c1 - 128) * 254 + (c2 - 1) + 127;
    } else {
        int c2 = 0, c3 = 0;
        if (!bits.readBits(8, c2) || !bits.readBits(8, c3) || c2 == 0 || c2 == 255 || c3 == 0 || c3 == 255)
            return false;
        value = (c1 - 192) * 64516 + (c2 - 1) * 254 + (c3 - 1) + 16383;
    }
    // Three codewords can express more than the six digits an ECI number may have.
    if (value > 999999)
        return false;
    // The current text length marks the byte from which the designator applies.
    extras.designators.push_back({static_cast<int>(text.size()), value});
    return true;
}

void DecodedBitStreamParser::parseTwoBytes(int first, int second, int values[3])
{
    // Three base-40 digits plus one share 16 bits. The pair 91, 11 gives 23306, which splits into
    // 14, 22 and 26, or "AIM" in C40.
    const int full = first * 256 + second - 1;
    values[0] = full / 1600;
    values[1] = (full % 1600) / 40;
    values[2] = full % 40;
}

bool DecodedBitStreamParser::readTriple(BitSource& bits, int values[3], bool& ended)
{
    ended = false;
    // The last codeword is not consumed here, so decode hands it to ASCII. The unlatch below, by
    // contrast, is consumed.
    if (bits.available() == 8) {
        ended = true;
        return true;
    }
    int first = 0, second = 0;
    if (!bits.readBits(8, first))
        return false;
    if (first == 254) {
        ended = true;
        return true;
    }
    if (!bits.readBits(8, second))
        return false;
    parseTwoBytes(first, second, values);
    return true;
}

bool DecodedBitStreamParser::decodeC40OrTextSegment(BitSource& bits, std::string& result, bool text)
{
    // Both shift states live outside the loop because a shift and the character it affects may
    // fall in different triples.
    bool upperShift = false;
    int shift = 0;
    int values[3];
    // An upper shift raises the next emitted character by 128 and is then spent; shift values in
    // between do not clear it.
    auto emit = [&](int value) {
        if (upperShift) {
            value = (value + 128) & 0xFF;
            upperShift = false;
        }
        result += static_cast<char>(value);
    };
    const char* basic = text ? TEXT_BASIC_SET_CHARS : C40_BASIC_SET_CHARS;
    while (bits.available() > 0) {
        bool ended = false;
        if (!readTriple(bits, values, ended))
            return false;
        if (ended)
            return true;
        for (int value : values) {
            switch (shift) {
            case 0:
                // Values 0, 1 and 2 select shift sets 1, 2 and 3 for the next value only. In Text,
                // 2 followed by 1 gives 'A' from the third set.
                if (value < 3)
                    shift = value + 1;
                else if (value < 40)
                    emit(static_cast<unsigned char>(basic[value]));
                else
                    return false;
                break;
            case 1:
                emit(value);
                shift = 0;
                break;
            case 2:
                if (value < 27)
                    emit(static_cast<unsigned char>(C40_SHIFT2_SET_CHARS[value]));
                else if (value == 27)
                    emit(kGS);
                else if (value == 30)
                    upperShift = true;
                else
                    return false;
                shift = 0;
                break;
            case 3:
                // C40 reaches the lower-case range by offset, 1 + 96 being 'a'; Text needs a table
                // because its third set holds upper-case letters between punctuation.
                if (!text)
                    emit(value + 96);
                else if (value < 32)
                    emit(static_cast<unsigned char>(TEXT_SHIFT3_SET_CHARS[value]));
                else
                    return false;
                shift = 0;
                break;
            default:
                return false;
            }
        }
    }
    return true;
}

bool DecodedBitStreamParser::decodeAnsiX12Segment(BitSource& bits, std::string& result)
{
    int values[3];
    while (bits.available() > 0) {
        bool ended = false;
        if (!readTriple(bits, values, ended))
            return false;
        if (ended)
            return true;
        // X12 has no shifts, so each value stands for one character: 4 to 13 are the digits and 14
        // to 39 the letters.
        for (int value : values) {
            if (value == 0)
                result += '\r';
            else if (value == 1)
                result += '*';
            else if (value == 2)
                result += '>';
            else if (value == 3)
                result += ' ';
            else if (value < 14)
                result += static_cast<char>('0' + value - 4);
            else if (value < 40)
                result += static_cast<char>('A' + value - 14);
            else
                return false;
        }
    }
    return true;
}

bool DecodedBitStreamParser::decodeEdifactSegment(BitSource& bits, std::string& result)
{
    // Four 6-bit values fill three codewords, so each pass starts on a boundary and more than 16
    // bits means at least 24. With one or two codewords left, the segment ends without an unlatch
    // and ASCII reads them.
    while (bits.available() > 16) {
        for (int i = 0; i < 4; ++i) {
            int value = 0;
            if (!bits.readBits(6, value))
                return false;
            if (value == 0x1F) {
                // Unlatch: the rest of the codeword is padding.
                const int rest = 8 - bits.getBitOffset();
                if (rest != 8 && !bits.readBits(rest, value))
                    return false;
                return true;
            }
            // Bit 6 was dropped in encoding and is the inverse of bit 5: 0x01 becomes 0x41, 'A',
            // while 0x31 stays '1'.
            if ((value & 0x20) == 0)
                value |= 0x40;
            result += static_cast<char>(value);
        }
        if (bits.available() <= 0)
            break;
    }
    return true;
}

int DecodedBitStreamParser::unrandomize255State(int value, int position)
{
    // The mask depends on the codeword's position in the stream. At position 1 it is 150, so 10
    // becomes (10 - 150) & 0xFF = 116.
    const int pseudoRandom = ((149 * position) % 255) + 1;
    return (value - pseudoRandom) & 0xFF;
}

bool DecodedBitStreamParser::decodeBase256Segment(BitSource& bits, std::string& result)
{
    // Positions count from 1 over the whole stream, not the segment, and must advance for the
    // length codewords too, or every following byte is unmasked wrongly.
    int position = bits.getByteOffset() + 1;
    int codeword = 0;
    if (!bits.readBits(8, codeword))
        return false;
    const int d1 = unrandomize255State(codeword, position++);
    int count = 0;
    // Length 0 means the data runs to the end of the symbol, 1 to 249 is the length itself, and
    // from 250 a second codeword joins in: 250 then 5 gives 250 * 1 + 5 = 255.
    if (d1 == 0) {
        count = bits.available() / 8;
    } else if (d1 < 250) {
        count = d1;
    } else {
        if (!bits.readBits(8, codeword))
            return false;
        count = 250 * (d1 - 249) + unrandomize255State(codeword, position++);
    }
    for (int i = 0; i < count; ++i) {
        // The announced length may exceed what is left, in which case the segment fails instead of
        // returning a shortened text.
        if (bits.available() < 8 || !bits.readBits(8, codeword))
            return false;
        result += static_cast<char>(unrandomize255State(codeword, position++));
    }
    return true;
}

}  // namespace datamatrix
}  // namespace zxing
