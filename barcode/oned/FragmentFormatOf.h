#pragma once

#include <cstdint>

#include "oned/DecodeFragmentInfo.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

// The format a fragment call scores for: its format record's, else its decoder's.
inline std::uint64_t FormatOf(const DecodeFragmentInfo& info)
{
    if (info.formatInfo != nullptr && info.formatInfo->format != 0)
        return info.formatInfo->format;
    return info.decoder != nullptr ? info.decoder->mBarcodeFormat : 0;
}

}  // namespace kjq
}  // namespace veltrosan
