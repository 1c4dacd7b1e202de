/*
 * Turns corrected Micro QR data codewords into text, one segment at a time. Each round reads a
 * mode indicator, a character count whose width depends on mode and version, and then the
 * characters, through the segment decoders of the ordinary QR parser. The loop ends at a
 * terminator or when fewer than four bits are left. A symbol that yields no text counts as a
 * failure.
 */
#include "twod/qr/MicroQRDecodedBitStreamParser.h"

#include <string>

#include "twod/common/BitSource.h"
#include "twod/qr/DecodedBitStreamParser.h"
#include "twod/qr/MicroQRMode.h"

namespace zxing {
namespace qrcode {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

VTRef<DecoderResult> MicroQRDecodedBitStreamParser::decode(VTArrayRef<std::uint8_t> bytes, const QRVersion* version,
                                                           const ErrorCorrectionLevel& level)
{
    if (!bytes || bytes.size() == 0 || !version || !version->isMicro())
        return VTRef<DecoderResult>();
    BitSource source(bytes);
    std::string text;
    ByteSegments byteSegments(new veltrosan::Array<VTArrayRef<std::uint8_t>>());
    bool isM1 = version->getVersionNumber() == -1;
    int indicatorLength = MicroQRMode::getModeIndicatorLength(version);

    while (source.available() > 3) {
        // M1 has no mode indicator, so its segments are numeric by definition.
        const MicroQRMode* mode = &MicroQRMode::NUMERIC;
        if (!isM1) {
            int modeBits = 0;
            if (!source.readBits(indicatorLength, modeBits))
                return VTRef<DecoderResult>();
            bool ok = false;
            mode = &MicroQRMode::forBits(modeBits, ok);
            if (!ok)
                return VTRef<DecoderResult>();
        }
        int count = 0;
        int countBits = mode->getCharacterCountBits(version);
        // A mode that the version lacks has width -1. The indicator widths already keep such modes
        // out: the single bit of M2 can name only NUMERIC or ALPHANUMERIC.
        if (countBits <= 0)
            return VTRef<DecoderResult>();
        // Data that ends inside the count field is taken as a shortened terminator, but only once
        // some text has been read.
        if (!source.readBits(countBits, count)) {
            if (text.empty())
                return VTRef<DecoderResult>();
            count = 0;
        }
        if (count == 0) {
            // A zero count starts the terminator; its remaining bits must be 0.
            if (!isM1) {
                // For NUMERIC, whose indicator is all zeros, nothing remains: in M3, 7 - 2 - 5 =
                // 0. BYTE in M3 leaves 7 - 2 - 4 = 1 bit. count is reused for these bits, so a
                // nonzero value leads to the failure below.
                int rest = mode->getRemainingTerminatorLength(version);
                if (rest > 0 && !source.readBits(rest, count))
                    count = 0;
            }
            if (count == 0)
                break;
            return VTRef<DecoderResult>();
        }
        bool ok = false;
        if (*mode == MicroQRMode::NUMERIC)
            ok = DecodedBitStreamParser::decodeNumericSegment(source, text, count);
        else if (*mode == MicroQRMode::ALPHANUMERIC)
            ok = DecodedBitStreamParser::decodeAlphanumericSegment(source, text, count, false);
        else if (*mode == MicroQRMode::BYTE)
            ok = DecodedBitStreamParser::decodeByteSegment(source, text, count, nullptr, byteSegments);
        else
            ok = DecodedBitStreamParser::decodeKanjiSegment(source, text, count);
        if (ok)
            continue;
        // The count was read from 3 to 6 bits, so -1 can only have been set by the segment
        // decoder. In that case the text of the earlier segments is kept, except in M1.
        if (count == -1 && !text.empty() && !isM1)
            break;
        return VTRef<DecoderResult>();
    }
    if (text.empty())
        return VTRef<DecoderResult>();
    // These bytes are a copy of the decoded text, not the codewords.
    VTArrayRef<std::uint8_t> raw(static_cast<int>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i)
        raw[static_cast<int>(i)] = static_cast<std::uint8_t>(text[i]);
    auto result = veltrosan::MakeRef<DecoderResult>(raw, text, byteSegments, level.name(), -1, -1);
    // Micro QR has no FNC1, ECI or structured-append modes.
    result->setSymbologyIdentifier("]Q1");
    return result;
}

}  // namespace qrcode
}  // namespace zxing
