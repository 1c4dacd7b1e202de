// Line mode: vertical corrections between rectangles of slanted or bent
// lines, typing from a reference, neighbour lines, and the Q-tail repair.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "falvex/VTCharRectTypeFilter.h"
#include "falvex/VTContourImg.h"
#include "CharRectRows.h"

namespace veltrosan {

namespace {

using char_rect_rows::CentreX;
using char_rect_rows::FitsHeight;

int TopRow(const RectInfo& r)
{
    return char_rect_rows::TopRow(r.rect);
}

int BottomRow(const RectInfo& r)
{
    return char_rect_rows::BottomRow(r.rect);
}

// Box spanned by two corner points.
VTRect_<int> BoxOf(VTPoint_<int> p, VTPoint_<int> q)
{
    const int x0 = std::min(p.x, q.x), y0 = std::min(p.y, q.y);
    return VTRect_<int>(x0, y0, std::max(p.x, q.x) - x0 + 1, std::max(p.y, q.y) - y0 + 1);
}

}  // namespace

// Returns a pointer into m_segInfos itself, or null when the rectangle has no valid segment, so it
// should not be kept while segments are being added.
const SegInfo* VTCharRectTypeFilter::SegmentOf(int i) const
{
    const int seg = m_rectInfos[static_cast<size_t>(i)].segId;
    return seg >= 0 && static_cast<size_t>(seg) < m_segInfos.size() ? &m_segInfos[static_cast<size_t>(seg)] : nullptr;
}

// Evaluates at x the straight line through the top or bottom rows of two rectangles. Rows 50 at x
// = 100 and 60 at x = 200 give slope 0.1 and, at x = 150, row 55. Rectangles with no horizontal
// distance, such as one passed twice, count as level, and the result is then the row of a.
int VTCharRectTypeFilter::RowAtX(int a, int b, int x, bool topRows, float* slope) const
{
    const RectInfo& p = m_rectInfos[static_cast<size_t>(a)];
    const RectInfo& q = m_rectInfos[static_cast<size_t>(b)];
    const int py = topRows ? TopRow(p) : BottomRow(p), qy = topRows ? TopRow(q) : BottomRow(q);
    const int dx = p.topPoint.x - q.bottomPoint.x;
    const float s = dx == 0 ? 0.0f : static_cast<float>(py - qy) / static_cast<float>(dx);
    if (slope)
        *slope = s;
    return static_cast<int>(static_cast<float>(x - p.topPoint.x) * s + static_cast<float>(py));
}

// Shortens wide rectangles whose right half hangs lower than the left, so that the tail no longer
// counts as part of the character's height. The halves are measured from contour points, because
// the rectangle alone cannot show which side reaches down.
void VTCharRectTypeFilter::SplitQ(int line)
{
    if (!m_image)
        return;
    const LineInfo& info = m_lineInfos[static_cast<size_t>(line)];
    const int W = info.upperQuartileWidth;
    std::vector<std::vector<VTPoint_<int>>>& contours = m_image->GetContourSet(true);
    const std::vector<int>& outIdx = m_image->GetOutContourIdxSet();
    for (int id : info.rectIds) {
        RectInfo& r = m_rectInfos[static_cast<size_t>(id)];
        const int w = r.rect.width, h = r.rect.height;
        const bool wide = (h > 0 && static_cast<float>(w) / static_cast<float>(h) >= 1.1f) || w >= 1.2 * W;
        if (!wide || static_cast<size_t>(id) >= outIdx.size())
            continue;
        const int contour = outIdx[static_cast<size_t>(id)];
        if (contour < 0 || static_cast<size_t>(contour) >= contours.size())
            continue;
        const int c = r.rect.x + w / 2;
        // The start values are crossed so that a half without points keeps its minimum above its
        // maximum, which the check after the loop recognises.
        int minL = INT_MAX, maxL = -7717, minR = INT_MAX, maxR = -7717;
        for (const VTPoint_<int>& p : contours[static_cast<size_t>(contour)]) {
            if (p.x <= c) {
                minL = std::min(minL, p.y);
                maxL = std::max(maxL, p.y);
            } else {
                minR = std::min(minR, p.y);
                maxR = std::max(maxR, p.y);
            }
        }
        // A half without contour points has no extent to compare.
        if (minL > maxL || minR > maxR)
            continue;
        const VTRect_<int> left = BoxOf({r.rect.x, minL}, {c, maxL});
        const VTRect_<int> right = BoxOf({c + 1, minR}, {r.rect.x + w - 1, maxR});
        const int leftBottom = left.y + left.height - 1, rightBottom = right.y + right.height - 1;
        // The left half must be lower in height than the right, yet more than 0.67 of it, and the
        // tops must differ less than the bottoms. Left rows 100 to 129 against right rows 100 to
        // 139 pass: 26.8 < 30 < 40, and 0 < 10. The height then becomes 30.
        if (!(0.67 * right.height < left.height && left.height < right.height) ||
            std::abs(left.y - right.y) >= std::abs(leftBottom - rightBottom))
            continue;
        if (left.height > 0.9 * right.height && left.height < right.height / 0.9)
            return;
        r.rect.height = left.height;
        // Both reference points move to the centre of the left half, while the rectangle keeps its
        // x and width.
        r.topPoint.x = r.bottomPoint.x = left.x + left.width / 2;
        r.bottomPoint.y = r.rect.y + left.height;
    }
}

// Estimates how far the target must move vertically to be compared with ref as if the line were
// level. Up to three slopes are gathered, from a typed neighbour in the same line and from the
// lines above and below, each with a cost that grows with the distances involved. The results come
// back cheapest first.
void VTCharRectTypeFilter::GetYCalibDelta(int seg, int pos, int ref, bool secondPhase, std::vector<YOffsetInfo>& out)
{
    out.clear();
    const SegInfo& S = m_segInfos[static_cast<size_t>(seg)];
    const int t = S.rectIds[static_cast<size_t>(pos)];
    const RectInfo& T = m_rectInfos[static_cast<size_t>(t)];
    const RectInfo& R = m_rectInfos[static_cast<size_t>(ref)];
    const int tx = T.bottomPoint.x, rx = R.topPoint.x, dx = std::abs(tx - rx);
    const long long farLimit = 5LL * S.upperQuartileWidth;
    // This exit comes before the curve fallback, so a reference too far away yields no offset even
    // in the second phase.
    if (dx > farLimit)
        return;

    struct Candidate {
        int cost = -1;
        float slope = 0.0f;
    };
    Candidate candidates[3];

    // 0: a typed neighbour in the same line sharing a guide line with R.
    auto walk = [&](int dir) -> int {
        int s = seg, k = pos + dir;
        for (;;) {
            const SegInfo& cur = m_segInfos[static_cast<size_t>(s)];
            if (k < 0 || k >= static_cast<int>(cur.rectIds.size())) {
                // On into the neighbouring segments of the line; those of
                // another font are passed over.
                int next = dir < 0 ? cur.prevSegId : cur.nextSegId;
                while (next >= 0 && m_segInfos[static_cast<size_t>(next)].fontSize != S.fontSize)
                    next = dir < 0 ? m_segInfos[static_cast<size_t>(next)].prevSegId
                                   : m_segInfos[static_cast<size_t>(next)].nextSegId;
                if (next < 0 || next == seg)
                    return -1;
                s = next;
                k = dir < 0 ? static_cast<int>(m_segInfos[static_cast<size_t>(s)].rectIds.size()) - 1 : 0;
                continue;
            }
            const int id = cur.rectIds[static_cast<size_t>(k)];
            const RectInfo& L = m_rectInfos[static_cast<size_t>(id)];
            if (L.type != CRT_UNDECIDED && id != ref && (L.topLine == R.topLine || L.bottomLine == R.bottomLine))
                return id;
            k += dir;
        }
    };
    // Searches first on the side away from the reference, so that the target lies between the two
    // and the slope is interpolated. With rx = 100, tx = 140 and a neighbour at 180 the cost is
    // 80; one found only by searching the other way costs five times its distance.
    const int dir = tx >= rx ? 1 : -1;
    bool restarted = false;
    int found = walk(dir);
    if (found < 0) {
        found = walk(-dir);
        restarted = true;
    }
    if (found >= 0) {
        const RectInfo& L = m_rectInfos[static_cast<size_t>(found)];
        int cost = std::abs(rx - tx) + std::abs(tx - L.bottomPoint.x);
        if (restarted)
            cost *= 5;
        const bool bottoms = R.bottomLine == L.bottomLine;
        const int ry = bottoms ? BottomRow(R) : TopRow(R), ly = bottoms ? BottomRow(L) : TopRow(L);
        const int den = rx - L.bottomPoint.x;
        candidates[0].cost = cost;
        candidates[0].slope = den == 0 ? 0.0f : static_cast<float>(ry - ly) / static_cast<float>(den);
    }

    // 1 and 2: the guide lines of the lines above and below.
    const int lineId = S.lineId;
    for (int c = 1; c <= 2; ++c) {
        const int other = GetRefLineId(lineId, tx, rx, c == 1);
        if (other < 0)
            continue;
        std::pair<int, int> pT[2], pR[2];
        GetLRRectId(t, other, pT);
        GetLRRectId(ref, other, pR);
        int best = -1, bestCost = 0;
        // The base line is tried first, and the mean line replaces it only when strictly cheaper.
        // Both pairs have to be complete, and the two rectangles compared must have the same font.
        for (int k = 1; k >= 0; --k) {
            const std::pair<int, int>& a = pT[k];
            const std::pair<int, int>& b = pR[k];
            if (a.first < 0 || a.second < 0 || b.first < 0 || b.second < 0 || GetFontSize(a.first) != GetFontSize(b.second))
                continue;
            const int cost = std::abs(tx - m_rectInfos[static_cast<size_t>(a.first)].topPoint.x) +
                             std::abs(tx - m_rectInfos[static_cast<size_t>(a.second)].bottomPoint.x) +
                             std::abs(rx - m_rectInfos[static_cast<size_t>(b.first)].bottomPoint.x) +
                             std::abs(rx - m_rectInfos[static_cast<size_t>(b.second)].topPoint.x) + dx;
            if (best < 0 || cost < bestCost) {
                best = k;
                bestCost = cost;
            }
        }
        if (best < 0)
            continue;
        const bool topRows = best == 0;
        const int yT = RowAtX(pT[best].first, pT[best].second, tx, topRows);
        const int yR = RowAtX(pR[best].first, pR[best].second, rx, topRows);
        const auto row = [&](const RectInfo& r) { return topRows ? TopRow(r) : BottomRow(r); };
        const int dev = std::abs(row(T) - row(m_rectInfos[static_cast<size_t>(pT[best].first)])) +
                        std::abs(row(R) - row(m_rectInfos[static_cast<size_t>(pR[best].first)]));
        const int refHeight = m_lineInfos[static_cast<size_t>(lineId)].refHeight;
        candidates[c].slope = tx == rx ? 0.0f : static_cast<float>(yT - yR) / static_cast<float>(tx - rx);
        // Adds a penalty when the other line lies far off. With refHeight = 20, deviations adding
        // up to 200 cost 100 - 60 = 40 more, and sums up to 121 cost nothing.
        candidates[c].cost = bestCost + std::max(0, (dev >> 1) - 3 * refHeight);
    }

    for (const Candidate& c : candidates) {
        // Costs may reach about five times farLimit. For a neighbour found by the second search,
        // whose cost was multiplied by 5, the division leaves its plain distance to be held
        // against the limit.
        if (c.cost < 0 || c.cost / 5 > farLimit)
            continue;
        // The offset is the slope carried from target to reference: slope 0.1 with tx = 140 and rx
        // = 100 gives -4, so GetAlignInfo raises the target by 4 rows.
        out.push_back({static_cast<int>(static_cast<float>(rx - tx) * c.slope), c.cost});
    }
    // A stable sort lets the same line win over the line above, and that over the line below, at
    // equal cost.
    std::stable_sort(out.begin(), out.end(), [](const YOffsetInfo& a, const YOffsetInfo& b) { return a.cost < b.cost; });

    // The last resort follows a curve of degree 3 fitted to the bottom points of the whole line.
    // It is kept in the line, so bottom points changed later do not affect it while it stays set.
    if (out.empty() && secondPhase) {
        LineInfo& info = m_lineInfos[static_cast<size_t>(lineId)];
        if (!info.curve) {
            std::vector<VTPoint_<int>> bottoms;
            for (int id : info.rectIds)
                bottoms.push_back(m_rectInfos[static_cast<size_t>(id)].bottomPoint);
            info.curve = MakeRef<VT_PolynomialCurve>(bottoms, 3);
        }
        out.push_back({static_cast<int>(info.curve->CalcY(rx)) - static_cast<int>(info.curve->CalcY(tx)), 3952});
    }
}

// Adds one vote derived from the first reference to types, then returns the most frequent type;
// further entries of refs are not read. Votes tall, tall, short give tall with confidence 0.67.
// The caller's list carries votes over between calls, and with an empty list confidence is left
// unwritten.
VTCharRectType VTCharRectTypeFilter::GetTypeByRef(int seg, int pos, const std::vector<int>& refs, bool secondPhase,
                                                  std::vector<VTCharRectType>& types, float& confidence)
{
    if (!refs.empty()) {
        std::vector<YOffsetInfo> offsets;
        GetYCalibDelta(seg, pos, refs[0], secondPhase, offsets);
        if (!offsets.empty()) {
            const int target = m_segInfos[static_cast<size_t>(seg)].rectIds[static_cast<size_t>(pos)];
            const VTCharRectType refType = m_rectInfos[static_cast<size_t>(refs[0])].type;
            VTCharRectType t = CRT_UNDECIDED;
            // Offsets come cheapest first, and the first that leads to a decided type settles the
            // vote. If none does, an undecided vote is still cast and lowers the confidence of the
            // others.
            for (const YOffsetInfo& o : offsets) {
                AlignInfo align;
                GetAlignInfo(target, refs[0], o.yOffset, align);
                t = GetTypeByAlign_Ref(refType, align);
                if (t != CRT_UNDECIDED)
                    break;
            }
            types.push_back(t);
        }
    }
    int bins[10] = {};
    for (VTCharRectType t : types)
        if (t >= 0 && t < 10)
            ++bins[t];
    // Starting from undecided means another type needs strictly more votes to replace it, so a tie
    // with undecided stays undecided.
    int answer = CRT_UNDECIDED;
    for (int i = 0; i < 10; ++i)
        if (bins[i] > bins[answer])
            answer = i;
    if (!types.empty())
        confidence = static_cast<float>(bins[answer]) / static_cast<float>(types.size());
    return static_cast<VTCharRectType>(answer);
}

// Checks a proposed type against the segment's known heights; tall and descender share one height.
// Without known heights nothing speaks against the type and it passes, but once they are known,
// other kinds than these three fail.
bool VTCharRectTypeFilter::VerifyTypeByRefH(int i, VTCharRectType t) const
{
    const SegInfo* s = SegmentOf(i);
    if (!s || s->shortHeight < 0)
        return true;
    int ref = -1;
    if (t == CRT_SHORT)
        ref = s->shortHeight;
    else if (t == CRT_TALL || t == CRT_DESCENDER)
        ref = s->tallHeight;
    return ref >= 0 && FitsHeight(m_rectInfos[static_cast<size_t>(i)].rect.height, ref);
}

// Returns the first listed neighbour line whose extent covers both x values, with a margin of five
// median widths. With a median width of 20, a line with centres from 300 to 900 accepts positions
// from 200 to 1000. List order decides between several that fit.
int VTCharRectTypeFilter::GetRefLineId(int line, int x1, int x2, bool above) const
{
    const LineInfo& info = m_lineInfos[static_cast<size_t>(line)];
    const long long margin = 5LL * info.medianWidth;
    const long long lo = std::min(x1, x2), hi = std::max(x1, x2);
    for (int other : above ? info.linesAbove : info.linesBelow) {
        const std::vector<int>& ids = m_lineInfos[static_cast<size_t>(other)].rectIds;
        if (ids.empty())
            continue;
        const int first = CentreX(m_rectInfos[static_cast<size_t>(ids.front())].rect);
        const int last = CentreX(m_rectInfos[static_cast<size_t>(ids.back())].rect);
        if (lo >= first - margin && last + margin >= hi)
            return other;
    }
    return -1;
}

// Finds the two rectangles around i's x on another line: pairs[0] for the mean line, pairs[1] for
// the base line. With candidates of one font at 10, 30 and 70, x = 50 gives 30 and 70. Without the
// one at 70 it gives 30 and 10, so that the caller can extrapolate.
void VTCharRectTypeFilter::GetLRRectId(int i, int line, std::pair<int, int>* pairs) const
{
    // Set before the early return, so callers can test for -1 without checking whether the line's
    // heights are ready.
    pairs[0] = pairs[1] = {-1, -1};
    const LineInfo& info = m_lineInfos[static_cast<size_t>(line)];
    if (!info.heightsInited || info.rectIds.empty())
        return;
    const int x = m_rectInfos[static_cast<size_t>(i)].topPoint.x;
    // The font and the fallback carry over from the mean-line pass to the
    // base-line pass.
    int font = GetFontSize(info.rectIds.front());
    int fallback = -1;
    for (int pass = 0; pass < 2; ++pass) {
        std::pair<int, int>& pair = pairs[pass];
        for (int j : info.rectIds) {
            const RectInfo& r = m_rectInfos[static_cast<size_t>(j)];
            const int lineNo = pass == 0 ? r.topLine : r.bottomLine;
            if (lineNo != 2 && lineNo != 3)
                continue;
            const int bx = r.bottomPoint.x;
            // An exact hit fills both places with the same rectangle, for which RowAtX then
            // returns a level row.
            if (bx == x) {
                pair = {j, j};
                break;
            }
            const int f = GetFontSize(j);
            // A change of font restarts the pair at this rectangle, since rows of different fonts
            // do not describe one common line.
            if (f != font) {
                pair.first = j;
                fallback = -1;
                font = f;
            } else if (bx < x) {
                fallback = pair.first;
                pair.first = j;
            } else if (pair.first >= 0) {
                pair.second = j;
                break;
            } else {
                pair.first = j;
                fallback = -1;
            }
        }
        // With nothing to the right, the previous left rectangle steps in. A single candidate
        // leaves -1 here, and the callers reject such a pair.
        if (pair.second < 0)
            pair.second = fallback;
    }
}

}  // namespace veltrosan
