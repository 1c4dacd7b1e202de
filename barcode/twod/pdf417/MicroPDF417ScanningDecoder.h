/*
 * Declares the decoding of MicroPDF417 as static functions without state of their own: everything
 * passes through the arguments. decode is the usual way in, and the functions after it are its
 * later stages in the order they run. The codeword list is input and output along that chain, row
 * by row, as pairs of value and sampled pattern.
 */
#pragma once

#include <vector>

#include "ostrune/VTRef.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/ResultPoint.h"
#include "falvex/AmbiguousIndexValuesInfo.h"
#include "twod/pdf417/BarcodeValue.h"
#include "twod/pdf417/DecodeUnitSettings.h"
#include "twod/pdf417/DetectionResult.h"
#include "twod/pdf417/PDF417DecodeInfo.h"

namespace zxing {
namespace pdf417 {

// Decodes the detection result of a MicroPDF417 symbol.
class MicroPDF417ScanningDecoder {
public:
    using Points = std::vector<veltrosan::VTRef<ResultPoint>>;
    using Matrix = std::vector<BarcodeValue*>;

    // Returns null without a detection result or decodeInfo. points takes no part in the decoding.
    // A request to stop is looked at only when both decodeSettings and imageParameters are given,
    // and then also ends in null.
    static veltrosan::VTRef<DecoderResult> decode(const Points& points,
                                                  const veltrosan::VTRef<DetectionResult>& detectionResult,
                                                  CodewordList& codewords,
                                                  const veltrosan::VTRef<PDF417DecodeInfo>& decodeInfo,
                                                  CImageParameters* imageParameters,
                                                  const DecodeUnitSettings* decodeSettings, veltrosan::VTContourImg* contourImage);
    // columnCount counts the two outer row address columns and the slots.
    static veltrosan::VTRef<DecoderResult> createDecoderResult(PDF417DecodeInfo& decodeInfo, CodewordList& codewords,
                                                               int rowCount, int columnCount, int numECCodewords,
                                                               const DecodeUnitSettings* decodeSettings,
                                                               const veltrosan::VTRef<DetectionResult>* detectionResult,
                                                               Matrix* matrix, CImageParameters* imageParameters,
                                                               veltrosan::VTContourImg* contourImage, bool isComposite);
    // codewords must already hold the first candidate of each read cell, and erasures and
    // ambiguousIndexes are positions in that list. A maxAmbiguity below 1 rules out the search, so
    // just one try is made.
    static veltrosan::VTRef<DecoderResult> createDecoderResultFromAmbiguousValues(
        int numECCodewords, int maxAmbiguity, CodewordList& codewords, const std::vector<int>& erasures,
        const std::vector<int>& ambiguousIndexes, const std::vector<veltrosan::AmbiguousIndexValuesInfo>& ambiguousInfos,
        const DecodeUnitSettings* decodeSettings, CImageParameters* imageParameters, veltrosan::VTContourImg* contourImage,
        bool isComposite, bool reserved);
    // The check codewords are part of the list, so numECCodewords must be smaller than its length.
    // The list changes only when a result is returned.
    static veltrosan::VTRef<DecoderResult> decodeCodewords(CodewordList& codewords, int numECCodewords,
                                                           const std::vector<int>& erasures, bool isComposite,
                                                           bool reserved);
};

}  // namespace pdf417
}  // namespace zxing

// Plain entries for the reader's table of decoder entry points.
void MicroPdf417Decode(veltrosan::VTRef<zxing::DecoderResult>& result, const zxing::pdf417::MicroPDF417ScanningDecoder::Points& points,
                       const veltrosan::VTRef<zxing::pdf417::DetectionResult>& detectionResult,
                       const veltrosan::VTRef<zxing::PDF417DecodeInfo>& decodeInfo, CImageParameters* imageParameters,
                       const veltrosan::kjq::DecodeUnitSettings* decodeSettings, veltrosan::VTContourImg* contourImage);
// result is replaced in every case, by null on failure. After a success codewords holds the
// corrected values.
void decodeMicroPDF417(const zxing::pdf417::MicroPDF417ScanningDecoder::Points& points,
                       const veltrosan::VTRef<zxing::pdf417::DetectionResult>& detectionResult,
                       zxing::pdf417::CodewordList& codewords, const veltrosan::VTRef<zxing::PDF417DecodeInfo>& decodeInfo,
                       CImageParameters* imageParameters, const veltrosan::kjq::DecodeUnitSettings* decodeSettings,
                       veltrosan::VTContourImg* contourImage, veltrosan::VTRef<zxing::DecoderResult>& result);
