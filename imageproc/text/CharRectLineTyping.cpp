// Line mode: typing every rectangle of several lines without given types.
// Short letters are found by height, lines are cut into segments of one
// font, and the rest is typed pairwise from the nearest typed neighbours.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <numeric>

#include "falvex/VTCharRectTypeFilter.h"

namespace veltrosan {

namespace {

// Spacing used for a segment with a single rectangle. The splitting loop then has no pair to
// compare, so no cut depends on it.
constexpr int kNoGap = 7717;

// From this many refutations a rectangle no longer serves as a reference;
// CRT_ON_BASE_LINE sets 99, which the reset step leaves alone.
constexpr int kRefutedCount = 3;
// This lies above kRefutedCount as well, so GetRefRectIds skips pinned rectangles too, while the
// reset covers counts 3 to 98.
constexpr int kPinnedCount = 99;

}  // namespace

// Collects possible references for position pos of segment seg, nearest first, walking left and
// then right into linked segments of the same font size. Returns 0 when typed references were
// found, 1 when none were but a refuted rectangle was passed, and 2 otherwise; with
// includeUndecided it never returns 0. Unless unlimited, the reach is four upper quartile widths,
// so 80 for a width of 20.
int VTCharRectTypeFilter::GetRefRectIds(int pos, int seg, std::vector<int>& out, bool includeUndecided,
                                        bool unlimited) const
{
    const SegInfo& S = m_segInfos[static_cast<size_t>(seg)];
    const long long limit = unlimited ? INT_MAX : 4LL * S.upperQuartileWidth;
    const int X = m_rectInfos[static_cast<size_t>(S.rectIds[static_cast<size_t>(pos)])].bottomPoint.x;
    std::vector<std::pair<long long, int>> taken;
    bool metRefuted = false;
    for (int dir = -1; dir <= 1; dir += 2) {
        int s = seg, k = pos + dir;
        for (;;) {
            const SegInfo& cur = m_segInfos[static_cast<size_t>(s)];
            if (k < 0 || k >= static_cast<int>(cur.rectIds.size())) {
                const int next = dir < 0 ? cur.prevSegId : cur.nextSegId;
                if (next < 0 || m_segInfos[static_cast<size_t>(next)].fontSize != S.fontSize)
                    break;
                s = next;
                k = dir < 0 ? static_cast<int>(m_segInfos[static_cast<size_t>(s)].rectIds.size()) - 1 : 0;
                continue;
            }
            const int id = cur.rectIds[static_cast<size_t>(k)];
            const RectInfo& r = m_rectInfos[static_cast<size_t>(id)];
            k += dir;
            // Tested before the distance, so a refuted rectangle does not end the walk, but it can
            // turn the answer from 2 into 1.
            if (r.failCount >= kRefutedCount) {
                metRefuted = true;
                continue;
            }
            const long long d = std::llabs(static_cast<long long>(r.topPoint.x) - X);
            // Stopping at the first rectangle out of reach relies on positions growing steadily
            // along the line.
            if (d > limit)
                break;
            if (includeUndecided || r.type != CRT_UNDECIDED)
                taken.emplace_back(d, id);
        }
    }
    std::stable_sort(taken.begin(), taken.end(),
                     [](const std::pair<long long, int>& a, const std::pair<long long, int>& b) { return a.first < b.first; });
    out.clear();
    for (const auto& t : taken)
        out.push_back(t.second);
    if (!includeUndecided && !out.empty())
        return 0;
    return metRefuted ? 1 : 2;
}

// Decides whether a segment belongs to the line's font. Dividing by n - 1 forgives one misfit: 4
// of 5 give 1.0 and pass, while 3 of 5 give 0.75 and go to SplitBadSeg. When the line has no short
// height the size is left as it is, and GetAllRectType settles it later.
void VTCharRectTypeFilter::SetBadSegFontSize(int seg)
{
    SegInfo& s = m_segInfos[static_cast<size_t>(seg)];
    const LineInfo& line = m_lineInfos[static_cast<size_t>(s.lineId)];
    if (line.shortHeight < 0 || s.rectIds.empty())
        return;
    int inFont = 0;
    for (int id : s.rectIds)
        if (line.getFontSize(m_rectInfos[static_cast<size_t>(id)].rect.height) == 0)
            ++inFont;
    const int n = static_cast<int>(s.rectIds.size());
    const float ratio = static_cast<float>(inFont) / static_cast<float>(n <= 1 ? n : n - 1);
    if (ratio > 0.85f) {
        s.fontSize = 0;
        // Segments are typed in order of rising dispersion, so the deduction moves this one
        // forward.
        s.gapDispersion -= 10.0f;
    } else {
        SplitBadSeg(seg);
    }
}

// Cuts the segment at wide gaps, flags each piece 0 for the line's font or 1 for another, and
// joins adjacent pieces of equal flag. If one piece remains, just the segment's font size changes.
// Otherwise the first piece takes over slot seg and the others are appended to m_segInfos.
void VTCharRectTypeFilter::SplitBadSeg(int seg)
{
    // This is a copy because slot seg is overwritten and m_segInfos can reallocate below while s
    // is still read.
    const SegInfo s = m_segInfos[static_cast<size_t>(seg)];
    const LineInfo& line = m_lineInfos[static_cast<size_t>(s.lineId)];
    if (s.rectIds.empty())
        return;
    const auto rectOf = [this](int id) -> const VTRect_<int>& { return m_rectInfos[static_cast<size_t>(id)].rect; };
    const auto inFont = [&](int id) { return line.getFontSize(rectOf(id).height) == 0; };

    const int G = std::max(s.rectIds.size() >= 2 ? GetRectGap(s.rectIds) : kNoGap, line.rectGap);
    struct Piece {
        std::vector<int> ids;
        int flag = 0;
    };
    std::vector<Piece> pieces(1);
    for (size_t i = 0; i < s.rectIds.size(); ++i) {
        if (i > 0) {
            const VTRect_<int>& prev = rectOf(s.rectIds[i - 1]);
            // With G = 4 a gap of 10 or more starts a new piece. G is the larger of the two
            // spacings, so a tightly set segment is not cut at the line's ordinary gaps.
            if (rectOf(s.rectIds[i]).x - (prev.x + prev.width - 1) >= 2.5 * G)
                pieces.emplace_back();
        }
        pieces.back().ids.push_back(s.rectIds[i]);
    }
    for (Piece& p : pieces) {
        const auto count = std::count_if(p.ids.begin(), p.ids.end(), inFont);
        p.flag = static_cast<float>(count) / static_cast<float>(p.ids.size()) <= 0.85f ? 1 : 0;
    }

    // An end piece of another font right beside a neighbour of the line's
    // font, and too narrow to be a word of its own, joins the line's font.
    const int T = 2.5 * line.rectGap > 10 ? static_cast<int>(2.5 * line.rectGap) : 10;
    const auto nearNeighbour = [&](Piece& p, int dist) {
        if (p.flag != 1 || dist >= T || dist > line.upperQuartileWidth)
            return;
        int W = 0;
        for (int id : p.ids)
            if (!inFont(id))
                W += rectOf(id).width;
        // W adds up just the misfitting widths: a median width of 12 allows up to 60. A piece
        // within 1.5 line gaps of its neighbour passes whatever its width.
        if (W <= 5 * line.medianWidth || dist <= 1.5 * line.rectGap)
            p.flag = 0;
    };
    if (s.prevSegId >= 0 && !m_segInfos[static_cast<size_t>(s.prevSegId)].rectIds.empty()) {
        const VTRect_<int>& last = rectOf(m_segInfos[static_cast<size_t>(s.prevSegId)].rectIds.back());
        nearNeighbour(pieces.front(), std::abs(rectOf(pieces.front().ids.front()).x - (last.x + last.width - 1)));
    }
    if (s.nextSegId >= 0 && !m_segInfos[static_cast<size_t>(s.nextSegId)].rectIds.empty()) {
        const VTRect_<int>& mine = rectOf(pieces.back().ids.back());
        const VTRect_<int>& first = rectOf(m_segInfos[static_cast<size_t>(s.nextSegId)].rectIds.front());
        nearNeighbour(pieces.back(), std::abs(first.x - (mine.x + mine.width - 1)));
    }

    std::vector<Piece> merged;
    for (Piece& p : pieces) {
        if (!merged.empty() && merged.back().flag == p.flag)
            merged.back().ids.insert(merged.back().ids.end(), p.ids.begin(), p.ids.end());
        else
            merged.push_back(std::move(p));
    }
    if (merged.size() == 1) {
        m_segInfos[static_cast<size_t>(seg)].fontSize = merged.front().flag;
        return;
    }

    std::vector<int> indices;
    for (size_t i = 0; i < merged.size(); ++i) {
        SegInfo piece(merged[i].ids, s.lineId, FLT_MAX, merged[i].flag);
        if (i == 0) {
            m_segInfos[static_cast<size_t>(seg)] = piece;
            indices.push_back(seg);
        } else {
            indices.push_back(static_cast<int>(m_segInfos.size()));
            m_segInfos.push_back(piece);
        }
    }
    // An end piece of the line's font takes over the link on its side, and the neighbour is
    // pointed back at it. Both directions matter, because GetRefRectIds follows prevSegId and
    // nextSegId separately.
    if (merged.front().flag == 0) {
        m_segInfos[static_cast<size_t>(seg)].prevSegId = s.prevSegId;
        if (s.prevSegId >= 0)
            m_segInfos[static_cast<size_t>(s.prevSegId)].nextSegId = seg;
    }
    if (merged.back().flag == 0) {
        const int last = indices.back();
        m_segInfos[static_cast<size_t>(last)].nextSegId = s.nextSegId;
        if (s.nextSegId >= 0)
            m_segInfos[static_cast<size_t>(s.nextSegId)].prevSegId = last;
    }
}

// Runs the typing from line heights to final types. Heights come first because they let InitShort
// type the first rectangles. Typed line ends are then checked against their neighbours, segments
// of one font are built, and undecided rectangles are typed from typed ones until nothing changes.
// m_segInfos is filled twice, so a segment index from the provisional stage must not be carried
// past the rebuild.
void VTCharRectTypeFilter::GetAllRectType()
{
    if (m_rectInfos.empty())
        return;
    std::vector<int> order(m_lineInfos.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_lineInfos[static_cast<size_t>(a)].rectIds.size() > m_lineInfos[static_cast<size_t>(b)].rectIds.size();
    });

    // Reference sizes per line; a line may borrow its short height from
    // one initialised in an earlier pass.
    for (bool initialised = true; initialised;) {
        initialised = false;
        for (size_t j = 0; j < order.size(); ++j) {
            const int l = order[j];
            LineInfo& line = m_lineInfos[static_cast<size_t>(l)];
            if (line.rectIds.size() < 2 || line.shortHeight >= 0)
                continue;
            line.rectGap = GetRectGap(line.rectIds);
            int widths[2], heights[3];
            GetRefW(line.rectIds, widths);
            line.medianWidth = widths[0];
            line.upperQuartileWidth = widths[1];
            GetRefH(line.rectIds, heights);
            line.shortHeight = heights[0];
            line.tallHeight = heights[1];
            line.refHeight = heights[2];
            if (line.refHeight < 0)
                continue;
            if (line.shortHeight < 0)
                FindShortHByRef(static_cast<int>(j), order);
            SplitQ(l);
            if (line.shortHeight >= 0) {
                InitShort(line.rectIds, line.shortHeight);
                line.heightsInited = true;
                initialised = true;
            }
        }
    }
    for (int l : order) {
        FindRefLine(l, false, m_lineInfos[static_cast<size_t>(l)].linesBelow);
        FindRefLine(l, true, m_lineInfos[static_cast<size_t>(l)].linesAbove);
    }

    // One provisional segment per line, at the line's index, for the end check.
    m_segInfos.clear();
    // Going by line index rather than by order makes segment and line index equal, which the calls
    // below rely on when they pass l as the segment.
    for (size_t l = 0; l < m_lineInfos.size(); ++l) {
        const LineInfo& line = m_lineInfos[l];
        SegInfo seg(line.rectIds, static_cast<int>(l), 0.0f, 0);
        seg.shortHeight = line.shortHeight;
        seg.tallHeight = line.tallHeight;
        seg.refHeight = line.refHeight;
        seg.medianWidth = line.medianWidth;
        seg.upperQuartileWidth = line.upperQuartileWidth;
        m_segInfos.push_back(seg);
        for (int id : line.rectIds)
            m_rectInfos[static_cast<size_t>(id)].segId = static_cast<int>(l);
    }
    // End rectangles typed by height alone are dropped when their typed
    // neighbours disagree.
    std::vector<int> doubtful;
    for (size_t l = 0; l < m_lineInfos.size(); ++l) {
        const std::vector<int>& ids = m_lineInfos[l].rectIds;
        if (ids.empty())
            continue;
        const int ends[2] = {0, static_cast<int>(ids.size()) - 1};
        for (int pos : ends) {
            const RectInfo& r = m_rectInfos[static_cast<size_t>(ids[static_cast<size_t>(pos)])];
            if (r.type == CRT_UNDECIDED)
                continue;
            std::vector<int> refs;
            if (GetRefRectIds(pos, static_cast<int>(l), refs, false, true) != 0)
                continue;
            std::vector<VTCharRectType> types;
            float confidence = -1.0f;
            // Doubtful ends are collected here and reset after the loop, since the two ends of a
            // line can be references for each other and an early reset could change the second
            // verdict.
            if (GetTypeByRef(static_cast<int>(l), pos, refs, false, types, confidence) != r.type || confidence < 0.5f)
                doubtful.push_back(ids[static_cast<size_t>(pos)]);
        }
    }
    for (int id : doubtful)
        ResetRect(id);

    // Segments of regular spacing, linked along their line.
    m_segInfos.clear();
    for (int l : order)
        CreateSegments(l);
    // Linking relies on the segments of one line standing next to each other in the list.
    for (size_t i = 1; i < m_segInfos.size(); ++i)
        if (m_segInfos[i].lineId == m_segInfos[i - 1].lineId) {
            m_segInfos[i].prevSegId = static_cast<int>(i - 1);
            m_segInfos[i - 1].nextSegId = static_cast<int>(i);
        }
    // Pieces split off meanwhile are appended and visited too.
    for (size_t i = 0; i < m_segInfos.size(); ++i) {
        if (m_segInfos[i].fontSize == -1)
            SetBadSegFontSize(static_cast<int>(i));
        // Fetched after the call above, which may append segments and move the array.
        SegInfo& s = m_segInfos[i];
        const LineInfo& line = m_lineInfos[static_cast<size_t>(s.lineId)];
        if (s.fontSize != 0) {
            // A segment of another font gets heights of its own when more than 10 rectangles
            // support them, and its short letters are typed from its own short height rather than
            // the line's.
            if (s.rectIds.size() > 10) {
                int heights[3];
                GetRefH(s.rectIds, heights);
                s.shortHeight = heights[0];
                s.tallHeight = heights[1];
                s.refHeight = heights[2];
            }
            if (s.shortHeight > 0)
                InitShort(s.rectIds, s.shortHeight);
            int widths[2];
            GetRefW(s.rectIds, widths);
            s.medianWidth = widths[0];
            s.upperQuartileWidth = widths[1];
        } else {
            s.shortHeight = line.shortHeight;
            s.tallHeight = line.tallHeight;
            s.refHeight = line.refHeight;
            s.medianWidth = line.medianWidth;
            s.upperQuartileWidth = line.upperQuartileWidth;
        }
    }
    for (size_t i = 0; i < m_segInfos.size(); ++i) {
        // Replaces the provisional indices, which pointed at whole lines.
        for (int id : m_segInfos[i].rectIds)
            m_rectInfos[static_cast<size_t>(id)].segId = static_cast<int>(i);
        // Without a short height the line offers no font to compare with, so its segments all
        // count as one font and reference walks can cross between them.
        if (m_segInfos[i].fontSize != 0 && m_lineInfos[static_cast<size_t>(m_segInfos[i].lineId)].shortHeight <= 0)
            m_segInfos[i].fontSize = 0;
    }
    std::vector<int> segOrder(m_segInfos.size());
    std::iota(segOrder.begin(), segOrder.end(), 0);
    std::stable_sort(segOrder.begin(), segOrder.end(), [this](int a, int b) {
        return m_segInfos[static_cast<size_t>(a)].gapDispersion < m_segInfos[static_cast<size_t>(b)].gapDispersion;
    });

    // Typing passes; every counted change types a rectangle that was
    // undecided, so the passes end.
    bool secondPhase = false, resetDone = false;
    for (;;) {
        bool changed = false;
        for (int s : segOrder) {
            const std::vector<int> ids = m_segInfos[static_cast<size_t>(s)].rectIds;
            const LineInfo& line = m_lineInfos[static_cast<size_t>(m_segInfos[static_cast<size_t>(s)].lineId)];
            std::vector<std::pair<long long, int>> visit;
            std::vector<int> refs, refs2;
            for (size_t k = 0; k < ids.size(); ++k) {
                const RectInfo& r = m_rectInfos[static_cast<size_t>(ids[k])];
                GetRefRectIds(static_cast<int>(k), s, refs, false, false);
                // The distance to the nearest typed reference sets the visiting order, so typing
                // spreads outward from what is known; without a reference it is INT_MAX and comes
                // late. Fitting the line's font is worth 10: a distance of 25 becomes 15 and goes
                // ahead of 18.
                long long d = refs.empty() ? INT_MAX
                                           : std::llabs(static_cast<long long>(
                                                 m_rectInfos[static_cast<size_t>(refs[0])].topPoint.x) -
                                             r.bottomPoint.x);
                if (line.getFontSize(r.rect.height) == 0)
                    d -= 10;
                visit.emplace_back(d, static_cast<int>(k));
            }
            std::stable_sort(visit.begin(), visit.end(),
                             [](const std::pair<long long, int>& a, const std::pair<long long, int>& b) {
                                 return a.first < b.first;
                             });
            for (const auto& v : visit) {
                const int k = v.second, r = ids[static_cast<size_t>(k)];
                if (m_rectInfos[static_cast<size_t>(r)].type != CRT_UNDECIDED)
                    continue;
                // Looked up again because rectangles typed earlier in this loop may now serve as
                // references.
                const int answer = GetRefRectIds(k, s, refs, false, false);
                // Refuted rectangles were met but no usable typed one, so this rectangle waits for
                // a later pass.
                if (answer == 1)
                    continue;
                if (answer == 2) {
                    // Neither typed nor refuted rectangles are in reach, so the candidates here
                    // are undecided and both members of a pair are typed from their alignment
                    // alone. Each has to pass the height check for its own type, and each is
                    // recorded as the reference of the other.
                    GetRefRectIds(k, s, refs2, true, false);
                    std::vector<YOffsetInfo> offsets;
                    for (int q : refs2) {
                        GetYCalibDelta(s, k, q, secondPhase, offsets);
                        if (offsets.empty())
                            continue;
                        AlignInfo align;
                        GetAlignInfo(r, q, offsets.front().yOffset, align);
                        const std::pair<VTCharRectType, VTCharRectType> pair = GetTypeByAlign_WORef(align);
                        // Equal alignment yields no type yet; the pair is left to the group vote
                        // after this loop.
                        if (pair.first == CRT_SAME_AS_REFERENCE) {
                            SetHomo(r, q);
                            continue;
                        }
                        if (pair.first == CRT_UNDECIDED || !VerifyTypeByRefH(r, pair.first) ||
                            !VerifyTypeByRefH(q, pair.second))
                            continue;
                        SetRectType(r, pair.first, {q}, true);
                        SetRectType(q, pair.second, {r}, true);
                        changed = true;
                        break;
                    }
                    continue;
                }
                std::vector<VTCharRectType> types;
                float confidence = -1.0f;
                const VTCharRectType t = GetTypeByRef(s, k, refs, secondPhase, types, confidence);
                if (t == CRT_UNDECIDED)
                    continue;
                std::vector<int> agreeing;
                // types[i] is the verdict drawn from refs[i]. Agreeing references are recorded
                // with the result, and those without a verdict go to SetFailedRef even when the
                // confidence is too low to set a type. A different verdict does neither.
                for (size_t i = 0; i < types.size() && i < refs.size(); ++i) {
                    if (types[i] == t)
                        agreeing.push_back(refs[i]);
                    else if (types[i] == CRT_UNDECIDED)
                        SetFailedRef(r, refs[i]);
                }
                if (confidence > 0.5f) {
                    SetRectType(r, t, agreeing, true);
                    changed = true;
                }
            }
        }
        // Groups of equal rectangles take the type most of them have.
        for (SegInfo& seg : m_segInfos) {
            if (seg.homoGroups.empty())
                continue;
            size_t largest = 0;
            for (size_t g = 1; g < seg.homoGroups.size(); ++g)
                if (seg.homoGroups[g].size() > seg.homoGroups[largest].size())
                    largest = g;
            // Undecided members have no vote, and a tie goes to the lower type value.
            int counts[4] = {};
            for (int m : seg.homoGroups[largest]) {
                const VTCharRectType t = m_rectInfos[static_cast<size_t>(m)].type;
                if (t >= CRT_TALL && t <= CRT_TALL_DESCENDER)
                    ++counts[t];
            }
            int best = 0;
            for (int t = 1; t < 4; ++t)
                if (counts[t] > counts[best])
                    best = t;
            // Copied because the clear below destroys the set. These assignments do not set
            // changed, so a group vote by itself causes no further pass.
            const std::set<int> members = seg.homoGroups[largest];
            seg.homoGroups.clear();
            for (int m : members)
                SetRectType(m, static_cast<VTCharRectType>(best), {}, false);
        }
        if (changed)
            continue;
        bool anyReset = false;
        // When a pass changes nothing, refuted rectangles are reset, once in the whole run, and
        // typing resumes if there were any. After that the second phase begins, and its first pass
        // without a change ends the loop.
        if (!resetDone) {
            resetDone = true;
            for (size_t i = 0; i < m_rectInfos.size(); ++i)
                if (m_rectInfos[i].failCount >= kRefutedCount && m_rectInfos[i].failCount < kPinnedCount) {
                    ResetRect(static_cast<int>(i));
                    anyReset = true;
                }
        }
        if (anyReset)
            continue;
        if (secondPhase)
            break;
        secondPhase = true;
    }
}

}  // namespace veltrosan
