/*
 * Answers what the decoder's current format bits call for: a fragment decoder, a pattern table, a
 * format specification and its quiet zone. Nearly everything here reads mBarcodeFormat, so
 * SetBarcodeFormat has to come first. It does not drop a fragment decoder already held; only a
 * non-zero force makes GetFragmentDecoder choose again.
 */
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

namespace {

// One common bit is enough and list order decides: format 0x6 takes the first entry holding 0x2 or
// 0x4. A format of 0 matches nothing.
KJQ_BarcodeFormatSpecification* FirstSharingBit(const KJQOnedDecoderBase::SpecificationList* list,
                                                std::uint64_t format)
{
    if (list == nullptr)
        return nullptr;
    for (KJQ_BarcodeFormatSpecification* spec : *list)
        if (spec != nullptr && (spec->GetBarcodeFormatIds() & format) != 0)
            return spec;
    return nullptr;
}

}  // namespace

KJQIFragmentDecoder* KJQOnedDecoderBase::GetFragmentDecoder(unsigned long long force)
{
    if (mFragmentDecoder == nullptr || force != 0) {
        const FragmentDecoderFamily family = FragmentDecoderFamilyOf(mBarcodeFormat);
        // A format without a family keeps the decoder held before, which may be null.
        if (family != FragmentDecoderFamily::None)
            mFragmentDecoder = GetFamilyFragmentDecoder(family);
    }
    return mFragmentDecoder;
}

PatternTable* KJQOnedDecoderBase::GetCurrentPatternTable(bool second, int charType, int side)
{
    if (second)
        return &mSecondPatternTable;
    switch (mBarcodeFormat) {
    case BF_GS1_DATABAR_OMNIDIRECTIONAL:
    // The switch compares the whole mask, so this pair needs its own label.
    case BF_GS1_DATABAR_OMNIDIRECTIONAL | BF_GS1_DATABAR_TRUNCATED:
    case BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL:
    case BF_MSI_CODE:
        mPatternTable.elementCount = 8;
        break;
    case BF_GS1_DATABAR_LIMITED:
        mPatternTable.elementCount = 14;
        break;
    case BF_GS1_DATABAR_EXPANDED:
    case BF_GS1_DATABAR_EXPANDED_STACKED: {
        // 5: a finder pattern, 8: a data character.
        int count = mPatternTable.elementCount;
        if (charType == 0)
            count = side == -1 ? 5 : 8;
        else if ((charType == 1 || charType == 2) && side >= -1 && side <= 1)
            count = side == charType - 1 ? 5 : 8;
        mPatternTable.elementCount = count;
        break;
    }
    default:
        break;
    }
    return &mPatternTable;
}

KJQ_BarcodeFormatSpecification* KJQOnedDecoderBase::GetBarcodeFormatSpecification() const
{
    const SpecificationList* list = mFormatSpecifications;
    // An empty list of its own still counts; only a null one falls back to the settings.
    if (list == nullptr && mDecodeUnitSettings != nullptr)
        list = mDecodeUnitSettings->formatSpecifications;
    return FirstSharingBit(list, mBarcodeFormat);
}

KJQ_BarcodeFormatSpecification* KJQOnedDecoderBase::GetBarcodeFormatSpecificationByFormat(
    unsigned long long format) const
{
    return FirstSharingBit(mFormatSpecifications, format);
}

void KJQOnedDecoderBase::CalQuietAreaFactor(unsigned long long format)
{
    const std::uint64_t saved = mBarcodeFormat;
    // The lookup reads the member, so the format is swapped in and restored afterwards; all ones
    // means the current format.
    if (format != ~0ULL)
        mBarcodeFormat = format;
    const KJQ_BarcodeFormatSpecification* spec = GetBarcodeFormatSpecification();
    mMinQuietZoneWidth = spec != nullptr ? spec->GetMinQuietZoneWidth() : 0;
    mBarcodeFormat = saved;
}

void KJQOnedDecoderBase::SetBarcodeFormat(unsigned long long format)
{
    mBarcodeFormat = format;
    for (auto& row : mProbeRows)
        row->format = format;
}

void KJQOnedDecoderBase::SetNonStandardBarcodeInfo(DecodeFragmentInfo& info) const
{
    info.customStart = mHeadModuleRatio;
    info.customStop = mTailModuleRatio;
    info.useCustomPatterns = mHasNonStandardInfo;
    info.customStartChar = mCode128StartSubset;
}

}  // namespace kjq
}  // namespace veltrosan
