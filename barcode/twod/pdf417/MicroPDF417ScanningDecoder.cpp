/*
 * Turns the sampled cells of a MicroPDF417 symbol into a decoder result. decode takes the sizes
 * from the detection result, createDecoderResult flattens the cells row by row into codewords,
 * erasures and ambiguous positions, and the step after it tries the first candidates before it
 * searches the others. Each try ends in decodeCodewords, which corrects errors on a copy and
 * parses what comes out. Null stands for failure at every stage.
 */
#include "twod/pdf417/MicroPDF417ScanningDecoder.h"

#include <algorithm>

#include "twod/pdf417/AmbiguousCodewordSearch.h"
#include "twod/pdf417/DecodedBitStreamParser.h"
#include "twod/pdf417/PDF417ScanningDecoder.h"

namespace zxing {
namespace pdf417 {

using veltrosan::AmbiguousIndexValuesInfo;
using veltrosan::VTRef;

VTRef<DecoderResult> MicroPDF417ScanningDecoder::decode(const Points&, const VTRef<DetectionResult>& detectionResult,
                                                        CodewordList& codewords,
                                                        const VTRef<PDF417DecodeInfo>& decodeInfo,
                                                        CImageParameters* imageParameters,
                                                        const DecodeUnitSettings* decodeSettings,
                                                        veltrosan::VTContourImg* contourImage)
{
    if (!detectionResult || !decodeInfo)
        return nullptr;
    // Two columns are added for the outer row address columns. The detection result's EC level is
    // used here as the number of check codewords itself.
    return createDecoderResult(*decodeInfo, codewords, detectionResult->getBarcodeRowCount(),
                               detectionResult->getBarcodeColumnCount() + 2, detectionResult->getBarcodeECLevel(),
                               decodeSettings, &detectionResult, nullptr, imageParameters, contourImage,
                               detectionResult->getIsCompositeSymbol());
}

VTRef<DecoderResult> MicroPDF417ScanningDecoder::createDecoderResult(
    PDF417DecodeInfo& decodeInfo, CodewordList& codewords, int rowCount, int columnCount, int numECCodewords,
    const DecodeUnitSettings* decodeSettings, const VTRef<DetectionResult>* detectionResult, Matrix* matrix,
    CImageParameters* imageParameters, veltrosan::VTContourImg* contourImage, bool isComposite)
{
    // Both locals sit at function scope because matrix may point at ownRows, a list of raw row
    // pointers, until the loop below ends. A detection result takes precedence over a matrix
    // passed in.
    Matrix ownRows;
    std::vector<BarcodeValue> ownStore;
    if (detectionResult && *detectionResult) {
        if (!PDF417ScanningDecoder::createBarcodeMatrix(**detectionResult, ownRows, ownStore, decodeSettings))
            return nullptr;
        matrix = &ownRows;
    }
    // Only the slot counts of real symbols: 1, 2, 4 or 5 (with a centre
    // row address column in the last two).
    const int slots = columnCount - 2;
    if (!matrix || rowCount < 1 || static_cast<int>(matrix->size()) < rowCount ||
        (slots != 1 && slots != 2 && slots != 4 && slots != 5))
        return nullptr;
    // The centre row address column holds no data. With 4 slots columnCount is 6 and the centre 2,
    // leaving data in columns 1, 3 and 4; with 5 slots they are 7 and 3, leaving 1, 2, 4 and 5.
    // The -1 matches no column.
    const int centre = columnCount > 4 ? columnCount - 4 : -1;
    const int dataColumns = columnCount <= 4 ? columnCount - 2 : columnCount - 3;
    // The caller's list is overwritten here, even if decoding fails later. A cell without a
    // reading keeps value 0 and pattern 0.
    codewords.assign(static_cast<std::size_t>(rowCount * dataColumns), {0, 0});
    decodeInfo.allocate(rowCount, columnCount);
    std::vector<int> erasures;
    std::vector<int> ambiguousIndexes;
    std::vector<AmbiguousIndexValuesInfo> infos;
    int maxAmbiguity = 0;
    int k = 0;
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 1; column <= columnCount - 2; ++column) {
            if (column == centre)
                continue;
            if (decodeSettings && imageParameters && StopRequested(decodeSettings))
                return nullptr;
            BarcodeValue& cell = (*matrix)[static_cast<std::size_t>(row)][column];
            // Candidates are written straight into decodeInfo, under the matrix's own row and
            // column, and so remain available to the caller after the return.
            CandidateList& candidates = decodeInfo.candidateRows[row][column];
            candidates.clear();
            cell.getValue(&candidates, nullptr);
            if (candidates.empty()) {
                erasures.push_back(k);
            } else {
                codewords[static_cast<std::size_t>(k)] = {candidates[0].first, candidates[0].second.second};
                if (candidates.size() > 1)
                    AmbiguousCodewordSearch::addAmbiguous(candidates, k, ambiguousIndexes, infos, maxAmbiguity);
            }
            // Moves on for an unread cell too, or every later codeword would slip one place; the
            // centre column is skipped before it gets here.
            ++k;
        }
    }
    // Only infos is reordered. ambiguousIndexes keeps the order the loop gave it, so equal
    // positions in the two need not mean the same codeword.
    std::sort(infos.begin(), infos.end(), veltrosan::CmpByAmbiguousIndexValuesInfoConfidenceLargeToSmall);
    return createDecoderResultFromAmbiguousValues(numECCodewords, maxAmbiguity - 1, codewords, erasures,
                                                  ambiguousIndexes, infos, decodeSettings, imageParameters,
                                                  contourImage, isComposite, false);
}

VTRef<DecoderResult> MicroPDF417ScanningDecoder::createDecoderResultFromAmbiguousValues(
    int numECCodewords, int maxAmbiguity, CodewordList& codewords, const std::vector<int>& erasures,
    const std::vector<int>& ambiguousIndexes, const std::vector<AmbiguousIndexValuesInfo>& ambiguousInfos,
    const DecodeUnitSettings* decodeSettings, CImageParameters* imageParameters, veltrosan::VTContourImg*, bool isComposite,
    bool reserved)
{
    // Two check codewords must be left over after the erasures: with 7 check codewords, 5 unread
    // cells pass and 6 do not. The second test demands at least one data codeword.
    if (static_cast<int>(erasures.size()) > numECCodewords - 2 || numECCodewords >= static_cast<int>(codewords.size()))
        return nullptr;
    if (decodeSettings && imageParameters && StopRequested(decodeSettings))
        return nullptr;
    VTRef<DecoderResult> result = decodeCodewords(codewords, numECCodewords, erasures, isComposite, reserved);
    if (result || ambiguousIndexes.empty() || maxAmbiguity < 1)
        return result;
    // The lambda holds codewords by reference, so each call decodes what the list contains at that
    // moment.
    return AmbiguousCodewordSearch::run(
        maxAmbiguity, codewords, ambiguousIndexes, ambiguousInfos, decodeSettings,
        [&]() { return decodeCodewords(codewords, numECCodewords, erasures, isComposite, reserved); });
}

VTRef<DecoderResult> MicroPDF417ScanningDecoder::decodeCodewords(CodewordList& codewords, int numECCodewords,
                                                                 const std::vector<int>& erasures, bool isComposite,
                                                                 bool reserved)
{
    const int length = static_cast<int>(codewords.size());
    if (length == 0 || numECCodewords >= length)
        return nullptr;
    // Correction works on a copy, so a failed try leaves codewords as it was for the next one;
    // only a full success writes the corrected list back.
    CodewordList working = codewords;
    int errorsCorrected = 0;
    if (!PDF417ScanningDecoder::correctErrors(working, erasures, numECCodewords, errorsCorrected))
        return nullptr;
    // Two check codewords stay for detection, as with erasures alone: a
    // correction that spends them has nothing left to tell it is wrong.
    const int erased = static_cast<int>(erasures.size());
    // errorsCorrected is taken to include the erasures, and each correction beyond them costs two
    // check codewords. With 7 check codewords and 1 erasure, 3 corrections cost 1 + 2 * 2 = 5 and
    // pass, while 4 cost 7 and are refused.
    if (erased + 2 * std::max(0, errorsCorrected - erased) > numECCodewords - 2)
        return nullptr;
    VTRef<DecoderResult> result = DecodedBitStreamParser::decode(working, numECCodewords, length - numECCodewords,
                                                                 true, isComposite, reserved);
    if (!result)
        return nullptr;
    codewords = working;
    result->setCodewordsNum(length);
    result->setErrorsCorrected(errorsCorrected);
    result->setErasures(static_cast<int>(erasures.size()));
    result->setDataCodewordsNum(length - numECCodewords);
    return result;
}

}  // namespace pdf417
}  // namespace zxing

void MicroPdf417Decode(veltrosan::VTRef<zxing::DecoderResult>& result, const zxing::pdf417::MicroPDF417ScanningDecoder::Points& points,
                       const veltrosan::VTRef<zxing::pdf417::DetectionResult>& detectionResult,
                       const veltrosan::VTRef<zxing::PDF417DecodeInfo>& decodeInfo, CImageParameters* imageParameters,
                       const veltrosan::kjq::DecodeUnitSettings* decodeSettings, veltrosan::VTContourImg* contourImage)
{
    // The list is local, so this entry gives the caller the result and decodeInfo's candidates but
    // not the codewords.
    zxing::pdf417::CodewordList codewords;
    result = zxing::pdf417::MicroPDF417ScanningDecoder::decode(points, detectionResult, codewords, decodeInfo,
                                                               imageParameters, decodeSettings, contourImage);
}

void decodeMicroPDF417(const zxing::pdf417::MicroPDF417ScanningDecoder::Points& points,
                       const veltrosan::VTRef<zxing::pdf417::DetectionResult>& detectionResult,
                       zxing::pdf417::CodewordList& codewords, const veltrosan::VTRef<zxing::PDF417DecodeInfo>& decodeInfo,
                       CImageParameters* imageParameters, const veltrosan::kjq::DecodeUnitSettings* decodeSettings,
                       veltrosan::VTContourImg* contourImage, veltrosan::VTRef<zxing::DecoderResult>& result)
{
    result = zxing::pdf417::MicroPDF417ScanningDecoder::decode(points, detectionResult, codewords, decodeInfo,
                                                               imageParameters, decodeSettings, contourImage);
}
