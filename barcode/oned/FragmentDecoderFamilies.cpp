/*
 * Maps a barcode format to its decoder family and keeps one decoder pointer per family in an
 * atomic slot. Registration stores the pointer and lookup loads it, so threads may do both without
 * a lock. A family outside the real range is ignored when registering and reads as null.
 */
#include "oned/FragmentDecoderFamilies.h"

#include <atomic>

#include "falvex/BarcodeFormats.h"

namespace veltrosan {
namespace kjq {

namespace {

std::atomic<KJQIFragmentDecoder*>& Slot(FragmentDecoderFamily family)
{
    // A local static is ready at its first use, so registration works even during another file's
    // static initialisation.
    static std::atomic<KJQIFragmentDecoder*> slots[static_cast<int>(FragmentDecoderFamily::Count)] = {};
    return slots[static_cast<int>(family)];
}

bool IsFamily(FragmentDecoderFamily family)
{
    return family > FragmentDecoderFamily::None && family < FragmentDecoderFamily::Count;
}

}  // namespace

FragmentDecoderFamily FragmentDecoderFamilyOf(std::uint64_t format)
{
    // The whole value must match a case: EAN-13 with EAN-8 but without UPC-A gives None, as does
    // either add-on format alone.
    switch (format) {
    case BF_CODE_39:
    case BF_CODE_39_EXTENDED:
    case BF_CODE_39 | BF_CODE_39_EXTENDED:
        return FragmentDecoderFamily::Code39;
    case BF_CODE_128:
        return FragmentDecoderFamily::Code128;
    case BF_CODE_93:
        return FragmentDecoderFamily::Code93;
    case BF_CODABAR:
        return FragmentDecoderFamily::Codabar;
    case BF_ITF:
    case BF_INDUSTRIAL_25:
    case BF_MATRIX_25:
        return FragmentDecoderFamily::ItfIndustrial;
    case BF_EAN_13:
    case BF_EAN_8:
    case BF_UPC_A:
    case BF_UPC_E:
    case BF_EAN_13 | BF_EAN_8 | BF_UPC_A:
        return FragmentDecoderFamily::EanUpc;
    case BF_MSI_CODE:
        return FragmentDecoderFamily::Msi;
    case BF_CODE_11:
        return FragmentDecoderFamily::Code11;
    case BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON:
        return FragmentDecoderFamily::EanUpcAddOn;
    default:
        return FragmentDecoderFamily::None;
    }
}

KJQIFragmentDecoder* GetFamilyFragmentDecoder(FragmentDecoderFamily family)
{
    return IsFamily(family) ? Slot(family).load(std::memory_order_acquire) : nullptr;
}

void RegisterFamilyFragmentDecoder(FragmentDecoderFamily family, KJQIFragmentDecoder* decoder)
{
    // Release pairs with the acquire in the lookup, so a thread that sees the pointer also sees
    // the decoder's earlier writes. A later registration replaces the earlier one, and the slot
    // never deletes a decoder.
    if (IsFamily(family))
        Slot(family).store(decoder, std::memory_order_release);
}

}  // namespace kjq
}  // namespace veltrosan
