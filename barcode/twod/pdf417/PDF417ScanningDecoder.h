/*
 * Declares the path from sampled codeword votes to decoded text. decode takes a detection result
 * with its image and corner points; createDecoderResult is the lower entry, which can also run on
 * a bare vote matrix. The steps below them share one CodewordList, passed by reference from stage
 * to stage. All methods are static and the class has no fields, so whatever a run keeps lives in
 * its arguments.
 */
#pragma once

#include <utility>
#include <vector>

#include "ostrune/VTRef.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/ResultPoint.h"
#include "falvex/AmbiguousIndexValuesInfo.h"
#include "twod/pdf417/BarcodeValue.h"
#include "falvex/VTMatrix.h"
#include "twod/pdf417/DecodeUnitSettings.h"
#include "twod/pdf417/DetectionResult.h"
#include "twod/pdf417/PDF417DecodeInfo.h"

namespace zxing {
namespace pdf417 {

// Votes the codewords of a detection result into a matrix, corrects and
// parses them, trying other readings of ambiguous codewords on failure.
class PDF417ScanningDecoder {
public:
    using Points = std::vector<veltrosan::VTRef<ResultPoint>>;
    // Row pointers into rowCount x columnCount vote cells.
    using Matrix = std::vector<BarcodeValue*>;

    // The bench passes null for the settings, the image parameters and the contour image, and in
    // one call for the image too.
    static veltrosan::VTRef<DecoderResult>
    decode(const veltrosan::VTRef<veltrosan::VTMatrix>& image, const Points& points,
           const veltrosan::VTRef<DetectionResult>& detectionResult, CodewordList& codewords,
           const veltrosan::VTRef<PDF417DecodeInfo>& decodeInfo, CImageParameters* imageParameters,
           const DecodeUnitSettings* decodeSettings, veltrosan::VTContourImg* contourImage);

    // Votes come from detectionResult when given, else from matrix.
    static veltrosan::VTRef<DecoderResult> createDecoderResult(
        const veltrosan::VTRef<veltrosan::VTMatrix>& image, PDF417DecodeInfo& decodeInfo, CodewordList& codewords,
        int rowCount, int columnCount, int ecLevel, const DecodeUnitSettings* decodeSettings, int sampledRows,
        const veltrosan::VTRef<DetectionResult>* detectionResult, Matrix* matrix, CImageParameters* imageParameters,
        veltrosan::VTContourImg* contourImage, bool isComposite, const std::vector<std::vector<float>>* moduleWidths);

    // The rows are bare pointers that own nothing. The cells they point into must outlive them and
    // must not be reallocated while the rows are in use.
    static bool createBarcodeMatrix(DetectionResult& detectionResult, Matrix& matrixRows,
                                    std::vector<BarcodeValue>& matrixStore, const DecodeUnitSettings* decodeSettings);
    static bool adjustCodewordCount(DetectionResult& detectionResult, Matrix& matrix);
    // Takes the number of check codewords, not the level: for level 3 that is 16.
    static bool verifyCodewordCount(CodewordList& codewords, int numECCodewords);
    // The return value tells success; the number of corrections comes back separately through
    // errorsCorrected.
    static bool correctErrors(CodewordList& codewords, const std::vector<int>& erasures, int numECCodewords,
                              int& errorsCorrected);
    // Unlike correctErrors, this takes the level, which getNumberOfECCodeWords turns into a count.
    static veltrosan::VTRef<DecoderResult> decodeCodewords(CodewordList& codewords, int ecLevel,
                                                           const std::vector<int>& erasures, bool isComposite);
    static veltrosan::VTRef<DecoderResult> createDecoderResultFromAmbiguousValues(
        int ecLevel, int maxAmbiguity, CodewordList& codewords, const std::vector<int>& erasures,
        const std::vector<int>& ambiguousIndexes, const std::vector<veltrosan::AmbiguousIndexValuesInfo>& ambiguousInfos,
        const DecodeUnitSettings* decodeSettings, CImageParameters* imageParameters, veltrosan::VTContourImg* contourImage,
        bool isComposite);
    // Each level doubles the count: level 0 gives 2, level 5 gives 64, level 8 gives 512. The
    // level must not be negative, as it is a shift count.
    static int getNumberOfECCodeWords(int ecLevel) { return 2 << ecLevel; }
    static void getUnpackedVector8(const std::vector<float>& widths, std::vector<int>& out, float factor);
};

// Plain entry: the result (null on failure) goes into the last argument.
void decodePDF417(const veltrosan::VTRef<veltrosan::VTMatrix>& image, const PDF417ScanningDecoder::Points& points,
                  const veltrosan::VTRef<DetectionResult>& detectionResult, CodewordList& codewords,
                  const veltrosan::VTRef<PDF417DecodeInfo>& decodeInfo, CImageParameters* imageParameters,
                  const DecodeUnitSettings* decodeSettings, veltrosan::VTContourImg* contourImage,
                  veltrosan::VTRef<DecoderResult>& result);

}  // namespace pdf417
}  // namespace zxing
