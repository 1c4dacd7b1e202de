// Result helpers that no decode path calls: the unit list by pointer, the
// EAN/UPC text check and the text with the symbology's guard characters.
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

}  // namespace kjq
}  // namespace veltrosan
