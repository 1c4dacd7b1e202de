#pragma once

// The block grid and the zone test the mark-matrix locator's files share.

#include "api/KJQ_CodeArea.h"

namespace veltrosan {
namespace kjq {

// Blocks of the spatial index are 32 pixels a side.
constexpr int kBlockShift = 5;

// A zone good enough to keep. Inline: the rounds, the entry and the zone
// filter all test it.
inline bool IsGood(const MarkMatrixBarcodeInfo& m, int outsideLimit)
{
    return m.latticeScore >= 80 && m.sideInMarks <= 100 && m.outsidePercent <= outsideLimit;
}

}  // namespace kjq
}  // namespace veltrosan
