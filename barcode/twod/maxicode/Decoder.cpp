#include "twod/maxicode/Decoder.h"

#include "twod/common/GenericGF.h"
#include "twod/maxicode/BitMatrixParser.h"
#include "twod/maxicode/DecodedBitStreamParser.h"

namespace zxing {
namespace maxicode {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

namespace {
constexpr int kPrimaryData = 10;
constexpr int kPrimaryCheck = 10;
constexpr int kSecondaryStart = kPrimaryData + kPrimaryCheck;
}  // namespace

Decoder::Decoder(int mirrorMode) : m_rsDecoder(GenericGF::MAXICODE_FIELD_64), m_mirrorMode(mirrorMode) {}

bool Decoder::correctErrors(VTArrayRef<std::uint8_t> codewords, int start, int dataCodewords, int ecCodewords, int part,
                            int& errorsCorrected)
{
    const int total = dataCodewords + ecCodewords;
    if (start < 0 || start + total > codewords.size())
        return false;
    const int divisor = part == 0 ? 1 : 2;
    const int first = part == 2 ? 1 : 0;
    int count = 0;
    for (int i = first; i < total; i += divisor)
        ++count;
    VTArrayRef<int> block(count);
    for (int i = first, k = 0; i < total; i += divisor, ++k)
        block[k] = codewords[start + i];
    int corrected = 0;
    if (!m_rsDecoder.decode(block, ecCodewords / divisor, &corrected))
        return false;
    for (int i = first, k = 0; i < dataCodewords; i += divisor, ++k)
        codewords[start + i] = static_cast<std::uint8_t>(block[k]);
    errorsCorrected = corrected;
    return true;
}

VTRef<DecoderResult> Decoder::decode(VTRef<BitMatrix> bits)
{
    BitMatrixParser parser(bits);
    VTArrayRef<std::uint8_t> codewords = parser.readCodewords();
    if (!codewords)
        return nullptr;
    int errors = 0;
    int total = 0;
    if (!correctErrors(codewords, 0, kPrimaryData, kPrimaryCheck, 0, errors))
        return nullptr;
    total += errors;

    const int mode = codewords[0] & 0x0F;
    int secondaryData = 0;
    int secondaryCheck = 0;
    switch (mode) {
    case 2:
    case 3:
    case 4:
        secondaryData = 84;
        secondaryCheck = 40;
        break;
    case 5:
        secondaryData = 68;
        secondaryCheck = 56;
        break;
    default:
        return nullptr;
    }
    for (int part = 1; part <= 2; ++part) {
        errors = 0;
        if (!correctErrors(codewords, kSecondaryStart, secondaryData, secondaryCheck, part, errors))
            return nullptr;
        total += errors;
    }

    const int dataCount = kPrimaryData + secondaryData;
    VTArrayRef<std::uint8_t> datawords(dataCount);
    for (int i = 0; i < kPrimaryData; ++i)
        datawords[i] = codewords[i];
    for (int i = 0; i < secondaryData; ++i)
        datawords[kPrimaryData + i] = codewords[kSecondaryStart + i];

    VTRef<DecoderResult> result = DecodedBitStreamParser::decode(datawords, mode);
    if (!result)
        return nullptr;
    result->setDataCodewordsNum(dataCount);
    result->setCodewordsNum(BitMatrixParser::kCodewords);
    result->setErrorsCorrected(total);
    return result;
}

void MaxiCodeDecode(VTRef<BitMatrix> bits, VTRef<DecoderResult>& result)
{
    Decoder decoder(MM_NORMAL);
    result = decoder.decode(bits);
}

}  // namespace maxicode
}  // namespace zxing
