#include "twod/qr/Decoder.h"

#include "twod/qr/DataBlock.h"
#include "twod/qr/DecodedBitStreamParser.h"

namespace zxing {
namespace qrcode {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

Decoder::Decoder(MirrorMode mode, bool isQRM1)
    : m_rsDecoder(GenericGF::QR_CODE_FIELD), m_isQRM1(isQRM1), m_mirrorMode(mode)
{
}

bool Decoder::correctErrors(VTArrayRef<std::uint8_t> codewordBytes, int numDataCodewords, int* errorsCorrected) const
{
    int length = codewordBytes.size();
    VTArrayRef<int> codewords(length);
    for (int i = 0; i < length; ++i)
        codewords[i] = codewordBytes[i];
    if (!m_rsDecoder.decode(codewords, length - numDataCodewords, errorsCorrected))
        return false;
    for (int i = 0; i < numDataCodewords; ++i)
        codewordBytes[i] = static_cast<std::uint8_t>(codewords[i]);
    return true;
}

VTRef<DecoderResult> Decoder::decodeCodewords(VTArrayRef<std::uint8_t> codewords, const QRVersion* version,
                                              const ErrorCorrectionLevel& level, BitStreamParse parse) const
{
    if (!codewords || codewords.size() == 0)
        return VTRef<DecoderResult>();
    std::vector<VTRef<DataBlock>> blocks = DataBlock::getDataBlocks(codewords, version, level);
    if (blocks.empty())
        return VTRef<DecoderResult>();

    int totalData = 0;
    for (const auto& block : blocks)
        totalData += block->getNumDataCodewords();
    VTArrayRef<std::uint8_t> data(totalData);
    int offset = 0;
    int errorsTotal = 0;
    int codewordCount = 0;
    for (const auto& block : blocks) {
        VTArrayRef<std::uint8_t> blockBytes = block->getCodewords();
        int numData = block->getNumDataCodewords();
        int errors = 0;
        if (!correctErrors(blockBytes, numData, &errors))
            return VTRef<DecoderResult>();
        errorsTotal += errors;
        codewordCount += blockBytes.size();
        for (int i = 0; i < numData; ++i)
            data[offset++] = blockBytes[i];
    }

    VTRef<DecoderResult> result = parse(data, version, level);
    if (result) {
        result->setCodewordsNum(codewordCount);
        result->setErrorsCorrected(errorsTotal);
    }
    return result;
}

VTRef<DecoderResult> Decoder::decode(VTRef<BitMatrixParser> parser)
{
    VTRef<FormatInformation> formatInfo = parser->readFormatInformation();
    if (!formatInfo)
        return VTRef<DecoderResult>();
    QRVersion* version = parser->readVersion();
    if (!version)
        return VTRef<DecoderResult>();
    const ErrorCorrectionLevel& level = formatInfo->getErrorCorrectionLevel();
    return decodeCodewords(parser->readCodewords(), version, level, &DecodedBitStreamParser::decode);
}

bool Decoder::decodeMirrored(const VTRef<BitMatrixParser>& parser, VTRef<DecoderResult>& result)
{
    parser->setMirror(true);
    if (!parser->readFormatInformation() || !parser->readVersion())
        return false;
    parser->mirror();
    result = decode(parser);
    return true;
}

VTRef<DecoderResult> Decoder::decode(const VTRef<BitMatrix>& bits, bool skipVersionInfo)
{
    VTRef<BitMatrixParser> parser = BitMatrixParser::createBitMatrixParser(bits, m_isQRM1, skipVersionInfo);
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
            if (m_isQRM1)
                parser->setQRM1(true);
            if (m_isWholeImage) {
                parser->remask();
                return VTRef<DecoderResult>();
            }
            if (!parser->remask())
                return VTRef<DecoderResult>();
            if (!decodeMirrored(parser, result))
                return VTRef<DecoderResult>();
        }
        break;
    default:
        return VTRef<DecoderResult>();
    }

    m_isQRM1 = parser->isQRM1();
    parser->remask();
    if (result)
        result->setIsMirrored(parser->isMirror());
    return result;
}

bool Decoder::formatVersionReadable(const VTRef<BitMatrix>& bits) const
{
    VTRef<BitMatrixParser> parser = BitMatrixParser::createBitMatrixParser(bits, m_isQRM1, false);
    if (!parser)
        return false;
    // The readings decode tries, in its order, each with the model it
    // starts from (a format reading may fall back from model 1).
    const bool asPrinted = m_mirrorMode == MM_NORMAL || m_mirrorMode == MM_BOTH;
    const bool asMirror = m_mirrorMode == MM_MIRROR || (m_mirrorMode == MM_BOTH && !m_isWholeImage);
    if (asPrinted && parser->readFormatInformation() && parser->readVersion())
        return true;
    if (!asMirror)
        return false;
    parser->setQRM1(m_isQRM1);
    parser->setMirror(true);
    return parser->readFormatInformation() && parser->readVersion();
}

void decodeQRCode(MirrorMode mode, const VTRef<BitMatrix>& bits, VTRef<DecoderResult>& result)
{
    Decoder decoder(mode, false);
    result = decoder.decode(bits, false);
}

}  // namespace qrcode
}  // namespace zxing
