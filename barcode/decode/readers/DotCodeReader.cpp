/*
 * Reads a DotCode zone by sampling a grid of dots and decoding it, with two fallbacks: a second
 * grid offered by the sampler, and a repeat on an image whose dots have been enlarged. One attempt
 * record passes through both rounds and ends up holding the sampler, candidate, grid and decoder
 * behind the result. A symbol can be decoded from the alternative grid without any candidate, so
 * the result is built to cope with missing geometry. The decoder must stay available after
 * decoding, since its rotation state determines the order of the corners.
 */
#include "decode/readers/DotCodeReader.h"

#include <cmath>

#include "api/KJQ_CodeArea.h"
#include "decode/readers/ReaderResults.h"
#include "falvex/VTBlur.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// Sampler score used when the alternative grid was decoded, and when there is no candidate to ask
// for one.
constexpr int kAlternativeConfidence = 80;

}  // namespace

// The state of one round of reading. A second round reuses the same object: sampler, candidate,
// bits and decoded are overwritten, while the decoder is kept.
struct DotCodeReader::Attempt {
    VTRef<DotCodeSmapler> sampler;
    VTRef<KJQSamplerResult> candidate;
    VTRef<zxing::BitMatrix> bits;  // the grid that decoded
    VTRef<zxing::DecoderResult> decoded;
    VTRef<DotCodeDecoder> decoder;
};

DotCodeReader::DotCodeReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                             const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                             const ReaderSamplerFactory& samplers)
    : GridReader(imageParameters, settings, codeArea, contourImage, samplers)
{
}

int DotCodeReader::DilationSize(float moduleSize, int dotSize)
{
    if (dotSize <= 0 || moduleSize <= static_cast<float>(dotSize))
        return 0;
    // Rounds the difference to the nearest pixel: module 5.0 with dot 3 gives 2, 3.6 with 3 gives
    // 1, and 3.4 with 3 gives 0, which means no growing.
    return static_cast<int>(moduleSize + 0.5f - static_cast<float>(dotSize));
}

// True means that decoding was attempted, not that it succeeded: a null decoded with a true return
// is what lets the caller try again with grown dots.
bool DotCodeReader::read(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                         VTRef<VTMatrix>& samplingImage, Attempt& attempt) const
{
    attempt.sampler = m_samplers.CreateDotCodeSampler(binaryImage, grayImage, m_settings);
    if (!attempt.sampler)
        return false;
    attempt.candidate = attempt.sampler->SupplementLocationInfo(m_codeArea, m_imageParameters);
    const bool sampled = attempt.candidate && attempt.sampler->BarcodeModuleSampling(attempt.candidate, samplingImage);
    attempt.bits = attempt.candidate ? attempt.candidate->getBits() : VTRef<zxing::BitMatrix>();
    if (ReaderTimedOut(m_contourImage))
        return false;
    // The sampler may offer this grid even if the regular sampling failed, so giving up requires
    // both to be missing.
    const VTRef<zxing::BitMatrix> alternative = attempt.sampler->getAlternativeBits();
    if (!sampled && !alternative)
        return false;
    if (!attempt.decoder)
        attempt.decoder = m_samplers.CreateDotCodeDecoder(m_mirrorMode);
    if (!attempt.decoder)
        return false;
    attempt.decoded = attempt.bits ? attempt.decoder->decode(attempt.bits) : VTRef<zxing::DecoderResult>();
    if (!attempt.decoded && alternative) {
        // Bits follows the grid being decoded, because the result later publishes it as the
        // sampling result.
        attempt.bits = alternative;
        attempt.decoded = attempt.decoder->decode(alternative);
        if (attempt.candidate)
            attempt.candidate->setConfScore(kAlternativeConfidence);
    }
    return true;
}

VTRef<zxing::Result> DotCodeReader::decodeVTMatrix(const VTRef<VTMatrix>& binaryImage,
                                                   const VTRef<VTMatrix>& grayImage, VTRef<VTMatrix>& samplingImage)
{
    if (!binaryImage)
        return VTRef<zxing::Result>();
    Attempt attempt;
    if (!read(binaryImage, grayImage, samplingImage, attempt))
        return VTRef<zxing::Result>();
    if (!attempt.decoded) {
        // Dots printed smaller than their modules: grow them and sample again.
        const int k = DilationSize(m_codeArea ? m_codeArea->moduleSize : 0.0f, attempt.sampler->getDotSize());
        if (k <= 0)
            return VTRef<zxing::Result>();
        // Only the binarized image is grown; the second round gets the grey image unchanged.
        VTRef<VTMatrix> grown = VTBlur::Morphology(binaryImage.get(), VT_MORPH_DILATE, VT_MORPH_ELLIPSE, k, k);
        if (!grown || !read(grown, grayImage, samplingImage, attempt) || !attempt.decoded)
            return VTRef<zxing::Result>();
    }

    const zxing::DecoderResult& decoded = *attempt.decoded;
    const KJQSamplerResult* candidate = attempt.candidate.get();
    // The decoder's quarter turns decide which candidate corner comes first.
    static const int kFirstCorner[4] = {0, 2, 3, 1};
    const int state = attempt.decoder->getRotationState();
    // State 1 starts at corner 2 and yields the order 2, 3, 0, 1; state 3 yields 1, 2, 3, 0. A
    // state outside 0 to 3 leaves the order as it is.
    const int shift = state >= 0 && state < 4 ? kFirstCorner[state] : 0;
    ResultPointList points;
    if (candidate) {
        const ResultPointList corners = candidate->getPoints();
        // With fewer than four corners the list stays empty, and the angle below remains 0.
        if (corners.size() >= 4)
            for (std::size_t i = 0; i < 4; ++i)
                points.push_back(corners[(i + static_cast<std::size_t>(shift)) % 4]);
    }
    int angle = 0;
    if (points.size() == 4 && points[2] && points[3]) {
        // The direction from the fourth corner to the third. Adding 360 before the remainder keeps
        // the angle from going negative: -45 becomes 315, and 90 becomes 450 and then 90 again.
        const double degrees = std::atan2(points[2]->getY() - points[3]->getY(),
                                          points[2]->getX() - points[3]->getX()) /
                                   M_PI * 180.0 +
                               360.0;
        angle = static_cast<int>(std::lround(degrees)) % 360;
    }

    // No candidate means no measured geometry, so module size, width and height are reported as 0.
    auto result = MakeRef<zxing::Result>(
        decoded.getText(), decoded.getRawBytes(), zxing::Result::Bytes(0), points, BF_DOTCODE,
        candidate ? MathUtils::round(candidate->getModuleSize()) : 0,
        candidate ? MathUtils::round(static_cast<float>(candidate->getWidth())) : 0,
        candidate ? MathUtils::round(static_cast<float>(candidate->getHeight())) : 0, angle);
    const int conf = candidate ? candidate->getConfScore() : kAlternativeConfidence;
    result->setConfScore(ReaderConfidence(70, CorrectedSamplerScore(conf, decoded)));
    result->setSamplingResult(attempt.bits);
    result->setIsMirrored(decoded.getIsMirrored());
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
