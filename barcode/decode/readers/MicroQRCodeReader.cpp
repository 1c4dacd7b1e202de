#include "decode/readers/MicroQRCodeReader.h"

#include <string>

#include "decode/DecodeUnitSettings.h"
#include "decode/readers/ReaderResults.h"
#include "twod/qr/QRCodeDecoderMetaData.h"

namespace veltrosan {
namespace kjq {

MicroQRCodeReader::MicroQRCodeReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                     const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                                     const ReaderSamplerFactory& samplers)
    : Reader(imageParameters, settings, codeArea, contourImage), m_samplers(samplers)
{
    TakeModesFromSpecification(MM_BOTH);
}

VTRef<zxing::Result> MicroQRCodeReader::decodeVTMatrix(const VTRef<VTMatrix>& binaryImage,
                                                       const VTRef<VTMatrix>& grayImage,
                                                       VTRef<VTMatrix>& samplingImage)
{
    if (!binaryImage)
        return VTRef<zxing::Result>();
    SamplerCandidates candidates;
    m_samplers.MicroQRSampling(candidates, binaryImage, grayImage, samplingImage, m_codeArea, m_settings);
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i])
            WriteSampleImage(candidates[i]->getBits().get(), "MICRO_QR_SAMPLE_IMAGE_" + std::to_string(i) + ".png");

    VTRef<zxing::DecoderResult> decoded;
    VTRef<KJQSamplerResult> found;
    for (const VTRef<KJQSamplerResult>& candidate : candidates) {
        if (StopRequested(m_settings))
            return VTRef<zxing::Result>();
        if (!candidate || !candidate->getBits())
            continue;
        decoded = m_samplers.MicroQRDecode(m_mirrorMode, false, candidate->getBits());
        if (decoded) {
            found = candidate;
            break;
        }
    }
    if (!decoded)
        return VTRef<zxing::Result>();

    ResultPointList points = found->getPoints();
    if (auto* metadata = static_cast<const zxing::qrcode::QRCodeDecoderMetaData*>(decoded->getOther()))
        metadata->applyMirroredCorrection(points);
    VTRef<zxing::Result> result = BuildGridResult(*decoded, *found, points, BF_MICRO_QR, m_codeArea);
    const int base = MicroQRBaseScore(decoded->getECLevel());
    result->setConfScore(ReaderConfidence(base, CorrectedSamplerScore(found->getConfScore(), *decoded)));
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
