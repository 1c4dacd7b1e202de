/*
 * Grows a line of contours from one start contour, searching a grid of 64-pixel blocks around the
 * last member. While no direction is known, each round appends the nearest free neighbour; the
 * direction comes from the shared block map or, once seven members are in, from the summed steps.
 * One last round then gathers the candidates around the last member, sorts them along the line and
 * appends those that continue it. At the end the line is cut at a bend, and a strict pair that
 * does not match is dropped.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "falvex/VTContourImgBase.h"
#include "falvex/VTTextDetection.h"

namespace veltrosan {

namespace {

// Block offsets around a centre block: the nine-cell order for radius 1,
// then rings of growing Chebyshev distance.
std::vector<VTPoint_<int>> calcStatisticStep(int radius)
{
    // Ring k adds 8k cells, 2k for each side, and each side starts one past the corner that closed
    // the side before, so no cell comes twice. Radius 2 gives 1 + 8 + 16 = 25 cells, which is the
    // size reserved.
    std::vector<VTPoint_<int>> out;
    out.reserve(static_cast<size_t>((2 * radius + 1) * (2 * radius + 1)));
    out.emplace_back(0, 0);
    for (int k = 1; k <= radius; ++k) {
        for (int y = 1 - k; y <= k; ++y)
            out.emplace_back(k, y);
        for (int x = k - 1; x >= -k; --x)
            out.emplace_back(x, k);
        for (int y = k - 1; y >= -k; --y)
            out.emplace_back(-k, y);
        for (int x = 1 - k; x <= k; ++x)
            out.emplace_back(x, -k);
    }
    return out;
}

// The absolute value makes a step backwards as straight as a step forwards, so members on both
// sides of the first one can still pass the bend test.
double Cosine(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const double la = std::sqrt(static_cast<double>(a.x) * a.x + static_cast<double>(a.y) * a.y);
    const double lb = std::sqrt(static_cast<double>(b.x) * b.x + static_cast<double>(b.y) * b.y);
    if (la == 0 || lb == 0)
        return 1.0;  // a repeated point bends nothing
    return std::abs(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y) / (la * lb);
}

VTPoint_<int> Minus(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VTPoint_<int>(a.x - b.x, a.y - b.y);
}

// First member index from 2 at which the points stop running straight from
// the first two; the line length when they never do.
size_t FirstBend(const std::vector<int>& line, const std::vector<VTPoint_<int>>& pts, bool strictTriple)
{
    // Needs at least two members. The limit 0.985 is an angle of about 10 degrees. For points
    // (0,0), (10,0) and (20,3) the cosine seen from the first point is 20 / 20.22 = 0.989, which
    // passes; the strict test also looks from the second point, gets 10 / 10.44 = 0.958 and
    // reports a bend at 2.
    const VTPoint_<int> b = Minus(pts[static_cast<size_t>(line[0])], pts[static_cast<size_t>(line[1])]);
    for (size_t i = 2; i < line.size(); ++i) {
        const VTPoint_<int>& pi = pts[static_cast<size_t>(line[i])];
        double q = Cosine(b, Minus(pts[static_cast<size_t>(line[0])], pi));
        if (strictTriple)
            q = std::min(q, Cosine(b, Minus(pts[static_cast<size_t>(line[1])], pi)));
        if (q < 0.985)
            return i;
    }
    return line.size();
}

}  // namespace

// Returns indices into the candidate set, the start first. Accepted members are not set in
// visited, so the caller learns of them from the result alone; blockDirection, by contrast, is
// filled in here and steers later calls that share it. Width and height are only read, as the
// reference size.
std::vector<int> VTTextDetection::CombineCharOnSameLine(int start, CenterPointSetStruct& points, char* visited,
                                                        char* blockDone, unsigned char* blockDirection, float& ratio,
                                                        int& width, int& height, bool statisticMode)
{
    std::vector<int> line;
    line.reserve(20);
    line.push_back(start);
    if (!contourImg || !contourImg->GetSpatialIndexOfContours() || contourImg->GetSpatialIndexOfContours()->IsInvalid())
        return line;
    // The value -1 stands for not yet computed, so both calls must come before the direction and
    // the grid size are used below.
    if (m_combinationDir == -1)
        GetCombinationDir();
    if (m_gridCells == -1)
        GetImageSpaceSize();
    const VTSpatialIndexOfContours& index = *contourImg->GetSpatialIndexOfContours();
    const int code = m_pretreatmentCode, rw = width, rh = height;
    const std::vector<VTPoint_<int>>& centre = points.centre;
    const size_t n = centre.size();
    // The rectangles are indexed in parallel with the centres, and the reference sizes are
    // divisors further down.
    if (m_outerRectSet.size() < n || rw <= 0 || rh <= 0)
        return line;  // no geometry or no reference size

    // Here s sets how many blocks are searched, g how far a candidate may lie off the line, and d
    // how far the next member may be. Code 1 measures by width and code 2 by height; with rw = 40
    // and rh = 30, code 2 gives s = max(30, 34) = 34, g = 30 and d = 60.
    int s = 0, g = 0, d = 0;
    if (code == 1) {
        s = g = rw;
        d = 2 * rw;
    } else if (code == 2) {
        s = std::max(rh, rh - 16 + rw / 2);
        g = rh;
        d = 2 * rh;
    } else {
        s = g = (rw + rh) >> 1;
        d = 2 * std::max(rw, rh);
    }
    // The radius grows with the size: below 64 it is 1, at 130 it is (130 >> 6) + 1 = 3, and from
    // 256 on it stays at 5.
    const std::vector<VTPoint_<int>> offsets = calcStatisticStep(s < 64 ? 1 : std::min(5, (s >> 6) + 1));
    int gap = -1;
    // The gap is the allowed space between neighbouring rectangles. Outside loader mode it is at
    // least half the cross size, so narrow characters are not split apart: rw = 10 and rh = 40 in
    // direction 0 raise it from 10 to 20.
    if (!statisticMode && m_combinationDir != 2) {
        gap = m_combinationDir == 0 ? rw : rh;
        const int cross = m_combinationDir == 0 ? rh : rw;
        if (!m_loaderMode && gap <= 0.5 * cross)
            gap = static_cast<int>(0.5 * cross);
    }
    const float lo = m_loaderMode ? m_sizeRatioLow : 0.5f, hi = m_loaderMode ? m_sizeRatioHigh : 2.0f;

    // A used contour is in the line for good, while seen is reset each round and only spares a
    // second test of a contour listed in several blocks.
    std::vector<char> used(n, 0), seen(n, 0);
    used[static_cast<size_t>(start)] = 1;
    // Side 1 means the line runs towards smaller coordinates, side 0 towards larger ones, and -1
    // that it is still open.
    int direction = -1, side = -1;
    long long sumX = 0, sumY = 0;
    std::vector<VTPoint_<int>> cells;
    std::vector<int> ids;
    bool next = true;
    while (next) {
        next = false;
        std::fill(seen.begin(), seen.end(), 0);
        const VTPoint_<int> lc = centre[static_cast<size_t>(line.back())];
        cells.clear();
        for (const VTPoint_<int>& o : offsets) {
            const int cx = (lc.x >> 6) + o.x, cy = (lc.y >> 6) + o.y;
            if (cx < 0 || cy < 0 || cx >= m_gridCols || cy >= m_gridRows || blockDone[cy * m_gridCols + cx] == 1)
                continue;
            cells.emplace_back(cx, cy);
            // In statistic mode the first block with a direction settles it and ends the
            // collection of cells. Otherwise the scan goes on and the last such block wins.
            const unsigned char dir = blockDirection[cy * m_gridCols + cx];
            if (dir == 0 || dir == 1) {
                direction = dir;
                if (statisticMode)
                    break;
            }
        }
        if (direction == -1) {
            // The test against best is strict, so a contour at distance d or more is never taken,
            // and of two equally near ones the first found stays.
            long long best = static_cast<long long>(d) * d;
            int found = -1;
            VTPoint_<int> step;
            bool decided = false, ended = false;
            for (const VTPoint_<int>& cell : cells) {
                // Seven members are enough to judge the direction. Sums of 120 across and 30 down
                // give 120 > 75 and so direction 0; sums of 50 and 40 meet neither test, and the
                // line ends undecided.
                if (line.size() >= 7) {
                    if (sumX > 2.5 * sumY)
                        direction = 0;
                    else if (sumX < 0.4 * sumY)
                        direction = 1;
                    if (direction == -1) {
                        ended = true;
                        break;
                    }
                    // None of these cells held a direction yet, or the scan above would have set
                    // one, so no known direction is overwritten. The next round then takes the
                    // group step.
                    for (const VTPoint_<int>& c : cells)
                        blockDirection[c.y * m_gridCols + c.x] = static_cast<unsigned char>(direction);
                    decided = true;
                    break;
                }
                index.GetContourSetInBlock(0, cell.y, cell.x, ids);
                for (int id : ids) {
                    const size_t k = static_cast<size_t>(id);
                    if (visited[k] || used[k] || seen[k])
                        continue;
                    seen[k] = 1;
                    const int dx = lc.x - centre[k].x, dy = lc.y - centre[k].y;
                    if ((code == 1 && std::abs(dx) > rw) || (code == 2 && std::abs(dy) > rh))
                        continue;
                    const long long dist = static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
                    if (dist < best) {
                        best = dist;
                        found = id;
                        step = VTPoint_<int>(dx, dy);
                    }
                }
            }
            if (ended)
                break;
            if (decided) {
                next = true;
                continue;
            }
            if (found >= 0) {
                used[static_cast<size_t>(found)] = 1;
                line.push_back(found);
                sumX += std::abs(step.x);
                sumY += std::abs(step.y);
                next = true;
            }
            continue;
        }

        // Direction known: gather the candidates across the line and take those that continue it.
        std::vector<IdxRectCenterPointStruct> entries;
        // Large characters span several blocks, so blocks of one column (direction 0) or one row
        // are merged into one group, and grouped keeps a merged block from being handled again.
        std::vector<char> grouped(cells.size(), 0);
        std::vector<int> group;
        for (size_t ci = 0; ci < cells.size(); ++ci) {
            group.clear();
            // Fills in only blocks still at 0xFF, so a direction written earlier stays.
            auto mark = [&](const VTPoint_<int>& c) {
                unsigned char& dir = blockDirection[c.y * m_gridCols + c.x];
                if (dir == 0xFF)
                    dir = static_cast<unsigned char>(direction);
            };
            if (s < 64) {
                index.GetContourSetInBlock(0, cells[ci].y, cells[ci].x, group);
                mark(cells[ci]);
            } else {
                if (grouped[ci])
                    continue;
                for (size_t cj = ci; cj < cells.size(); ++cj) {
                    if (direction == 0 ? cells[cj].x != cells[ci].x : cells[cj].y != cells[ci].y)
                        continue;
                    index.GetContourSetInBlock(0, cells[cj].y, cells[cj].x, ids);
                    for (int id : ids)
                        if (std::find(group.begin(), group.end(), id) == group.end())
                            group.push_back(id);
                    grouped[cj] = 1;
                    mark(cells[cj]);
                }
            }
            for (int id : group) {
                const size_t k = static_cast<size_t>(id);
                if (visited[k] || used[k] || seen[k])
                    continue;
                seen[k] = 1;
                const VTRect_<int>& r = m_outerRectSet[k];
                const float q = code == 1   ? static_cast<float>(r.width + 1) / rw
                                : code == 2 ? static_cast<float>(r.height + 1) / rh
                                            : static_cast<float>(r.width + 1 + r.height + 1) / (rw + rh);
                // The caller gets the ratio of the last candidate measured, whether or not it was
                // accepted.
                ratio = q;
                if (q < lo || q > hi) {
                    // In loader mode a contour of the wrong size is retired for later searches
                    // with the same visited array as well.
                    if (m_loaderMode)
                        visited[k] = 1;
                    continue;
                }
                const int cross = direction == 0 ? std::abs(centre[k].y - lc.y) : std::abs(centre[k].x - lc.x);
                const int limit = code == 3 ? (direction == 0 ? rh : rw) : g;
                if (cross <= limit)
                    entries.push_back({id, centre[k].x, centre[k].y});
            }
        }
        auto along = [direction](const IdxRectCenterPointStruct& e) { return direction == 0 ? e.cx : e.cy; };
        const int lastAlong = direction == 0 ? lc.x : lc.y;
        std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) { return along(a) < along(b); });
        // The walk has to begin at the end nearer the last member. With the last member at 100 and
        // entries from 20 to 90, the far end is 80 away and the near one 10, so the order is
        // turned to run from 90 down to 20.
        if (!entries.empty() &&
            std::abs(along(entries.back()) - lastAlong) < std::abs(along(entries.front()) - lastAlong))
            std::reverse(entries.begin(), entries.end());
        // A lone start has no side yet, so the nearer end chooses it and the entries are sorted to
        // run that way.
        if (!statisticMode && line.size() == 1 && side == -1 && !entries.empty()) {
            side = along(entries.front()) <= lastAlong ? 1 : 0;
            std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
                return side == 1 ? along(a) > along(b) : along(a) < along(b);
            });
        }
        for (const IdxRectCenterPointStruct& e : entries) {
            // The last member is read again for each entry, so the distance is measured from the
            // newest member and the line can move on step by step.
            const size_t lastK = static_cast<size_t>(line.back());
            const int u = along(e) - (direction == 0 ? centre[lastK].x : centre[lastK].y);
            if (m_combinationDir == 2 || statisticMode) {
                if (std::abs(u) >= d)
                    break;
            } else {
                if (side == -1)
                    side = u < 1 ? 1 : 0;
                if (side == 1 ? u >= 0 : u <= 0)
                    continue;
                const VTRect_<int>& re = m_outerRectSet[static_cast<size_t>(e.idx)];
                const VTRect_<int>& rl = m_outerRectSet[lastK];
                // The centre distance less both half sizes is the space between the rectangles.
                // Widths 20 and 24 with centres 30 apart leave 30 - 22 = 8; a gap of 20 admits
                // values between -10 and 20, so some overlap is allowed.
                const int half = direction == 0 ? re.width / 2 + rl.width / 2 : re.height / 2 + rl.height / 2;
                const int between = std::abs(u) - half;
                const int cross = direction == 0 ? std::abs(e.cy - centre[lastK].y) : std::abs(e.cx - centre[lastK].x);
                if (!(between > -gap / 2.0 && between < gap) || cross >= (direction == 0 ? rh : rw))
                    continue;
            }
            used[static_cast<size_t>(e.idx)] = 1;
            line.push_back(e.idx);
        }
        break;  // the group step is the last
    }

    if (line.size() > 2) {
        const bool strictTriple = m_strictPairs && line.size() == 3;
        // The start points are checked only when the end points bend, so a line with straight end
        // points is kept whole. A cut leaves at least two members.
        const size_t i = FirstBend(line, points.end, strictTriple);
        if (i < line.size()) {
            const size_t j = FirstBend(line, points.start, strictTriple);
            line.resize(std::min(i, j));
        }
    }
    // This runs after the cut, so a line shortened to two members is tested too. With rh = 30 in
    // direction 0 the limit is 6, and heights of 30 and 37 empty the result, the start included.
    if (m_strictPairs && line.size() == 2 && (direction == 0 || direction == 1)) {
        const VTRect_<int>& a = m_outerRectSet[static_cast<size_t>(line[0])];
        const VTRect_<int>& b = m_outerRectSet[static_cast<size_t>(line[1])];
        const double limit = 0.2 * (direction == 0 ? rh : rw);
        const bool apart = direction == 0 ? std::abs(a.height - b.height) > limit || std::abs(a.y - b.y) > limit ||
                                                std::abs((a.y + a.height) - (b.y + b.height)) > limit
                                          : std::abs(a.width - b.width) > limit || std::abs(a.x - b.x) > limit ||
                                                std::abs((a.x + a.width) - (b.x + b.width)) > limit;
        if (apart)
            line.clear();
    }
    return line;
}

}  // namespace veltrosan
