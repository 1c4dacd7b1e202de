/*
 * Finds DataBar finder patterns in a quad by probing rows across it, matching five-run windows of
 * each row against the pattern tables and joining matches that recur at the same place on several
 * rows. Rows feed candidates, candidates are grouped into sets of one member per row, and a set
 * becomes a pattern once its members resemble each other and cover enough height. The first scan
 * fills scanRows, which the left/right check reads again, so ScanForFinderPattern has to run
 * before it. The top/bottom check lays its own rows in checkRows and sends them through the same
 * steps.
 */
#include <algorithm>
#include <cmath>

#include "classification/DataBarClassifier.h"
#include "classification/DataBarPatternTables.h"
#include "localization/KJQCalculatorCommon.h"
#include "oned/OnedPattern.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

using Scanner = DataBarClassifier::FinderPatternScanner;
using Runs = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

namespace {

constexpr int kMaxRowRuns = 200;

float Distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const float dx = static_cast<float>(a.x - b.x), dy = static_cast<float>(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// Averages edges 1 and 3, the two that rows run between, so a skewed quad gets its mean height.
float QuadHeight(const VT_Quad& quad)
{
    return (quad.GetEdge(1).GetRealLength() + quad.GetEdge(3).GetRealLength()) / 2.0f;
}

// The five runs of a window, renumbered from 0.
void WindowRuns(const Runs& runs, int first, Runs& window)
{
    // The caller must ensure that first + 5 does not pass the end of runs. Renumbering touches the
    // copy only, so the line keeps its own indices.
    window.assign(runs.begin() + first, runs.begin() + first + 5);
    for (int k = 0; k < 5; ++k)
        window[static_cast<size_t>(k)].index = k;
}

// Which image side (0 top, 1 right, 2 bottom, 3 left) both points lie
// within margin of; -1 for none.
int SideNear(const VTMatrix& image, const VTPoint_<int>& a, const VTPoint_<int>& b, float margin)
{
    const float last[2] = {static_cast<float>(image.cols() - 1), static_cast<float>(image.rows() - 1)};
    const float ax = static_cast<float>(a.x), ay = static_cast<float>(a.y);
    const float bx = static_cast<float>(b.x), by = static_cast<float>(b.y);
    // The tests run in a fixed order, so two points that both sit in a corner get the earlier
    // side: top before right, bottom before left.
    if (ay <= margin && by <= margin)
        return 0;
    if (ax >= last[0] - margin && bx >= last[0] - margin)
        return 1;
    if (ay >= last[1] - margin && by >= last[1] - margin)
        return 2;
    if (ax <= margin && bx <= margin)
        return 3;
    return -1;
}

// Whether the band's two long sides lie along opposite sides of the image:
// a strip cut from a symbol, whose bars run out of the image, shows nothing
// of the symbol's height.
bool BandCrossesImage(const VTMatrix* image, const VT_Quad& quad, float margin)
{
    if (!image || image->empty())
        return false;
    const int first = SideNear(*image, quad.GetVertex(0), quad.GetVertex(1), margin);
    const int second = SideNear(*image, quad.GetVertex(2), quad.GetVertex(3), margin);
    // Opposite sides are two apart modulo 4: 0 pairs with 2, and 3 pairs with 1, as (3 + 2) % 4 =
    // 1. A -1 from either call rules the band out.
    return first >= 0 && second >= 0 && (first + 2) % 4 == second;
}

// A run's place in the order of the line's sorted runs: the longer first,
// the earlier of equals first.
struct WidthRank {
    int length;
    int index;
};

// The first count runs of that order, in order. A row rarely looks at more
// than a few of its widest runs: they are kept in order as the runs go by,
// and most runs are narrower than the last kept.
void WidestRuns(const Runs& runs, int count, std::vector<WidthRank>& widest)
{
    widest.clear();
    const size_t first = std::min(static_cast<size_t>(count), runs.size());
    if (first == 0)
        return;
    widest.reserve(first);
    const auto wider = [](const WidthRank& a, const WidthRank& b) {
        return a.length != b.length ? a.length > b.length : a.index < b.index;
    };
    for (const auto& run : runs) {
        const WidthRank rank{run.length, run.index};
        if (widest.size() == first) {
            // A run that only ties the last kept one loses, because its index is higher. With
            // count 2 and lengths 4, 9, 4, 7, the second 4 is skipped and the 7 replaces the first
            // 4, leaving 9, 7.
            if (!wider(rank, widest.back()))
                continue;
            // Dropping the last before inserting keeps the size within the reserved capacity.
            widest.pop_back();
        }
        auto at = widest.end();
        while (at != widest.begin() && wider(rank, *(at - 1)))
            --at;
        widest.insert(at, rank);
    }
}

}  // namespace

// referenceQuad may be null; row positions are then measured from the scanned quad, with a sign. A
// moduleSize that isn't positive counts as unknown and leaves the defaults of five rows per quad
// and at most five wide runs per row.
Scanner::FinderPatternScanner(const VTMatrix* image, const VT_Quad& quad, bool largeModules,
                              const VT_Quad* referenceQuad, float moduleSize)
    : image(image), scanQuad(quad), quadHeight(QuadHeight(quad)), largeModules(largeModules),
      referenceQuad(referenceQuad), moduleSize(moduleSize)
{
}

// Every row is laid with these same settings apart from its ends and mode.
// ExtendProbeLineSetLeftRight depends on that when it copies a row's line instead of probing it
// again.
VT_BinaryImageProbeLine::ParameterObject Scanner::RowParameters(const VTPoint_<int>& start, const VTPoint_<int>& end,
                                                                unsigned mode) const
{
    VT_BinaryImageProbeLine::ParameterObject parameters(image, start, end);
    parameters.probeMode = mode;
    parameters.maxRuns = kMaxRowRuns;
    parameters.firstSegmentColor = VBC_ANY;
    return parameters;
}

// Normalises the line before handing it out: matching reads normalizedLength and grouping reads
// normalizedStart, so a row laid without this step could not be used by either.
VTRef<VT_BinaryImageProbeLine> Scanner::ProbeRow(const VTPoint_<int>& start, const VTPoint_<int>& end,
                                                 unsigned mode) const
{
    auto line = MakeRef<VT_BinaryImageProbeLine>(RowParameters(start, end, mode), 0);
    line->CalcNormalizedValueInSegmentInfoForOneDClassifier(false);
    return line;
}

// Cuts a band out of the quad between two relative heights, with 0 at the edge from vertex 0 to
// vertex 1. From 0.25 to 0.75 gives the middle half. Corners keep the quad's own order, so rows of
// the band run the same way.
VT_Quad Scanner::GetBandQuad(const VT_Quad& quad, float from, float to)
{
    VTPoint_<int> corners[4];
    quad.CalcPointFromRelativeCoord(0.0f, from, corners[0]);
    quad.CalcPointFromRelativeCoord(1.0f, from, corners[1]);
    quad.CalcPointFromRelativeCoord(1.0f, to, corners[2]);
    quad.CalcPointFromRelativeCoord(0.0f, to, corners[3]);
    return VT_Quad(corners);
}

// Replaces scanRows but only appends to out; the result tells whether this call added a pattern.
bool Scanner::ScanForFinderPattern(std::vector<DataBarFinderPattern>& out)
{
    GetProbeLinesInRange(scanRows, scanQuad);
    return GetFinderPattern(scanRows, 0, out);
}

// lineType chooses which of a row's three lines is read throughout; rows that lack that line
// contribute nothing.
bool Scanner::GetFinderPattern(std::vector<ScanRowLine>& rows, int lineType, std::vector<DataBarFinderPattern>& out)
{
    std::vector<std::vector<AlternativeDataBarFinderPattern>> sets;
    GetNeedAlignPatterns(rows, lineType, sets);
    return GetAlignedFinderPattern(sets, lineType, out);
}

void Scanner::GetProbeLinesInRange(std::vector<ScanRowLine>& rows, const VT_Quad& quad) const
{
    const float h = QuadHeight(quad);
    int n = 5;
    // One row for every eight modules of height, held between 5 and 32. A height of 200 with
    // modules of 4 gives 200 / 32, so 6 rows; a height of 90 would give 2 and is raised to 5.
    if (moduleSize > 1.0f)
        n = std::min(32, std::max(5, static_cast<int>(h / (8.0f * moduleSize))));
    rows.clear();
    for (int i = 0; i < n; ++i) {
        // Rows run through the middles of n equal strips, never along the quad's edges: five rows
        // lie at 0.1, 0.3, 0.5, 0.7 and 0.9.
        const float v = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        VTPoint_<int> start, end;
        quad.CalcPointFromRelativeCoord(0.0f, v, start);
        quad.CalcPointFromRelativeCoord(1.0f, v, end);
        const unsigned mode = largeModules ? (i == 2 ? 2u : 1u) : 0u;
        ScanRowLine row;
        row.line = ProbeRow(start, end, mode);
        rows.push_back(row);
    }
}

// Tries each window against both tables, so one window can yield two candidates that differ in
// kind. Starts whose five runs would leave the row are skipped.
void Scanner::CheckFinderPatternBasedOnWidestSegment(ScanRowLine& row, int lineType, const std::vector<int>& starts,
                                                     std::vector<AlternativeDataBarFinderPattern>& out) const
{
    const VT_BinaryImageProbeLine* line = row.GetTargetProbleLine(lineType);
    if (!line)
        return;
    const Runs& runs = line->GetSegmentInfoVector();
    for (int x : starts) {
        if (x < 0 || x + 4 >= static_cast<int>(runs.size()))
            continue;
        int w[5], pixels = 0, sum = 0, widest = 0;
        for (int k = 0; k < 5; ++k) {
            w[k] = runs[static_cast<size_t>(x + k)].normalizedLength;
            sum += w[k];
            pixels += runs[static_cast<size_t>(x + k)].length;
            // The strict comparison keeps the first of equally wide elements, so equal windows on
            // different rows agree on widestElement.
            if (w[k] > w[widest])
                widest = k;
        }
        // The distance between end pixels is one less than the pixels covered: x 10 to x 39 is 29
        // apart but spans 30, or 2 per module. Every table entry adds up to 15 modules, so a span
        // under 15 means less than one pixel per module.
        const float span = Distance(runs[static_cast<size_t>(x)].startPixel, runs[static_cast<size_t>(x + 4)].endPixel) + 1.0f;
        if (span < 15.0f)
            continue;
        const bool startsWithZero = runs[static_cast<size_t>(x)].color == 0;
        const int elementWidth = MathUtils::round(static_cast<float>(sum) / 15.0f);
        for (int kind = 0; kind < 2; ++kind) {
            const int* table = kind == 0 ? &DATABAR_FINDER_PATTERNS[0][0] : &DATABAR_EXPANDED_FINDER_PATTERNS[0][0];
            const int count = kind == 0 ? 9 : 6;
            OnedPattern pattern;
            bool reversed = false;
            if (!KJQCalculatorCommon::MatchDatabarFindPattern(table, count, elementWidth, w, pattern, startsWithZero,
                                                              reversed) ||
                pattern.score <= 60)
                continue;
            AlternativeDataBarFinderPattern c;
            // Copies the row's lines, offsets and position into the candidate, which later steps
            // read without going back to the row.
            static_cast<ScanRowLine&>(c) = row;
            c.firstSegment = x;
            c.score = pattern.score;
            c.startsWithZero = startsWithZero;
            c.elementWidth = elementWidth;
            c.widestElement = widest;
            c.widestValue = runs[static_cast<size_t>(x + widest)].color;
            c.moduleSizeBySpan = span / 15.0f;
            c.moduleSizeByRuns = static_cast<float>(pixels) / 15.0f;
            c.kind = kind;
            c.value = pattern.value;
            c.isReversed = reversed;
            out.push_back(c);
        }
    }
}

// Works in two passes: first each row proposes windows around its widest runs, then matching
// candidates of different rows are joined. Only sets of two or more members come out, in row
// order.
void Scanner::GetNeedAlignPatterns(std::vector<ScanRowLine>& rows, int lineType,
                                   std::vector<std::vector<AlternativeDataBarFinderPattern>>& sets) const
{
    std::vector<std::vector<AlternativeDataBarFinderPattern>> candidates(rows.size());
    std::vector<char> proposed;  // window starts already tried on the row
    std::vector<int> starts;     // one buffer for every wide run
    starts.reserve(3);
    std::vector<WidthRank> widest;
    for (size_t i = 0; i < rows.size(); ++i) {
        const VT_BinaryImageProbeLine* line = rows[i].GetTargetProbleLine(lineType);
        if (!line || line->GetSegmentInfoVector().size() <= 4)
            continue;
        const Runs& runs = line->GetSegmentInfoVector();
        const int runCount = static_cast<int>(runs.size());
        int c = 5;
        if (moduleSize > 0.0f) {
            int wide = 0;
            // Every table entry has an element of at least 5 modules, so a run above 4.5 modules
            // may be the widest of a pattern. With modules of 4, runs longer than 18 pixels count,
            // and more than five of them raise the limit.
            for (const auto& run : runs)
                wide += static_cast<float>(run.length) > 4.5f * moduleSize ? 1 : 0;
            c = std::max(5, wide);
        }
        // Never tries more than a fifth of the runs: a row of 23 runs gets at most 4.
        const int used = std::min(runCount / 5, c);
        WidestRuns(runs, used, widest);
        proposed.assign(static_cast<size_t>(runCount), 0);
        for (int j = 0; j < used; ++j) {
            const int w = widest[static_cast<size_t>(j)].index;
            starts.clear();
            // Puts the wide run at position 3, 2 or 1 of the window. The tables have their widest
            // element at position 1 or 2, which becomes 3 or 2 when read in reverse, so these
            // three starts cover both directions.
            for (int start = w - 3; start <= w - 1; ++start)
                if (start >= 0 && start + 4 < runCount && !proposed[static_cast<size_t>(start)]) {
                    // Wide runs close together share windows: runs 6 and 7 propose starts 3 to 5
                    // and 4 to 6, so the second adds only 6. Without the mark the same window
                    // would be listed twice.
                    proposed[static_cast<size_t>(start)] = 1;
                    starts.push_back(start);
                }
            CheckFinderPatternBasedOnWidestSegment(rows[i], lineType, starts, candidates[i]);
        }
    }
    auto firstStart = [lineType](const AlternativeDataBarFinderPattern& p) {
        return p.GetTargetProbleLine(lineType)->GetSegmentInfoVector()[static_cast<size_t>(p.firstSegment)].normalizedStart;
    };
    for (size_t i = 0; i + 1 < candidates.size(); ++i) {
        // Each candidate not yet claimed may open a set. The last row opens none, as no row
        // follows it to supply a partner.
        for (auto& c : candidates[i]) {
            if (c.aligned)
                continue;
            std::vector<AlternativeDataBarFinderPattern> set;
            for (size_t r = i + 1; r < candidates.size(); ++r) {
                for (auto& d : candidates[r]) {
                    if (d.aligned || d.startsWithZero != c.startsWithZero || d.widestValue != c.widestValue ||
                        d.widestElement != c.widestElement || d.value != c.value || d.kind != c.kind)
                        continue;
                    // Starts may differ by less than four mean element widths, both in normalised
                    // units: widths of 200 and 210 give 4 * 205 = 820. The distance is always
                    // taken from the set's first member, so drift does not add up from row to row.
                    const int tolerance = 4 * ((c.elementWidth + d.elementWidth) / 2);
                    if (std::abs(firstStart(d) - firstStart(c)) >= tolerance)
                        continue;
                    // The opening candidate joins only once a partner is found. Its flag is set
                    // before the copy so that the copy carries it too.
                    if (set.empty()) {
                        c.aligned = true;
                        set.push_back(c);
                    }
                    d.aligned = true;
                    set.push_back(d);
                    // At most one candidate per row joins a set, the first that fits.
                    break;
                }
            }
            if (!set.empty())
                sets.push_back(std::move(set));
        }
    }
}

// Averages the members that resemble a neighbour in the set and returns whether they pass the
// strict test: at least three of them, on a band tall enough or cut off by the image. The outputs
// are filled on failure too, and GetAlignedFinderPattern uses them for its weaker tests.
bool Scanner::AlignPossibleFinderPatterns(const std::vector<AlternativeDataBarFinderPattern>& set, int lineType,
                                          int& count, int& score, float& moduleSizeOut, float& moduleSizeByRuns) const
{
    count = 0;
    score = 0;
    moduleSizeOut = -1.0f;
    moduleSizeByRuns = -1.0f;
    int scoreSum = 0;
    float spanSum = 0.0f, runsSum = 0.0f;
    bool previousCounted = false;
    auto add = [&](const AlternativeDataBarFinderPattern& p) {
        ++count;
        scoreSum += p.score;
        spanSum += p.moduleSizeBySpan;
        runsSum += p.moduleSizeByRuns;
    };
    // Each window is compared with the next: it is taken once, and only the
    // first of a pair is put in order, the one the score walks by width.
    auto windowOf = [lineType](const AlternativeDataBarFinderPattern& p, Runs& window) {
        WindowRuns(p.GetTargetProbleLine(lineType)->GetSegmentInfoVector(), p.firstSegment, window);
    };
    Runs windows[2], sorted;
    if (set.size() > 1)
        windowOf(set[0], windows[0]);
    for (size_t k = 0; k + 1 < set.size(); ++k) {
        // The two buffers swap roles at each step: the second window of one pair is the first of
        // the next, so it is not copied again.
        const Runs& a = windows[k % 2];
        Runs& b = windows[(k + 1) % 2];
        windowOf(set[k + 1], b);
        sorted = a;
        std::sort(sorted.begin(), sorted.end());
        const int similarity =
            VT_BinaryImageProbeLine::GetSimilarityScoreForSegmet(a, b, sorted, 0.25f, 0.2f, 2, false);
        if (similarity > 75) {
            // Adds the first of the pair only if the previous pair did not, so nobody counts
            // twice. Two similar pairs in a row count 3 members; similar, different, similar
            // counts 4.
            if (!previousCounted)
                add(set[k]);
            add(set[k + 1]);
            previousCounted = true;
        } else {
            previousCounted = false;
        }
    }
    // With no similar pair the score stays 0 and both sizes stay -1.
    if (count > 0) {
        score = scoreSum / count;
        moduleSizeOut = spanSum / static_cast<float>(count);
        moduleSizeByRuns = runsSum / static_cast<float>(count);
    }
    // The quad's edges lie on the band's outer pixel rows: the band is one
    // row taller than their distance, which matters for symbols only a few
    // modules tall. A band the image cuts off above and below may be shorter.
    return count >= 3 &&
           (3.0f * moduleSizeOut < quadHeight + 1.0f || BandCrossesImage(image, scanQuad, moduleSizeOut));
}

void Scanner::CalcScanRowLinePerpPos(ScanRowLine& row) const
{
    // INT_MAX marks a position not computed yet; a row with no main line keeps it, and callers
    // must skip it.
    if (row.perpPosition != INT_MAX || !row.line)
        return;
    // The main line's start is used even when the pattern lies on a side line, so positions from
    // all three lines share one scale.
    const VTPoint_<int> p = row.line->GetStartPoint();
    if (referenceQuad) {
        row.perpPosition = static_cast<int>(Distance(p, referenceQuad->GetVertex(0)));
        return;
    }
    const VTPoint_<int>& q0 = scanQuad.GetVertex(0);
    const VTPoint_<int>& q3 = scanQuad.GetVertex(3);
    float d = Distance(p, q0);
    // The sign is negative when the row starts on the far side of vertex 0 from vertex 3. With
    // vertices 0 at (10, 10) and 3 at (10, 50), a start at (10, 6) gives 40 * -4 < 0, so the
    // position is -4.
    if ((q3.x - q0.x) * (p.x - q0.x) < 0 || (q3.y - q0.y) * (p.y - q0.y) < 0)
        d = -d;
    row.perpPosition = static_cast<int>(d);
}

// Lays fresh rows over a quad drawn closely around the set's pattern and accepts if one set found
// there passes the strict test. That test still uses the height and sides of the scanned quad, not
// of the small one.
bool Scanner::DoubleCheckPossibleFinderPatternRange(const std::vector<AlternativeDataBarFinderPattern>& set,
                                                    int lineType) const
{
    if (set.empty())
        return false;
    int m = 0;
    // The sum is cut to whole pixels at each step. Candidates have at least one pixel per module,
    // so the mean is at least 1 and the margins built from it are never zero.
    for (const auto& p : set)
        m = static_cast<int>(static_cast<float>(m) + p.moduleSizeBySpan);
    m /= static_cast<int>(set.size());
    size_t nearest = 0, farthest = 0;
    float nearDistance = 0.0f, farDistance = 0.0f;
    for (size_t k = 0; k < set.size(); ++k) {
        const float d = Distance(set[k].GetTargetProbleLine(lineType)->GetStartPoint(), scanQuad.GetVertex(0));
        if (k == 0 || d < nearDistance) {
            nearDistance = d;
            nearest = k;
        }
        if (k == 0 || d > farDistance) {
            farDistance = d;
            farthest = k;
        }
    }
    auto patternSegment = [lineType](const AlternativeDataBarFinderPattern& p) {
        const Runs& runs = p.GetTargetProbleLine(lineType)->GetSegmentInfoVector();
        return VT_LineSegmentEnhanced(runs[static_cast<size_t>(p.firstSegment)].startPixel,
                                      runs[static_cast<size_t>(p.firstSegment + 4)].endPixel);
    };
    VT_LineSegmentEnhanced first = patternSegment(set[nearest]);
    VT_LineSegmentEnhanced second = patternSegment(set[farthest]);
    // With no second row to span a height, the one segment is moved 5 * m to one side and its copy
    // 10 * m back, which leaves the pattern midway between them.
    if (nearest == farthest) {
        first.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, 5 * m);
        second = first;
        second.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, 10 * m);
    }
    VTPoint_<int> corners[4] = {first.GetStartPoint(), first.GetEndPoint(), second.GetEndPoint(),
                                second.GetStartPoint()};
    VT_Quad quad(corners);
    if (!quad.IsClockwise()) {
        // Reversing the corners swaps the two long sides but keeps each running from pattern start
        // to end, so the rows are still read in the same direction.
        const VTPoint_<int> swapped[4] = {corners[3], corners[2], corners[1], corners[0]};
        quad = VT_Quad(swapped);
    }
    for (int k = 0; k < 4; ++k)
        quad.TranslateEdge(static_cast<VT_Quad_Edge_Index>(k), VQETD_OUTWARD, 2 * m);
    quad.InitQuad();
    std::vector<ScanRowLine> rows;
    // These rows have only a main line, hence line type 0 below, whatever type the set came from.
    GetProbeLinesInRange(rows, quad);
    std::vector<std::vector<AlternativeDataBarFinderPattern>> sets;
    GetNeedAlignPatterns(rows, 0, sets);
    for (const auto& s : sets) {
        if (s.size() <= 1)
            continue;
        int count = 0, score = 0;
        float ms = 0.0f, msr = 0.0f;
        if (AlignPossibleFinderPatterns(s, 0, count, score, ms, msr))
            return true;
    }
    return false;
}

// Turns each accepted set into one pattern. Score and module sizes are averages over the similar
// members, while place, kind and value come from the set's first row.
bool Scanner::GetAlignedFinderPattern(std::vector<std::vector<AlternativeDataBarFinderPattern>>& sets, int lineType,
                                      std::vector<DataBarFinderPattern>& out) const
{
    bool appended = false;
    for (auto& set : sets) {
        if (set.size() <= 1)
            continue;
        int count = 0, score = 0;
        float ms = -1.0f, msr = -1.0f;
        const bool aligned = AlignPossibleFinderPatterns(set, lineType, count, score, ms, msr);
        // The limits start the wrong way round, so if no member has a position the maximum stays
        // below the minimum and the spread is 0.
        int minPerp = 999999, maxPerp = -99999;
        for (auto& member : set) {
            CalcScanRowLinePerpPos(member);
            if (member.perpPosition == INT_MAX)
                continue;
            minPerp = std::min(minPerp, member.perpPosition);
            maxPerp = std::max(maxPerp, member.perpPosition);
        }
        const int spread = maxPerp >= minPerp ? maxPerp - minPerp : 0;
        // Sets that miss the strict test need a score, which is 0 when no neighbours were alike,
        // plus either height or a second look. With modules of 3, rows at 10 and 25 spread 15 > 12
        // and pass. Probing again comes last, only when the cheaper tests have not decided.
        const bool accepted =
            aligned || (score > 60 && (static_cast<float>(spread) > 4.0f * ms ||
                                       DoubleCheckPossibleFinderPatternRange(set, lineType)));
        if (!accepted)
            continue;
        const AlternativeDataBarFinderPattern& head = set.front();
        const Runs& runs = head.GetTargetProbleLine(lineType)->GetSegmentInfoVector();
        // Side-line positions count from that line's own start; the offset moves them onto the
        // main line's scale. With a leftOffset of -120, position 30 becomes -90, ahead of the main
        // line. The pixel points need no such shift.
        const int offset = lineType == 1 ? head.leftOffset : (lineType == 2 ? head.rightOffset : 0);
        DataBarFinderPattern p;
        p.score = score;
        p.startsWithZero = head.startsWithZero;
        p.moduleSize = ms;
        p.moduleSizeByRuns = msr;
        p.startPosition = runs[static_cast<size_t>(head.firstSegment)].startPosition + offset;
        p.endPosition = runs[static_cast<size_t>(head.firstSegment + 4)].endPosition + offset;
        p.minPerpPosition = minPerp;
        p.maxPerpPosition = maxPerp;
        p.kind = head.kind;
        p.value = head.value;
        p.isReversed = head.isReversed;
        p.startPoint = runs[static_cast<size_t>(head.firstSegment)].startPixel;
        p.endPoint = runs[static_cast<size_t>(head.firstSegment + 4)].endPixel;
        out.push_back(p);
        appended = true;
    }
    return appended;
}

// Searches the side lines of the rows already in scanRows, so it has nothing to work on until
// ScanForFinderPattern has filled them.
bool Scanner::DoubleCheckLeftRightArea(bool right, std::vector<DataBarFinderPattern>& out)
{
    // The side lines come from ProbeRow, normalised already.
    if (!GetNeighbouringProbeLineSet(right))
        return false;
    return GetFinderPattern(scanRows, right ? 2 : 1, out);
}

bool Scanner::DoubleCheckTopBottomArea(VT_LineSegmentEnhanced& top, VT_LineSegmentEnhanced& bottom,
                                       std::vector<DataBarFinderPattern>& out)
{
    checkRows.clear();
    // The given lines replace edges 0 and 2 while the scanned quad's own sides are kept, so top
    // and bottom must be passed in that order.
    const VT_LineSegmentEnhanced edges[4] = {top, scanQuad.GetEdge(1), bottom, scanQuad.GetEdge(3)};
    const VT_Quad quad(edges);
    GetProbeLinesInRange(checkRows, quad);
    if (GetFinderPattern(checkRows, 0, out))
        return true;
    // Side lines are laid only when the main lines show nothing. The right is tried first, and a
    // pattern there ends the search before the left is probed.
    for (const bool right : {true, false}) {
        if (!ExtendProbeLineSetLeftRight(checkRows, right))
            continue;
        if (GetFinderPattern(checkRows, right ? 2 : 1, out))
            return true;
    }
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
