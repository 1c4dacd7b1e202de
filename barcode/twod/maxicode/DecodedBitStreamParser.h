#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "twod/common/DecoderResult.h"

namespace zxing {
namespace maxicode {

// Turns MaxiCode data codewords into text. Characters are kept as their
// code values (Latin-1 bytes, no locale involved); an ECI is reported as a
// designator, not as text.
class DecodedBitStreamParser {
public:
    enum Function : int {
        SHIFTA = 0xFFF0,
        SHIFTB,
        SHIFTC,
        SHIFTD,
        SHIFTE,
        TWOSHIFTA,
        THREESHIFTA,
        LATCHA,
        LATCHB,
        LOCK,
        ECI,
        NS,
        PAD,
    };
    static const int SETS[5][64];

    // Null when the codewords cannot be read (a numeric or ECI sequence
    // running past the data, a malformed ECI, an overlong postal code).
    static veltrosan::VTRef<DecoderResult> decode(veltrosan::VTArrayRef<std::uint8_t> datawords, int mode);

    static bool getMessage(const veltrosan::VTArrayRef<std::uint8_t>& datawords, int start, int length,
                           std::string& text, ECIDesignators& designators);
    static int getBit(int position, const veltrosan::VTArrayRef<std::uint8_t>& datawords);
    // The structured-append indicator at the start of a message, which
    // start and length then pass; not present when there is none.
    static StructuredAppend readStructuredAppend(const veltrosan::VTArrayRef<std::uint8_t>& datawords, int& start,
                                                 int& length);
    static int getInt(const veltrosan::VTArrayRef<std::uint8_t>& datawords, const int* positions, int count);
    static int getPostCode2(const veltrosan::VTArrayRef<std::uint8_t>& datawords);
    static int getPostCode2Length(const veltrosan::VTArrayRef<std::uint8_t>& datawords);
    static std::string getPostCode3(const veltrosan::VTArrayRef<std::uint8_t>& datawords);
    static int getCountry(const veltrosan::VTArrayRef<std::uint8_t>& datawords);
    static int getServiceClass(const veltrosan::VTArrayRef<std::uint8_t>& datawords);
};

}  // namespace maxicode
}  // namespace zxing
