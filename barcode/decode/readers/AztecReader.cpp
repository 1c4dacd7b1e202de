/*
 * Turns a located Aztec zone into a result by way of a sampler that finds the symbol, samples its
 * grid and decodes it. The first candidate's sample data decides the path: without layers the
 * value is taken straight from the mode message, otherwise the grid is sampled and decoded. When
 * only the decoding fails, one further candidate is requested and tried; a failed sampling or a
 * time-out ends the read at once. Geometry, grid and mirroring in the result come from the
 * candidate that was finally accepted.
 */
#include "decode/readers/AztecReader.h"

#include <string>

#include "api/KJQ_CodeArea.h"
#include "decode/readers/ReaderResults.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// Samples and decodes one candidate; null on failure or time-out.
VTRef<zxing::DecoderResult> SampleAndDecode(AztecReaderSampler& sampler, const VTRef<AztecSamplerResult>& candidate,
                                            VTRef<VTMatrix>& samplingImage, VTContourImg* contourImage,
                                            int& ecScore, bool& stop)
{
    // The stop flag separates the two kinds of null result: it is set when sampling failed or time
    // ran out, and stays as it was when only the decoder failed, which is the case worth a second
    // candidate.
    if (!sampler.Sampling(candidate, samplingImage) || ReaderTimedOut(contourImage)) {
        stop = true;
        return VTRef<zxing::DecoderResult>();
    }
    WriteSampleImage(candidate->getBits().get(), "Aztec_SAMPLE_IMAGE.png");
    return sampler.Decode(candidate, &ecScore);
}

}  // namespace

AztecReader::AztecReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                         const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                         const ReaderSamplerFactory& samplers)
    : GridReader(imageParameters, settings, codeArea, contourImage, samplers)
{
}

VTRef<zxing::Result> AztecReader::decodeVTMatrix(const VTRef<VTMatrix>& binaryImage,
                                                 const VTRef<VTMatrix>& grayImage, VTRef<VTMatrix>& samplingImage)
{
    if (!binaryImage)
        return VTRef<zxing::Result>();
    VTRef<AztecReaderSampler> sampler = m_samplers.CreateAztecSampler(binaryImage, grayImage, m_settings);
    VTRef<AztecSamplerResult> candidate =
        sampler ? sampler->SupplementLocationInfo(m_codeArea, m_imageParameters) : VTRef<AztecSamplerResult>();
    if (!candidate)
        return VTRef<zxing::Result>();
    // Both score inputs start at 100 and keep that value for a rune, which never goes through the
    // decoder or the score correction.
    int ecScore = 100;
    bool compact = false;
    int dataBlocks = 0;
    int layers = 0;
    float moduleSize = 0.0f;
    sampler->GetSampleData(candidate, compact, dataBlocks, layers, moduleSize);

    std::string text;
    zxing::Result::Bytes raw;
    int samplerSide = 100;
    if (layers < 1) {
        // A rune: its mode message is the whole of its data.
        const unsigned value = static_cast<unsigned>(dataBlocks);
        // The unsigned conversion lets one comparison reject both ends: -1 becomes a huge number
        // and fails like 256 does. A value of 25 gives the text "25" and a single raw byte of 25.
        if (value > 255)
            return VTRef<zxing::Result>();
        text = std::to_string(value);
        raw = zxing::Result::Bytes(1);
        raw[0] = static_cast<std::uint8_t>(value);
    } else {
        bool stop = false;
        VTRef<zxing::DecoderResult> decoded =
            SampleAndDecode(*sampler, candidate, samplingImage, m_contourImage, ecScore, stop);
        if (!decoded && stop)
            return VTRef<zxing::Result>();
        if (!decoded) {
            VTRef<AztecSamplerResult> second = sampler->SupplementLocationInfoEx(candidate, m_imageParameters);
            if (!second)
                return VTRef<zxing::Result>();
            decoded = SampleAndDecode(*sampler, second, samplingImage, m_contourImage, ecScore, stop);
            if (!decoded || decoded->getText().empty())
                return VTRef<zxing::Result>();
            // The switch must come before the score and the result are built, since both read the
            // confidence, corners and grid from candidate.
            candidate = second;
        }
        text = decoded->getText();
        raw = decoded->getRawBytes();
        samplerSide = CorrectedSamplerScore(candidate->getConfScore(), *decoded);
    }

    auto result = MakeRef<zxing::Result>(text, raw, raw, candidate->getPoints(), BF_AZTEC,
                                         MathUtils::round(moduleSize), candidate->getWidth(), candidate->getHeight(),
                                         m_codeArea ? m_codeArea->angle : 0);
    const int dimension = candidate->getDimension();
    // The sign of the layer count carries the symbol kind: a compact symbol of 3 layers is
    // reported as -3, a full-range one as 3.
    result->setResultDetails(BF_AZTEC, CAztecDetails(dimension, dimension, compact ? -layers : layers));
    result->setConfScore(ReaderConfidence(ecScore, samplerSide));
    result->setSamplingResult(candidate->getBits());
    result->setIsMirrored(candidate->mirrored);
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
