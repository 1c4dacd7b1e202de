// Result helpers that no decode path calls: the unit list by pointer, the
// EAN/UPC text check, the text with the symbology's guard characters and a
// confidence from the units alone.
#include <algorithm>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQEanUpcFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

void KJQOnedDecoderBase::FillDecodeResultUnits()
{
    mDecodeResultUnits.clear();
    for (int index : mDecodeResultUnitIndexes)
        if (index >= 0 && index < static_cast<int>(mUnitPool.size()))
            mDecodeResultUnits.push_back(&mUnitPool[static_cast<size_t>(index)]);
}

bool KJQOnedDecoderBase::ResultCheckSuccess(const std::string& text) const
{
    const std::uint64_t eanUpc = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
    if ((mBarcodeFormat & eanUpc) == 0)
        return true;
    if (text.size() != 8 && text.size() != 12 && text.size() != 13)
        return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (mBarcodeFormat == BF_UPC_E)
        return text.size() == 8 &&
               KJQEanUpcFragmentDecoder::checkStandardUPCEANChecksum(KJQEanUpcFragmentDecoder::convertUPCEtoUPCA(text));
    return KJQEanUpcFragmentDecoder::checkStandardUPCEANChecksum(text);
}

void KJQOnedDecoderBase::GetFullBytes(const std::string& text, VTArrayRef<unsigned char>& bytes) const
{
    std::string full = text;
    if (mBarcodeFormat == BF_CODE_39 || mBarcodeFormat == BF_CODE_39_EXTENDED) {
        full = "*" + text + "*";
    } else if (mBarcodeFormat == BF_CODABAR && mDecodeResultUnitIndexes.size() >= 2) {
        const char start = mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes.front())].candidates[0].ch;
        const char stop = mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes.back())].candidates[0].ch;
        if (start != '\n' && stop != '\n')
            full = start + text + stop;
    }
    GetRawBytes(full, bytes);
}

int KJQOnedDecoderBase::ScoreFinalResult(float factor) const
{
    int lowest = -1;
    for (int index : mDecodeResultUnitIndexes) {
        if (index < 0 || index >= static_cast<int>(mUnitPool.size()))
            continue;
        const int score = mUnitPool[static_cast<size_t>(index)].candidates[0].score;
        lowest = lowest < 0 ? score : std::min(lowest, score);
    }
    if (lowest <= 0)
        return 0;
    // The lowest of many units is lower by chance alone: longer codes weigh it up.
    if (factor <= 0.0f) {
        const int units = static_cast<int>(mDecodeResultUnitIndexes.size());
        factor = 1.0f + 0.05f * static_cast<float>(std::clamp(units - 4, 0, 20));
    }
    // A code that spans little of the image has few pixels a module.
    const VTMatrix* image = mFromVectorData && mVectorDataImage != nullptr ? mVectorDataImage : mBinImage.get();
    float share = 1.0f;
    if (image != nullptr && image->cols() > 0 && mNormalizeLength > 0)
        share = std::min(1.0f, static_cast<float>(mNormalizeLength) / static_cast<float>(image->cols()));
    const float score = static_cast<float>(lowest) * factor * share;
    return std::clamp(static_cast<int>(score), 0, 100);
}

}  // namespace kjq
}  // namespace veltrosan
