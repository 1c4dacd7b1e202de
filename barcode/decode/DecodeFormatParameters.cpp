/*
 * Finds the settings entries that belong to given formats by plain forward scans, the first match
 * winning in the specification list.
 */
#include "decode/DecodeFormatParameters.h"

namespace veltrosan {
namespace kjq {

const KJQ_BarcodeFormatSpecification* GetBarcodeFormatSpecification(
    std::uint64_t formats, const std::vector<KJQ_BarcodeFormatSpecification*>* specifications)
{
    if (formats == 0 || !specifications)
        return nullptr;
    for (const KJQ_BarcodeFormatSpecification* specification : *specifications) {
        if (specification && (specification->GetBarcodeFormatIds() & formats))
            return specification;
    }
    return nullptr;
}

void GetALLParameters(std::vector<const CFormatParameters*>& out, const CImageParameters* parameters,
                      const std::uint64_t* list)
{
    if (!list || !parameters)
        return;
    // The count includes its own slot: a list[0] of 3 reads list[1] and list[2], while 0 or 1
    // appends nothing.
    for (std::uint64_t i = 1; i < list[0]; ++i)
        out.push_back(parameters->getFormatParametersByFormat(list[i]));
}

}  // namespace kjq
}  // namespace veltrosan
