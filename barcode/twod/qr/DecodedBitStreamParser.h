#pragma once

#include <cstdint>
#include <string>

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitSource.h"
#include "twod/common/CharacterSetECI.h"
#include "twod/common/DecoderResult.h"
#include "twod/qr/ErrorCorrectionLevel.h"
#include "twod/qr/QRVersion.h"

namespace zxing {
namespace qrcode {

// Reads the segments of corrected QR data codewords into text, without any
// character-set conversion (Kanji stays Shift JIS, Hanzi GB 2312).
class DecodedBitStreamParser {
public:
    static veltrosan::VTRef<DecoderResult> decode(veltrosan::VTArrayRef<std::uint8_t> bytes, const QRVersion* version,
                                                  const ErrorCorrectionLevel& level);

    // Each reads count characters; when too few bits remain for the whole
    // segment, count becomes -1 before false is returned.
    static bool decodeNumericSegment(BitSource& source, std::string& text, int& count);
    static bool decodeAlphanumericSegment(BitSource& source, std::string& text, int& count, bool fc1InEffect);
    static bool decodeByteSegment(BitSource& source, std::string& text, int& count,
                                  common::CharacterSetECI* currentCharacterSetECI, ByteSegments& byteSegments);
    static bool decodeKanjiSegment(BitSource& source, std::string& text, int& count);
    static bool decodeHanziSegment(BitSource& source, std::string& text, int& count);

    static void append(std::string& text, const std::uint8_t* bytes, std::size_t length);
    static void append(std::string& text, const std::string& other) { text += other; }
    static bool isAlphaNumericChar(int value) { return value >= 0 && value < 45; }
    static char toAlphaNumericChar(int value) { return ALPHANUMERIC_CHARS[value]; }

    static const char ALPHANUMERIC_CHARS[46];
};

}  // namespace qrcode
}  // namespace zxing
