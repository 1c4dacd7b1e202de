#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/OneD_Debluring.h"
#include "ostrune/VTRef.h"
#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

// Elements of a format's start pattern, of each character and of its stop
// pattern; all 0 for a format without such a layout (DataBar, ...).
struct OnedElementLayout {
    int start = 0;
    int perCharacter = 0;
    int stop = 0;
};
OnedElementLayout OnedElementLayoutOf(std::uint64_t format);

// The EAN/UPC family the deblurred reads are checked digit by digit for, and
// the elements of its middle guard (UPC-E has none).
constexpr std::uint64_t kDeblurEanUpcFormats = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
constexpr int kEanUpcMiddleGuardElements = 5;

// A confidence for a deblurred read from how well the centre lines of the
// segments it was read from space out its own module pattern. A format
// without a character layout keeps the result's confidence. guessed, when
// given, receives bit c for each EAN/UPC digit c that the row decoder put
// in place of the deblurred counts and the centre lines do not bear out.
int CalDeblurResultScoreByCenterLines(const std::vector<Bar>& segments, VTRef<zxing::Result>& result,
                                      std::uint32_t* guessed = nullptr);

// The segment that element j of a deblurred read (counted from its first
// bar) lies on: a read taken backwards counts from the row's far end.
inline int DeblurReadSegment(const std::vector<Bar>& segments, const zxing::Result& read, int j)
{
    const int real = static_cast<int>(segments.size()) - 1;
    const int k = read.getOneDDetails().firstBarIndex + j;
    return read.getOndDReverse() ? real - 1 - k : k;
}

// The deblur profile at the sample nearest x, held within the profile.
inline double DeblurProfileAt(const double* profile, int length, double x)
{
    return profile[std::clamp(static_cast<int>(std::lround(x)), 0, length - 1)];
}

}  // namespace kjq
}  // namespace veltrosan
