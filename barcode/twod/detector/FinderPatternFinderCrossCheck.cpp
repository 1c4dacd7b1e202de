// Pixel-run cross-checks of finder pattern candidates and the operations on
// the candidate list.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "twod/detector/FinderPatternFinder.h"

namespace zxing {
namespace qrcode {

using veltrosan::VTRef;

namespace {

// Folds a ratio so that a run too long and a run too short by the same factor score alike: 2.0 and
// 0.5 both give 0.5, and a perfect match gives 1.
float fold(float r)
{
    return r > 1.0f ? 1.0f / r : r;
}

}  // namespace

bool FinderPatternFinder::foundPatternCross(const int* stateCount, std::pair<float, float>* result)
{
    // Set before any test, so a caller that gets an early rejection reads a module size of -1
    // instead of a stale one.
    if (result != nullptr)
        *result = std::make_pair(-1.0f, 0.0f);
    int total = 0;
    for (int k = 0; k < 5; ++k) {
        if (stateCount[k] == 0)
            return false;
        total += stateCount[k];
    }
    // The core may equal its neighbours in length, but no other run may exceed it.
    for (int k : {0, 1, 3, 4})
        if (stateCount[2] < stateCount[k])
            return false;
    // An ideal core takes 3/7, about 0.43, of the total, so the accepted band is roughly a tenth
    // to either side.
    const float share = static_cast<float>(stateCount[2]) / static_cast<float>(total);
    if (share < 0.328f || share > 0.528f)
        return false;
    const float m = static_cast<float>(total) / 7.0f;
    const float core = fold(static_cast<float>(stateCount[2]) / (3.0f * m));
    if (core < 0.69f)
        return false;
    float sum = core;
    for (int k : {0, 1, 3, 4})
        sum += fold(static_cast<float>(stateCount[k]) / m);
    const float mean = sum / 5.0f;
    // Written before the final threshold, so a pattern rejected only for its mean still hands back
    // its module size and score.
    if (result != nullptr)
        *result = std::make_pair(m, mean);
    return mean >= 0.65f;
}

// Here end is one past the last pixel of the fifth run. Runs 2, 2, 6, 2, 2 starting at 10 end at
// 24, and 24 - 2 - 2 - 3 = 17 is the middle of the core's span from 14 to 20.
float FinderPatternFinder::centerFromEnd(const int* stateCount, int end)
{
    return static_cast<float>(end - stateCount[4] - stateCount[3]) - static_cast<float>(stateCount[2]) / 2.0f;
}

// Measures the column through a point expected in the core: first upwards from startI, then
// downwards, filling s from top to bottom. The total must also be near that of the scan that
// proposed the candidate.
bool FinderPatternFinder::crossCheckVertical(size_t startI, size_t centerJ, int maxCount, int originalStateCountTotal,
                                             float& centre, bool checkRatio, std::pair<float, float>* result)
{
    const int maxI = height();
    const int j = static_cast<int>(centerJ);
    if (j < 0 || j >= width() || static_cast<int>(startI) >= maxI)
        return false;
    int s[5] = {0, 0, 0, 0, 0};
    int i = static_cast<int>(startI);
    while (i >= 0 && dark(j, i)) {
        ++s[2];
        --i;
    }
    // A core that runs into the image edge has no light ring on that side, so it cannot be a whole
    // pattern. The light run is held to the same rule, while the outer dark run may end at the
    // edge.
    if (i < 0)
        return false;
    while (i >= 0 && !dark(j, i) && s[1] <= maxCount) {
        ++s[1];
        --i;
    }
    // Upper runs may be exactly maxCount long; the lower ones below must stay shorter than it.
    if (i < 0 || s[1] > maxCount)
        return false;
    while (i >= 0 && dark(j, i) && s[0] <= maxCount) {
        ++s[0];
        --i;
    }
    if (s[0] > maxCount)
        return false;

    // The start pixel was already counted on the way up, so the downward walk begins one pixel
    // further and adds to the same core count.
    i = static_cast<int>(startI) + 1;
    while (i < maxI && dark(j, i)) {
        ++s[2];
        ++i;
    }
    if (i == maxI)
        return false;
    while (i < maxI && !dark(j, i) && s[3] < maxCount) {
        ++s[3];
        ++i;
    }
    if (i == maxI || s[3] >= maxCount)
        return false;
    while (i < maxI && dark(j, i) && s[4] < maxCount) {
        ++s[4];
        ++i;
    }
    if (s[4] >= maxCount)
        return false;

    const int total = s[0] + s[1] + s[2] + s[3] + s[4];
    // Rejects a total that differs by 40 percent or more, in integer arithmetic. With an original
    // total of 20, totals from 13 to 27 pass.
    if (5 * std::abs(total - originalStateCountTotal) >= 2 * originalStateCountTotal)
        return false;
    // At this point i is one past the lower outer run, as centerFromEnd expects. The centre is
    // stored before the ratio test, so it can change even when the call returns false.
    centre = centerFromEnd(s, i);
    // Without checkRatio the run limits and the total decide alone, and result is left untouched.
    return checkRatio ? foundPatternCross(s, result) : true;
}

// The row counterpart of crossCheckVertical, but stricter: the ratio test cannot be switched off,
// and centre is written only on success.
bool FinderPatternFinder::crossCheckHorizontal(size_t startJ, size_t centerI, int maxCount,
                                               int originalStateCountTotal, float& centre,
                                               std::pair<float, float>* result)
{
    const int maxJ = width();
    const int i = static_cast<int>(centerI);
    if (i < 0 || i >= height() || static_cast<int>(startJ) >= maxJ)
        return false;
    int s[5] = {0, 0, 0, 0, 0};
    int j = static_cast<int>(startJ);
    while (j >= 0 && dark(j, i)) {
        ++s[2];
        --j;
    }
    if (j < 0)
        return false;
    while (j >= 0 && !dark(j, i) && s[1] <= maxCount) {
        ++s[1];
        --j;
    }
    if (j < 0 || s[1] > maxCount)
        return false;
    while (j >= 0 && dark(j, i) && s[0] <= maxCount) {
        ++s[0];
        --j;
    }
    if (s[0] > maxCount)
        return false;

    j = static_cast<int>(startJ) + 1;
    while (j < maxJ && dark(j, i)) {
        ++s[2];
        ++j;
    }
    if (j == maxJ)
        return false;
    while (j < maxJ && !dark(j, i) && s[3] < maxCount) {
        ++s[3];
        ++j;
    }
    if (j == maxJ || s[3] >= maxCount)
        return false;
    while (j < maxJ && dark(j, i) && s[4] < maxCount) {
        ++s[4];
        ++j;
    }
    if (s[4] >= maxCount)
        return false;

    const int total = s[0] + s[1] + s[2] + s[3] + s[4];
    // Half the tolerance of the vertical check: with an original total of 20, only 17 to 23 pass.
    if (5 * std::abs(total - originalStateCountTotal) >= originalStateCountTotal)
        return false;
    if (!foundPatternCross(s, result))
        return false;
    centre = centerFromEnd(s, j);
    return true;
}

// Takes the column first, unlike the other two checks. Runs are counted in diagonal steps; on an
// upright square pattern each step crosses one column, so the counts compare directly with those
// of a row.
bool FinderPatternFinder::crossCheckDiagonal(size_t x, size_t y, int maxCount, int originalStateCountTotal)
{
    const int w = width(), h = height();
    auto inside = [w, h](int px, int py) { return px >= 0 && py >= 0 && px < w && py < h; };

    // Walks from (px, py) by (dx, dy): core into s[core], then the light and
    // outer dark runs. With strict limits a run may not reach maxCount.
    auto walk = [&](int px, int py, int dx, int dy, int* s, int light, int outer, bool strict) -> bool {
        while (inside(px, py) && dark(px, py)) {
            ++s[2];
            px += dx;
            py += dy;
        }
        // Leaving the image inside the core or the light run fails the walk, but the outer dark
        // run may stop at the border.
        if (!inside(px, py))
            return false;
        // With maxCount 5, a strict walk accepts runs of up to 4 pixels and a lenient one up to 5.
        const int limit = strict ? maxCount : maxCount + 1;
        while (inside(px, py) && !dark(px, py) && s[light] < limit) {
            ++s[light];
            px += dx;
            py += dy;
        }
        if (!inside(px, py) || s[light] >= limit)
            return false;
        while (inside(px, py) && dark(px, py) && s[outer] < limit) {
            ++s[outer];
            px += dx;
            py += dy;
        }
        return s[outer] < limit;
    };

    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    int rising[5] = {0, 0, 0, 0, 0};
    // The second walk starts one step past the centre so that the centre pixel is counted once;
    // both walks add to the core in slot 2. The slots then run from the upper right end to the
    // lower left.
    if (!walk(cx, cy, 1, -1, rising, 1, 0, true) || !walk(cx - 1, cy + 1, -1, 1, rising, 3, 4, true))
        return false;
    const int total1 = rising[0] + rising[1] + rising[2] + rising[3] + rising[4];
    // Much looser than the straight checks: with an original total of 20, totals from 5 to 35
    // pass.
    if (std::abs(total1 - originalStateCountTotal) >= 0.8 * originalStateCountTotal)
        return false;
    if (!foundPatternCross(rising, nullptr))
        return false;

    int falling[5] = {0, 0, 0, 0, 0};
    if (!walk(cx, cy, -1, -1, falling, 1, 0, false) || !walk(cx + 1, cy + 1, 1, 1, falling, 3, 4, false))
        return false;
    const int total2 = falling[0] + falling[1] + falling[2] + falling[3] + falling[4];
    if (std::abs(total2 - originalStateCountTotal) >= 0.8 * originalStateCountTotal)
        return false;
    // The diagonals must also agree with each other, relative to the shorter one: 10 and 17 pass,
    // 10 and 18 do not.
    if (std::abs(total2 - total1) >= 0.8 * std::min(total1, total2))
        return false;
    return foundPatternCross(falling, nullptr);
}

// Tells whether about 82 percent of a stretch of a row is dark. Only pixels inside the image are
// read, but the threshold uses the full length, so the cut-off part counts as light: a length of
// 10 needs 8 dark pixels, which a stretch starting at -3 cannot reach.
bool FinderPatternFinder::isBlackBlockOneLine(int startX, int row, int length)
{
    if (row < 0 || row >= height() || length <= 0)
        return false;
    int count = 0;
    const int end = std::min(startX + length, width());
    for (int x = std::max(startX, 0); x < end; ++x)
        if (dark(x, row))
            ++count;
    return count >= static_cast<int>(std::floor(0.82 * length));
}

// Checks that the candidates seen at least CENTER_QUORUM times are numerous enough and agree in
// module size. Candidates below the quorum affect neither the count nor the average.
bool FinderPatternFinder::haveMultiplyConfirmedCenters() const
{
    int confirmedCount = 0;
    float total = 0.0f;
    for (const auto& pattern : m_candidates) {
        if (pattern->getCount() >= CENTER_QUORUM) {
            ++confirmedCount;
            total += pattern->getEstimatedModuleSize();
        }
    }
    if (!m_isMicro && confirmedCount < 3)
        return false;
    // Reached only for Micro QR, since the test above has returned otherwise; it also keeps the
    // average from dividing by zero.
    if (confirmedCount == 0)
        return true;
    const float average = total / static_cast<float>(confirmedCount);
    float deviation = 0.0f;
    for (const auto& pattern : m_candidates)
        if (pattern->getCount() >= CENTER_QUORUM)
            deviation += std::fabs(pattern->getEstimatedModuleSize() - average);
    // The summed deviation may be at most 5 percent of the summed sizes. Sizes 4, 4 and 4.3
    // deviate by 0.4 against a limit of 0.615 and pass; 4, 4 and 4.6 deviate by 0.8 against 0.63
    // and fail.
    return deviation <= 0.05f * total;
}

// Returns bottom-left, top-left, top-right. The corner pattern is the one opposite the longest
// side, so the result does not depend on how the symbol is rotated. Fewer than three patterns come
// back unchanged, and entries after the third are dropped.
std::vector<VTRef<FinderPattern>> FinderPatternFinder::orderBestPatterns(
    const std::vector<VTRef<FinderPattern>>& patterns)
{
    if (patterns.size() < 3)
        return patterns;
    const VTRef<FinderPattern>& p0 = patterns[0];
    const VTRef<FinderPattern>& p1 = patterns[1];
    const VTRef<FinderPattern>& p2 = patterns[2];
    const float d01 = distance(p0, p1), d12 = distance(p1, p2), d02 = distance(p0, p2);
    VTRef<FinderPattern> topLeft, a, c;
    if (d12 >= d01 && d12 >= d02) {
        topLeft = p0;
        a = p1;
        c = p2;
    } else if (d02 >= d12 && d02 >= d01) {
        topLeft = p1;
        a = p0;
        c = p2;
    } else {
        topLeft = p2;
        a = p0;
        c = p1;
    }
    const float tx = topLeft->getX(), ty = topLeft->getY();
    // The sign of the cross product tells the two arms apart, with y growing downwards. For a
    // corner at (0,0), a at (0,10) and c at (10,0), 100 > 0 holds, so a is the bottom-left.
    if ((c->getX() - tx) * (a->getY() - ty) > (c->getY() - ty) * (a->getX() - tx))
        return {a, topLeft, c};
    return {c, topLeft, a};
}

float FinderPatternFinder::distance(const VTRef<ResultPoint>& a, const VTRef<ResultPoint>& b)
{
    return ResultPoint::distance(*a, *b);
}

namespace {

// The values index the occupied array in appendLostPattern, so they must stay 0 to 3.
enum Corner { kTopLeft = 0, kTopRight = 1, kBottomLeft = 2, kBottomRight = 3 };

using Candidates = std::vector<VTRef<FinderPattern>>;

// The first two candidates, as the corner estimates read them.
struct PatternPair {
    // Reads two entries without checking, so callers need at least two candidates;
    // appendLostPattern returns earlier when there are fewer.
    explicit PatternPair(const Candidates& c)
        : x0(c[0]->getX()), y0(c[0]->getY()), x1(c[1]->getX()), y1(c[1]->getY())
    {
    }
    float upperX() const { return y0 < y1 ? x0 : x1; }
    float lowerX() const { return y0 < y1 ? x1 : x0; }
    float leftY() const { return x0 < x1 ? y0 : y1; }
    float rightY() const { return x0 < x1 ? y1 : y0; }
    float x0, y0, x1, y1;
};

// Corner estimates from two patterns; mode 1: same column, -1: same row.
void appendTL(const Candidates& candidates, int /*wMax*/, int /*hMax*/, int mode, float& x, float& y)
{
    // When the patterns sit on opposite corners (mode 0), the missing one shares the smallest x
    // and y. In a shared column or row that would land on an existing pattern, so the estimate
    // moves sideways by their gap to complete a square: (150,40) and (154,140) give (50,40).
    const PatternPair p(candidates);
    x = std::min(p.x0, p.x1);
    y = std::min(p.y0, p.y1);
    if (mode == 1)
        x = static_cast<float>(std::max(static_cast<int>(p.upperX() - std::fabs(p.y1 - p.y0)), 0));
    else if (mode == -1)
        y = static_cast<float>(std::max(static_cast<int>(p.leftY() - std::fabs(p.x1 - p.x0)), 0));
}

void appendTR(const Candidates& candidates, int wMax, int /*hMax*/, int mode, float& x, float& y)
{
    const PatternPair p(candidates);
    x = std::max(p.x0, p.x1);
    y = std::min(p.y0, p.y1);
    // Clamped to the last column: (100,40) and (104,140) give x = 200, or 180 if wMax is 180.
    if (mode == 1)
        x = static_cast<float>(std::min(static_cast<int>(p.upperX() + std::fabs(p.y1 - p.y0)), wMax));
    else if (mode == -1)
        y = static_cast<float>(std::max(static_cast<int>(p.rightY() - std::fabs(p.x1 - p.x0)), 0));
}

void appendBL(const Candidates& candidates, int /*wMax*/, int hMax, int mode, float& x, float& y)
{
    const PatternPair p(candidates);
    x = std::min(p.x0, p.x1);
    y = std::max(p.y0, p.y1);
    // A bottom corner lies level with the lower pattern, so the shift starts from that pattern's x
    // and not the upper one's.
    if (mode == 1)
        x = static_cast<float>(std::max(static_cast<int>(p.lowerX() - std::fabs(p.y1 - p.y0)), 0));
    else if (mode == -1)
        y = static_cast<float>(std::min(static_cast<int>(p.leftY() + std::fabs(p.x1 - p.x0)), hMax));
}

void appendBR(const Candidates& candidates, int wMax, int hMax, int mode, float& x, float& y)
{
    const PatternPair p(candidates);
    x = std::max(p.x0, p.x1);
    y = std::max(p.y0, p.y1);
    if (mode == 1)
        x = static_cast<float>(std::min(static_cast<int>(p.lowerX() + std::fabs(p.y1 - p.y0)), wMax));
    else if (mode == -1)
        y = static_cast<float>(std::min(static_cast<int>(p.rightY() + std::fabs(p.x1 - p.x0)), hMax));
}

}  // namespace

// Estimates a third pattern from two candidates, using the centroid of the collected points to
// decide which corner is missing. With three or more candidates it succeeds without changing the
// list; with fewer than two it fails.
bool FinderPatternFinder::appendLostPattern()
{
    if (m_candidates.size() >= 3)
        return true;
    if (m_candidates.size() < 2)
        return false;
    const FinderPattern& p0 = *m_candidates[0];
    const FinderPattern& p1 = *m_candidates[1];
    const int wMax = width() - 1, hMax = height() - 1;
    const float x0 = p0.getX(), y0 = p0.getY(), x1 = p1.getX(), y1 = p1.getY();

    // Marks the image quadrants that hold the two patterns, split at the middle of the image and
    // not at the middle of the pair.
    bool occupied[4] = {false, false, false, false};
    for (const FinderPattern* p : {&p0, &p1}) {
        const bool right = p->getX() >= static_cast<float>(wMax / 2);
        const bool top = p->getY() < static_cast<float>(hMax / 2);
        occupied[top ? (right ? kTopRight : kTopLeft) : (right ? kBottomRight : kBottomLeft)] = true;
    }
    // Alignment tolerance for both axes: a fifth of the width, but 10 pixels for small images. The
    // column test comes first, so two patterns close on both axes count as sharing a column.
    const float t = wMax > 54 ? static_cast<float>(wMax / 5) : 10.0f;
    int mode = 0;
    if (std::fabs(x0 - x1) < t)
        mode = 1;
    else if (std::fabs(y0 - y1) < t)
        mode = -1;

    double sumX = 0.0, sumY = 0.0;
    size_t count = 0;
    for (const auto& list : m_pointLists) {
        for (const auto& point : list) {
            sumX += point.x;
            sumY += point.y;
            ++count;
        }
    }
    // Without points there is no centroid to point at a corner, and the division below would be by
    // zero.
    if (count == 0)
        return false;
    const float mx = static_cast<float>(sumX / static_cast<double>(count));
    const float my = static_cast<float>(sumY / static_cast<double>(count));
    const float midX = (x0 + x1) / 2.0f, midY = (y0 + y1) / 2.0f;
    const int dx = static_cast<int>(std::fabs(mx - midX));
    const int dy = static_cast<int>(std::fabs(my - midY));

    // The preferred corner, then the one taken when it is occupied.
    Corner preferred, nearer, farther;
    // The centroid's side of the midpoint between the patterns names the preferred corner.
    const bool left = mx <= midX, above = my <= midY;
    if (left && above) {
        preferred = kTopLeft, nearer = kTopRight, farther = kBottomLeft;
    } else if (left) {
        preferred = kBottomLeft, nearer = kBottomRight, farther = kTopLeft;
    } else if (above) {
        preferred = kTopRight, nearer = kTopLeft, farther = kBottomRight;
    } else {
        preferred = kBottomRight, nearer = kBottomLeft, farther = kTopRight;
    }
    // If that corner is taken, the less certain direction is flipped. With the midpoint at
    // (100,100) and the centroid at (90,60), dx is 10 and dy is 40, so an occupied top-left gives
    // way to top-right; equal offsets flip top and bottom instead.
    const Corner corner = !occupied[preferred] ? preferred : (dx < dy ? nearer : farther);

    float x = 0.0f, y = 0.0f;
    switch (corner) {
    case kTopLeft: appendTL(m_candidates, wMax, hMax, mode, x, y); break;
    case kTopRight: appendTR(m_candidates, wMax, hMax, mode, x, y); break;
    case kBottomLeft: appendBL(m_candidates, wMax, hMax, mode, x, y); break;
    case kBottomRight: appendBR(m_candidates, wMax, hMax, mode, x, y); break;
    }
    // The estimated pattern has no measurement of its own, so it takes the mean module size of the
    // two real ones for both axes.
    const float s = (p0.getEstimatedModuleSize() + p1.getEstimatedModuleSize()) / 2.0f;
    m_candidates.push_back(veltrosan::MakeRef<FinderPattern>(x, y, FinderPattern::ModuleSizes(s, s), -1, false));
    return true;
}

}  // namespace qrcode
}  // namespace zxing
