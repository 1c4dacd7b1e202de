// Line mode: the geometry of typed lines (distances to the neighbouring
// line, the four guide lines, sample points of the middle height).
#include <algorithm>
#include <map>

#include "falvex/VTCharRectTypeFilter.h"
#include "CharRectRows.h"

namespace veltrosan {

namespace {

using namespace char_rect_rows;

// Three separate negative results let a caller tell the failures of GetDistToAdjLine apart. A
// measured distance can be negative too, when the rows of the two lines overlap, so a plain sign
// test does not identify a failure.
constexpr int kNoFont = -623751;
constexpr int kNoNeighbourLine = -418;
constexpr int kNoNeighbours = -4954;

}  // namespace

// Measures the gap at the character's own x. GetLRRectId picks two rectangles of the first listed
// neighbour line, and RowAtX lays a straight line through their rows, so a slanted neighbour is
// measured where the character stands. With above set, a top row of 200 and an interpolated base
// line at 180 give 20. Only the front entry of the neighbour list is tried; if it yields no usable
// pair, the later ones are not consulted.
int VTCharRectTypeFilter::GetDistToAdjLine(int i, bool above) const
{
    const SegInfo* s = SegmentOf(i);
    if (!s || s->fontSize < 0)
        return kNoFont;
    const LineInfo& line = m_lineInfos[static_cast<size_t>(s->lineId)];
    const std::vector<int>& neighbours = above ? line.linesAbove : line.linesBelow;
    if (neighbours.empty())
        return kNoNeighbourLine;
    std::pair<int, int> pairs[2];
    GetLRRectId(i, neighbours.front(), pairs);
    // Above: the base line of the upper line; below: the mean line of the lower one.
    const std::pair<int, int>& p = above ? pairs[1] : pairs[0];
    if (p.first < 0 || p.second < 0)
        return kNoNeighbours;
    const RectInfo& r = m_rectInfos[static_cast<size_t>(i)];
    const int y = RowAtX(p.first, p.second, r.topPoint.x, !above);
    return above ? TopRow(r.rect) - y : y - BottomRow(r.rect);
}

// Collects points for each of the four guide lines and builds one curve per line. From the way
// they are used, s is the distance from mean to base line, t from top to base line, and d = t - s
// from top to mean line; d also serves as the depth below the base line. If GetLineRectH fails,
// the existing curves stay as they are.
void VTCharRectTypeFilter::CalcLine4line(int line, int degree)
{
    int s = 0, t = 0;
    if (!GetLineRectH(line, s, t))
        return;
    const int d = t - s;
    LineInfo& info = m_lineInfos[static_cast<size_t>(line)];
    for (int n = 1; n <= 4; ++n) {
        std::vector<VTPoint_<int>> points;
        for (int id : info.rectIds) {
            const RectInfo& r = m_rectInfos[static_cast<size_t>(id)];
            // Characters of another font only mark the base line.
            if (GetFontSize(id) != 0) {
                if (n == 3 && r.bottomLine == 3)
                    points.push_back(r.bottomPoint);
                continue;
            }
            // A row the character really touches is taken before any derived one, so the
            // arithmetic below only serves lines on which it neither starts nor ends.
            if (r.topLine == n) {
                points.push_back(r.topPoint);
                continue;
            }
            if (r.bottomLine == n) {
                points.push_back(r.bottomPoint);
                continue;
            }
            const int top = TopRow(r.rect), bottom = BottomRow(r.rect);
            int y = -1;
            bool derived = true;
            switch (n) {
            case 1:
                y = r.topLine == 2 ? top - d : r.bottomLine == 3 ? bottom - t : (derived = false, -1);
                break;
            case 2:
                y = r.bottomLine == 3 ? bottom - s : r.topLine == 1 ? top + d : (derived = false, -1);
                break;
            case 3:
                y = r.topLine == 2 ? top + s : r.bottomLine == 4 ? bottom - d : (derived = false, -1);
                break;
            default:
                y = r.bottomLine == 3 ? bottom + d : (derived = false, -1);
                break;
            }
            // Near the top edge the subtraction can fall below row 0; such points are dropped
            // rather than bending the curve.
            if (derived && y >= 0)
                points.emplace_back(r.bottomPoint.x, y);
        }
        info.lineCurves[n - 1] = MakeRef<VT_PolynomialCurve>(points, degree);
    }
}

// Appends one entry per font range to samples, missingX, widths, heights and fonts, so the entries
// added here stay parallel. Each rectangle's x lands either in samples, with a middle row, or in
// missingX.
void VTCharRectTypeFilter::GetLineSamplePts(int line, std::vector<std::vector<VTPoint_<int>>>& samples,
                                            std::vector<std::vector<int>>& missingX,
                                            std::vector<std::vector<int>>& widths,
                                            std::vector<std::array<int, 2>>& heights, std::vector<int>& fonts) const
{
    const std::vector<int>& ids = m_lineInfos[static_cast<size_t>(line)].rectIds;
    // SplitLineByFont would return the range (0, -1) for an empty line, and the loops below would
    // then index ids[0].
    if (ids.empty())
        return;
    std::vector<std::pair<int, int>> ranges;
    SplitLineByFont(line, ranges);

    // Ranges of undecided font are each their own key; the others share
    // the short height of their font.
    std::vector<int> keys;
    int undecided = 0;
    for (const auto& range : ranges) {
        const int font = GetFontSize(ids[static_cast<size_t>(range.first)]);
        keys.push_back(font == -1 ? --undecided : font);
    }
    std::map<int, std::vector<int>> shortsByKey;
    for (size_t r = 0; r < ranges.size(); ++r)
        for (int p = ranges[r].first; p <= ranges[r].second; ++p) {
            const RectInfo& info = m_rectInfos[static_cast<size_t>(ids[static_cast<size_t>(p)])];
            if (info.type == CRT_SHORT)
                shortsByKey[keys[r]].push_back(info.rect.height);
        }
    std::map<int, int> shortByKey;
    for (auto& entry : shortsByKey) {
        std::sort(entry.second.begin(), entry.second.end());
        // Takes the lower median: heights 10, 12, 14, 20 give index 1, hence 12.
        shortByKey[entry.first] = entry.second[(entry.second.size() - 1) / 2];
    }

    for (size_t r = 0; r < ranges.size(); ++r) {
        const int first = ranges[r].first, last = ranges[r].second;
        const RectInfo& head = m_rectInfos[static_cast<size_t>(ids[static_cast<size_t>(first)])];
        fonts.push_back(GetFontSize(ids[static_cast<size_t>(first)]));
        int c = shortByKey.count(keys[r]) ? shortByKey[keys[r]] : 0;
        bool useTall = true, useDescending = true;
        // Without a short height the middle is only estimated, so tall and descending characters
        // are not mixed: the more frequent kind is sampled, a tie going to descending, and the
        // other goes to missingX. A first rectangle 30 high gives c = 20.
        if (c == 0) {
            int tall = 0, descending = 0;
            for (int p = first; p <= last; ++p) {
                const VTCharRectType t = m_rectInfos[static_cast<size_t>(ids[static_cast<size_t>(p)])].type;
                tall += t == CRT_TALL;
                descending += t == CRT_DESCENDER;
            }
            useTall = descending < tall;
            useDescending = !useTall;
            c = static_cast<int>(0.6789 * head.rect.height);
        }
        std::vector<VTPoint_<int>> points;
        std::vector<int> missing;
        for (int p = first; p <= last; ++p) {
            const RectInfo& info = m_rectInfos[static_cast<size_t>(ids[static_cast<size_t>(p)])];
            const VTRect_<int>& rect = info.rect;
            const int centre = rect.y + rect.height / 2;
            int y = -1;
            bool sampled = true;
            switch (info.type) {
            case CRT_SHORT:
                // With c = 21 a rectangle up to 20 high uses its own centre; a higher one is
                // measured 10 rows up from its bottom.
                y = (c / 2) * 2 >= rect.height ? centre : BottomRow(rect) - c / 2;
                break;
            case CRT_TALL:
                sampled = useTall;
                y = BottomRow(rect) - c / 2;
                break;
            case CRT_DESCENDER:
                sampled = useDescending;
                y = TopRow(rect) + c / 2;
                break;
            case CRT_TALL_DESCENDER:
                sampled = useTall && useDescending;
                y = centre;
                break;
            default:
                sampled = false;
                break;
            }
            // The line's outer samples sit on its outer edges.
            int x = info.bottomPoint.x;
            if (p == 0)
                x = rect.x;
            else if (p + 1 == static_cast<int>(ids.size()))
                x = first == last ? rect.x : rect.x + rect.width - 1;
            if (sampled)
                points.emplace_back(x, y);
            else
                missing.push_back(x);
        }
        samples.push_back(points);
        missingX.push_back(missing);
        heights.push_back({c, -1});
        const SegInfo* seg = SegmentOf(ids[static_cast<size_t>(first)]);
        widths.push_back({seg ? seg->medianWidth : -1, seg ? seg->upperQuartileWidth : -1});
    }
}

}  // namespace veltrosan
