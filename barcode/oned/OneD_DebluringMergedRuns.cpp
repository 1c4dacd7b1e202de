#include <algorithm>
#include <vector>

#include "oned/OneD_Debluring.h"

// Under a blur of about one module a bar, space and bar of one module each
// (or a space, bar and space) leave a single smooth bump in the profile:
// its gradient turns nowhere, so no hidden edge shows, but the bump is
// wider than the one- and two-module elements while it only reaches the
// depth of the one-module ones. Such segments are cut into one-module
// pieces. The module size itself is overstated under that blur, so widths
// are compared with those of the narrow elements of the same kind.
namespace veltrosan {
namespace kjq {

namespace {

// A thin space squeezed between wide bars is as dark as the bump and twice
// as wide as the one-module spaces, but no wider than the two-module ones.
constexpr float kOverOneModule = 1.8f;
constexpr float kOverTwoModules = 1.25f;

}  // namespace

bool OneD_Debluring::IsMergedOneModuleRun(const Bar& segment, bool isBar, float oneModuleLevel,
                                          float twoModuleLevel, float oneModuleWidth, float twoModuleWidth) const
{
    if (oneModuleLevel < 0.0f || twoModuleLevel < 0.0f || oneModuleWidth <= 0.0f || twoModuleWidth <= 0.0f)
        return false;
    if (segment.formatMatchState == 1 || segment.moduleSize <= 0.0)
        return false;
    const float width = CalcSegWidthByMG(segment, isBar, true);
    if (width < kOverOneModule * oneModuleWidth || width < kOverTwoModules * twoModuleWidth)
        return false;
    // Darkness grows with the width of a bar and falls with that of a space.
    const float middle = 0.5f * (oneModuleLevel + twoModuleLevel);
    return isBar ? oneModuleLevel < twoModuleLevel && segment.peakLevel < middle
                 : oneModuleLevel > twoModuleLevel && segment.peakLevel > middle;
}

bool OneD_Debluring::SplitMergedOneModuleRuns(std::vector<Bar>& bars, const float oneModuleLevels[2],
                                              const float twoModuleLevels[2])
{
    // Median widths of the unique one- and two-module bars and spaces.
    std::vector<float> widths[2][2];
    for (size_t i = 0; i + 1 < bars.size(); ++i) {
        const Bar& b = bars[i];
        if ((b.barSize == 1 || b.barSize == 2) && b.altBarSize <= 0)
            widths[b.barSize - 1][i % 2].push_back(CalcSegWidthByMG(b, i % 2 == 0, true));
    }
    float median[2][2] = {{-1.0f, -1.0f}, {-1.0f, -1.0f}};
    for (int count = 0; count < 2; ++count)
        for (int side = 0; side < 2; ++side) {
            std::vector<float>& w = widths[count][side];
            if (w.size() < 3)
                continue;
            std::nth_element(w.begin(), w.begin() + static_cast<long>(w.size() / 2), w.end());
            median[count][side] = w[w.size() / 2];
        }
    bool split = false;
    for (int i = static_cast<int>(bars.size()) - 2; i >= 0; --i) {
        const bool isBar = i % 2 == 0;
        const int side = isBar ? 0 : 1;
        if (!IsMergedOneModuleRun(bars[static_cast<size_t>(i)], isBar, oneModuleLevels[side], twoModuleLevels[side],
                                  median[0][side], median[1][side]))
            continue;
        const size_t before = bars.size();
        AverageSplitTooBigSegment(bars, i);
        split |= bars.size() != before;
    }
    return split;
}

}  // namespace kjq
}  // namespace veltrosan
