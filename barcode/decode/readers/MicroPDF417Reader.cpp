/*
 * Finds MicroPDF417 symbols with the module table's sampling entry, gives each detection its list
 * of corner points, and runs the scanning decoder on each pair. Decoded then turns a success into
 * a result, with its corners moved back into the caller's image if the detector searched a turned
 * copy. The steps depend on their order: the row numbers must be settled before the decoder runs,
 * and the decoder must have filled the codewords and the info record before the result's bit
 * matrix is generated from them. decodeVTMatrix is a thin wrapper that keeps the first result.
 */
#include "decode/readers/MicroPDF417Reader.h"

#include <algorithm>

#include "api/KJQModuleLoader.h"
#include "api/KJQ_CodeArea.h"
#include "decode/readers/PDF417ResultGeometry.h"
#include "decode/readers/ReaderResults.h"
#include "sections/ConnectBlockLocators.h"
#include "ostrune/MathUtils.h"
#include "twod/common/GetFinalScore.h"
#include "twod/pdf417/MicroPDF417Common.h"
#include "twod/pdf417/MicroPDF417ScanningDecoder.h"

namespace veltrosan {
namespace kjq {

namespace {

using zxing::pdf417::DetectionResult;
using Points = zxing::pdf417::PDF417DetectorResult::Points;

// The points come by value because the loop replaces entries; the caller's list stays in the
// detector's frame. A null turned means the symbol was searched as it lies.
VTRef<zxing::Result> Decoded(const zxing::DecoderResult& decoded, DetectionResult& detection, Points points,
                             zxing::PDF417DecodeInfo& info, const zxing::pdf417::CodewordList& codewords,
                             const VTMatrix* turned)
{
    if (turned)
        for (VTRef<zxing::ResultPoint>& p : points)
            if (p) {
                // The turned copy's own size is passed, since the coordinates refer to that copy.
                // They are cut to whole pixels first.
                const VTPoint_<int> q = UnturnedPoint(static_cast<int>(p->getX()), static_cast<int>(p->getY()),
                                                      turned->cols(), turned->rows());
                p = MakeRef<zxing::ResultPoint>(q.x, q.y);
            }
    // The micro detector's corners run clockwise from the symbol's top-left.
    const int width = std::max(PointDistance(points, 0, 1), PointDistance(points, 3, 2));
    // The longer of two opposite edges counts. PointDistance gives 0 for an absent corner, so with
    // one corner missing the other edge still supplies the height.
    const int height = std::max(PointDistance(points, 0, 3), PointDistance(points, 1, 2));
    // The mean codeword width divided by the 17 modules of a codeword: widths 32 and 36 give 68 /
    // 34 = 2 pixels per module.
    const float moduleWidth =
        static_cast<float>(detection.getMinCodewordWidth() + detection.getMaxCodewordWidth()) / 34.0f;
    auto result = MakeRef<zxing::Result>(decoded.getText(), decoded.getRawBytes(), decoded.getFullBytes(), points,
                                         BF_MICRO_PDF417, MathUtils::round(moduleWidth), width, height, 0);
    result->setEcLevel(LevelDigit(decoded.getECLevel()));

    result->setConfScore(zxing::GetFinalScore(
        MicroPDF417Reader::BaseScore(decoded.getCodewordsNum(), decoded.getDataCodewordsNum()),
        CorrectedSamplerScore(detection.getScore(), decoded), 0.4f, 0.6f, 70.0f, 0.0f));
    // Needs the candidate rows and codewords that the decoder filled in, so it can only run after
    // a successful decode.
    result->setSamplingResult(zxing::pdf417::MicroPDF417Common::GenBitMatrixByCodewords(
        &detection, info.candidateRows, codewords, detection.getBarcodeColumnCount(), detection.getBarcodeRowCount(),
        detection.getBarcodeECLevel(), detection.getRapStartNumbers()));
    result->setIsCompositeCode(decoded.getIsComposite());
    return result;
}

}  // namespace

// The sampler factory is accepted but not kept; MultiFormatReader makes its readers with one
// common argument list.
MicroPDF417Reader::MicroPDF417Reader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                     const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                                     const ReaderSamplerFactory&)
    : Reader(imageParameters, settings, codeArea, contourImage)
{
}

float MicroPDF417Reader::BaseScore(int codewords, int dataCodewords)
{
    // Guards the division below.
    if (codewords <= 0)
        return 0.0f;
    // With 25 codewords, 18 of them data, the share is 0.28 and the score 100; with 50 codewords,
    // 18 of them data, it is 0.64 and the score 80.
    const float ecShare = static_cast<float>(codewords - dataCodewords) / static_cast<float>(codewords);
    return 100.0f - (ecShare - 0.28f) / 0.36f * 20.0f;
}

std::vector<VTRef<zxing::Result>> MicroPDF417Reader::decode(const VTRef<VTMatrix>& binaryImage,
                                                            const CImageParameters* imageParameters,
                                                            const DecodeUnitSettings* settings,
                                                            VTContourImg* contourImage, const KJQ_CodeArea* codeArea,
                                                            bool detectorFlag)
{
    std::vector<VTRef<zxing::Result>> results;
    if (!binaryImage || binaryImage->empty())
        return results;
    // The detector leaves the attempt's image as it is (a turned symbol is
    // searched in a copy of its own), so the image is read where it lies.
    const VTRef<VTMatrix>& image = binaryImage;
    auto* params = const_cast<CImageParameters*>(imageParameters);
    std::vector<VTRef<DetectionResult>> detections;
    entry::ObjectRef found;
    VTRef<zxing::PDF417DecodeInfo> info;
    // Init comes before the table's entry is called, on every decode of a non-empty image.
    KJQModuleLoader::m_Instance.Init();
    // The table takes the zone as its other entries do; sampling only reads it.
    KJQModuleLoader::m_Instance.KJQ_MicroPdf417Sampling(detections, found, image.get(), params, settings,
                                                        contourImage, const_cast<KJQ_CodeArea*>(codeArea),
                                                        detectorFlag, info, codeArea && codeArea->isCompositeComponent);
    // The table hands back a general object reference; a null one or one of another type leaves
    // detector null and ends in an empty list.
    auto* detector = dynamic_cast<zxing::pdf417::PDF417DetectorResult*>(found.get());
    if (!detector || detections.empty())
        return results;

    // Four points are enough for a micro symbol, whose corners are points 0 to 3. The returned
    // lists match the detections by index, which the loop relies on.
    const std::vector<Points> pointLists = PointsPerDetection(*detector, detections, 4);
    // Its size is what turns the corners back; without bits of its own the detector worked on the
    // given image.
    const VTRef<VTMatrix> searched = detector->getBits() ? detector->getBits() : image;
    for (std::size_t i = 0; i < detections.size(); ++i) {
        // The decoder fills a record of its own per symbol.
        auto own = MakeRef<zxing::PDF417DecodeInfo>();
        // Row numbers are repaired before the codewords are voted.
        detections[i]->getDetectionResultColumns();
        zxing::pdf417::CodewordList codewords;
        VTRef<zxing::DecoderResult> decoded = zxing::pdf417::MicroPDF417ScanningDecoder::decode(
            pointLists[i], detections[i], codewords, own, params, settings, contourImage);
        // A symbol that fails adds no entry, so an index into results need not equal the index of
        // the detection.
        if (decoded)
            results.push_back(Decoded(*decoded, *detections[i], pointLists[i], *own, codewords,
                                      detector->getIsRotated() ? searched.get() : nullptr));
    }
    return results;
}

VTRef<zxing::Result> MicroPDF417Reader::decodeVTMatrix(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>&,
                                                       VTRef<VTMatrix>&)
{
    // Only the binary image is used; the grey and sampling images are left unnamed and untouched.
    const std::vector<VTRef<zxing::Result>> results =
        decode(binaryImage, m_imageParameters, m_settings, m_contourImage, m_codeArea, false);
    return results.empty() ? VTRef<zxing::Result>() : results.front();
}

}  // namespace kjq
}  // namespace veltrosan
