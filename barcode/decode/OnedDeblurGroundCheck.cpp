// A quiet zone is light: the ground beside a deblurred read's guards is
// measured on the profile and set against the read's own bar and space
// levels.
#include "decode/OnedDeblurGroundCheck.h"

#include <algorithm>
#include <cmath>

#include "decode/OnedDeblurScore.h"

namespace veltrosan {
namespace kjq {

namespace {

// The stretch judged, in modules from the outer bar's edge: past the one
// module a guard read one element off leaves beside it, well inside the
// seven-module quiet zone.
constexpr double kGroundFrom = 1.5;
constexpr double kGroundTo = 5.0;
// Less profile than this many modules beyond an end tells nothing.
constexpr double kGroundMinimum = 2.0;

// What lies beyond an outer bar's edge (outwards step -1 or +1): +1 light
// ground, -1 dark, 0 too little profile to tell.
int Ground(const double* p, int length, double edge, int step, double module, double barLevel, double spaceLevel)
{
    const double near = edge + step * kGroundFrom * module;
    const double far = edge + step * kGroundTo * module;
    const int a = std::max(0, static_cast<int>(std::ceil(std::min(near, far))));
    const int b = std::min(length - 1, static_cast<int>(std::floor(std::max(near, far))));
    if (b - a + 1 < kGroundMinimum * module)
        return 0;
    double sum = 0.0;
    for (int x = a; x <= b; ++x)
        sum += p[x];
    const double mean = sum / (b - a + 1);
    return std::fabs(mean - barLevel) < std::fabs(mean - spaceLevel) ? -1 : 1;
}

}  // namespace

bool DeblurReadOnDarkGround(const double* profile, int length, const std::vector<Bar>& segments,
                            const zxing::Result& read)
{
    const std::uint64_t format = static_cast<std::uint64_t>(read.getBarcodeFormat());
    if (!(format & kDeblurEanUpcFormats) || !profile || length < 2)
        return false;
    const std::vector<int>& pattern = read.getOneDElementWidths();
    const int real = static_cast<int>(segments.size()) - 1;
    const int first = read.getOneDDetails().firstBarIndex;
    const int elements = static_cast<int>(pattern.size());
    if (elements < 2 || first < 0 || first + elements > real)
        return false;
    const int ends[2] = {DeblurReadSegment(segments, read, 0), DeblurReadSegment(segments, read, elements - 1)};
    const int lo = std::min(ends[0], ends[1]);
    const int hi = std::max(ends[0], ends[1]);

    int modules = 0;
    for (int w : pattern)
        modules += w;
    const double module =
        modules > 0 ? static_cast<double>(segments[static_cast<size_t>(hi)].endPos -
                                          segments[static_cast<size_t>(lo)].startPos) / modules
                    : 0.0;
    if (module <= 0.0)
        return false;
    // Bars lie at even segments, spaces at odd ones.
    double bars = 0.0, spaces = 0.0;
    int barCount = 0, spaceCount = 0;
    for (int k = lo; k <= hi; ++k) {
        const double level = DeblurProfileAt(profile, length, segments[static_cast<size_t>(k)].centerPos);
        if (k % 2 == 0) {
            bars += level;
            ++barCount;
        } else {
            spaces += level;
            ++spaceCount;
        }
    }
    if (barCount == 0 || spaceCount == 0)
        return false;
    const double barLevel = bars / barCount;
    const double spaceLevel = spaces / spaceCount;
    const int ground =
        Ground(profile, length, segments[static_cast<size_t>(lo)].startPos, -1, module, barLevel, spaceLevel) +
        Ground(profile, length, segments[static_cast<size_t>(hi)].endPos, 1, module, barLevel, spaceLevel);
    return ground < 0;
}

}  // namespace kjq
}  // namespace veltrosan
