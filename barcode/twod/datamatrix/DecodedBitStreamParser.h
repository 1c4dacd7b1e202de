#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitSource.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/Fnc1Position.h"

namespace zxing {
namespace datamatrix {

// Interprets the data codewords of an ECC 200 symbol: ASCII, C40, Text,
// ANSI X12, EDIFACT and Base 256. The text keeps the symbol's byte values.
class DecodedBitStreamParser {
public:
    enum Mode { PAD_ENCODE = 0, ASCII_ENCODE, C40_ENCODE, TEXT_ENCODE, ANSIX12_ENCODE, EDIFACT_ENCODE, BASE256_ENCODE };

    static veltrosan::VTRef<DecoderResult> decode(veltrosan::VTArrayRef<std::uint8_t> bytes);

    static const char C40_BASIC_SET_CHARS[40];
    static const char TEXT_BASIC_SET_CHARS[40];
    static const char C40_SHIFT2_SET_CHARS[27];
    static const char TEXT_SHIFT3_SET_CHARS[32];

private:
    // What the function codewords announced besides the text.
    struct Extras {
        std::string trailer;
        int saSequence = -1;
        int saParity = -1;
        StructuredAppend structuredAppend;
        ECIDesignators designators;
        Fnc1Position leadingFnc1 = Fnc1Position::None;
    };

    static bool decodeAsciiSegment(BitSource& bits, std::string& result, Extras& extras, Mode& next);
    static bool decodeC40OrTextSegment(BitSource& bits, std::string& result, bool text);
    static bool decodeAnsiX12Segment(BitSource& bits, std::string& result);
    static bool decodeEdifactSegment(BitSource& bits, std::string& result);
    static bool decodeBase256Segment(BitSource& bits, std::string& result);
    static bool readStructuredAppend(BitSource& bits, Extras& extras);
    static bool readEci(BitSource& bits, const std::string& text, Extras& extras);
    static void parseTwoBytes(int first, int second, int values[3]);
    // Reads the next codeword pair of a C40, Text or X12 segment into three
    // values. False on a truncated stream; `ended` is set instead when the
    // segment stops here (unlatch codeword, or a lone last codeword left).
    static bool readTriple(BitSource& bits, int values[3], bool& ended);
    static int unrandomize255State(int value, int position);
};

}  // namespace datamatrix
}  // namespace zxing
