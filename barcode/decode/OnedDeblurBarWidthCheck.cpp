// The centre lines the deblurred reads are scored by cannot tell a digit
// from its edge twin; only the element widths can, so they are measured
// again on the profile at a level local to each digit.
#include "decode/OnedDeblurBarWidthCheck.h"

#include <algorithm>
#include <cmath>

#include "decode/OnedDeblurScore.h"
#include "oned/EanUpcTables.h"

namespace veltrosan {
namespace kjq {

namespace {

// Blur spreads narrow elements into their neighbours' widths: the twin must
// fit by more than half a module a bar before the read digit is doubted.
constexpr double kTwinMargin = 1.0;

bool IsDigitPattern(const int e[kUpcEanElements])
{
    for (int r = 0; r < kUpcEanLeftRows; ++r)
        if (std::equal(e, e + kUpcEanElements, UPCEAN_L_G_PATTERNS + r * kUpcEanElements))
            return true;
    return false;  // the right digits repeat the left odd ones
}

// The shift (+1 or -1 module on the first and third element) that turns the
// digit into another digit with the same centre lines; 0 when none does.
int TwinShift(const int e[kUpcEanElements])
{
    for (int s : {1, -1}) {
        const int twin[kUpcEanElements] = {e[0] + s, e[1] - s, e[2] + s, e[3] - s};
        if (std::all_of(twin, twin + kUpcEanElements, [](int w) { return w >= 1; }) && IsDigitPattern(twin))
            return s;
    }
    return 0;
}

// Where the profile crosses level between a and b (either order), with
// linear interpolation; NaN when it does not.
double Crossing(const double* p, int length, double a, double b, double level)
{
    const int from = std::clamp(static_cast<int>(std::lround(std::min(a, b))), 0, length - 1);
    const int to = std::clamp(static_cast<int>(std::lround(std::max(a, b))), 0, length - 1);
    for (int x = from; x < to; ++x) {
        const double u = p[x] - level;
        const double v = p[x + 1] - level;
        if ((u < 0.0) != (v < 0.0))
            return x + u / (u - v);
    }
    return std::nan("");
}

}  // namespace

std::uint32_t DeblurReadTwinDigits(const double* profile, int length, const std::vector<Bar>& segments,
                                   const zxing::Result& read)
{
    std::uint32_t twins = 0;
    const std::uint64_t format = static_cast<std::uint64_t>(read.getBarcodeFormat());
    if (!(format & kDeblurEanUpcFormats) || !profile || length < 2)
        return twins;
    const std::vector<int>& pattern = read.getOneDElementWidths();
    const OnedElementLayout layout = OnedElementLayoutOf(format);
    const int real = static_cast<int>(segments.size()) - 1;
    const int first = read.getOneDDetails().firstBarIndex;
    const int elements = static_cast<int>(pattern.size());
    if (layout.perCharacter != kUpcEanElements || first < 0 || first + elements > real)
        return twins;
    const bool middleGuard = format != BF_UPC_E;
    const int characters =
        (elements - layout.start - layout.stop - (middleGuard ? kEanUpcMiddleGuardElements : 0)) / kUpcEanElements;
    auto centre = [&](int j) { return segments[static_cast<size_t>(DeblurReadSegment(segments, read, j))].centerPos; };

    for (int c = 0; c < characters; ++c) {
        const int begin = layout.start + c * kUpcEanElements + (middleGuard && 2 * c >= characters ? kEanUpcMiddleGuardElements : 0);
        int e[kUpcEanElements];
        for (int i = 0; i < kUpcEanElements; ++i)
            e[i] = pattern[static_cast<size_t>(begin + i)];
        const int shift = TwinShift(e);
        if (shift == 0)
            continue;
        double edges[kUpcEanElements + 1];
        bool measured = true;
        for (int i = 0; i <= kUpcEanElements; ++i) {
            // Half way between the two elements' own levels: a brightness
            // gradient lifts both alike.
            const double from = centre(begin + i - 1);
            const double to = centre(begin + i);
            const double level = (DeblurProfileAt(profile, length, from) + DeblurProfileAt(profile, length, to)) / 2.0;
            edges[i] = Crossing(profile, length, from, to, level);
            measured = measured && !std::isnan(edges[i]);
        }
        if (!measured)
            continue;  // blurred past the mid level: the widths cannot judge
        const double span = std::fabs(edges[kUpcEanElements] - edges[0]);
        if (span <= 0.0)
            continue;
        double m = 0.0;  // first and third element against second and fourth, in modules
        for (int i = 0; i < kUpcEanElements; ++i)
            m += (i % 2 == 0 ? 1.0 : -1.0) * std::fabs(edges[i + 1] - edges[i]) * kUpcEanModules / span;
        const double own = e[0] - e[1] + e[2] - e[3];
        const double twin = own + 4.0 * shift;
        if (std::fabs(m - own) - std::fabs(m - twin) > kTwinMargin)
            twins |= 1u << c;
    }
    return twins;
}

}  // namespace kjq
}  // namespace veltrosan
