/*
 * Maps one DataBar format value to the shared fragment decoder that reads its characters. The
 * switch compares the whole value, so format has to be a single format rather than a set, and
 * other values give null.
 */
#include "oned/DataBarFragmentDecoders.h"

#include "falvex/BarcodeFormats.h"
#include "oned/KJQDataBarOmnidirectionalFragmentDecoder.h"
#include "oned/KJQDatabarExpandedFragmentDecoder.h"
#include "oned/KJQDatabarLimitedFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

KJQIFragmentDecoder* DataBarFragmentDecoderOf(std::uint64_t format)
{
    switch (format) {
    case BF_GS1_DATABAR_OMNIDIRECTIONAL:
    case BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL:
        return DataBarOmnidirectionalFragmentDecoder;
    case BF_GS1_DATABAR_EXPANDED:
    case BF_GS1_DATABAR_EXPANDED_STACKED:
        return DatabarExpandedFragmentDecoder;
    case BF_GS1_DATABAR_LIMITED:
        return DatabarLimitedFragmentDecoder;
    default:
        return nullptr;
    }
}

}  // namespace kjq
}  // namespace veltrosan
