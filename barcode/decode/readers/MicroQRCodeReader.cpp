/*
 * Samples a list of candidate grids from the zone, then decodes them in the sampler's order and
 * stops at the first success. The grid that decoded is kept beside the decoded text, because the
 * result is built from both. A stop request ends the search with a null result, as does a list in
 * which no grid decodes.
 */
#include "decode/readers/MicroQRCodeReader.h"

#include <string>

#include "decode/DecodeUnitSettings.h"
#include "decode/readers/ReaderResults.h"

namespace veltrosan {
namespace kjq {

MicroQRCodeReader::MicroQRCodeReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                     const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                                     const ReaderSamplerFactory& samplers)
    : GridReader(imageParameters, settings, codeArea, contourImage, samplers)
{
}

VTRef<zxing::Result> MicroQRCodeReader::decodeVTMatrix(const VTRef<VTMatrix>& binaryImage,
                                                       const VTRef<VTMatrix>& grayImage,
                                                       VTRef<VTMatrix>& samplingImage)
{
    if (!binaryImage)
        return VTRef<zxing::Result>();
    SamplerCandidates candidates;
    m_samplers.MicroQRSampling(candidates, binaryImage, grayImage, samplingImage, m_codeArea, m_settings);
    // Runs over the whole list before any decoding, so the images are requested even for grids the
    // loop below does not reach. The number in the name is the place in the list; a null candidate
    // leaves a gap.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i])
            WriteSampleImage(candidates[i]->getBits().get(), "MICRO_QR_SAMPLE_IMAGE_" + std::to_string(i) + ".png");

    VTRef<zxing::DecoderResult> decoded;
    VTRef<KJQSamplerResult> found;
    for (const VTRef<KJQSamplerResult>& candidate : candidates) {
        // Asked before each candidate, so a stop takes effect between two decodes.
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

    // No details record and no error-correction level for Micro QR.
    return BuildQRFamilyResult(*decoded, *found, BF_MICRO_QR, m_codeArea, MicroQRBaseScore(decoded->getECLevel()));
}

}  // namespace kjq
}  // namespace veltrosan
