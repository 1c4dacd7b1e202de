/*
 * Shared steps that turn a decoded grid into a reported result: building the result object,
 * scoring it, and logging. A reader picks the base score of its symbology, lowers the sampler's
 * score by the share of corrected codewords, and blends both in ReaderConfidence;
 * BuildQRFamilyResult does the last two itself. Apart from the time-out and image logging helpers,
 * the functions depend only on their arguments.
 */
#include "decode/readers/ReaderResults.h"

#include <algorithm>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTSourceImageObject.h"
#include "twod/common/BitMatrixConversion.h"
#include "twod/common/GetFinalScore.h"
#include "twod/qr/QRCodeDecoderMetaData.h"

namespace veltrosan {
namespace kjq {

// Sets no confidence; that is left to the caller, as BuildQRFamilyResult shows.
VTRef<zxing::Result> BuildGridResult(const zxing::DecoderResult& decoded, const KJQSamplerResult& candidate,
                                     const ResultPointList& points, ALGBarcodeFormat format,
                                     const KJQ_CodeArea* area)
{
    auto result = MakeRef<zxing::Result>(decoded.getText(), decoded.getRawBytes(), zxing::Result::Bytes(0), points,
                                         format, MathUtils::round(candidate.getModuleSize()),
                                         MathUtils::round(static_cast<float>(candidate.getWidth())),
                                         MathUtils::round(static_cast<float>(candidate.getHeight())),
                                         area ? area->angle : 0);
    // For QR this is the grid the decoder worked on, so it may be the mirrored form and not the
    // one that was scored.
    result->setSamplingResult(candidate.getBits());
    result->setIsMirrored(decoded.getIsMirrored());
    return result;
}

VTRef<zxing::Result> BuildQRFamilyResult(const zxing::DecoderResult& decoded, const KJQSamplerResult& candidate,
                                         ALGBarcodeFormat format, const KJQ_CodeArea* area, int base)
{
    ResultPointList points = candidate.getPoints();
    // The cast is unchecked, so decoded must come from a QR or Micro QR decoder. The corners have
    // to be reordered before BuildGridResult puts them into the result.
    if (auto* metadata = static_cast<const zxing::qrcode::QRCodeDecoderMetaData*>(decoded.getOther()))
        metadata->applyMirroredCorrection(points);
    VTRef<zxing::Result> result = BuildGridResult(decoded, candidate, points, format, area);
    result->setConfScore(ReaderConfidence(base, CorrectedSamplerScore(candidate.getConfScore(), decoded)));
    return result;
}

int CorrectedSamplerScore(int conf, const zxing::DecoderResult& decoded)
{
    const int codewords = decoded.getCodewordsNum();
    if (codewords <= 0)
        return conf;
    // Multiplying first keeps the precision: conf 90 with 7 of 100 codewords corrected gives 8370
    // / 100 = 83, where dividing first would give 0.
    return conf * (codewords - decoded.getErrorsCorrected()) / codewords;
}

// With the numbers 90, 7 and 100 this overload keeps 83.7 where the integer one gives 83. The
// argument type alone selects between them.
float CorrectedSamplerScore(float conf, const zxing::DecoderResult& decoded)
{
    const int codewords = decoded.getCodewordsNum();
    if (codewords <= 0)
        return conf;
    return static_cast<float>(codewords - decoded.getErrorsCorrected()) * conf / static_cast<float>(codewords);
}

int ReaderConfidence(int base, int samplerSide, float weight)
{
    return zxing::GetFinalScore(static_cast<float>(base), static_cast<float>(samplerSide), weight, 0.4f, 70.0f, 0.0f);
}

int QRBaseScore(const std::string& level, int codewords)
{
    int base = 0;
    int limit = 0;
    if (level == "L") {
        base = 70;
        limit = 2500;
    } else if (level == "M") {
        base = 80;
        limit = 2500;
    } else if (level == "Q") {
        base = 90;
        limit = 3500;
    } else if (level == "H") {
        base = 100;
        limit = 3500;
    } else {
        return 0;
    }
    // The limit + 1 makes the score fall without a jump: L with 2501 codewords still gets 70, with
    // 5000 it gets int(0.5002 * 70) = 35.
    if (codewords > limit)
        base = static_cast<int>(std::min(static_cast<float>(limit + 1) / static_cast<float>(codewords), 1.0f) *
                                static_cast<float>(base));
    return base;
}

// Q takes the 100 that H has in QRBaseScore, as Micro QR has no level H.
int MicroQRBaseScore(const std::string& level)
{
    if (level == "L")
        return 80;
    if (level == "M")
        return 90;
    if (level == "Q")
        return 100;
    return 70;
}

int DataMatrixBaseScore(int columns, int rows)
{
    // The mean is an integer division: 8 x 18 gives s = 13 and a score of 99. The ends of the
    // scale are 10 x 10 with 100 and 144 x 144 with 70.
    const int s = (columns + rows) / 2;
    return static_cast<int>(100.0f - static_cast<float>(s - 10) / 134.0f * 30.0f);
}

int DataMatrixEcc000BaseScore(int levelDigit, int columns, int rows)
{
    static const int kTop[4] = {20, 70, 80, 90};
    // The range test also catches the -1 LevelDigit returns, which therefore scores from 100.
    // Level 1 at 49 x 49 gives int(70 - 18.67) = 51.
    const int top = levelDigit >= 0 && levelDigit < 4 ? kTop[levelDigit] : 100;
    const int s = (columns + rows) / 2;
    return static_cast<int>(static_cast<float>(top) - static_cast<float>(s - 7) / 45.0f * 20.0f);
}

int LevelDigit(const std::string& level)
{
    // Only the first character counts, so "100" and "140" both give 1.
    return !level.empty() && level[0] >= '0' && level[0] <= '9' ? level[0] - '0' : -1;
}

// H is 0 here, so the values cannot be compared as a ranking of strength.
int QRLevelValue(const std::string& level)
{
    if (level == "L")
        return 1;
    if (level == "M")
        return 2;
    if (level == "Q")
        return 3;
    if (level == "H")
        return 0;
    return -1;
}

// More than a query: each call made after the time is spent logs again and sets the error code
// again.
bool ReaderTimedOut(VTContourImg* contourImage)
{
    VTSourceImageObject* source = contourImage ? contourImage->GetSourceImageObject() : nullptr;
    if (!source || !source->IsTimeOut())
        return false;
    VTLog::m_instance.WriteTextLog(9, "IsNeedExiting true");
    contourImage->SetErrorCode(EC_TIMEOUT);
    return true;
}

void WriteSampleImage(const zxing::BitMatrix* grid, const std::string& name)
{
    // Leaves before the conversion, so with image logging off a call costs next to nothing.
    if (!grid || !AllowLogging(5, kLogModeImage))
        return;
    VTRef<VTMatrix> image = zxing::BitMatrixSampleConvertToVTMatrix(*grid, 5);
    if (!image)
        return;
    // The name goes through "%s" so that a percent sign in it is not taken as a format.
    WriteImgLog(VTMatrixWrite, image.get(), 5, "%s", name.c_str());
    if (AllowLogging(5, kLogModeText))
        VTLog::m_instance.WriteTextLog(5, "%s", name.c_str());
}

}  // namespace kjq
}  // namespace veltrosan
