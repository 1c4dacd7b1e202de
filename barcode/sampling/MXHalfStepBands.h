#pragma once

#include "ostrune/Avx2Target.h"
#include "sampling/MXTurnGeometry.h"
#include "sampling/MXTurnedPixel.h"

namespace veltrosan {
namespace kjq {

#if KIT_AVX2_TARGET
// Rows [first, last) of a half-step turn into out, as TurnedBands writes
// them; left and right the spans, or null for whole rows. One call a band
// and the rows inlined: set up a row at a time, the rows cost nearly as much
// as their pixels. out's rows follow each other: a row's white right of its
// span and the next row's left of it are one fill.
template <bool Rising>
__attribute__((target("avx2"))) void halfStepBandAvx2(const TurnSource& source, TurnGeometry& turn, int first,
                                                     int last, const int* left, const int* right, cv::Mat& out);
#endif

}  // namespace kjq
}  // namespace veltrosan
