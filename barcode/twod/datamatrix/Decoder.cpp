/*
 * Turns a module grid into a DecoderResult in stages: the parser yields version and codewords,
 * DataBlock splits them into blocks, Reed-Solomon repairs the blocks, and the data bytes are
 * interleaved again for the bit stream parser. decode settles the orientation and runs decodeOnce
 * once or twice; the Pass value tells it whether a mirrored second reading is worth trying. Array
 * handles share their bytes, so a correction made inside correctErrors shows up in the caller's
 * block.
 */
#include "twod/datamatrix/Decoder.h"

#include <vector>

#include "twod/common/GenericGF.h"
#include "twod/datamatrix/BitMatrixParser.h"
#include "twod/datamatrix/DataBlock.h"
#include "twod/datamatrix/DecodedBitStreamParser.h"

namespace zxing {
namespace datamatrix {

using veltrosan::MakeRef;
using veltrosan::VTArrayRef;
using veltrosan::VTObjectBase;
using veltrosan::VTRef;

namespace {
constexpr int kLargestVersion = 24;
constexpr int kLargestBlockCount = 10;
}  // namespace

Decoder::Decoder(int mirrorMode) : m_rsDecoder(GenericGF::DATA_MATRIX_FIELD), m_mirrorMode(mirrorMode) {}

// Repairs a copy, so on failure the caller's bytes and errorsCorrected stay as they were. On
// success only the data part is written back; the check codewords keep the values read from the
// grid, which decodeOnce relies on when a later block borrows them.
bool Decoder::correctErrors(VTArrayRef<std::uint8_t> codewordBytes, int numDataCodewords, int& errorsCorrected)
{
    const int numCodewords = codewordBytes.size();
    if (numDataCodewords < 0 || numDataCodewords > numCodewords)
        return false;
    VTArrayRef<int> codewords(numCodewords);
    for (int i = 0; i < numCodewords; ++i)
        codewords[i] = codewordBytes[i];
    int corrected = 0;
    if (!m_rsDecoder.decode(codewords, numCodewords - numDataCodewords, &corrected))
        return false;
    for (int i = 0; i < numDataCodewords; ++i)
        codewordBytes[i] = static_cast<std::uint8_t>(codewords[i]);
    errorsCorrected = corrected;
    return true;
}

VTRef<DecoderResult> Decoder::decode(VTRef<BitMatrix> bits)
{
    if (!bits)
        return nullptr;
    BitMatrixParser parser(bits);
    bool retryAllowed = false;
    // MM_NORMAL and MM_MIRROR fix one orientation. MM_BOTH and unlisted modes get a second,
    // mirrored reading when a valid upright grid fails in block 0.
    switch (m_mirrorMode) {
    case MM_MIRROR:
        parser.SetMirror(true);
        break;
    case MM_BOTH:
        // A grid that fits no size as printed (a transposed rectangle) can
        // only be a mirror image.
        if (parser.isInvalid())
            parser.SetMirror(true);
        else
            retryAllowed = true;
        break;
    case MM_NORMAL:
        break;
    default:
        retryAllowed = true;
        break;
    }
    if (parser.isInvalid())
        return nullptr;

    VTRef<DecoderResult> result;
    Pass pass = decodeOnce(parser, retryAllowed, result);
    if (pass == Pass::RetryMirrored && retryAllowed) {
        parser.SetMirror(true);
        if (parser.isInvalid())
            return nullptr;
        // The second pass gets retryAllowed false, so it cannot ask for yet another reading.
        pass = decodeOnce(parser, false, result);
    }
    return pass == Pass::Decoded ? result : VTRef<DecoderResult>();
}

Decoder::Pass Decoder::decodeOnce(BitMatrixParser& parser, bool retryAllowed, VTRef<DecoderResult>& result)
{
    VTRef<DMVersion> version = parser.getVersion();
    if (!version)
        return Pass::Failed;
    VTArrayRef<std::uint8_t> codewords = parser.readCodewords();
    if (!codewords || codewords.size() == 0)
        return Pass::Failed;
    std::vector<VTRef<DataBlock>> blocks = DataBlock::getDataBlocks(codewords, version.get());
    if (blocks.empty())
        return Pass::Failed;

    const int blockCount = static_cast<int>(blocks.size());
    int totalData = 0;
    for (const VTRef<DataBlock>& block : blocks)
        totalData += block->getNumDataCodewords();
    VTArrayRef<std::uint8_t> resultBytes(totalData);
    const bool largest = version->getVersionNumber() == kLargestVersion && blockCount == kLargestBlockCount;
    bool alternative = false;
    int errorsTotal = 0;
    int codewordsTotal = 0;

    for (int i = 0; i < blockCount; ++i) {
        VTArrayRef<std::uint8_t> blockBytes = blocks[i]->getCodewords();
        const int numData = blocks[i]->getNumDataCodewords();
        codewordsTotal += blockBytes.size();
        int errors = 0;
        bool corrected = false;
        if (!alternative)
            corrected = correctErrors(blockBytes, numData, errors);
        if (!corrected) {
            // Block 0 decides both orientation and pairing. Once it has passed as read, a failure
            // in a later block ends the decode without trying the mirror image or the other
            // pairing.
            if (i > 0 && !alternative)
                return Pass::Failed;
            if (!largest)
                return retryAllowed ? Pass::RetryMirrored : Pass::Failed;
            // The 144 x 144 check codewords may follow the rotated block
            // order: pair block i's data with block i + 2's check words.
            VTArrayRef<std::uint8_t> partner = blocks[(i + 2) % blockCount]->getCodewords();
            // The partner index wraps round: with 10 blocks, blocks 8 and 9 take the check words
            // of blocks 0 and 1. Those are still as read, since only data bytes were overwritten.
            const int partnerData = blocks[(i + 2) % blockCount]->getNumDataCodewords();
            VTArrayRef<std::uint8_t> paired(blockBytes.size());
            for (int k = 0; k < numData; ++k)
                paired[k] = blockBytes[k];
            for (int k = numData; k < blockBytes.size(); ++k) {
                // The two blocks may differ in data length, so check words are matched by their
                // offset after the data: with 155 data bytes here and 156 in the partner, k = 155
                // reads partner[156].
                const int from = partnerData + (k - numData);
                paired[k] = from < partner.size() ? partner[from] : 0;
            }
            if (!correctErrors(paired, numData, errors)) {
                if (i > 0 || !retryAllowed)
                    return Pass::Failed;
                return Pass::RetryMirrored;
            }
            for (int k = 0; k < numData; ++k)
                blockBytes[k] = paired[k];
            alternative = true;
        }
        errorsTotal += errors;
        // Restores the interleaved order: with 10 blocks, byte 2 of block 3 goes to index 2 * 10 +
        // 3 = 23.
        for (int j = 0; j < numData; ++j)
            resultBytes[j * blockCount + i] = blockBytes[j];
    }

    VTRef<DecoderResult> decoded = DecodedBitStreamParser::decode(resultBytes);
    if (!decoded)
        return Pass::Failed;
    decoded->setCodewordsNum(codewordsTotal);
    decoded->setErrorsCorrected(errorsTotal);
    decoded->setDataMatrixVersion(VTRef<VTObjectBase>(version.get()));
    decoded->setIsMirrored(parser.isMirrored());
    result = decoded;
    return Pass::Decoded;
}

}  // namespace datamatrix
}  // namespace zxing
