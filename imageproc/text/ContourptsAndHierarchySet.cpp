/*
 * Traces the contours of a binary image once, on demand, and works out for single contours their
 * nesting level, a four-cornered outline, the straightness of its sides and their children.
 * m_contours, m_hierarchy and m_contourInfos share one index, so GetContourSet has to trace before
 * GetContourInfoSet can make the records the other methods fill. A record's values are worked out
 * when first needed, and marks such as level -1, side rating 0 or a negative length mean not done
 * yet. m_lock covers the tracing, the making of the records and the shells handed out by
 * OutputContours. The work on single records takes no lock, so callers must not run it on the same
 * records from two threads.
 */
#include "falvex/ContourptsAndHierarchySet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "falvex/VTContour.h"
#include "falvex/VT_ContourLine.h"
#include "ostrune/KeptLists.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTLog.h"
#include "text/PointSetExtremes.h"

namespace veltrosan {

namespace {

// Within 15 degrees of horizontal or vertical, with direction ignored: 280 becomes 100 and passes
// as near vertical, 170 passes as near horizontal, and 120 fails.
bool IsAxisParallel(int angle)
{
    const int a = angle % 180;
    return (a >= 75 && a <= 105) || a <= 15 || a >= 165;
}

// Whether two sides of the contour's quadrilateral are straight and axis
// parallel; judgeSide(k) rates side k when it has not been rated yet.
template <typename JudgeSide>
bool HasTwoStraightAxisParallelSides(ContourInfo& info, JudgeSide judgeSide)
{
    // Stops at the second side that qualifies, so later sides may keep rating 0. judgeSide has to
    // store 1 or -1 in sideStraightness[k], as the test below reads the rating from there.
    int straightParallel = 0;
    for (int k = 0; k < 4; ++k) {
        if (info.sideStraightness[k] == 0)
            judgeSide(k);
        const ContourVertex& a = info.quadVertices[k];
        const ContourVertex& b = info.quadVertices[(k + 1) % 4];
        const VT_LineSegmentEnhanced side(VTPoint_<int>(a.x, a.y), VTPoint_<int>(b.x, b.y));
        if (info.sideStraightness[k] == 1 && IsAxisParallel(side.CalcAngle()) && ++straightParallel >= 2)
            return true;
    }
    return false;
}

// The points whose coordinate (x for Axis 0, y for 1) lies in the first
// band places from origin (low) and in the last band places of size
// (high). Counted in one pass, not by a histogram: only the two end bands
// of a box are judged. The offsets are unsigned, so one compare also drops
// the points below a band.
template <int Axis>
void CountInEndBands(const std::vector<VTPoint_<int>>& points, int origin, int size, int band, int& low, int& high)
{
    // With origin 10, size 20 and band 3, highFrom is 17. A point at 12 has offset 2 and counts as
    // low; one at 28 has offset 18, and 18 - 17 = 1 counts as high. One at 9 wraps to a huge
    // offset and counts in neither. The band must not exceed size, or highFrom itself would wrap.
    const unsigned base = static_cast<unsigned>(origin), highFrom = static_cast<unsigned>(size - band);
    const unsigned width = static_cast<unsigned>(band);
    int l = 0, h = 0;
    for (const VTPoint_<int>& p : points) {
        const unsigned off = static_cast<unsigned>(Axis == 0 ? p.x : p.y) - base;
        l += off < width;
        h += off - highFrom < width;
    }
    low = l;
    high = h;
}

// The contour lists of a thread's sets gone, each with its point lists:
// a set traced next writes its contours over them, where fresh lists would
// each be allocated and set to zero before the points are copied in. Lists
// of many contours or points are not kept.
struct KeptContourLists {
    static constexpr std::size_t kMaxKept = 2;
    // Up to 4096 contours and 262144 points: these bound the memory a thread holds on to between
    // images.
    static constexpr std::size_t kMostContours = std::size_t{1} << 12;
    static constexpr std::size_t kMostPoints = std::size_t{1} << 18;
    std::vector<std::vector<std::vector<VTPoint_<int>>>> lists;
};

bool WorthKeeping(const std::vector<std::vector<VTPoint_<int>>>& contours)
{
    if (contours.size() > KeptContourLists::kMostContours)
        return false;
    // Capacities are summed, not sizes, because the capacity is the memory a kept list goes on
    // holding.
    std::size_t points = 0;
    for (const auto& c : contours)
        points += c.capacity();
    return points <= KeptContourLists::kMostPoints;
}

}  // namespace

ContourptsAndHierarchySet::ContourptsAndHierarchySet(VTMatrix* binImg) : m_binImg(binImg) {}

ContourptsAndHierarchySet::~ContourptsAndHierarchySet()
{
    // The shells point into m_contours, so they go before the point lists are passed on to the
    // thread's kept lists.
    ClearContourShellSet();
    if (!m_contours.empty() && WorthKeeping(m_contours))
        if (KeptContourLists* kept = PerThreadIfLive<KeptContourLists>())
            KeepList(kept->lists, m_contours, KeptContourLists::kMaxKept);
}

std::vector<std::vector<VTPoint_<int>>>& ContourptsAndHierarchySet::GetContourSet(bool trace)
{
    // The acquire load pairs with the release store made after tracing, so a thread that sees
    // m_traced set also sees the finished contours without taking the lock. With trace false the
    // list is returned as it stands, empty if nothing has been traced.
    if (!trace || m_traced.load(std::memory_order_acquire))
        return m_contours;
    std::lock_guard<std::mutex> guard(m_lock);
    // Another thread may have traced while this one waited for the lock. The lock already orders
    // the two, so a relaxed load is enough.
    if (m_traced.load(std::memory_order_relaxed))
        return m_contours;
    // Mode 3 keeps the full tree of nested contours, method 1 every boundary
    // pixel. Traced into a kept list, whose old contours the tracing writes
    // over one and all; a list left as it was when nothing is traced.
    std::vector<std::vector<VTPoint_<int>>> contours = TakeKeptList(PerThread<KeptContourLists>().lists);
    if (VTContour::FindContours(m_binImg.get(), 3, 1, contours, m_hierarchy, false))
        m_contours.swap(contours);
    // After a successful swap this is the list m_contours held before; after a failure it is the
    // one just taken. Either way its memory goes back for reuse.
    if (KeptContourLists* kept = PerThreadIfLive<KeptContourLists>())
        KeepList(kept->lists, contours, KeptContourLists::kMaxKept);
    // Set after a failed tracing too, so the image is tried once and later calls return the list
    // without tracing again.
    m_traced.store(true, std::memory_order_release);
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "ContourSet count %d", static_cast<int>(m_contours.size()));
    return m_contours;
}

std::vector<ContourInfo>& ContourptsAndHierarchySet::GetContourInfoSet()
{
    // Before tracing, the number of contours is unknown, so the record list is returned as it is
    // and m_infosReady stays unset. Once made, the records are not made again here, which keeps
    // the values already worked out in them.
    if (m_traced.load(std::memory_order_acquire) && !m_infosReady.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_infosReady.load(std::memory_order_relaxed)) {
            m_contourInfos.clear();
            m_contourInfos.resize(m_contours.size());
            m_infosReady.store(true, std::memory_order_release);
        }
    }
    return m_contourInfos;
}

// Level 0 is a contour without parent, and each step inwards adds one. The levels found on the way
// are stored for the ancestors too, so a later query from the same branch stops early. The records
// must exist already.
void ContourptsAndHierarchySet::GetContourLevelIdx(int contour)
{
    auto& infos = m_contourInfos;
    if (infos[contour].levelIdx >= 0)
        return;
    if (m_hierarchy[contour][3] < 0) {
        infos[contour].levelIdx = 0;
        return;
    }
    // Up to the first ancestor whose level is known (or past the root),
    // counting the contours without one on the way.
    int unknown = 1;
    // Starting at -1 makes a root come out as 0. For a chain 7 in 4 in 2, with 2 the root and no
    // level known, unknown reaches 3 and level becomes -1 + 3 = 2: contour 7 gets 2, 4 gets 1 and
    // 2 gets 0. Had 2 been known as 0, unknown would be 2 and the result the same.
    int level = -1;
    for (int p = m_hierarchy[contour][3]; p >= 0; p = m_hierarchy[p][3]) {
        if (infos[p].levelIdx >= 0) {
            level = infos[p].levelIdx;
            break;
        }
        ++unknown;
    }
    // Going up the same way again, each contour is one deeper than its parent.
    level += unknown;
    for (int c = contour; unknown > 0; c = m_hierarchy[c][3], --unknown)
        infos[c].levelIdx = level--;
}

void ContourptsAndHierarchySet::GetContourQuadVertices(int contour)
{
    GetContourQuadVerticesByPointSet(m_contours[contour], m_contourInfos[contour], contour, true, nullptr);
}

// Fills the vertices and bounding box once; a ready record or an empty point list leaves info
// untouched. A caller's verdict replaces the three tests for cragginess. With contour >= 0 and no
// verdict, info must be m_contourInfos[contour] itself, because the test by line reads the
// vertices from that record and not from info.
void ContourptsAndHierarchySet::GetContourQuadVerticesByPointSet(const std::vector<VTPoint_<int>>& points,
                                                                 ContourInfo& info, int contour, bool,
                                                                 bool* verdict)
{
    if (info.quadReady || points.empty())
        return;
    const VTPoint_<int>& first = points[0];
    for (auto& v : info.quadVertices)
        v = ContourVertex{first.x, first.y, 0};

    const int w = m_binImg ? m_binImg->cols() : 0;
    const int h = m_binImg ? m_binImg->rows() : 0;
    // The first points nearest the image corners (city-block distance),
    // clockwise from the top left. Inside the image the distances are
    // x + y, w - 1 - x + y, w + h - 2 - (x + y) and h - 1 + x - y: the first
    // smallest or largest sum or difference.
    PointSetExtremes extremes = FindPointSetExtremes(points);
    const PointLineExtreme& minX = extremes.minX;
    const PointLineExtreme& minY = extremes.minY;
    const PointLineExtreme& maxX = extremes.maxX;
    const PointLineExtreme& maxY = extremes.maxY;
    int* const bestIdx = extremes.cornerIdx;
    const int n = static_cast<int>(points.size());
    // Without an image w and h are 0, so every point set takes this way.
    if (minX.value < 0 || minY.value < 0 || maxX.value >= w || maxY.value >= h) {
        // Points off the image: the distances themselves.
        const VTPoint_<int> corners[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
        for (int c = 0; c < 4; ++c) {
            long long best = -1;
            for (int k = 0; k < n; ++k) {
                const long long d = std::llabs(static_cast<long long>(points[k].x) - corners[c].x) +
                                    std::llabs(static_cast<long long>(points[k].y) - corners[c].y);
                // The strict compare keeps the first of equally near points, as the search by sums
                // and differences does.
                if (best < 0 || d < best) {
                    best = d;
                    bestIdx[c] = k;
                }
            }
        }
    }

    // Provisional vertices, clockwise: top of the left edge, right end of the top, bottom of the
    // right edge, left end of the bottom. They must be in place before the tests below, since the
    // test by line judges the sides between them.
    ContourVertex* v = info.quadVertices;
    v[0] = {minX.value, minX.lo, minX.loIdx};
    v[1] = {minY.hi, minY.value, minY.hiIdx};
    v[2] = {maxX.value, maxX.hi, maxX.hiIdx};
    v[3] = {maxY.lo, maxY.value, maxY.loIdx};
    // Both end pixels count, so x from 10 to 29 is 20 wide. Neither size can be 0, which keeps the
    // ratio below free of a division by zero.
    const int bw = maxX.value - minX.value + 1;
    const int bh = maxY.value - minY.value + 1;
    info.boundBox = VTRect_<int>(minX.value, minY.value, bw, bh);

    bool craggy;
    if (verdict) {
        craggy = *verdict;
    } else {
        // Short side over long side: a box of 5 by 60 gives 0.083 and is craggy at once. The tests
        // are ordered so that the one by line, which rates sides and may look up levels, runs only
        // when the cheaper ones fail.
        const float ratio = bh > bw ? static_cast<float>(bw) / bh : static_cast<float>(bh) / bw;
        craggy = ratio < 0.1f ||
                 IsContourCraggednessByDistribute(VTPoint_<int>(minX.value, minY.value), VTPoint_<int>(bw, bh),
                                                  points) ||
                 (contour >= 0 ? IsContourCraggednessByLine(contour) : IsContourCraggednessByLine(points, info));
    }

    if (craggy) {
        int order[4] = {0, 1, 2, 3};
        // If the point nearest the top left lies further right than the one nearest the bottom
        // left, say x 40 against 10, the order starts one corner earlier, at the bottom left. It
        // stays clockwise, and only the vertex called 0 changes.
        if (points[bestIdx[0]].x > points[bestIdx[3]].x) {
            order[0] = 3;
            order[1] = 0;
            order[2] = 1;
            order[3] = 2;
        }
        for (int k = 0; k < 4; ++k) {
            const int idx = bestIdx[order[k]];
            v[k] = {points[idx].x, points[idx].y, idx};
        }
        info.quadFromCorners = true;
    } else {
        // Where the contour touches a box edge along a run, the vertex moves to the end of the run
        // away from the nearer neighbour. With the left edge at x 10 touched from y 20 to 80, the
        // top vertex at x 15 and the bottom one at x 60, dn is 5 and dp 50, so vertex 0 becomes
        // (10, 80). Equal distances keep the provisional end. Vertices change in place, so later
        // turns measure against those already moved.
        const PointLineExtreme* lines[4] = {&minX, &minY, &maxX, &maxY};
        for (int k = 0; k < 4; ++k) {
            const PointLineExtreme& line = *lines[k];
            if (line.lo == line.hi)
                continue;
            const bool alongX = k == 0 || k == 2;
            const ContourVertex& next = v[(k + 1) % 4];
            const ContourVertex& prev = v[(k + 3) % 4];
            const int dn = alongX ? std::abs(v[k].x - next.x) : std::abs(v[k].y - next.y);
            const int dp = alongX ? std::abs(v[k].x - prev.x) : std::abs(v[k].y - prev.y);
            const bool hiForZeroThree = dn < dp;
            const bool useHi = (k == 0 || k == 3) ? hiForZeroThree : !hiForZeroThree;
            const int end = useHi ? line.hi : line.lo;
            const int idx = useHi ? line.hiIdx : line.loIdx;
            v[k] = alongX ? ContourVertex{line.value, end, idx} : ContourVertex{end, line.value, idx};
        }
        // Lengths are calculated once and then kept, so this has to follow the last change to the
        // vertices.
        ContourInfoCalcSideLengths(info);
        info.quadFromCorners = false;
    }
    // The test by line rated sides between the provisional vertices. Those ratings no longer fit
    // the final ones, so each side is marked as not rated.
    std::fill(info.sideStraightness, info.sideStraightness + 4, 0);
    info.quadReady = true;
}

bool ContourptsAndHierarchySet::IsContourCraggednessByDistribute(const VTPoint_<int>& origin,
                                                                 const VTPoint_<int>& sizes,
                                                                 const std::vector<VTPoint_<int>>& points) const
{
    const int dims[2] = {sizes.x, sizes.y};
    for (int axis = 0; axis < 2; ++axis) {
        const int size = dims[axis];
        if (size <= 0)
            continue;
        // A tenth of the size but at least 3, held down to size / 50 + 5 for large boxes and never
        // above size: 20 gives 3, 40 gives 4, 200 gives 9 and 2 gives 2.
        const int band = std::min(size, std::min(std::max(size / 10, 3), size / 50 + 5));
        int low = 0, high = 0;
        if (axis == 0)
            CountInEndBands<0>(points, origin.x, size, band, low, high);
        else
            CountInEndBands<1>(points, origin.y, size, band, low, high);
        // The count is set against the box's size along the axis, not the number of points. In a
        // box 100 wide the band is 7 columns, and 61 points in the first or last 7 are enough.
        if (static_cast<float>(low) / size > 0.6f || static_cast<float>(high) / size > 0.6f)
            return true;
    }
    return false;
}

bool ContourptsAndHierarchySet::IsContourCraggednessByLine(int contour)
{
    return HasTwoStraightAxisParallelSides(m_contourInfos[contour],
                                           [&](int k) { CalcContourVertexIsApproximateStrLine(contour, k); });
}

bool ContourptsAndHierarchySet::IsContourCraggednessByLine(const std::vector<VTPoint_<int>>& points,
                                                           ContourInfo& info)
{
    // Points outside the set have no place in the hierarchy: judged as an outer boundary.
    return HasTwoStraightAxisParallelSides(
        info, [&](int k) { CalcContourVertexIsApproximateStrLine(points, info, k, true); });
}

void ContourptsAndHierarchySet::CalcContourVertexIsApproximateStrLine(int contour, int side)
{
    // The side's direction depends on the level: even levels are outer borders and odd ones holes,
    // so the level has to be known first.
    if (m_contourInfos[contour].levelIdx < 0)
        GetContourLevelIdx(contour);
    ContourInfo& info = m_contourInfos[contour];
    CalcContourVertexIsApproximateStrLine(m_contours[contour], info, side, info.levelIdx % 2 == 0);
}

void ContourptsAndHierarchySet::CalcContourVertexIsApproximateStrLine(const std::vector<VTPoint_<int>>& points,
                                                                      ContourInfo& info, int side, bool outer)
{
    // The vertices run clockwise, while outer borders list their points counter-clockwise and
    // holes clockwise. Swapping the ends for an outer border makes the side run from a to b in the
    // order of the points.
    const ContourVertex& a = info.quadVertices[outer ? (side + 1) % 4 : side];
    const ContourVertex& b = info.quadVertices[outer ? side : (side + 1) % 4];
    VT_ContourLine line(VTPoint_<int>(a.x, a.y), VTPoint_<int>(b.x, b.y), a.pointIdx, b.pointIdx,
                        static_cast<int>(points.size()));
    const int len = line.GetPixelLength();
    // Both tolerances grow with the side: a length of 60 gives 15 for the quarter and 4 for
    // aliasTol. Up to 12 pixels the product stays below 1, and aliasTol is held at 1.
    const int aliasTol = len * 0.08 > 1.0 ? static_cast<int>(len * 0.08) : 1;
    const bool straight = line.IsApproximateStrLine(points, static_cast<int>(len * 0.25), aliasTol, true);
    info.sideStraightness[side] = straight ? 1 : -1;
}

// Hands out pointers into the set's own memory: callers free nothing and must not use them after
// the set is gone. The set should be traced before the first call, as the shells are built from
// the contours present then. Each out pointer may be null if not wanted.
int ContourptsAndHierarchySet::OutputContours(int* count, const basic_structures::CContour** contours,
                                              const basic_structures::CVector4** hierarchy)
{
    static_assert(sizeof(basic_structures::CVector4) == sizeof(cv::Vec4i), "hierarchy entries must match");
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_shellsReady.load(std::memory_order_relaxed))
        UpdateContourShellSet();
    if (count)
        *count = static_cast<int>(m_shellCount);
    if (contours)
        *contours = m_contourShellSet.get();
    if (hierarchy)
        *hierarchy = reinterpret_cast<const basic_structures::CVector4*>(m_hierarchy.data());
    return 0;
}

// Runs with m_lock held by OutputContours, and must not take it again, as a std::mutex is not
// recursive. The count is set after the clearing, which resets it to 0.
void ContourptsAndHierarchySet::UpdateContourShellSet()
{
    ClearContourShellSet();
    m_shellCount = m_contours.size();
    if (m_shellCount > 0)
        m_contourShellSet.reset(new basic_structures::CContour[m_shellCount]);
    for (size_t i = 0; i < m_shellCount; ++i) {
        m_contourShellSet[i].pointsCount = static_cast<int>(m_contours[i].size());
        m_contourShellSet[i].points = m_contours[i].empty() ? nullptr : m_contours[i].data();
    }
    m_shellsReady.store(true, std::memory_order_release);
}

void ContourptsAndHierarchySet::ClearContourShellSet()
{
    // The shells borrow the set's points: detach them before the shells go.
    for (size_t i = 0; m_contourShellSet && i < m_shellCount; ++i)
        m_contourShellSet[i].points = nullptr;
    m_contourShellSet.reset();
    m_shellCount = 0;
}

void ContourInfoCalcSideLengths(ContourInfo& info)
{
    if (info.sideLengths[0] >= 0)
        return;
    for (int k = 0; k < 4; ++k) {
        const ContourVertex& a = info.quadVertices[k];
        const ContourVertex& b = info.quadVertices[(k + 1) % 4];
        const long long dx = b.x - a.x;
        const long long dy = b.y - a.y;
        // The added 1 counts both end pixels: from (10, 20) to (13, 24) the distance is 5 and the
        // length 6. Even a side whose ends coincide has length 1, so a calculated length is never
        // mistaken for the negative mark.
        info.sideLengths[k] = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)) + 1);
    }
}

// Averages opposite sides and returns true if sides 0 and 2 are the longer pair or the two are
// equal. Lengths 60, 20, 62 and 22 give 61 and 21, so longSide is 61, shortSide 21 and the result
// true. The vertices must be set before the call.
bool CalculateShortAndLongOppositeSides(ContourInfo& info, float& shortSide, float& longSide)
{
    if (info.sideLengths[0] < 0)
        ContourInfoCalcSideLengths(info);
    const float a = (info.sideLengths[0] + info.sideLengths[2]) * 0.5f;
    const float b = (info.sideLengths[1] + info.sideLengths[3]) * 0.5f;
    if (b > a) {
        shortSide = a;
        longSide = b;
        return false;
    }
    shortSide = b;
    longSide = a;
    return true;
}

// Lists the direct children of contour i, at most maximum of them, by walking from the first child
// to its siblings; grandchildren are not entered. A childCount other than -1 ends the call at
// once, so pointsWithChildren gets the sum added once, and a later call with a larger maximum does
// not extend the list.
void TraverseChildContour(std::vector<ContourInfo>& infos, int i,
                          const std::vector<std::vector<VTPoint_<int>>>& contours,
                          const std::vector<cv::Vec4i>& hierarchy, int maximum)
{
    ContourInfo& info = infos[i];
    if (info.childCount != -1)
        return;
    const int firstChild = hierarchy[i][2];
    if (firstChild < 0) {
        info.childCount = 0;
        info.childPointSum = 0;
        return;
    }
    // Kept per thread: contours are traversed by the thousand.
    thread_local std::vector<int> queue;
    queue.assign(1, firstChild);
    size_t head = 0;
    int largest = firstChild;
    size_t largestCount = contours[firstChild].size();
    int listed = 0;
    int sum = 0;
    while (head < queue.size() && listed < maximum) {
        const int j = queue[head++];
        // Following both next and previous queues siblings twice: from 3, 4, 5 the visit to 4
        // queues 5 and also 3 again. The owner mark drops such repeats, and without it the walk
        // would list children more than once.
        if (infos[j].traversalOwner == i)
            continue;
        infos[j].traversalOwner = i;
        info.children.push_back(j);
        ++listed;
        if (hierarchy[j][0] >= 0)
            queue.push_back(hierarchy[j][0]);
        if (hierarchy[j][1] >= 0)
            queue.push_back(hierarchy[j][1]);
        sum += static_cast<int>(contours[j].size());
        // The first child is the starting candidate, and a tie keeps the one met earlier.
        if (contours[j].size() > largestCount) {
            largest = j;
            largestCount = contours[j].size();
        }
    }
    info.childPointSum = sum;
    info.pointsWithChildren += sum;
    info.largestChild = largest;
    info.childCount = static_cast<int>(info.children.size());
}

}  // namespace veltrosan
