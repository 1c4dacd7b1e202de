/*
 * Searches a window row by row, from its middle outwards, for light-dark-light runs of about one
 * module each. find() counts the runs, foundPatternCross() judges their widths, and
 * handlePossibleCenter() confirms a crossing down its column and along both diagonals. A first
 * confirmed crossing is stored in m_possibleCenters; a later one that matches it ends the search
 * with their average. The list is not cleared between searches, so a second find() on the same
 * object starts with the earlier candidates.
 */
#include "twod/detector/AlignmentPatternFinder.h"

#include <cmath>
#include <cstdlib>

namespace zxing {
namespace qrcode {

using veltrosan::VTPoint_;
using veltrosan::VTRef;

AlignmentPatternFinder::AlignmentPatternFinder(const VTRef<veltrosan::VTMatrix>& image, size_t startX, size_t startY,
                                               size_t width, size_t height, float moduleSize)
    : m_image(image), m_startX(startX), m_startY(startY), m_width(width), m_height(height), m_moduleSize(moduleSize)
{
}

bool AlignmentPatternFinder::foundPatternCross(const std::vector<int>& stateCount) const
{
    // With a module size of 5 a run must differ from 5 by less than 4, so 2 to 8 pixels pass, and
    // the sum must differ from 15 by less than 5.7. Runs of 8, 8 and 8 pass one by one but fail on
    // their sum of 24.
    const float maxVariance = static_cast<float>(0.8 * m_moduleSize);
    const float totalVariance = static_cast<float>(1.14 * m_moduleSize);
    float total = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float count = static_cast<float>(stateCount[static_cast<size_t>(k)]);
        if (std::fabs(m_moduleSize - count) >= maxVariance)
            return false;
        total += count;
    }
    return std::fabs(3.0f * m_moduleSize - total) < totalVariance;
}

float AlignmentPatternFinder::centerFromEnd(const std::vector<int>& stateCount, int end)
{
    // end is the position just past the last run. For end 20 and counts 4, 5, 4 the result is 20 -
    // 4 - 2.5 = 13.5.
    return static_cast<float>(end - stateCount[2]) - static_cast<float>(stateCount[1]) / 2.0f;
}

VTRef<AlignmentPattern> AlignmentPatternFinder::find()
{
    if (!m_image || m_image->empty())
        return VTRef<AlignmentPattern>();
    const size_t maxJ = m_startX + m_width;
    const size_t middle = m_startY + m_height / 2;
    std::vector<int> stateCount(3);
    for (size_t n = 0; n < m_height; ++n) {
        // Offsets run 0, 1, 1, 2, 2, so a height of 5 with middle 2 visits rows 2, 1, 3, 0, 4:
        // each row once, the nearest first.
        const size_t offset = (n + 1) / 2;
        const size_t i = n % 2 == 0 ? middle + offset : middle - offset;
        const int row = static_cast<int>(i);
        stateCount.assign(3, 0);
        size_t j = m_startX;
        // Leading light pixels are skipped since their run may begin outside the window. The first
        // dark run thus has a light count of 0 in front and fails the width test, but its trailing
        // light run leads the next crossing.
        while (j < maxJ && !dark(static_cast<int>(j), row))
            ++j;
        int state = 0;
        for (; j < maxJ; ++j) {
            if (dark(static_cast<int>(j), row)) {
                if (state == 1) {
                    ++stateCount[1];
                } else if (state == 2) {
                    if (foundPatternCross(stateCount)) {
                        VTRef<AlignmentPattern> confirmed = handlePossibleCenter(stateCount, i, j);
                        if (confirmed)
                            return confirmed;
                    }
                    // The light run between two dark ones belongs to both crossings, so it is
                    // carried over as the leading run.
                    stateCount[0] = stateCount[2];
                    stateCount[1] = 1;
                    stateCount[2] = 0;
                    state = 1;
                } else {
                    state = 1;
                    ++stateCount[1];
                }
            } else {
                if (state == 1)
                    state = 2;
                ++stateCount[static_cast<size_t>(state)];
            }
        }
        // A light run that lasts to the window's edge has no dark pixel behind it to trigger the
        // test, so it is judged here. A row that ends dark has stateCount[2] at 0 and fails.
        if (foundPatternCross(stateCount)) {
            VTRef<AlignmentPattern> confirmed = handlePossibleCenter(stateCount, i, maxJ);
            if (confirmed)
                return confirmed;
        }
    }
    if (!m_possibleCenters.empty())
        return m_possibleCenters.front();
    return VTRef<AlignmentPattern>();
}

VTRef<AlignmentPattern> AlignmentPatternFinder::handlePossibleCenter(const std::vector<int>& stateCount, size_t i,
                                                                     size_t j)
{
    const int total = stateCount[0] + stateCount[1] + stateCount[2];
    const float jf = static_cast<float>(j);
    // Both centres are pixel indices, hence the + 1. With counts 4, 5, 4 and j = 20 the crossing
    // covers columns 7 to 19 and both formulas give 13; unequal light runs pull them apart.
    float js[2] = {jf - static_cast<float>(total + 1) / 2.0f,
                   jf - static_cast<float>(stateCount[2]) - static_cast<float>(stateCount[1] + 1) / 2.0f};
    if (js[1] < 0)
        return VTRef<AlignmentPattern>();
    const int maxCount = 2 * static_cast<int>(static_cast<float>(total) / 3.0f + 0.5f);
    float is[2] = {0.0f, 0.0f};
    VTPoint_<int> ends[2];
    if (!crossCheckVertical(i, static_cast<size_t>(js[1]), maxCount, total, is, ends))
        return VTRef<AlignmentPattern>();
    if (is[1] < 0 || !crossCheckDiagonal(static_cast<size_t>(js[1]), static_cast<size_t>(is[1]), maxCount, total))
        return VTRef<AlignmentPattern>();
    const float size = static_cast<float>(total) / 3.0f;
    // The average is returned without replacing the stored pattern, as find() stops at the first
    // non-null result.
    for (const auto& center : m_possibleCenters)
        if (center->aboutEquals(size, is[1], js[1]))
            return center->combineEstimate(is, js, size);
    auto pattern = veltrosan::MakeRef<AlignmentPattern>(js, is, size);
    AlignPatternRingPoints& ring = *pattern->getRingPoints();
    ring.top = ends[0];
    ring.bottom = ends[1];
    const int row = static_cast<int>(i), column = static_cast<int>(j);
    // The end points lie one pixel outside the crossing: j = 20 and a total of 13 give columns 6
    // and 20.
    ring.left = VTPoint_<int>(column - total - 1, row);
    ring.right = VTPoint_<int>(column, row);
    m_possibleCenters.push_back(pattern);
    return VTRef<AlignmentPattern>();
}

bool AlignmentPatternFinder::crossCheckVertical(size_t startI, size_t centerJ, int maxCount,
                                                int originalStateCountTotal, float* centres, VTPoint_<int>* ends)
{
    const int maxI = m_image->rows();
    const int j = static_cast<int>(centerJ);
    if (j >= m_image->cols() || static_cast<int>(startI) >= maxI)
        return false;
    std::vector<int> s(3, 0);
    int i = static_cast<int>(startI);
    // The core is counted upwards from startI, then downwards from the row below, so the start row
    // counts once. A core that touches the image border is rejected, as its full height is
    // unknown, but a light run may end there.
    while (i >= 0 && dark(j, i) && s[1] <= maxCount) {
        ++s[1];
        --i;
    }
    if (i < 0 || s[1] > maxCount)
        return false;
    while (i >= 0 && !dark(j, i) && s[0] <= maxCount) {
        ++s[0];
        --i;
    }
    if (s[0] > maxCount)
        return false;

    i = static_cast<int>(startI) + 1;
    while (i < maxI && dark(j, i) && s[1] <= maxCount) {
        ++s[1];
        ++i;
    }
    if (i == maxI || s[1] > maxCount)
        return false;
    while (i < maxI && !dark(j, i) && s[2] <= maxCount) {
        ++s[2];
        ++i;
    }
    if (s[2] > maxCount)
        return false;

    const int total = s[0] + s[1] + s[2];
    // Rejects a height that differs from the row's total by 40 percent or more: for 13, a
    // difference of 5 gives 25 < 26 and passes, 6 fails.
    if (5 * std::abs(total - originalStateCountTotal) >= 2 * originalStateCountTotal)
        return false;
    if (!foundPatternCross(s))
        return false;
    const float end = static_cast<float>(i);
    centres[0] = end - static_cast<float>(total + 1) / 2.0f;
    centres[1] = end - static_cast<float>(s[2]) - static_cast<float>(s[1] + 1) / 2.0f;
    // i is the row just below the lower light run. When the upper light run starts in row 0, the
    // top end gets y = -1.
    ends[0] = VTPoint_<int>(j, i - total - 1);
    ends[1] = VTPoint_<int>(j, i);
    return true;
}

bool AlignmentPatternFinder::crossCheckDiagonal(size_t x, size_t y, int maxCount, int originalStateCountTotal)
{
    const int w = m_image->cols(), h = m_image->rows();
    auto inside = [w, h](int px, int py) { return px >= 0 && py >= 0 && px < w && py < h; };

    // Core into s[1], then the light run into s[light]. With strict limits
    // the light run may not reach maxCount.
    auto walk = [&](int px, int py, int dx, int dy, std::vector<int>& s, size_t light, bool strict) -> bool {
        while (inside(px, py) && dark(px, py)) {
            ++s[1];
            px += dx;
            py += dy;
        }
        if (!inside(px, py))
            return false;
        const int limit = strict ? maxCount : maxCount + 1;
        while (inside(px, py) && !dark(px, py) && s[light] < limit) {
            ++s[light];
            px += dx;
            py += dy;
        }
        return s[light] < limit;
    };

    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    std::vector<int> rising(3, 0);
    // The second half starts one step past the centre so that the centre pixel is counted once.
    if (!walk(cx, cy, 1, -1, rising, 0, true) || !walk(cx - 1, cy + 1, -1, 1, rising, 2, true))
        return false;
    const int total1 = rising[0] + rising[1] + rising[2];
    if (std::abs(total1 - originalStateCountTotal) >= 0.8 * originalStateCountTotal || !foundPatternCross(rising))
        return false;

    std::vector<int> falling(3, 0);
    if (!walk(cx, cy, -1, -1, falling, 0, false) || !walk(cx + 1, cy + 1, 1, 1, falling, 2, false))
        return false;
    const int total2 = falling[0] + falling[1] + falling[2];
    if (std::abs(total2 - originalStateCountTotal) >= 0.8 * originalStateCountTotal)
        return false;
    // The diagonals must also agree with each other: a total1 of 13 allows a difference of 2 but
    // not 3.
    if (std::abs(total2 - total1) >= 0.2 * total1)
        return false;
    return foundPatternCross(falling);
}

}  // namespace qrcode
}  // namespace zxing
