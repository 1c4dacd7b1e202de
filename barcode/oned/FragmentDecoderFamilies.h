#pragma once

#include <cstdint>

namespace veltrosan {
namespace kjq {

class KJQIFragmentDecoder;

// The symbology families that share one fragment-decoder singleton.
enum class FragmentDecoderFamily : int {
    None = -1,
    Code39,
    Code128,
    Code93,
    Codabar,
    Code11,
    ItfIndustrial,
    Msi,
    EanUpc,
    EanUpcAddOn,
    Count,
};

// The family that decodes exactly this internal format value; None for any
// other value (DataBar formats, partial combinations such as 0x60).
FragmentDecoderFamily FragmentDecoderFamilyOf(std::uint64_t format);

// The process-wide singleton of a family, null until its decoder registered
// itself (at static initialisation of the library that defines it).
KJQIFragmentDecoder* GetFamilyFragmentDecoder(FragmentDecoderFamily family);
void RegisterFamilyFragmentDecoder(FragmentDecoderFamily family, KJQIFragmentDecoder* decoder);

}  // namespace kjq
}  // namespace veltrosan
