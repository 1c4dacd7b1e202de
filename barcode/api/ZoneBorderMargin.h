#pragma once

#include "api/KJQ_CodeArea.h"

namespace veltrosan {
namespace kjq {

// Pixels a zone of these located kinds keeps from the image border: none for
// stacked codes, which are often printed up to the edge with their outer bars
// on the border pixels themselves; one for the others.
inline int ZoneBorderMargin(int locatedType)
{
    const bool stacked = (locatedType & (LBF_PDF417 | LBF_MICRO_PDF417)) != 0 && (locatedType & LBF_ONED) == 0;
    return stacked ? 0 : 1;
}

}  // namespace kjq
}  // namespace veltrosan
