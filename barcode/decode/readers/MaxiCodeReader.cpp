/*
 * Turns one MaxiCode zone into a result in three steps: a sampler made per call lays a module grid
 * over the image, the same sampler decodes the grid's bits, and the decoded text is joined with
 * the grid's points, size and score. The candidate grid is the state that links the steps, since
 * the score and the geometry are read from whichever grid decoded. The static extractPureBits
 * stands apart from that path and cuts a grid straight out of a bit image.
 */
#include "decode/readers/MaxiCodeReader.h"

#include "api/KJQ_CodeArea.h"
#include "decode/readers/ReaderResults.h"
#include "ostrune/MathUtils.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/GetFinalScore.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kEnhancedDataCodewords = 78;  // mode 5

bool Usable(const VTRef<KJQSamplerResult>& candidate, VTContourImg* contourImage)
{
    // Tested after both sampling passes, so a null grid, a grid without bits and a timeout all end
    // in the same null result before Decode is called.
    return candidate && candidate->getBits() && !ReaderTimedOut(contourImage);
}

}  // namespace

MaxiCodeReader::MaxiCodeReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                               const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                               const ReaderSamplerFactory& samplers)
    : GridReader(imageParameters, settings, codeArea, contourImage, samplers)
{
    // The GridReader constructor has already made this call with MM_BOTH; it is repeated once the
    // base is built, this time with MM_NORMAL.
    TakeModesFromSpecification(MM_NORMAL);
}

VTRef<zxing::Result> MaxiCodeReader::decodeVTMatrix(const VTRef<VTMatrix>& binaryImage,
                                                    const VTRef<VTMatrix>& grayImage, VTRef<VTMatrix>& samplingImage)
{
    if (!binaryImage)
        return VTRef<zxing::Result>();
    VTRef<MaxiCodeReaderSampler> sampler =
        m_samplers.CreateMaxiCodeSampler(grayImage, binaryImage, m_imageParameters, m_settings);
    if (!sampler)
        return VTRef<zxing::Result>();
    VTRef<KJQSamplerResult> candidate;
    // The return value matters only if decoding fails: 1 permits the second pass below.
    const int asked = sampler->Sampling(candidate, samplingImage, m_codeArea, m_settings, false);
    if (!Usable(candidate, m_contourImage))
        return VTRef<zxing::Result>();
    VTRef<zxing::DecoderResult> decoded = sampler->Decode(candidate->getBits());
    bool retried = false;
    if (!decoded) {
        if (asked != 1)
            return VTRef<zxing::Result>();
        // Cleared so that a second pass that yields no grid is seen as null by Usable, instead of
        // the first grid being decoded again.
        candidate = VTRef<KJQSamplerResult>();
        sampler->Sampling(candidate, samplingImage, m_codeArea, m_settings, true);
        if (!Usable(candidate, m_contourImage))
            return VTRef<zxing::Result>();
        decoded = sampler->Decode(candidate->getBits());
        if (!decoded)
            return VTRef<zxing::Result>();
        // Kept for the module size: 4.7 is rounded to 5 after the first pass but cut to 4 after
        // the second.
        retried = true;
    }

    const std::string& text = decoded->getText();
    const zxing::Result::Bytes raw = zxing::textBytes(text);
    // The re-sampled grid's module size is truncated.
    const int moduleSize = retried ? static_cast<int>(candidate->getModuleSize())
                                   : MathUtils::round(candidate->getModuleSize());
    auto result = MakeRef<zxing::Result>(text, raw, zxing::Result::Bytes(0), candidate->getPoints(), BF_MAXICODE,
                                         moduleSize, MathUtils::round(static_cast<float>(candidate->getWidth())),
                                         MathUtils::round(static_cast<float>(candidate->getHeight())),
                                         m_codeArea ? m_codeArea->angle : 0);
    // A symbol with 78 data codewords starts from 100, one with another count from 80.
    const float base = decoded->getDataCodewordsNum() == kEnhancedDataCodewords ? 100.0f : 80.0f;
    const float samplerSide = CorrectedSamplerScore(static_cast<float>(candidate->getConfScore()), *decoded);
    result->setConfScore(zxing::GetFinalScore(base, samplerSide, 0.6f, 0.4f, 70.0f, 0.0f));
    result->setSamplingResult(candidate->getBits());
    result->setIsMirrored(sampler->IsMirrored());
    return result;
}

VTRef<zxing::BitMatrix> MaxiCodeReader::extractPureBits(VTRef<zxing::BitMatrix>& image)
{
    if (!image || !image->getEnclosingRectangleInner())
        return VTRef<zxing::BitMatrix>();
    const int left = image->getEnclosingLeft();
    const int top = image->getEnclosingTop();
    const int width = image->getEnclosingWidth();
    const int height = image->getEnclosingHeight();
    auto bits = MakeRef<zxing::BitMatrix>(30, 33);
    for (int y = 0; y < 33; ++y) {
        // Samples at the middle of the row: with top 0 and height 330, row 0 reads y = 165 / 33 =
        // 5 and row 32 reads 325, so iy stays inside the rectangle.
        const int iy = top + (y * height + height / 2) / 33;
        for (int x = 0; x < 30; ++x) {
            // Multiplying before dividing keeps the fraction of a module. With left 0 and width
            // 300, x = 0 reads column 5 in an even row and column 10 in an odd one; x = 29 in an
            // odd row gives 9000 / 30 = 300, one past the rectangle.
            const int ix = left + (x * width + width / 2 + ((y & 1) ? width / 2 : 0)) / 30;
            // The last module of a shifted row may fall past the image.
            if (ix < static_cast<int>(image->getWidth()) && image->get(ix, iy))
                bits->set(x, y);
        }
    }
    return bits;
}

}  // namespace kjq
}  // namespace veltrosan
