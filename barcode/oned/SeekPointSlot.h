#pragma once

#include "oned/KJQOnedDecoderRecords.h"

namespace veltrosan {
namespace kjq {

// Whether a seek point has a row slot. The extension over all rows and the
// single-row step both ask: out of an unnamed namespace.
inline bool Valid(const SeekUnitStartPt& s)
{
    return s.number >= 0 && s.number <= 3;
}

}  // namespace kjq
}  // namespace veltrosan
