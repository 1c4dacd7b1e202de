/*
 * Entry point that turns the caller's mode settings into locator parameters and runs the
 * pixel-statistics search. A named extension library takes over the whole job before any setting
 * is translated. Otherwise a binary image goes straight to the binary search, and only for other
 * images are size ranges, block size, transform and colours prepared. The mode then selects gray,
 * colour or HSV matching. The locator lives for one call, so no search state is carried over.
 */
#include "falvex/KJQ_PredetectRegionsOfInterest.h"

#include <algorithm>
#include <climits>

#include "graph/predetection/KJQStatisticLocatorBasedOnPixelValue.h"
#include "graph/predetection/RegionDetectModuleLoader.h"

using namespace veltrosan;

namespace {

// Only the first range counts. A missing or short one becomes -1 to INT_MAX, which leaves the size
// open.
void FirstRange(const std::vector<std::vector<int>>& ranges, int* bounds)
{
    if (!ranges.empty() && ranges[0].size() >= 2) {
        bounds[0] = ranges[0][0];
        bounds[1] = ranges[0][1];
    } else {
        bounds[0] = -1;
        bounds[1] = INT_MAX;
    }
}

// Null and empty transforms both become an empty reference, so later code has one case to test.
VTRef<VTMatrix> CopyTransform(const VTMatrix* transform)
{
    if (!transform || transform->empty())
        return VTRef<VTMatrix>();
    return transform->CloneRef();
}

}  // namespace

bool KJQ_PredetectRegionsOfInterest(const VTMatrix* image, RegionOfInterestGroups& out,
                                    const RegionOutParameterStruct& param,
                                    const VTLX_RegionPredetectionModeStruct& mode)
{
    if (!image || image->empty())
        return false;
    if (!mode.GetLibFileName().empty())
        return RegionDetectModuleLoader::GetInstance()->VT_Pix_Statistic_FindSuspectedCodeRegion(image, out, param,
                                                                                                mode);
    PixelStatisticModeParameter p;
    p.maxThreads = param.maxThreads;
    KJQStatisticLocatorBasedOnPixelValue locator;
    if (image->IsBinaryImage()) {
        p.mode = PixelStatisticModeParameter::kBinary;
        p.blockSizeExponent = 4;
        p.verifySingleCode = param.verifySingleCode != 0;
        return locator.FindSuspectedCodeRegionWithPixelsPattern(image, out, p);
    }
    // Width, height and aspect ratio limits, two entries each. p only points to this local array,
    // so p must not outlive the call.
    int sizeRanges[6];
    FirstRange(mode.widthRanges, sizeRanges);
    FirstRange(mode.heightRanges, sizeRanges + 2);
    FirstRange(mode.aspectRatioRanges, sizeRanges + 4);
    const int block = mode.GetSpatialIndexBlockSize();
    // Values outside 3 to 10 fall back to 5.
    p.blockSizeExponent = block >= 3 && block <= 10 ? block : 5;
    p.sizeRanges = sizeRanges;
    p.transform = CopyTransform(param.transformToSourceImage);

    switch (mode.mode) {
    case RPM_GENERAL_GRAY_CONTRAST:
    case RPM_GENERAL_RGB_CONTRAST:
    case RPM_AUTO:
        for (const auto& c : mode.foreAndBackgroundColours)
            if (c.size() >= 3)
                p.colours.push_back({std::min(c[0], c[1]), std::max(c[0], c[1]), c[2]});
        p.mode = (mode.mode == RPM_GENERAL_GRAY_CONTRAST || (mode.mode == RPM_AUTO && image->channels() == 1))
                     ? PixelStatisticModeParameter::kGray
                     : PixelStatisticModeParameter::kColour;
        return locator.FindSuspectedCodeRegionWithPixelsPattern(image, out, p);
    case RPM_GENERAL_HSV_CONTRAST:
        for (const auto& c : mode.foreAndBackgroundColours) {
            if (c.size() < 3)
                continue;
            std::vector<int> hue(c.begin(), c.begin() + 3);
            // Scales all three values, so 120 becomes 85 and 360 becomes 255. Negative entries
            // pass through unchanged.
            for (int& v : hue)
                if (v >= 0)
                    v = static_cast<int>(v * 0.7083 + 0.5);
            p.colours.push_back(hue);
        }
        // HSV matching needs at least one usable colour, whereas the gray and colour modes also
        // run with an empty list.
        if (p.colours.empty())
            return false;
        p.mode = PixelStatisticModeParameter::kHsv;
        p.acceptSinglePeak = true;
        p.findAccurateBoundary = mode.GetFindAccurateBoundary();
        return locator.FindSuspectedCodeRegionWithPixelsPattern(image, out, p);
    default:
        return false;
    }
}
