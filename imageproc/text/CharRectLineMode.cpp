// Line mode: segments of one font, alignment of rectangle pairs and the
// type bookkeeping every typing step goes through.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>

#include "falvex/VTCharRectTypeFilter.h"
#include "CharRectRows.h"

namespace veltrosan {

namespace {

using namespace char_rect_rows;

// 0 aligned, 1 one step with a positive difference, 2 with a negative
// one, -1 neither.
int AlignCode(int d, int tol)
{
    const float a = static_cast<float>(std::abs(d));
    if (a < 0.3f * tol)
        return 0;
    if (a > 0.67f * tol && a < tol / 0.67f)
        return d > 0 ? 1 : 2;
    return -1;
}

}  // namespace

// Returns -1 for a rectangle without a valid segment, the same value CreateSegments gives to
// segments that hold no short character, so callers cannot tell the two apart.
int VTCharRectTypeFilter::GetFontSize(int i) const
{
    const int seg = m_rectInfos[static_cast<size_t>(i)].segId;
    return seg >= 0 && static_cast<size_t>(seg) < m_segInfos.size() ? m_segInfos[static_cast<size_t>(seg)].fontSize
                                                                     : -1;
}

// Cuts a line into segments, with the short characters as anchors. Other characters wait in
// pending until the next short one shows whether they belong to the same run; a gap of more than
// five median widths between short characters ends it. Runs with short characters get font 0,
// leftovers get font -1 and FLT_MAX as their spread. Segments are appended to m_segInfos, so
// calling this twice for a line adds them twice.
void VTCharRectTypeFilter::CreateSegments(int line)
{
    const LineInfo& info = m_lineInfos[static_cast<size_t>(line)];
    const int limit = 5 * info.medianWidth;
    std::vector<int> current, pending;
    int prevX = -7717, count = 0;
    float sum = 0.0f;
    for (size_t p = 0; p < info.rectIds.size(); ++p) {
        const int id = info.rectIds[p];
        const RectInfo& r = m_rectInfos[static_cast<size_t>(id)];
        if (r.type != CRT_SHORT) {
            pending.push_back(id);
            continue;
        }
        const int x = r.topPoint.x;
        // At the first short character prevX still holds its start value, so at x = 100 the
        // distance counts as 7817. Unless the limit is larger than that, the characters waiting in
        // front of it are split off as a segment of their own.
        if (p > 0 && x - prevX > limit) {
            // Skips the run that does not exist yet, which would otherwise store an empty segment
            // and divide by a count of 0.
            if (prevX != -7717)
                m_segInfos.emplace_back(current, line, sum / count / count, 0);
            if (!pending.empty())
                m_segInfos.emplace_back(pending, line, FLT_MAX, -1);
            current.clear();
            pending.clear();
            count = 0;
            sum = 0.0f;
        }
        current.insert(current.end(), pending.begin(), pending.end());
        current.push_back(id);
        if (count > 0)
            sum += static_cast<float>(x - prevX) * static_cast<float>(x - prevX);
        pending.clear();
        prevX = x;
        ++count;
    }
    // The spread is the sum of squared gaps over the squared count: short characters at x = 10, 30
    // and 50 give 800 / 9, about 88.9, and a single one gives 0.
    if (!current.empty())
        m_segInfos.emplace_back(current, line, sum / static_cast<float>(count * count), 0);
    if (!pending.empty())
        m_segInfos.emplace_back(pending, line, FLT_MAX, -1);
}

// Produces inclusive position ranges, not rectangle ids. Fonts 0, 0, -1, 0 give (0,1), (2,2),
// (3,3). Font values are compared, not segments, so adjoining segments of equal font merge into
// one range. An empty line still yields (0, -1), which callers have to rule out first.
void VTCharRectTypeFilter::SplitLineByFont(int line, std::vector<std::pair<int, int>>& ranges) const
{
    const std::vector<int>& ids = m_lineInfos[static_cast<size_t>(line)].rectIds;
    const int n = static_cast<int>(ids.size());
    int start = 0;
    for (int p = 1; p < n; ++p) {
        if (GetFontSize(ids[static_cast<size_t>(p)]) != GetFontSize(ids[static_cast<size_t>(p - 1)])) {
            ranges.emplace_back(start, p - 1);
            start = p;
        }
    }
    ranges.emplace_back(start, n - 1);
}

// Compares two rectangles after moving the target by yOffset. The two differences have opposite
// orientation so that code 1 means the target reaches further out on that side: higher at the top,
// lower at the bottom. Code 2 means it stops short of the reference.
void VTCharRectTypeFilter::GetAlignInfo(int target, int ref, int yOffset, AlignInfo& out) const
{
    const VTRect_<int>& t = m_rectInfos[static_cast<size_t>(target)].rect;
    const VTRect_<int>& r = m_rectInfos[static_cast<size_t>(ref)].rect;
    const int tTop = t.y + yOffset, tBottom = t.y + t.height - 1 + yOffset;
    const int rTop = r.y, rBottom = r.y + r.height - 1;
    int tol;
    const int seg = m_rectInfos[static_cast<size_t>(target)].segId;
    const SegInfo* s = seg >= 0 && static_cast<size_t>(seg) < m_segInfos.size() ? &m_segInfos[static_cast<size_t>(seg)]
                                                                                : nullptr;
    if (s && s->fontSize == 0 && s->shortHeight >= 1) {
        tol = s->tallHeight - s->shortHeight;
    } else {
        // Without known segment heights the step is guessed from the pair. Heights 30 and 20 have
        // a ratio of 0.67 and give tol = 10, so tops 10 rows apart count as one step; heights 20
        // and 19 give only 4. The test M > 0 prevents a division by zero.
        const int m = std::min(t.height, r.height), M = std::max(t.height, r.height);
        tol = M > 0 && static_cast<float>(m) / static_cast<float>(M) > 0.8f ? static_cast<int>(0.25 * m)
                                                                             : static_cast<int>(0.5 * m);
    }
    out.topAlign = AlignCode(rTop - tTop, tol);
    out.bottomAlign = AlignCode(tBottom - rBottom, tol);
}

// Types both rectangles at once when neither is known. Equal tops and bottoms show only that the
// two are of the same kind, hence the same-as-reference answer; combinations missing from the
// table stay undecided.
std::pair<VTCharRectType, VTCharRectType> VTCharRectTypeFilter::GetTypeByAlign_WORef(AlignInfo a)
{
    struct Row {
        int top, bottom;
        VTCharRectType target, ref;
    };
    static const Row kTable[] = {
        {1, 0, CRT_TALL, CRT_SHORT},         {2, 0, CRT_SHORT, CRT_TALL},
        {0, 1, CRT_DESCENDER, CRT_SHORT},    {0, 2, CRT_SHORT, CRT_DESCENDER},
        {1, 2, CRT_TALL, CRT_DESCENDER},     {2, 1, CRT_DESCENDER, CRT_TALL},
        {0, 0, CRT_SAME_AS_REFERENCE, CRT_SAME_AS_REFERENCE},
    };
    for (const Row& row : kTable)
        if (row.top == a.topAlign && row.bottom == a.bottomAlign)
            return {row.target, row.ref};
    return {CRT_UNDECIDED, CRT_UNDECIDED};
}

// Looks up the target's type from a known reference. Against a short reference, top code 1 with
// bottom code 0 gives tall, and top code 2 with bottom code 0 gives merely on base line. An
// unclear top is accepted only with aligned bottoms and uses the fourth row.
VTCharRectType VTCharRectTypeFilter::GetTypeByAlign_Ref(VTCharRectType refType, AlignInfo a)
{
    if (a.bottomAlign < 0 || a.bottomAlign > 2 || (a.topAlign == -1 && a.bottomAlign != 0) || a.topAlign < -1 ||
        a.topAlign > 2)
        return CRT_UNDECIDED;
    const VTCharRectType U = CRT_UNDECIDED, B = CRT_ON_BASE_LINE;
    // [reference type][top 0, 1, 2, -1][bottom 0, 1, 2]
    static const VTCharRectType kTable[4][4][3] = {
        {{CRT_TALL, CRT_TALL_DESCENDER, U}, {B, U, U}, {CRT_SHORT, CRT_DESCENDER, U}, {B, U, U}},
        {{CRT_SHORT, CRT_DESCENDER, U}, {CRT_TALL, CRT_TALL_DESCENDER, U}, {B, U, U}, {B, U, U}},
        {{CRT_DESCENDER, U, CRT_SHORT}, {CRT_TALL_DESCENDER, U, CRT_TALL}, {U, U, U}, {U, U, U}},
        {{CRT_TALL_DESCENDER, U, CRT_TALL}, {U, U, U}, {CRT_DESCENDER, U, CRT_SHORT}, {U, U, U}},
    };
    // The type is used directly as an index here and in SetRectType, so both tables depend on the
    // enumerators running from 0 as tall, short, descender, tall-descender.
    if (refType < CRT_TALL || refType > CRT_TALL_DESCENDER)
        return U;
    const int top = a.topAlign == -1 ? 3 : a.topAlign;
    return kTable[refType][top][a.bottomAlign];
}

// Records a type with the rectangles it rests on. With propagate set, it spreads to the whole
// group of like rectangles that SetHomo built; i is typed inside that loop too, which is why the
// method returns early afterwards. New references add to the earlier ones until ResetRect clears
// them.
void VTCharRectTypeFilter::SetRectType(int i, VTCharRectType t, std::vector<int> refs, bool propagate)
{
    RectInfo& r = m_rectInfos[static_cast<size_t>(i)];
    if (propagate && r.segId >= 0 && static_cast<size_t>(r.segId) < m_segInfos.size()) {
        bool grouped = false;
        for (std::set<int>& group : m_segInfos[static_cast<size_t>(r.segId)].homoGroups) {
            if (!group.count(i))
                continue;
            grouped = true;
            // The members are copied because the group is emptied before they are typed. The
            // nested calls pass false, so they never touch homoGroups while this loop walks it.
            const std::set<int> members = group;
            group.clear();
            // A member rests on i; i itself keeps the caller's references
            // rather than naming itself, which would charge it twice.
            for (int m : members)
                SetRectType(m, t, m == i ? refs : std::vector<int>{i}, false);
        }
        if (grouped)
            return;
    }
    r.typeRefs.insert(refs.begin(), refs.end());
    r.type = t;
    // Top and bottom guide line of each typed kind (1 top, 2 mean, 3 base,
    // 4 descender line, -1 none); undecided kinds keep theirs.
    static const int kLines[][2] = {{1, 3}, {2, 3}, {2, 4}, {1, -1}};
    if (t >= CRT_TALL && t <= CRT_TALL_DESCENDER) {
        r.topLine = kLines[t][0];
        r.bottomLine = kLines[t][1];
    } else if (t == CRT_ON_BASE_LINE) {
        r.topLine = -1;
        r.bottomLine = 3;
        r.failCount = 99;
    }
}

// Keeps the groups of a segment disjoint: a rectangle joins its partner's group, and two groups
// become one. With {1,2} and {3,4}, linking 2 and 3 leaves {1,2,3,4}. Rectangles of different
// segments, or of none, are not linked.
void VTCharRectTypeFilter::SetHomo(int a, int b)
{
    const int seg = m_rectInfos[static_cast<size_t>(a)].segId;
    if (seg < 0 || seg != m_rectInfos[static_cast<size_t>(b)].segId || static_cast<size_t>(seg) >= m_segInfos.size())
        return;
    std::vector<std::set<int>>& groups = m_segInfos[static_cast<size_t>(seg)].homoGroups;
    auto find = [&groups](int x) {
        for (size_t g = 0; g < groups.size(); ++g)
            if (groups[g].count(x))
                return static_cast<int>(g);
        return -1;
    };
    const int ga = find(a), gb = find(b);
    if (ga < 0 && gb < 0)
        groups.push_back({a, b});
    else if (ga < 0)
        groups[static_cast<size_t>(gb)].insert(a);
    else if (gb < 0)
        groups[static_cast<size_t>(ga)].insert(b);
    else if (ga != gb) {
        groups[static_cast<size_t>(ga)].insert(groups[static_cast<size_t>(gb)].begin(),
                                               groups[static_cast<size_t>(gb)].end());
        groups.erase(groups.begin() + gb);
    }
}

// Charges a failure to the reference and to the rectangles its own type was derived from, one
// level deep. If 5 was typed from 2 and 3, a failure of 5 raises all three counts. The set
// insertion makes a repeated report of the same pair count once.
void VTCharRectTypeFilter::SetFailedRef(int a, int ref)
{
    RectInfo& r = m_rectInfos[static_cast<size_t>(a)];
    if (!r.failedRefs.insert(ref).second)
        return;
    RectInfo& q = m_rectInfos[static_cast<size_t>(ref)];
    ++q.failCount;
    for (int t : q.typeRefs)
        ++m_rectInfos[static_cast<size_t>(t)].failCount;
}

// Clears only this rectangle's own state. Failures already charged to others, its segment and its
// group membership remain.
void VTCharRectTypeFilter::ResetRect(int i)
{
    RectInfo& r = m_rectInfos[static_cast<size_t>(i)];
    r.failCount = 0;
    r.type = CRT_UNDECIDED;
    r.topLine = -1;
    r.bottomLine = -1;
    r.failedRefs.clear();
    r.typeRefs.clear();
}

// Finds the smallest centre row among rectangles whose centre x lies in [x0, x1]. Leaving the loop
// early requires rectIds to be ordered by centre x. INT_MAX means none qualified, which also
// covers x0 > x1.
int VTCharRectTypeFilter::GetLineMinY(int line, int x0, int x1) const
{
    int best = INT_MAX;
    for (int id : m_lineInfos[static_cast<size_t>(line)].rectIds) {
        const VTRect_<int>& r = m_rectInfos[static_cast<size_t>(id)].rect;
        const int cx = CentreX(r);
        if (cx > x1)
            break;
        if (cx >= x0)
            best = std::min(best, r.y + r.height / 2);
    }
    return best;
}

// Lists the lines on one side of this one, nearest first, comparing heights only over the stretch
// both share. Lines without shared stretch are dropped through the INT_MAX result, and those
// without initialised heights are skipped.
void VTCharRectTypeFilter::FindRefLine(int line, bool above, std::vector<int>& out) const
{
    const LineInfo& info = m_lineInfos[static_cast<size_t>(line)];
    if (info.rectIds.empty())
        return;
    const int H = info.shortHeight > 0 ? info.shortHeight : info.refHeight;
    const int left = CentreX(m_rectInfos[static_cast<size_t>(info.rectIds.front())].rect);
    const int right = CentreX(m_rectInfos[static_cast<size_t>(info.rectIds.back())].rect);
    std::vector<std::pair<int, int>> found;
    for (size_t j = 0; j < m_lineInfos.size(); ++j) {
        const LineInfo& other = m_lineInfos[j];
        if (!other.heightsInited || other.rectIds.empty() || static_cast<int>(j) == line)
            continue;
        const int lo = std::max(left, CentreX(m_rectInfos[static_cast<size_t>(other.rectIds.front())].rect));
        const int hi = std::min(right, CentreX(m_rectInfos[static_cast<size_t>(other.rectIds.back())].rect));
        const int yl = GetLineMinY(line, lo, hi), yj = GetLineMinY(static_cast<int>(j), lo, hi);
        if (yl == INT_MAX || yj == INT_MAX)
            continue;
        const long long d = above ? static_cast<long long>(yl) - yj : static_cast<long long>(yj) - yl;
        if (d <= 0)
            continue;
        // With H = 20, lines up to 400 rows away are all collected. One between 400 and 800 is
        // taken only if nothing is held yet or it is nearer than the first entry held.
        if (d <= 20LL * H) {
            found.emplace_back(static_cast<int>(d), static_cast<int>(j));
        } else if (d <= 40LL * H) {
            if (found.empty() || found.front().first > d) {
                found.clear();
                found.emplace_back(static_cast<int>(d), static_cast<int>(j));
            }
        }
    }
    std::sort(found.begin(), found.end());
    for (const auto& f : found)
        out.push_back(f.second);
}

}  // namespace veltrosan
