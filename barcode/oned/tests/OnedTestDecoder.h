#pragma once

#include <vector>

#include "api/KJQ_CodeArea.h"
#include "oned/KJQOnedDecoder.h"
#include "ostrune/VTRef.h"

namespace onedtest {

using veltrosan::VTRef;
using veltrosan::kjq::KJQOnedDecoder;

// A decoder over a binary image, with probe rows on the given image rows.
inline VTRef<KJQOnedDecoder> DecoderOver(const VTRef<veltrosan::VTMatrix>& binary, std::uint64_t format,
                                         const veltrosan::kjq::KJQ_CodeArea* area = nullptr)
{
    // Each new in a statement of its own: a new in either arm of a ?: makes
    // GCC warn about the kept-block delete on its unwinding path.
    VTRef<KJQOnedDecoder> decoder;
    if (area)
        decoder.reset(new KJQOnedDecoder(nullptr, area, nullptr));
    else
        decoder.reset(new KJQOnedDecoder(nullptr, nullptr));
    decoder->mBinImage = binary;
    decoder->mBarcodeFormat = format;
    return decoder;
}

// Lengths of the segments from..to of a row.
template <typename Row>
std::vector<int> Lengths(const Row& row, int from, int to)
{
    std::vector<int> lengths;
    for (int i = from; i <= to; ++i)
        lengths.push_back(row.segments[static_cast<size_t>(i)].length);
    return lengths;
}

}  // namespace onedtest
