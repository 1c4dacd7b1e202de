/*
 * Runs the typing of a text line from height statistics to fitted guide lines. The entry points
 * load the given types, derive reference heights and tolerances, cut the line into words and
 * repeat a confirm pass while the number of untyped rectangles falls. A pass groups similar
 * neighbours within a word, spreads levels between groups, falls back to the whole line when a
 * word gives no answer, and fits curves that help with the rest. Heights, gap delta and words are
 * shared members and must be set before the first pass.
 */
#include <algorithm>
#include <cmath>

#include "falvex/VTCharRectTypeFilter.h"

namespace veltrosan {

namespace {

bool IsTallOrDescender(int t)
{
    return t == CRT_TALL || t == CRT_DESCENDER;
}

}  // namespace

// Limits the height-based tolerance by the gap delta, so that a real step between edges is not
// taken for alignment. With an estimate of 8, a gap delta of 10 gives 6 and one of 3 gives 3. A
// gap delta below 1 leaves the estimate as it is.
int VTCharRectTypeFilter::CalcWordTolerance(int refHeight, int gapDelta)
{
    int tol = static_cast<int>(EstimateHeightDelta(refHeight));
    if (gapDelta > 5)
        tol = std::max(std::min(tol, static_cast<int>(0.6 * gapDelta)), 1);
    else if (gapDelta >= 1)
        tol = std::max(std::min(tol, gapDelta), 1);
    return tol;
}

// Returns the blank width that separates words. The blank is stored in m_blankWidth only if a
// character width is known; the mean of the rectangle widths is a fallback for the return value
// alone. That fallback divides by the number of rectangles, so the list must not be empty.
int VTCharRectTypeFilter::ReferenceCharWidth(float blankRatio, bool setBlank)
{
    if (m_charWidth > 0) {
        if (setBlank)
            m_blankWidth = static_cast<int>(blankRatio * static_cast<float>(m_charWidth));
        return static_cast<int>(static_cast<float>(m_charWidth) * blankRatio);
    }
    float sum = 0;
    for (const VTCharRectInfoStruct& info : m_charRectInfos)
        sum += static_cast<float>(info.rect->width);
    const float mean = sum / static_cast<float>(m_charRectInfos.size());
    return static_cast<int>(mean * blankRatio);
}

// Fills in the undecided entries of types and hands out four curves. If the sizes differ or no
// peak height is found, it returns with types and curves untouched.
void VTCharRectTypeFilter::ConfirmCharRectType(std::vector<VTCharRectType>& types, VTRef<VT_PolynomialCurve>* curves,
                                               int heightMode, int curveParam, float blankRatio)
{
    if (m_charRectInfos.empty() || types.size() != m_charRectInfos.size())
        return;
    for (size_t i = 0; i < types.size(); ++i)
        m_charRectInfos[i].type = types[i];
    GetReferCharRectHeight(heightMode);
    if (m_peakHeight < 0)
        return;
    m_gapDelta = StatisticGapDelta();
    SegmentCharRectsByBlank(ReferenceCharWidth(blankRatio, true), true);
    for (auto& word : m_words)
        for (VTCharRectInfoStruct* info : word)
            SetRectInfoTopBottomPoint(info);
    int unknown = GetUnknownCharNum();
    if (unknown == 0) {
        // Nothing to type, but later rectangles are typed from the lines.
        std::vector<VTPoint_<int>> points[4];
        FitGuideLinesFromTypes(points, curveParam);
        m_baseLinesFitted = true;
    }
    // A pass that does not lower the count ends the loop: 12, 7, 7 stops after the second pass.
    // This also guarantees an end, since the count has to fall each time.
    while (unknown > 0) {
        IteralConfirmCharRectInfo(curveParam);
        const int now = GetUnknownCharNum();
        if (now >= unknown)
            break;
        unknown = now;
    }
    // Only undecided entries are written, so a type given by the caller survives even if a pass
    // changed it internally.
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i] == CRT_UNDECIDED)
            types[i] = m_charRectInfos[i].type;
    for (int k = 0; k < 4; ++k)
        curves[k] = m_baseEdgeCurves[k];
}

// Needs two rounds over the words: the offset heights are computed once every word has set its
// points, and the second round uses them to supplement points.
void VTCharRectTypeFilter::FitGuideLinesFromTypes(std::vector<VTPoint_<int>>* points, int curveParam)
{
    for (auto& word : m_words)
        SetBaseLinePointsByCharType(word);
    CalcOffsetHeight(m_offsetHeights);
    for (auto& word : m_words)
        SupplementBaseLinePoints(word, m_offsetHeights);
    GetBaseLinePointsAndFitCurves(points, m_baseEdgeCurves, curveParam);
}

void VTCharRectTypeFilter::FitCharRectEdgeLines(std::vector<VTCharRectType>& types, VTRef<VT_PolynomialCurve>* curves,
                                                float blankRatio)
{
    // Must be evaluated before the call below, which writes its results into types.
    const bool allUndecided =
        std::all_of(types.begin(), types.end(), [](VTCharRectType t) { return t == CRT_UNDECIDED; });
    ConfirmCharRectType(types, curves, 2, 1, blankRatio);
    // One uniform height carries no type information.
    if (allUndecided && !types.empty() &&
        std::all_of(types.begin(), types.end(), [](VTCharRectType t) { return t == CRT_SHORT; }))
        std::fill(types.begin(), types.end(), CRT_UNDECIDED);
}

// Cleans up candidate types by height, then confirms them by position. First the dominant class is
// reduced to heights that agree, and its average gives height bands for the other classes.
// Candidates that do not fit go to heldBack and cannot serve as hints later. On success both type
// lists receive the same final result, which also replaces the types passed in.
void VTCharRectTypeFilter::CorrectCharRectTypes(std::vector<VTCharRectType>& candidateTypes,
                                                std::vector<VTCharRectType>& types, VTRef<VT_PolynomialCurve>* curves,
                                                int curveParam, float blankRatio)
{
    const size_t n = m_charRectInfos.size();
    if (n == 0 || types.size() != n || candidateTypes.size() != n)
        return;
    for (size_t i = 0; i < n; ++i)
        m_charRectInfos[i].type = types[i];
    const bool shortDominates = GetReferCharRectHeight(2);
    if (m_peakHeight < 0)
        return;

    std::vector<int> candidates[4];
    std::vector<std::vector<int>> heldBack(4);
    for (size_t i = 0; i < n; ++i)
        if (candidateTypes[i] >= CRT_TALL && candidateTypes[i] <= CRT_TALL_DESCENDER)
            candidates[candidateTypes[i]].push_back(static_cast<int>(i));
    const auto heightOf = [this](int id) { return m_charRectInfos[static_cast<size_t>(id)].rect->height; };

    int d = -1;
    for (int t = 0; t < 3; ++t)
        if (!candidates[t].empty() && (d < 0 || candidates[t].size() > candidates[d].size()))
            d = t;
    // The height statistics can overrule a tall majority if enough short candidates exist. With 20
    // tall candidates, 7 short ones switch the class to short, while 5 do not.
    if (d == CRT_TALL && shortDominates)
        d = candidates[CRT_SHORT].size() > 0.3 * candidates[CRT_TALL].size() ? CRT_SHORT : CRT_TALL;

    if (d >= 0) {
        // Peel the heights of the dominant class until they agree.
        std::vector<int> cur = candidates[d];
        int avg = 0;
        // Each round removes at least one id: past the break, gap is no larger than the height
        // range, so the extreme height on the side to go fails the strict comparison. Example for
        // tall with heights 20, 21, 22, 40, no reference height and an estimated gap of 5: the gap
        // becomes 13, the average 25 is not above 26, so the high side goes and 40 is dropped. The
        // rest agree at 21.
        while (!cur.empty()) {
            int maxH = INT_MIN, minH = INT_MAX;
            long long sum = 0;
            for (int id : cur) {
                maxH = std::max(maxH, heightOf(id));
                minH = std::min(minH, heightOf(id));
                sum += heightOf(id);
            }
            if (sum > 0)
                avg = static_cast<int>(sum / static_cast<long long>(cur.size()));
            int gap = static_cast<int>(EstimateHeightGap(avg));
            if (gap > maxH - minH)
                break;
            gap = std::max(gap, static_cast<int>(0.65 * (maxH - minH)));
            bool lowGoes;
            // With a matching reference height, the end further from it goes. Otherwise the
            // average decides, with a threshold near the lower end for tall and descender, so they
            // lose low outliers sooner, and near the upper end for short, which loses high ones
            // sooner.
            if (IsTallOrDescender(d)) {
                if (m_tallHeight > 0 && !shortDominates)
                    lowGoes = std::abs(maxH - m_tallHeight) <= std::abs(minH - m_tallHeight);
                else
                    lowGoes = avg > 0.3 * maxH + 0.7 * minH;
            } else {
                if (m_shortHeight > 0 && shortDominates)
                    lowGoes = std::abs(maxH - m_shortHeight) < std::abs(minH - m_shortHeight);
                else
                    lowGoes = avg > 0.7 * maxH + 0.3 * minH;
            }
            std::vector<int> kept;
            for (int id : cur) {
                const bool keep = lowGoes ? heightOf(id) > maxH - gap : heightOf(id) < minH + gap;
                if (keep) {
                    kept.push_back(id);
                    continue;
                }
                heldBack[static_cast<size_t>(d)].push_back(id);
                // Too low for a tall or descender class may still be right for a short one, so the
                // id is tested again against the short band below.
                if (lowGoes && IsTallOrDescender(d))
                    candidates[CRT_SHORT].push_back(id);
            }
            cur.swap(kept);
        }
        if (avg > 0) {
            m_typeHeights[d] = avg;
            const double a = avg;
            // Height bands of the other classes relative to the dominant one.
            struct Band {
                double lo, hi;
            };
            const Band none{-1, -1};
            // A negative lower bound marks a class without a band. For a short average of 20, tall
            // and descender candidates must lie between 26 and 42 rows.
            Band bands[3] = {none, none, none};
            if (d == CRT_TALL) {
                bands[CRT_SHORT] = {0.4 * a, 0.85 * a};
                bands[CRT_DESCENDER] = {0.85 * a, 1.15 * a};
            } else if (d == CRT_SHORT) {
                bands[CRT_TALL] = {1.3 * a, 2.1 * a};
                bands[CRT_DESCENDER] = {1.3 * a, 2.1 * a};
            } else {
                bands[CRT_TALL] = {0.85 * a, 1.15 * a};
                bands[CRT_SHORT] = {0.4 * a, 0.85 * a};
            }
            for (int t = 0; t < 3; ++t) {
                if (t == d || bands[t].lo < 0)
                    continue;
                const int lo = static_cast<int>(bands[t].lo), hi = static_cast<int>(bands[t].hi);
                std::vector<int> inBand, rejected;
                for (int id : candidates[t]) {
                    if (heightOf(id) >= lo && heightOf(id) <= hi)
                        inBand.push_back(id);
                    else
                        heldBack[static_cast<size_t>(t)].push_back(id);
                }
                const int h = CalcAverageHeightOfCurType(m_charRectInfos, inBand, rejected);
                if (h > 0)
                    m_typeHeights[t] = h;
                heldBack[static_cast<size_t>(t)].insert(heldBack[static_cast<size_t>(t)].end(), rejected.begin(),
                                                        rejected.end());
            }
        }
    }
    // Averages from the candidates only fill reference heights that are still negative; heights
    // already found are kept.
    if (m_shortHeight < 0 && m_typeHeights[1] > 0)
        m_shortHeight = m_typeHeights[1];
    if (m_tallHeight < 0 && m_typeHeights[0] > 0)
        m_tallHeight = m_typeHeights[0];
    m_gapDelta = StatisticGapDelta();
    for (VTCharRectInfoStruct& info : m_charRectInfos)
        SetRectInfoTopBottomPoint(&info);
    SegmentCharRectsByBlank(ReferenceCharWidth(blankRatio, false), true);

    // Are the seed types spread widely enough to trust them alone?
    int count[3] = {0, 0, 0}, firstX[3] = {0, 0, 0}, lastX[3] = {0, 0, 0};
    for (const VTCharRectInfoStruct& info : m_charRectInfos)
        if (info.type <= CRT_DESCENDER) {
            if (count[info.type]++ == 0)
                firstX[info.type] = info.topPoint.x;
            lastX[info.type] = info.topPoint.x;
        }
    // Seeds are used alone if the most frequent type covers more than half of the line and more
    // than 30 percent of the rectangles. Seven of 20 boxes spread over 210 of 400 columns pass;
    // five boxes, or a spread of 200, do not, and the candidates are brought in at once.
    int m = 0;
    for (int t = 1; t < 3; ++t)
        if (count[t] > count[m])
            m = t;
    const int lineSpan = m_charRectInfos.back().topPoint.x - m_charRectInfos.front().topPoint.x;
    if (count[m] == 0 || !(lastX[m] - firstX[m] > 0.5 * lineSpan) || !(count[m] > 0.3 * static_cast<double>(n)))
        FilterGivenTypes(candidateTypes, heldBack);
    // From here on a word without types and without a short height gets no starting level from the
    // peak height.
    m_usePeakHeight = false;

    // Runs at least one pass even if nothing is unknown, because the pass also fits the curves
    // copied out below.
    const auto iterate = [this, curveParam]() {
        int unknown = GetUnknownCharNum();
        IteralConfirmCharRectInfo(curveParam);
        for (int now = GetUnknownCharNum(); now > 0 && now < unknown; now = GetUnknownCharNum()) {
            unknown = now;
            IteralConfirmCharRectInfo(curveParam);
        }
    };
    iterate();
    // Rectangles typed by the first round are new anchors, so candidates that found no support
    // before may pass now. Another round is worthwhile only if some did.
    if (GetUnknownCharNum() > 0 && FilterGivenTypes(candidateTypes, heldBack) > 0)
        iterate();

    for (size_t i = 0; i < n; ++i)
        candidateTypes[i] = m_charRectInfos[i].type;
    for (int k = 0; k < 4; ++k)
        curves[k] = m_baseEdgeCurves[k];
    types = candidateTypes;
}

// One full pass. If a word could not be settled by itself, all words are joined and tried as one
// line. The joined list holds the same pointers, so types found there show up in the words too.
void VTCharRectTypeFilter::IteralConfirmCharRectInfo(int curveParam)
{
    const int tol = CalcWordTolerance(m_shortHeight > 0 ? m_shortHeight : m_peakHeight, m_gapDelta);
    bool allConfirmed = true;
    for (auto& word : m_words)
        if (!ConfirmRectInfosOfWord(word, tol, tol, m_gapDelta, false))
            allConfirmed = false;
    if (!allConfirmed) {
        std::vector<VTCharRectInfoStruct*> line;
        for (const auto& word : m_words)
            line.insert(line.end(), word.begin(), word.end());
        ConfirmRectInfosOfWord(line, tol, tol, m_gapDelta, true);
    }
    std::vector<VTPoint_<int>> points[4];
    FitGuideLinesFromTypes(points, curveParam);
    // The body is empty because the call does the work; its result decides whether to go again.
    while (CheckUnknownCharByBaseLines(points, curveParam, tol)) {
    }
    m_baseLinesFitted = true;
}

// Types the rectangles of one word, or of the whole line. Neighbours of similar height and centre
// form groups, some groups get a level from given types or reference heights, and the levels
// spread to the groups beside them. A false result tells the caller that the word lacks the
// evidence to stand alone.
bool VTCharRectTypeFilter::ConfirmRectInfosOfWord(std::vector<VTCharRectInfoStruct*>& rects, int yTolerance,
                                                  int heightTolerance, int gapDelta, bool wholeLine)
{
    if (rects.empty())
        return false;
    // Levels left from an earlier pass would look like resolved groups, so undecided rectangles
    // start at INT_MIN.
    for (VTCharRectInfoStruct* info : rects)
        if (info->type == CRT_UNDECIDED)
            info->relativeType = INT_MIN;

    // Consecutive rectangles of one vertical centre and height.
    std::vector<std::vector<VTCharRectInfoStruct*>> groups;
    std::vector<int> heights;
    long long groupSum = 0;
    const auto centreOf = [](const VTCharRectInfoStruct* info) { return info->rect->y + (info->rect->height >> 1); };
    for (size_t i = 0; i < rects.size(); ++i) {
        const int h = rects[i]->rect->height;
        bool fresh = groups.empty();
        if (!fresh) {
            const int mean = static_cast<int>(groupSum / static_cast<long long>(groups.back().size()));
            // The centre is compared with the previous rectangle, so a slanted line can stay in
            // one group. The height is compared with the group mean: after 20 and 22, a height of
            // 25 opens a new group at tolerance 3.
            fresh = std::abs(centreOf(rects[i]) - centreOf(rects[i - 1])) > yTolerance ||
                    std::abs(h - mean) > heightTolerance;
        }
        if (fresh) {
            if (!groups.empty())
                heights.push_back(static_cast<int>(groupSum / static_cast<long long>(groups.back().size())));
            groups.emplace_back();
            groupSum = 0;
        }
        groups.back().push_back(rects[i]);
        groupSum += h;
    }
    // Closes the last group, so that heights has one entry per group. The early return for an
    // empty list guarantees that a group exists.
    heights.push_back(static_cast<int>(groupSum / static_cast<long long>(groups.back().size())));

    const size_t g = groups.size();
    std::vector<char> resolved(g, 0);
    int typedGroups = 0, typedRects = 0;
    if (m_existTypeFlag)
        for (size_t k = 0; k < g; ++k)
            for (VTCharRectInfoStruct* info : groups[k]) {
                if (info->type == CRT_UNDECIDED)
                    continue;
                // The first typed member decides for its group, and later members are set to the
                // same type. If that first type is beyond descender, the group does not count as
                // typed.
                if (info->type <= CRT_DESCENDER) {
                    const VTCharRectType t = info->type;
                    for (VTCharRectInfoStruct* member : groups[k])
                        ResetCharRectInfoType(member, t);
                    resolved[k] = 1;
                    ++typedGroups;
                    typedRects += static_cast<int>(groups[k].size());
                }
                break;
            }

    if (m_shortHeight > 0 && typedGroups == 0)
        InitPartRelativeTypeByHeight(groups, heights, 1, m_shortHeight, heightTolerance, gapDelta, false);
    else if (m_usePeakHeight && m_peakHeight > 0 && (typedGroups == 0 || typedRects == 1))
        InitPartRelativeTypeByHeight(groups, heights, 2, m_peakHeight, heightTolerance, gapDelta, true);
    for (size_t k = 0; k < g; ++k)
        if (groups[k].front()->relativeType != INT_MIN)
            resolved[k] = 1;

    // Spread levels from resolved groups to their neighbours.
    std::vector<char> leftFailed(g, 0), rightFailed(g, 0);
    // In a whole line, neighbouring groups can lie on either side of a wide blank. Levels are then
    // passed on only across a distance of at most maxDistance.
    const bool limitDistance = wholeLine && m_blankWidth > 0 && m_charWidth > 0;
    const int maxDistance = std::min(m_blankWidth, m_charWidth);
    // Ends because another sweep needs a newly resolved group. A failed comparison is remembered
    // per side, as the level of a resolved neighbour stays the same and would give the same
    // answer.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = 0; k < g; ++k) {
            if (resolved[k])
                continue;
            // A single rectangle well below the short height gets no level and passes none on:
            // with a short height of 20 and tolerance 3, that means 17 rows or less.
            if (m_shortHeight > 0 && groups[k].size() == 1 && heights[k] <= m_shortHeight - heightTolerance)
                continue;
            if (m_tallHeight > 0 && heights[k] > 1.8 * m_tallHeight)
                continue;
            int left = INT_MIN, right = INT_MIN;
            if (!leftFailed[k]) {
                if (k == 0) {
                    leftFailed[k] = 1;
                } else if (resolved[k - 1]) {
                    const VTCharRectInfoStruct* ref = groups[k - 1].back();
                    VTCharRectInfoStruct* cur = groups[k].front();
                    if (!limitDistance || std::abs(cur->rect->x - ref->rect->GetBRPoint().x) <= maxDistance)
                        left = CalcRelativeCharType(*ref, *cur, heightTolerance, gapDelta);
                    if (left == INT_MIN)
                        leftFailed[k] = 1;
                }
            }
            if (!rightFailed[k]) {
                if (k + 1 == g) {
                    rightFailed[k] = 1;
                } else if (resolved[k + 1]) {
                    const VTCharRectInfoStruct* ref = groups[k + 1].front();
                    VTCharRectInfoStruct* cur = groups[k].back();
                    if (!limitDistance || std::abs(ref->rect->x - cur->rect->GetBRPoint().x) <= maxDistance)
                        right = CalcRelativeCharType(*ref, *cur, heightTolerance, gapDelta);
                    if (right == INT_MIN)
                        rightFailed[k] = 1;
                }
            }
            if (left == INT_MIN && right == INT_MIN)
                continue;
            if (left != INT_MIN && right != INT_MIN && left != right)
                continue;  // the two sides disagree
            const int level = left != INT_MIN ? left : right;
            for (VTCharRectInfoStruct* info : groups[k])
                info->relativeType = level;
            resolved[k] = 1;
            changed = true;
        }
    }
    // Done after spreading, so an oversized group can still pass its level on to neighbours before
    // losing it.
    if (m_tallHeight > 0)
        for (size_t k = 0; k < g; ++k)
            if (heights[k] > m_tallHeight + gapDelta)
                for (VTCharRectInfoStruct* info : groups[k])
                    info->relativeType = INT_MIN;

    bool answer = true;
    // Without typed groups the levels are only relative and have to be shifted first. A word is
    // typed only if that succeeded; the whole line is typed in either case, as there is no wider
    // context to try.
    if (typedGroups == 0) {
        const bool corrected = CorrectRelativeType(rects, heightTolerance);
        if (wholeLine) {
            SetCharTypeByRelativeType(rects);
            answer = corrected;
        } else if (corrected) {
            SetCharTypeByRelativeType(rects);
        } else {
            answer = false;
        }
    } else {
        // With typed groups the levels are already real, so they are checked against the class
        // heights instead. For a tall height of 30 and gap delta 6, a level of tall on a 23-row
        // box is dropped, since 7 exceeds 6.
        const int t0 = m_typeHeights[0], t1 = m_typeHeights[1], t2 = m_typeHeights[2];
        for (VTCharRectInfoStruct* info : rects) {
            if (info->type != CRT_UNDECIDED)
                continue;
            const int h = info->rect->height;
            bool drop = false;
            if (info->relativeType == CRT_TALL)
                drop = (t0 > 0 && std::abs(t0 - h) > gapDelta) || (t1 > 0 && h <= t1);
            else if (info->relativeType == CRT_SHORT)
                drop = (t1 > 0 && std::abs(t1 - h) > gapDelta) || (t0 > 0 && h >= t0);
            else if (info->relativeType == CRT_DESCENDER)
                drop = (t2 > 0 && std::abs(t2 - h) > gapDelta) || (t1 > 0 && h <= t1);
            if (drop)
                info->relativeType = INT_MIN;
        }
        SetCharTypeByRelativeType(rects);
    }

    // Short groups that are too high are opened again, including ones typed by the caller, so that
    // the guide lines can decide.
    const int shortRef = m_typeHeights[1] > 0 ? m_typeHeights[1] : m_shortHeight;
    if (shortRef > 0)
        for (size_t k = 0; k < g; ++k)
            if (groups[k].front()->type == CRT_SHORT && heights[k] > shortRef + gapDelta)
                for (VTCharRectInfoStruct* info : groups[k])
                    info->type = CRT_UNDECIDED;
    return answer;
}

// Cuts the line where the space between two boxes reaches minBlank. A box ending at 120 and the
// next starting at 135 are separated for minBlank 15. The rectangles must be ordered from left to
// right. The words point into m_charRectInfos, so that list must not be resized while they are in
// use.
void VTCharRectTypeFilter::SegmentCharRectsByBlank(int minBlank, bool split)
{
    if (m_charRectInfos.empty())
        return;
    if (!split) {
        m_words.assign(1, {});
        for (VTCharRectInfoStruct& info : m_charRectInfos)
            m_words[0].push_back(&info);
        return;
    }
    std::vector<VTCharRectInfoStruct*> word{&m_charRectInfos[0]};
    for (size_t i = 1; i < m_charRectInfos.size(); ++i) {
        const VTRect_<int>& prev = *m_charRectInfos[i - 1].rect;
        if (m_charRectInfos[i].rect->x - (prev.x + prev.width) >= minBlank) {
            m_words.push_back(word);
            word.clear();
        }
        word.push_back(&m_charRectInfos[i]);
    }
    m_words.push_back(word);
}

}  // namespace veltrosan
