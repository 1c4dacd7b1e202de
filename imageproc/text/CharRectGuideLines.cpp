/*
 * Sorts character rectangles into types by comparing their top and bottom edges with four guide
 * lines, numbered 0 to 3 from top to bottom, each modelled as a polynomial curve. Rectangles of
 * known type supply points for the lines, average heights per type supply points for lines a
 * rectangle does not touch, and the curves are fitted through all of them. Undecided rectangles
 * are then matched against the curves, and those that get a type feed new points into the next
 * fit. The curves, the offset heights and the words are shared members, so offsets must be current
 * before points are supplemented, and points before curves are fitted.
 */
#include <algorithm>
#include <cmath>

#include "falvex/VTCharRectTypeFilter.h"

namespace veltrosan {

namespace {

// Guide lines of the top and the bottom edge of each real type.
constexpr int kTopLine[4] = {0, 1, 1, 0};
constexpr int kBottomLine[4] = {2, 2, 3, 3};

bool IsRealType(int t)
{
    return t >= CRT_TALL && t <= CRT_TALL_DESCENDER;
}

// The type indexes the tables unchecked, so it must be a real one. Only the two lines the
// rectangle touches are written; the other two points stay as they were.
void SetLinePointsFromType(VTCharRectInfoStruct& info)
{
    info.topLineId = kTopLine[info.type];
    info.bottomLineId = kBottomLine[info.type];
    info.linePoints[info.topLineId] = {true, info.topPoint};
    info.linePoints[info.bottomLineId] = {true, info.bottomPoint};
}

// Fills an invalid point of line `to` from the valid point of line `from`.
void StepLinePoint(VTCharRectInfoStruct& info, int from, int to, int dy)
{
    // A point that is already valid is kept, so an estimate never replaces a measured edge.
    if (info.linePoints[to].first || !info.linePoints[from].first)
        return;
    const VTPoint_<int>& p = info.linePoints[from].second;
    info.linePoints[to] = {true, VTPoint_<int>(p.x, p.y + dy)};
}

}  // namespace

void FitCharEdgeCurve(VTRef<VT_PolynomialCurve>& curve, std::vector<VTPoint_<int>>& points, int degree,
                      int minPoints)
{
    // A line needs at least two points; with fewer, the caller's existing curve stays in place.
    if (points.size() <= 1)
        return;
    int minY = points[0].y, maxY = points[0].y;
    for (const VTPoint_<int>& p : points) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Few points or a nearly flat spread allow only a straight line, otherwise degree 4 is the
    // ceiling. A requested degree above 1 is capped by this, and one below 1 takes it as is:
    // degree 3 with 10 points spanning 12 rows stays 3, but spanning 3 rows it becomes 1.
    const int automatic = static_cast<int>(points.size()) < minPoints || maxY - minY < 4 ? 1 : 4;
    if (degree != 1 && (automatic <= degree || degree <= 1))
        degree = automatic;
    VTRef<VT_PolynomialCurve> fitted = MakeRef<VT_PolynomialCurve>(points, degree);
    // A fit that did not reach the wanted degree is dropped and the previous curve survives.
    if (fitted->GetOrder() == degree)
        curve = fitted;
}

void VTCharRectTypeFilter::SetBaseLinePointsByCharType(std::vector<VTCharRectInfoStruct*>& word)
{
    for (VTCharRectInfoStruct* info : word)
        if ((info->topLineId < 0 || info->bottomLineId < 0) && IsRealType(info->type))
            SetLinePointsFromType(*info);
}

void VTCharRectTypeFilter::CalcOffsetHeight(int* out)
{
    // -1 marks a type without samples; users of these offsets test for values above 0 and skip the
    // rest.
    out[0] = out[1] = out[2] = -1;
    if (m_words.empty())
        return;
    long long sum[3] = {0, 0, 0};
    int count[3] = {0, 0, 0};
    for (const auto& word : m_words)
        for (const VTCharRectInfoStruct* info : word)
            if (info->type <= CRT_DESCENDER) {
                sum[info->type] += info->rect->height;
                ++count[info->type];
            }
    // One less than the mean height is the distance from the first row to the last: heights 20, 21
    // and 21 average to 20 after truncation and give 19.
    for (int t = 0; t < 3; ++t)
        if (count[t] > 0)
            out[t] = static_cast<int>(sum[t] / count[t]) - 1;
}

void VTCharRectTypeFilter::SupplementBaseLinePoints(std::vector<VTCharRectInfoStruct*>& word, int* offsets)
{
    for (VTCharRectInfoStruct* info : word) {
        switch (info->type) {
        case CRT_TALL:
            if (offsets[1] > 0)
                StepLinePoint(*info, 2, 1, -offsets[1]);
            break;
        case CRT_SHORT:
            if (offsets[0] > 0)
                StepLinePoint(*info, 2, 0, -offsets[0]);
            if (offsets[2] > 0)
                StepLinePoint(*info, 1, 3, offsets[2]);
            break;
        case CRT_DESCENDER:
            if (offsets[1] > 0)
                StepLinePoint(*info, 1, 2, offsets[1]);
            break;
        default:
            break;
        }
    }
}

void VTCharRectTypeFilter::GetBaseLinePointsAndFitCurves(std::vector<VTPoint_<int>>* points,
                                                         VTRef<VT_PolynomialCurve>* curves, int degree)
{
    // Clearing first makes this a full rebuild, so points that were only appended tentatively by a
    // caller disappear.
    for (int k = 0; k < 4; ++k)
        points[k].clear();
    for (const auto& word : m_words)
        for (const VTCharRectInfoStruct* info : word)
            for (int k = 0; k < 4; ++k)
                if (info->linePoints[k].first)
                    points[k].push_back(info->linePoints[k].second);
    for (int k = 0; k < 4; ++k)
        FitCharEdgeCurve(curves[k], points[k], degree, 7);
}

bool VTCharRectTypeFilter::FindClosestBaseLine(VTCharRectInfoStruct& info, int* lineIds, int tol)
{
    // Small tolerances are widened by half: 4 allows a distance of 6, while 7 stays 7.
    const float limit = tol <= 6 ? 1.5f * static_cast<float>(tol) : static_cast<float>(tol);
    const VTRect_<int>& r = *info.rect;
    const int cx = r.x + (r.width >> 1);
    int lineY[4];
    bool present[4];
    for (int k = 0; k < 4; ++k) {
        // A missing curve, or one of order below 1, takes no part in the matching.
        present[k] = m_baseEdgeCurves[k] && m_baseEdgeCurves[k]->GetOrder() >= 1;
        lineY[k] = present[k] ? static_cast<int>(m_baseEdgeCurves[k]->CalcY(cx) + 0.5f) : 0;
    }
    const int edges[2] = {info.topPoint.y, info.bottomPoint.y};
    for (int e = 0; e < 2; ++e) {
        int best = -1, bestDist = INT_MAX;
        for (int k = 0; k < 4; ++k)
            if (present[k] && std::abs(lineY[k] - edges[e]) < bestDist) {
                bestDist = std::abs(lineY[k] - edges[e]);
                best = k;
            }
        // The strict comparison above gives ties to the lower line number. An edge too far from
        // its nearest line gets -1, which no table entry equals.
        lineIds[e] = best >= 0 && static_cast<float>(bestDist) <= limit ? best : -1;
    }
    int type = info.type;
    for (int t = 0; t < 4; ++t)
        if (lineIds[0] == kTopLine[t] && lineIds[1] == kBottomLine[t])
            type = t;
    const int off1 = m_offsetHeights[1];
    if (type == CRT_UNDECIDED && off1 > 0) {
        const int tallEnough = static_cast<int>(1.5 * tol) + off1;
        if (lineIds[0] == 1 && r.height > tallEnough)
            type = CRT_DESCENDER;
        else if (lineIds[1] == 2 && r.height > tallEnough)
            type = CRT_TALL;
    }
    info.type = static_cast<VTCharRectType>(type);
    // A tall character with a descender keeps its type in info but reports false and gets no line
    // points.
    if (type != CRT_TALL && type != CRT_SHORT && type != CRT_DESCENDER)
        return false;
    SetLinePointsFromType(info);
    return true;
}

VTCharRectType VTCharRectTypeFilter::GetRectTypeFromBaseLines(VTRect_<int>& rect)
{
    if (!m_baseLinesFitted)
        return CRT_UNDECIDED;
    int h = m_shortHeight > 0 ? m_shortHeight : m_peakHeight;
    const int tol = static_cast<int>(EstimateHeightDelta(h));
    // Works on a local probe, so no stored word changes. The type is read from the probe, not from
    // the return value, so a tall descender is reported too.
    VTCharRectInfoStruct probe;
    probe.rect = &rect;
    SetRectInfoTopBottomPoint(&probe);
    int ids[2];
    FindClosestBaseLine(probe, ids, tol);
    return probe.type;
}

bool VTCharRectTypeFilter::CheckUnknownCharByBaseLines(std::vector<VTPoint_<int>>* points, int degree, int tol)
{
    const int before = GetUnknownCharNum();
    if (before == 0 || m_words.empty())
        return false;
    // Finds the span of words from the first to the last that holds a decided character; without
    // any, all words are used.
    int first = -1, last = -1;
    for (size_t w = 0; w < m_words.size(); ++w)
        for (const VTCharRectInfoStruct* info : m_words[w])
            if (info->type != CRT_UNDECIDED) {
                if (first < 0)
                    first = static_cast<int>(w);
                last = static_cast<int>(w);
                break;
            }
    const bool seeded = first >= 0;
    if (!seeded) {
        first = 0;
        last = static_cast<int>(m_words.size()) - 1;
    }

    int added[4] = {0, 0, 0, 0};
    for (int w = first; w <= last; ++w)
        for (VTCharRectInfoStruct* info : m_words[static_cast<size_t>(w)]) {
            if (info->type != CRT_UNDECIDED)
                continue;
            int ids[2];
            FindClosestBaseLine(*info, ids, tol);
            if (ids[0] != -1) {
                points[ids[0]].push_back(info->topPoint);
                ++added[ids[0]];
            }
            if (ids[1] != -1) {
                points[ids[1]].push_back(info->bottomPoint);
                ++added[ids[1]];
            }
        }
    for (int k = 0; k < 4; ++k)
        if (added[k] > 1)
            FitCharEdgeCurve(m_baseEdgeCurves[k], points[k], degree, 7);
    CalcOffsetHeight(m_offsetHeights);
    for (auto& word : m_words)
        SupplementBaseLinePoints(word, m_offsetHeights);
    // Rebuilds the points from the rectangles' own line points, which drops the edges of
    // rectangles that matched a line but got no type.
    GetBaseLinePointsAndFitCurves(points, m_baseEdgeCurves, degree);

    if (seeded) {
        // Words outside the span are visited nearest first, left side and then right: with six
        // words and a span of 2 to 3 the order is 1, 0, 4, 5. Each success refits the curves, so
        // they reach the next word with closer support.
        std::vector<int> outward;
        for (int w = first - 1; w >= 0; --w)
            outward.push_back(w);
        for (int w = last + 1; w < static_cast<int>(m_words.size()); ++w)
            outward.push_back(w);
        for (int w : outward) {
            auto& word = m_words[static_cast<size_t>(w)];
            bool any = false;
            for (VTCharRectInfoStruct* info : word) {
                int ids[2];
                if (info->type == CRT_UNDECIDED && FindClosestBaseLine(*info, ids, tol))
                    any = true;
            }
            if (!any)
                continue;
            SupplementBaseLinePoints(word, m_offsetHeights);
            bool touched[4] = {false, false, false, false};
            for (const VTCharRectInfoStruct* info : word)
                for (int k = 0; k < 4; ++k)
                    if (info->linePoints[k].first) {
                        points[k].push_back(info->linePoints[k].second);
                        touched[k] = true;
                    }
            for (int k = 0; k < 4; ++k)
                if (touched[k])
                    FitCharEdgeCurve(m_baseEdgeCurves[k], points[k], degree, 7);
        }
    }
    return GetUnknownCharNum() < before;
}

}  // namespace veltrosan
