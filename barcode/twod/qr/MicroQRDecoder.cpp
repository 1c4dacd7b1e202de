/*
 * Runs a Micro QR read from grid to result: it checks that version and format fit together, then
 * has the base class correct the codewords and pass them to the Micro QR bit stream parser. The
 * mirror mode decides whether the grid is read as it stands, mirrored, or first one and then the
 * other. Reading codewords unmasks the shared grid, so the mask is put back between two tries and
 * at the end.
 */
#include "twod/qr/MicroQRDecoder.h"

#include "twod/qr/MicroQRDecodedBitStreamParser.h"

namespace zxing {
namespace qrcode {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

// Versions -1 to -4 become indexes 0 to 3; others are refused. Symbol number 3 fails on an M2
// grid, whose limit is 2, but passes on M4, whose limit is 7.
bool checkVersionAndECLevel(const ErrorCorrectionLevel& level, QRVersion& version)
{
    static const int kMaxSymbolNumber[4] = {0, 2, 4, 7};
    int index = -version.getVersionNumber() - 1;
    if (index < 0 || index > 3)
        return false;
    return level.bits() >= 0 && level.bits() <= kMaxSymbolNumber[index];
}

VTRef<DecoderResult> MicroQRDecoder::decode(VTRef<MicroQRBitMatrixParser> parser)
{
    QRVersion* version = parser->readVersion();
    if (!version)
        return VTRef<DecoderResult>();
    VTRef<FormatInformation> formatInfo = parser->readFormatInformation();
    if (!formatInfo)
        return VTRef<DecoderResult>();
    // This refers into formatInfo, which therefore has to live until decodeCodewords has returned.
    const ErrorCorrectionLevel& level = formatInfo->getErrorCorrectionLevel();
    if (!checkVersionAndECLevel(level, *version))
        return VTRef<DecoderResult>();
    VTRef<DecoderResult> result =
        decodeCodewords(parser->readCodewords(), version, level, &MicroQRDecodedBitStreamParser::decode);
    // M1's two check codewords only detect errors: with one codeword
    // "corrected" nothing is left to check the result, and a damaged symbol
    // reads as another number about as often as as its own.
    if (result && version->getVersionNumber() == -1 && result->getErrorsCorrected() > 0)
        return VTRef<DecoderResult>();
    return result;
}

// True means only that version and format were readable; result may still be null because the
// decode after them failed. The mirror flag has to be set before those two reads.
bool MicroQRDecoder::decodeMirrored(const VTRef<MicroQRBitMatrixParser>& parser, VTRef<DecoderResult>& result)
{
    parser->setMirror(true);
    if (!parser->readVersion() || !parser->readFormatInformation())
        return false;
    parser->mirror();
    result = decode(parser);
    return true;
}

VTRef<DecoderResult> MicroQRDecoder::decode(const VTRef<BitMatrix>& bits)
{
    VTRef<MicroQRBitMatrixParser> parser = MicroQRBitMatrixParser::createBitMatrixParser(bits);
    if (!parser)
        return VTRef<DecoderResult>();

    VTRef<DecoderResult> result;
    switch (m_mirrorMode) {
    case MM_NORMAL:
        result = decode(parser);
        break;
    case MM_MIRROR:
        if (!decodeMirrored(parser, result))
            return VTRef<DecoderResult>();
        break;
    case MM_BOTH:
        result = decode(parser);
        if (!result) {
            // A whole-image read gets no mirrored try; the grid is only masked again.
            if (m_isWholeImage) {
                parser->remask();
                return VTRef<DecoderResult>();
            }
            // The second try unmasks the grid again, so the unmasking of the first has to be
            // undone before it.
            if (!parser->remask())
                return VTRef<DecoderResult>();
            if (!decodeMirrored(parser, result))
                return VTRef<DecoderResult>();
        }
        break;
    default:
        return VTRef<DecoderResult>();
    }
    // This also runs when the decode failed, so result may be null here.
    parser->remask();
    if (result)
        result->setIsMirrored(parser->isMirror());
    return result;
}

}  // namespace qrcode
}  // namespace zxing

// Each call builds its own decoder, so no setting carries over from one symbol to the next.
void MicroQRDecode(veltrosan::VTRef<zxing::DecoderResult>& result, zxing::MirrorMode mode, bool wholeImage,
                   const veltrosan::VTRef<zxing::BitMatrix>& bits)
{
    zxing::qrcode::MicroQRDecoder decoder(mode);
    decoder.SetIsWholeImgDecode(wholeImage);
    result = decoder.decode(bits);
}
