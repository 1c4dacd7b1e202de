#include "falvex/VT_ImageProbeLineBase.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "ostrune/KeptLists.h"
#include "ostrune/PerThread.h"

namespace veltrosan {

namespace {

struct KeptProbePixels {
    static constexpr size_t kMaxKept = 32;
    std::vector<std::vector<VTPoint_<int>>> samples;
    std::vector<std::vector<VTPoint_<int>>> auxVectors;
};

}  // namespace

VT_ImageProbeLineBase::VT_ImageProbeLineBase(const VTMatrix* image, const VTPoint_<int>& start,
                                             const VTPoint_<int>& end)
    : VT_LineSegmentEnhanced(start, end), m_image(image)
{
    KeptProbePixels& kept = PerThread<KeptProbePixels>();
    // The points of the line kept are left: every probe line lays its own
    // over them first (GenerateAuxiliaryVectors), and a list emptied here
    // would be filled with zeros only to be written over.
    m_samplePixels = TakeKeptList(kept.samples);
    m_auxVectors = TakeKeptList(kept.auxVectors);
    m_auxVectors.clear();
}

VT_ImageProbeLineBase::~VT_ImageProbeLineBase()
{
    KeptProbePixels* kept = PerThreadIfLive<KeptProbePixels>();
    if (kept == nullptr)
        return;
    KeepList(kept->samples, m_samplePixels, KeptProbePixels::kMaxKept);
    KeepList(kept->auxVectors, m_auxVectors, KeptProbePixels::kMaxKept);
}

VT_ImageProbeLineBase::VT_ImageProbeLineBase(VT_ImageProbeLineBase&& other) noexcept
    : VT_LineSegmentEnhanced(other),
      m_image(other.m_image),
      m_firstPixelOffset(other.m_firstPixelOffset),
      m_samplePixels(std::move(other.m_samplePixels)),
      m_auxVectors(std::move(other.m_auxVectors)),
      m_allInside(other.m_allInside)
{
}

void VT_ImageProbeLineBase::GenerateAuxiliaryVectors(int step, int auxCount, int relStart, int relEnd)
{
    // Most lines are probed whole: their ends need no rounding.
    VTPoint_<int> p1 = startPoint, p2 = endPoint;
    if (relStart != 0)
        CalcPointFromRelativeCoord(static_cast<float>(relStart) / 10000.0f, p1);
    if (relEnd != 10000)
        CalcPointFromRelativeCoord(static_cast<float>(relEnd) / 10000.0f, p2);
    if (p1.x == p2.x || p1.y == p2.y) {
        // A row or a column: every pixel from p1 to p2, written in place over
        // the points of the line laid before (the rows of a linear decode are
        // relaid by the thousand). A new or longer line is sized first: points
        // appended one by one update the list's end at every point. A list
        // already of the length is left as it is, which the relaid rows of
        // one length measure faster than a resize to the same size.
        const int dx = (p2.x > p1.x) - (p2.x < p1.x);
        const int dy = (p2.y > p1.y) - (p2.y < p1.y);
        const size_t n = static_cast<size_t>(std::abs(p2.x - p1.x) + std::abs(p2.y - p1.y)) + 1;
        if (m_samplePixels.capacity() < n)
            m_samplePixels.reserve(n);
        if (m_samplePixels.size() != n)
            m_samplePixels.resize(n);
        VTPoint_<int>* out = m_samplePixels.data();
        int x = p1.x, y = p1.y;
        for (size_t i = 0; i < n; ++i, x += dx, y += dy) {
            out[i].x = x;
            out[i].y = y;
        }
    } else {
        // Written over the points of the line laid before, as for rows.
        if (p1 == startPoint && p2 == endPoint)
            PixelateOver(m_samplePixels, step);
        else
            VT_LineSegmentEnhanced(p1, p2).PixelateOver(m_samplePixels, step);
    }
    const bool steep = GetLineDirectionStatus();
    const int delta = steep ? p1.y - startPoint.y : p1.x - startPoint.x;
    const bool decreasing = steep ? endPoint.y < startPoint.y : endPoint.x < startPoint.x;
    m_firstPixelOffset = decreasing ? -delta : delta;

    m_auxVectors.clear();
    const int k = std::min(auxCount, static_cast<int>(m_samplePixels.size()) - 1);
    if (k > 0)
        m_auxVectors.reserve(static_cast<size_t>(k));
    for (int i = 1; i <= k; ++i) {
        const VTPoint_<int>& s0 = m_samplePixels[0];
        const VTPoint_<int>& si = m_samplePixels[static_cast<size_t>(i)];
        m_auxVectors.emplace_back(s0.y - si.y, si.x - s0.x);
    }
    m_allInside = !m_samplePixels.empty();
    const VTPoint_<int> v = m_auxVectors.empty() ? VTPoint_<int>(0, 0) : m_auxVectors.back();
    for (const VTPoint_<int>* p : {&m_samplePixels.front(), &m_samplePixels.back()}) {
        if (!m_allInside)
            break;
        if (!IsPixelWithinImage(VTPoint_<int>(p->x - v.x, p->y - v.y)) ||
            !IsPixelWithinImage(VTPoint_<int>(p->x + v.x, p->y + v.y)))
            m_allInside = false;
    }
}

void CalcIntersectionWithImg(VT_LineSegmentEnhanced& seg, const VTMatrix* image, VTPoint_<int>* out)
{
    out[0] = seg.startPoint;
    out[1] = seg.endPoint;
    if (!image || image->empty())
        return;
    const int w = image->cols(), h = image->rows();
    const VT_LineSegmentEnhanced borders[4] = {
        VT_LineSegmentEnhanced(VTPoint_<int>(0, 0), VTPoint_<int>(w - 1, 0)),
        VT_LineSegmentEnhanced(VTPoint_<int>(w - 1, 0), VTPoint_<int>(w - 1, h - 1)),
        VT_LineSegmentEnhanced(VTPoint_<int>(w - 1, h - 1), VTPoint_<int>(0, h - 1)),
        VT_LineSegmentEnhanced(VTPoint_<int>(0, h - 1), VTPoint_<int>(0, 0))};
    // At most one crossing per border: a fixed array, no allocation per call
    // (every probe line completed towards the border asks for these).
    VTPoint_<int> points[4];
    size_t count = 0;
    auto erase = [&](size_t i) {
        std::copy(points + i + 1, points + count, points + i);
        --count;
    };
    for (const auto& border : borders) {
        VTPoint_<int> p;
        const VT_LS_Intersection_Status status = seg.CalcIntersectionOfTwoLinesEnhanced<int>(border, p);
        if (status != LSIS_PARALLEL && status != LSIS_SAME_LINE)
            points[count++] = p;
    }
    auto inside = [&](const VTPoint_<int>& p) { return p.x >= 0 && p.y >= 0 && p.x < w && p.y < h; };
    if (count != 2)
        for (size_t i = count; i-- > 0;)
            if (!inside(points[i]))
                erase(i);
    while (count > 2) {
        bool removed = false;
        for (size_t pi = count - 1; pi >= 1 && !removed; --pi) {
            const VTPoint_<int> P = points[pi];
            for (size_t qi = pi; qi-- > 0;) {
                const VTPoint_<int>& Q = points[qi];
                if (Q.x == P.x) {
                    erase(P.y == 0 || P.y == h - 1 ? pi : qi);
                    removed = true;
                    break;
                }
                if (Q.y == P.y) {
                    erase(P.x == 0 || P.x == w - 1 ? pi : qi);
                    removed = true;
                    break;
                }
            }
        }
        if (!removed)
            break;
    }
    if (count != 2)
        return;
    auto dist2 = [](const VTPoint_<int>& a, const VTPoint_<int>& b) {
        const long long dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    };
    const long long ds = dist2(points[0], seg.startPoint), de = dist2(points[0], seg.endPoint);
    out[0] = de <= ds ? points[1] : points[0];
    out[1] = ds <= de ? points[1] : points[0];
}

}  // namespace veltrosan
