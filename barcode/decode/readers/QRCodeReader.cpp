/*
 * Finds and reads one QR symbol in a zone's binary and gray images. The sampler proposes
 * candidates, and decodeVTMatrix takes them in order through a cheap format and version check,
 * full sampling and decoding, stopping at the first that decodes. The sampling image is shared by
 * these steps: sampling fills it and scoring reads it afterwards. The winner's score has to be set
 * before the result is built, because the confidence is computed from it.
 */
#include "decode/readers/QRCodeReader.h"

#include <string>

#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/readers/ReaderResults.h"
#include "ostrune/VTLog.h"
#include "twod/qr/Decoder.h"

namespace veltrosan {
namespace kjq {

namespace {

// Compared with bits 8 to 11 of the sequence number; 3 is the QR mode indicator for structured
// append.
constexpr int kStructuredAppendMode = 3;

// The sequence number packs three fields of four bits: 0x312 gives mode 3, page 1 and, as the
// count is stored less one, 3 pages in total. For any other mode the page fields stay at -1, -1
// and 0; a sequence of -1, for instance, gives mode 15.
CQRCodeDetails QRDetails(const zxing::DecoderResult& decoded, int dimension, bool model1)
{
    const int sequence = decoded.getStructuredAppendSequenceNumber();
    const int mode = (sequence >> 8) & 0xF;
    // The version follows from the side length: 21 modules give 1, 177 give 40.
    CQRCodeDetails details(dimension, dimension, QRLevelValue(decoded.getECLevel()), (dimension - 17) / 4,
                           model1 ? 1 : 2, mode, -1, -1, 0);
    if (mode == kStructuredAppendMode) {
        details.page = (sequence >> 4) & 0xF;
        details.totalPage = (sequence & 0xF) + 1;
        details.parityData = static_cast<unsigned char>(decoded.getStructuredAppendParity() & 0xFF);
    }
    return details;
}

}  // namespace

QRCodeReader::QRCodeReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                           const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                           const ReaderSamplerFactory& samplers)
    : GridReader(imageParameters, settings, codeArea, contourImage, samplers)
{
}

VTRef<zxing::Result> QRCodeReader::decodeVTMatrix(const VTRef<VTMatrix>& binaryImage,
                                                  const VTRef<VTMatrix>& grayImage, VTRef<VTMatrix>& samplingImage)
{
    if (!binaryImage)
        return VTRef<zxing::Result>();
    bool model1 = m_codeArea && m_codeArea->qrModel1Enabled;
    VTRef<QRReaderSampler> sampler = m_samplers.CreateQRSampler(binaryImage, grayImage, m_settings, model1);
    SamplerCandidates candidates = sampler->SupplementLocationInfo(m_codeArea, m_partitionModes);

    VTRef<zxing::DecoderResult> decoded;
    VTRef<KJQSamplerResult> found;
    // With the sampled grids logged every candidate is sampled whole.
    const bool gridsLogged = AllowLogging(5, kLogModeImage);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Taken by reference because BarcodeModuleSampling may set the entry to null, hence the
        // second null test after it.
        VTRef<KJQSamplerResult>& candidate = candidates[i];
        if (!candidate)
            continue;
        zxing::qrcode::Decoder decoder(m_mirrorMode, model1);
        // Many candidates off a symbol fail on their format or version
        // information: those modules settle it before the whole grid is
        // sampled.
        VTRef<zxing::BitMatrix> header;
        // A false answer from FormatVersionSampling means there is no early verdict, so the
        // candidate goes on to full sampling instead of being dropped.
        if (!gridsLogged && sampler->FormatVersionSampling(candidate, samplingImage, header) &&
            !decoder.formatVersionReadable(header))
            continue;
        sampler->BarcodeModuleSampling(candidate, samplingImage);
        if (!candidate || !candidate->getBits())
            continue;
        WriteSampleImage(candidate->getBits().get(), "QR_SAMPLE_IMAGE_" + std::to_string(i) + ".png");
        // A stop request ends the search only once the first grid is read.
        if (StopRequested(m_settings))
            break;
        // Only the grid that reads is scored, as it was sampled: decoding
        // may leave it mirrored.
        VTRef<zxing::BitMatrix> sampled = MakeRef<zxing::BitMatrix>(*candidate->getBits());
        decoded = decoder.decode(candidate->getBits(), false);
        if (decoded) {
            // Has to run before another candidate is sampled, while samplingImage still belongs to
            // this one.
            sampler->ScoreSampling(*candidate, samplingImage, sampled);
            found = candidate;
            // Until here the flag only said that the zone allows Model 1; from now on it says
            // which model was read, and the details record uses it.
            model1 = decoder.isQRM1();
            break;
        }
    }
    if (!decoded)
        return VTRef<zxing::Result>();

    const int base = QRBaseScore(decoded->getECLevel(), decoded->getCodewordsNum());
    VTRef<zxing::Result> result = BuildQRFamilyResult(*decoded, *found, BF_QR_CODE, m_codeArea, base);
    result->setResultDetails(BF_QR_CODE, QRDetails(*decoded, found->getDimension(), model1));
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
