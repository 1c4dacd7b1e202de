#pragma once

#include <cstdint>
#include <vector>

#include "api/CImageParameters.h"
#include "api/KJQ_BarcodeFormatSpecification.h"

// The settings entries a decode attempt of some formats reads.
namespace veltrosan {
namespace kjq {

// The first specification whose format ids share a bit with formats; null
// for formats 0, a null list or no match.
VT_API const KJQ_BarcodeFormatSpecification* GetBarcodeFormatSpecification(
    std::uint64_t formats, const std::vector<KJQ_BarcodeFormatSpecification*>* specifications);

// Appends the format parameters entry of each format of list, null entries
// included. list[0] is the count of list, itself included; a null list or
// parameters append nothing.
VT_API void GetALLParameters(std::vector<const CFormatParameters*>& out, const CImageParameters* parameters,
                             const std::uint64_t* list);

}  // namespace kjq
}  // namespace veltrosan
