/*
 * Turns segment extents into pixel widths and those into whole module counts, bounded separately
 * for bars and spaces. Independently of that, the profile functions average grey values over pixel
 * ranges, and findBarCenter slides a window of the expected width to place an element. Without a
 * profile they return -1 or 0.
 */
#include <algorithm>
#include <cmath>

#include "oned/OneD_Debluring.h"

// Pixel widths of segments, their nearest module counts and the window
// search that re-centres a segment on the profile.
namespace veltrosan {
namespace kjq {

float OneD_Debluring::CalcSegWidthByMG(const Bar& segment, bool isBar, bool amend) const
{
    // Both ends are inclusive, so 10 to 12 is three pixels.
    const float w = static_cast<float>(segment.endPos - segment.startPos + 1);
    return amend ? CalcSegWidthByBWAmendVal(isBar, w, blackWhiteAmend) : w;
}

float OneD_Debluring::CalcSegWidthByBWAmendVal(bool isBar, float width, float amend) const
{
    // Ink spread widens bars and narrows spaces by half the difference each.
    return isBar ? width + amend / 2.0f : width - amend / 2.0f;
}

int OneD_Debluring::GetSegmentBarSize(float width, float moduleSize, bool wideNarrow, int maxCount, float* ratio)
{
    if (moduleSize <= 0.0f)
        return 0;
    const float r = width / moduleSize;
    if (ratio)
        *ratio = r;
    // Two-width formats know only 1 and 3, split at two modules; maxCount plays no part here.
    if (wideNarrow)
        return r < 2.0f ? 1 : 3;
    const int n = std::min(maxCount, 8);
    int best = 0;
    float bestDistance = 10000.0f;
    for (int k = 1; k <= n; ++k) {
        // The strict comparison keeps the smaller count on a tie: width 5 at module size 2 lies 1
        // from both 4 and 6 and gives 2. Widths beyond the largest count end at that count.
        const float distance = std::fabs(width - k * moduleSize);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

int OneD_Debluring::CalcSegmentBarSize(Bar& segment, float width, float moduleSize, bool wideNarrow, bool isBar)
{
    segment.computedBarSize =
        GetSegmentBarSize(width, moduleSize, wideNarrow, isBar ? maxBarModules : maxSpaceModules);
    return segment.computedBarSize;
}

double OneD_Debluring::findBarCenter(double moduleSize, int count, double low, double high, bool isBar) const
{
    if (!profile || profileLength <= 0)
        return -1.0;
    const double* p = profile->data();
    const int span = static_cast<int>(std::lround(count * moduleSize));
    const int length = std::max(1, span);
    low = std::max(low, 0.0);
    high += 1.0;
    if (span + high >= profileLength)
        high = profileLength - length - 1;
    if (low >= profileLength || high < 0.0)
        return -1.0;
    int best = -1;
    double bestMean = 0.0;
    for (int s = static_cast<int>(low); s < high; ++s) {
        if (s + length > profileLength)
            break;
        double sum = 0.0;
        // Bars are inverted so that one search for the lowest mean serves both kinds: a bar
        // settles where the profile is highest, a space where it is lowest. The earliest window
        // wins a tie.
        for (int k = s; k < s + length; ++k)
            sum += isBar ? 255.0 - p[k] : p[k];
        const double mean = sum / length;
        if (best < 0 || mean < bestMean) {
            best = s;
            bestMean = mean;
        }
    }
    // The centre uses the unrounded width: two modules of 3.2 search with 6 pixels, and a best
    // start of 40 gives 43.2.
    return best < 0 ? -1.0 : best + count * moduleSize / 2.0;
}

float OneD_Debluring::GetSegmentHistAverVal(int first, int last) const
{
    if (!profile || first < 0 || last < 0 || last >= profileLength || first >= profileLength || first > last)
        return 0.0f;
    const double* p = profile->data();
    double sum = 0.0;
    for (int k = first; k <= last; ++k)
        sum += p[k];
    return static_cast<float>(sum / (last - first + 1));
}

}  // namespace kjq
}  // namespace veltrosan
