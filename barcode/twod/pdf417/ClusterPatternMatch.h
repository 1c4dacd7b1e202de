#pragma once

#include "twod/pdf417/PDF417Common.h"

namespace zxing {
namespace pdf417 {

// The symbol character of one cluster whose element widths come closest to
// a measured codeword, judged by the distances from each bar's leading edge
// to the next bar's and from each space's to the next space's. Those
// distances do not change when every bar grows or shrinks alike, which is
// what a blurred edge and a threshold do to a module of two pixels.
class ClusterPatternMatch {
public:
    // The value in `bucket` (0, 3 or 6) nearest to the eight runs in
    // counts (first bar first, `total` pixels in all), its pattern in
    // pattern; -1 when no character lies clearly nearest.
    static int Closest(const int counts[8], int total, int bucket, int& pattern);
};

}  // namespace pdf417
}  // namespace zxing
