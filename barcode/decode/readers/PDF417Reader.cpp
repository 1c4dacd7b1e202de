/*
 * Samples the codewords of the PDF417 symbols in a zone, then decodes each detection with its own
 * points and its own info record. A decoded symbol goes to Decoded, which measures it and attaches
 * text, details and score; a failed one goes to InformationOnly, which completes the info record
 * and wraps it as the result. Both work on points in the detector's frame, which may be a turned
 * copy of the image, and turn the coordinates back before they leave. FirstDecoded then chooses
 * one result from the list for decodeVTMatrix.
 */
#include "decode/readers/PDF417Reader.h"

#include <algorithm>
#include <array>
#include <climits>

#include "api/KJQ_CodeArea.h"
#include "decode/readers/PDF417ResultGeometry.h"
#include "decode/readers/ReaderResults.h"
#include "sections/ConnectBlockLocators.h"
#include "sampling/KJQ_PDF417_ModuleSampler.h"
#include "twod/pdf417/HalfTurnRows.h"
#include "twod/pdf417/PDF417Common.h"
#include "twod/pdf417/PDF417ScanningDecoder.h"

namespace veltrosan {
namespace kjq {

namespace {

using zxing::pdf417::DetectionResult;
using Points = zxing::pdf417::PDF417DetectorResult::Points;

// What the sampler records of one symbol, in a record of its own: the
// sampler keeps a single record for the whole zone, which a later symbol
// would overwrite.
VTRef<zxing::PDF417DecodeInfo> DecodeInfoOf(const DetectionResult& detection, const Points& points)
{
    auto info = MakeRef<zxing::PDF417DecodeInfo>();
    // Kept as a fraction: widths 32 and 35 give 33.5.
    info->averageCodewordWidth =
        static_cast<float>((detection.getMinCodewordWidth() + detection.getMaxCodewordWidth()) * 0.5);
    // Point 4 stands for the start side and sets bit 2, point 6 for the stop side and sets bit 1;
    // with both present the value is 3.
    if (points[4])
        info->indicatorSides |= 2;
    if (points[6])
        info->indicatorSides |= 1;
    info->rowCount = detection.getBarcodeRowCount();
    info->columnCount = detection.getBarcodeColumnCount();
    info->ecLevel = detection.getBarcodeECLevel();
    return info;
}

// The symbol's geometry and sampled codewords for the deblurring stage,
// the points in the image's own frame.
VTRef<zxing::Result> InformationOnly(zxing::PDF417DecodeInfo& info, const DetectionResult& detection,
                                     const Points& points, const VTMatrix* turned)
{
    // Eight entries are read without a size check, so the list must hold at least eight; null
    // points are allowed and become (-1, -1).
    for (std::size_t i = 0; i < 8; ++i) {
        if (!points[i]) {
            info.corners[i] = VTPoint_<int>(-1, -1);
            continue;
        }
        const int x = static_cast<int>(points[i]->getX());
        const int y = static_cast<int>(points[i]->getY());
        info.corners[i] = turned ? UnturnedPoint(x, y, turned->cols(), turned->rows()) : VTPoint_<int>(x, y);
    }
    info.score = detection.getScore();
    // The row limits count only when they are not negative, and they can only widen the box. Both
    // ends are included: a box from 10 to 59 with top limit 6 and bottom limit -1 gives 59 - 6 + 1
    // = 54. Without a box the height is left as it was.
    if (const VTRef<zxing::pdf417::BoundingBox> box = detection.getBoundingBox()) {
        int minY = box->getMinY();
        int maxY = box->getMaxY();
        if (box->getTopRowLimit() >= 0)
            minY = std::min(minY, box->getTopRowLimit());
        if (box->getBottomRowLimit() >= 0)
            maxY = std::max(maxY, box->getBottomRowLimit());
        info.height = maxY - minY + 1;
    }
    // The result refers to the record itself, so info must be one made with MakeRef and not an
    // object on the stack.
    return MakeRef<zxing::Result>(VTRef<VTObjectBase>(&info), info.ecLevel);
}

VTRef<zxing::Result> Decoded(const zxing::DecoderResult& decoded, DetectionResult& detection, const Points& points,
                             zxing::PDF417DecodeInfo& info, const zxing::pdf417::CodewordList& codewords,
                             const VTMatrix& image, bool turned, const KJQ_CodeArea* area)
{
    const int width = image.cols();
    const int height = image.rows();
    // The corners are placed in the detector's frame, the zone's x limits
    // turned into it, and turned back at the end.
    int leftLimit = INT_MIN;
    // Without an area the extreme limits leave the corner clamping without effect.
    int rightLimit = INT_MAX;
    if (area) {
        // Vertices 0 and 3 bound the zone on the left, 1 and 2 on the right; the outer one of each
        // pair is taken so that a slanted zone is not cut.
        leftLimit = std::min(area->GetVertex(0).x, area->GetVertex(3).x);
        rightLimit = std::max(area->GetVertex(1).x, area->GetVertex(2).x);
        if (turned) {
            // Turning exchanges the two sides, so both limits are converted together. The first
            // two entries are only placeholders; places 2 and 3 are read back.
            const int given[4] = {0, 0, leftLimit, rightLimit};
            const std::array<int, 4> limits = zxing::pdf417::HalfTurnRows::TurnedBounds(given, height, width);
            leftLimit = limits[2];
            rightLimit = limits[3];
        }
    }
    PixelBox box;
    if (const VTRef<zxing::pdf417::BoundingBox> b = detection.getBoundingBox())
        box = PixelBox{b->getMinX(), b->getMaxX(), b->getMinY(), b->getMaxY()};
    const int columns = detection.getBarcodeColumnCount();
    const int rows = detection.getBarcodeRowCount();
    // Measured in the detector's frame, where points, box and limits agree; turning the corners
    // first would mix two frames.
    PDF417ResultGeometry g = MeasurePDF417Symbol(points, box, detection.getMinCodewordWidth(),
                                                 detection.getMaxCodewordWidth(), columns, leftLimit, rightLimit);
    Points corners;
    // The order of the corners is kept, so for a turned symbol the first one is the upper left as
    // it was searched, not as it lies in the image.
    for (VTPoint_<int> c : g.corners) {
        if (turned)
            c = UnturnedPoint(c.x, c.y, width, height);
        corners.push_back(MakeRef<zxing::ResultPoint>(c.x, c.y));
    }

    auto result = MakeRef<zxing::Result>(decoded.getText(), decoded.getRawBytes(), decoded.getFullBytes(), corners,
                                         BF_PDF417, g.moduleSize, g.width, g.height, area ? area->angle : 0);
    // One converted level serves the details, the result and the bit matrix, so the three agree.
    const int level = LevelDigit(decoded.getECLevel());
    result->setResultDetails(BF_PDF417,
                             CPDF417Details(rows, columns, level, g.leftLocated ? 1 : 0, g.rightLocated ? 1 : 0));
    result->setEcLevel(level);
    result->setConfScore(static_cast<int>(decoded.getScore()));
    // The limit is a fifth of a module: an average codeword width of 34 gives modules of 2 pixels
    // and a limit of 0.4.
    result->setIsBWDiffOverflow(detection.getBWDiff() > info.averageCodewordWidth / 17.0f * 0.2f);
    result->setSamplingResult(zxing::pdf417::PDF417Common::GenBitMatrixByCodewords(
        &detection, info.candidateRows, codewords, columns, rows, level, false));
    result->setIsCompositeCode(decoded.getIsComposite());
    return result;
}

}  // namespace

// The factory is unnamed and not kept; sampling goes through Pdf417Sampling directly.
PDF417Reader::PDF417Reader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                           const KJQ_CodeArea* codeArea, VTContourImg* contourImage, const ReaderSamplerFactory&)
    : Reader(imageParameters, settings, codeArea, contourImage)
{
}

std::vector<VTRef<zxing::Result>> PDF417Reader::decode(const VTRef<VTMatrix>& binaryImage,
                                                       const CImageParameters* imageParameters,
                                                       const DecodeUnitSettings* settings, VTContourImg* contourImage,
                                                       const KJQ_CodeArea* codeArea, bool detectorFlag)
{
    std::vector<VTRef<zxing::Result>> results;
    if (!binaryImage || binaryImage->empty())
        return results;
    // The detector leaves the attempt's image as it is (a turned symbol is
    // searched in a copy of its own), so the image is read where it lies.
    const VTRef<VTMatrix>& image = binaryImage;
    auto* params = const_cast<CImageParameters*>(imageParameters);
    VTRef<zxing::pdf417::PDF417DetectorResult> detector;
    VTRef<zxing::PDF417DecodeInfo> shared;
    std::vector<VTRef<DetectionResult>> detections;
    Pdf417Sampling(detections, detector, image, params, settings, contourImage, codeArea,
                   detectorFlag, shared);
    if (!detector || detections.empty())
        return results;

    // Paired by index with the detections, as the loop below expects.
    const std::vector<Points> pointLists = PointsPerDetection(*detector, detections);
    // The decoder must read the same pixels the points refer to, so the detector's own image goes
    // first and the given one is the fallback.
    const VTRef<VTMatrix> searched = detector->getBits() ? detector->getBits() : image;
    const bool turned = detector->getIsRotated();
    for (std::size_t i = 0; i < detections.size(); ++i) {
        const VTRef<DetectionResult>& detection = detections[i];
        const Points& points = pointLists[i];
        // Set before decoding, so the mark is already on the detection when the decoder receives
        // it.
        if (codeArea && codeArea->pdf417Info.flag3)
            detection->setIsCompositeSymbol(true);
        // Made before decoding and handed to the decoder; both branches below then read this
        // record.
        VTRef<zxing::PDF417DecodeInfo> info = DecodeInfoOf(*detection, points);
        // Row numbers are repaired before the codewords are voted.
        detection->getDetectionResultColumns();
        zxing::pdf417::CodewordList codewords;
        VTRef<zxing::DecoderResult> decoded = zxing::pdf417::PDF417ScanningDecoder::decode(
            searched, points, detection, codewords, info, params, settings, contourImage);
        // Both branches add one entry, which keeps the results in step with the detections.
        if (decoded)
            results.push_back(Decoded(*decoded, *detection, points, *info, codewords, *searched, turned, codeArea));
        else
            results.push_back(InformationOnly(*info, *detection, points, turned ? searched.get() : nullptr));
    }
    return results;
}

VTRef<zxing::Result> PDF417Reader::decodeVTMatrix(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>&,
                                                  VTRef<VTMatrix>&)
{
    // The grey and sampling images have no names here because sampling needs the binary image
    // alone.
    return FirstDecoded(decode(binaryImage, m_imageParameters, m_settings, m_contourImage, m_codeArea, false));
}

VTRef<zxing::Result> PDF417Reader::FirstDecoded(const std::vector<VTRef<zxing::Result>>& results)
{
    for (const VTRef<zxing::Result>& result : results)
        if (result && !result->GetIsOnlyDecodeInfo())
            return result;
    // Reached when no entry holds a decoded symbol; the first entry is then the fallback.
    return results.empty() ? VTRef<zxing::Result>() : results.front();
}

}  // namespace kjq
}  // namespace veltrosan
