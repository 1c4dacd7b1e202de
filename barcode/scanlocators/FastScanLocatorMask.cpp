// The label mask: a handled candidate is grown along its bars while rows
// keep its pattern, then written with a margin band so that later scans
// and repeat tests skip it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ostrune/VTLineSegmentEnhanced.h"
#include "scanlocators/FastScanLocator.h"

namespace veltrosan {
namespace kjq {

namespace {

using Segments = FastScanLocator::Segments;

// Margin widths of tilted codes by bar angle in tens of degrees; steeper
// bars than the table knows use its last entry.
constexpr int kAngleStep[5] = {98, 96, 90, 81, 70};

constexpr float kDegrees = 57.29578f;

// Lengths and starts in parts of 10000 of the runs' total, renumbered.
Segments Normalised(const Segments& in)
{
    // The copy keeps every field the loop below does not set, and a total of zero or less returns
    // it unscaled instead of dividing by zero.
    Segments out(in);
    long total = 0;
    for (const auto& s : in)
        total += s.length;
    if (total <= 0)
        return out;
    int start = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        // Each share is cut down to an integer, so the lengths can sum to slightly under 10000:
        // runs of 3, 1 and 2 become 5000, 1666 and 3333, with starts 0, 5000 and 6666.
        const int len = static_cast<int>(static_cast<long>(in[i].length) * 10000 / total);
        out[i].index = static_cast<int>(i);
        out[i].length = len;
        out[i].normalizedLength = len;
        out[i].startPosition = start;
        out[i].normalizedStart = start;
        out[i].endPosition = start + len - 1;
        start += len;
    }
    return out;
}

// Sorts its own copy, because FillMask needs the reference both in line order and sorted.
Segments SortedLongestFirst(Segments s)
{
    std::sort(s.begin(), s.end());
    return s;
}

// Finds where the line through p along (ax, ay) meets the line through q along (bx, by). With p
// (0, 0) along (1, 0) and q (3, 4) along (0, 1), den is 1 and t is 3, which gives (3, 0). Nearly
// parallel lines have no usable crossing, so p comes back unchanged.
VTPoint_<int> Intersect(const VTPoint_<int>& p, float ax, float ay, const VTPoint_<int>& q, float bx, float by)
{
    const float den = ax * by - ay * bx;
    if (std::fabs(den) < 1e-6f)
        return p;
    const float t = (static_cast<float>(q.x - p.x) * by - static_cast<float>(q.y - p.y) * bx) / den;
    return VTPoint_<int>(static_cast<int>(std::lround(static_cast<float>(p.x) + t * ax)),
                         static_cast<int>(std::lround(static_cast<float>(p.y) + t * ay)));
}

}  // namespace

// 23 degrees reads entry 2, which is 90; 57 degrees would be entry 5 and is held to entry 4, which
// is 70.
int FastScanLocator::AngleStep(int degrees) { return kAngleStep[std::max(0, std::min(4, degrees / 10))]; }

// Scores how well one row, or one pixel path, repeats the reference pattern. Both sides are in
// parts of 10000, so their width in pixels drops out. The member work images are overwritten on
// each call, so nothing read from them may be expected to last beyond the next one.
int FastScanLocator::RowScore(VTMatrix* gray, int row, int x0, int x1, const Path& path, float moduleSize,
                              const Segments& reference, const Segments& referenceSorted, int* count)
{
    BinaryLine(gray, m_LineBinImg.get(), row, x0, x1, 0, path);
    const int halfWindow = static_cast<int>(1.5f * moduleSize);
    BinaryLine(gray, m_FillImgA.get(), row, x0, x1, halfWindow, path);
    FillHollow(gray, row, x0, x1, path, moduleSize, halfWindow);
    const Segments line = Normalised(getSegments(m_FillImgB.get(), row, x0, x1, path));
    *count = static_cast<int>(line.size());
    // The count is already stored at this point, and a score of 0 fails both acceptance tests in
    // FillMask.
    if (line.size() < 2)
        return 0;
    return VT_BinaryImageProbeLine::GetSimilarityScoreForSegmet(reference, line, referenceSorted, 1.0f,
                                                                path.empty() ? 0.2f : 0.4f, 2, false);
}

// Grows the zone along its bars, then writes two labels into the mask: counter for the code and
// kMarginBase - counter for its margin. Tilt and the decoded flag choose how. A tilted candidate
// that was not decoded keeps the corners it came with. The counter goes up on every way out, even
// when nothing can be drawn.
void FastScanLocator::FillMask(VTRef<VTMatrix>& scanImage, CodeInf& candidate, int& counter, bool keepMargins,
                               bool noMargins)
{
    if (!scanImage || !candidate.area) {
        ++counter;
        return;
    }
    VTMatrix* gray = scanImage.get();
    KJQ_CodeArea& zone = *candidate.area;
    const int rows = gray->rows();
    const int width = gray->cols();
    const int g = Grid(rows);
    const int lastRow = LastRow(rows);
    const float module = zone.moduleSize > 0 ? zone.moduleSize : std::max(1.0f, candidate.moduleSize);
    const float tilt = candidate.tilt;
    const Segments reference = Normalised(candidate.centreSegments);
    const Segments referenceSorted = SortedLongestFirst(reference);
    const int refCount = static_cast<int>(candidate.centreWidths.size());
    // A row carries growth on only if its run count is also within a quarter of the reference:
    // with 40 runs, 30 to 50 pass.
    auto grows = [&](int row, int x0, int x1, const Path& path) {
        int n = 0;
        const int score = RowScore(gray, row, x0, x1, path, module, reference, referenceSorted, &n);
        return score >= 70 && 4 * std::abs(n - refCount) <= refCount;
    };
    // The same score limit as in grows, but without the test on the number of runs.
    auto refines = [&](int row, int x0, int x1, const Path& path) {
        int n = 0;
        return RowScore(gray, row, x0, x1, path, module, reference, referenceSorted, &n) > 69;
    };
    VTPoint_<int> P[4];
    for (int i = 0; i < 4; ++i)
        P[i] = zone.GetVertex(i);
    // Column of a corner moved to row r along the bars, held inside the image. Positive tilt leans
    // right going up: from (100, 200) with tilt 0.5, row 180 gives 100 + 20 * 0.5 = 110.
    auto along = [tilt, width](const VTPoint_<int>& v, int r) {
        const int x = static_cast<int>(static_cast<float>(v.x) + static_cast<float>(v.y - r) * tilt);
        return std::max(0, std::min(width - 1, x));
    };
    const int step4 = std::max(1, static_cast<int>(4 * module));
    const int step1 = std::max(1, static_cast<int>(module));
    const int angle = static_cast<int>(std::atan(std::fabs(tilt)) * kDegrees);
    int t = std::min(P[0].y, P[1].y);
    int b = std::max(P[2].y, P[3].y);
    const bool upright = std::fabs(tilt) <= 0.09f;
    if (upright) {
        // Away from the code in large steps while rows keep the pattern,
        // then back towards it in small ones until one does.
        auto grow = [&](int start, int dir) {
            // The two ends of the edge being moved: the upper corners when going up, the lower
            // ones when going down. Columns are derived from these fixed corners each time, so
            // rounding does not add up over the steps.
            const VTPoint_<int>& a = dir < 0 ? P[0] : P[3];
            const VTPoint_<int>& c = dir < 0 ? P[1] : P[2];
            int cur = start;
            bool failed = false;
            for (;;) {
                int r = GetStandardRow(cur + dir * step4, g, dir < 0);
                if (dir < 0 && r < 1)
                    r = 0;
                if (dir > 0)
                    r = std::min(r, lastRow);
                // An unchanged row means that the edge already lies at the limit, so there is
                // nothing more to test.
                if (r == cur)
                    break;
                cur = r;
                if (!grows(r, along(a, r), along(c, r) + 1, {})) {
                    failed = true;
                    break;
                }
                if (r == 0 || r == lastRow)
                    break;
            }
            if (!failed)
                return cur;
            for (;;) {
                const int r = dir < 0 ? std::min(lastRow, GetStandardRow(cur + step1, g, false))
                                      : std::max(0, GetStandardRow(cur - step1, g, true));
                if (dir < 0 ? r >= start : r <= start)
                    break;
                // A small step may be snapped to the row it started from; without this exit the
                // loop would not end.
                if (r == cur)
                    break;
                cur = r;
                if (refines(r, along(a, r), along(c, r) + 1, {}))
                    break;
            }
            return cur;
        };
        t = grow(t, -1);
        b = grow(b, +1);
    } else if (candidate.decoded) {
        // A rectangle square to the bars through the zone's corners.
        const float a = static_cast<float>(angle) / kDegrees;
        const float sa = std::sin(a), ca = std::cos(a);
        VTPoint_<int> R[4];
        // The sides follow the bars and the other two edges stand at right angles to them. Leaning
        // right, the sides pass through P[0] and P[2] and the ends through P[1] and P[3]; leaning
        // left, these pairs change places.
        if (tilt > 0) {
            R[0] = Intersect(P[0], sa, -ca, P[1], -ca, -sa);
            R[1] = Intersect(P[2], -sa, ca, P[1], -ca, -sa);
            R[2] = Intersect(P[2], -sa, ca, P[3], ca, sa);
            R[3] = Intersect(P[0], sa, -ca, P[3], ca, sa);
        } else {
            R[0] = Intersect(P[3], sa, ca, P[0], ca, -sa);
            R[1] = Intersect(P[1], -sa, -ca, P[0], ca, -sa);
            R[2] = Intersect(P[1], -sa, -ca, P[2], -ca, sa);
            R[3] = Intersect(P[3], sa, ca, P[2], -ca, sa);
        }
        for (VTPoint_<int>& p : R) {
            p.x = std::max(0, std::min(width - 1, p.x));
            p.y = std::max(0, std::min(lastRow, p.y));
        }
        // The two highest corners form the upper edge and the others the lower one. Each pair is
        // then put in left to right order, which the vertex order in q relies on.
        std::sort(R, R + 4, [](const VTPoint_<int>& l, const VTPoint_<int>& r) { return l.y < r.y; });
        VTPoint_<int> top[2] = {R[0], R[1]}, bottom[2] = {R[2], R[3]};
        if (top[0].x > top[1].x)
            std::swap(top[0], top[1]);
        if (bottom[0].x > bottom[1].x)
            std::swap(bottom[0], bottom[1]);
        auto pathOf = [](const VTPoint_<int>* e) {
            Path path;
            VT_LineSegmentEnhanced(e[0], e[1]).Pixelate(path, VPM_SAMPLED_LINE, 1, INT32_MAX);
            return path;
        };
        auto inside = [&](const VTPoint_<int>* e) {
            for (int k = 0; k < 2; ++k)
                if (e[k].x < 0 || e[k].x >= width || e[k].y < 0 || e[k].y > lastRow)
                    return false;
            return true;
        };
        // Moves both ends of an edge together along the bars. If the next large step would leave
        // the image, the edge stays where it last was, without any refinement.
        auto moveEdge = [&](VTPoint_<int>* e, int dir) {
            const int dx4 = static_cast<int>(static_cast<float>(step4) * tilt);
            const int dx1 = static_cast<int>(module * tilt);
            for (;;) {
                VTPoint_<int> next[2] = {{e[0].x - dir * dx4, e[0].y + dir * step4},
                                         {e[1].x - dir * dx4, e[1].y + dir * step4}};
                if (!inside(next))
                    return;
                // The edge moves before it is tested, so a failure leaves it one step too far out.
                // With a module of 3 that step is 12 rows, and up to three steps of 3 rows then
                // bring it back.
                e[0] = next[0];
                e[1] = next[1];
                if (!grows(0, 0, 0, pathOf(e)))
                    break;
            }
            for (int k = 0; k < 3; ++k) {
                e[0] = VTPoint_<int>(e[0].x + dir * dx1, e[0].y - dir * step1);
                e[1] = VTPoint_<int>(e[1].x + dir * dx1, e[1].y - dir * step1);
                if (refines(0, 0, 0, pathOf(e)))
                    break;
            }
        };
        moveEdge(top, -1);
        moveEdge(bottom, +1);
        const VTPoint_<int> q[4] = {top[0], top[1], bottom[1], bottom[0]};
        zone.SetVertices(q);
        // The corners are read back because along() in the tilted fill starts from P and must
        // follow the grown zone.
        for (int i = 0; i < 4; ++i)
            P[i] = zone.GetVertex(i);
        t = std::min(P[0].y, P[1].y);
        b = std::max(P[2].y, P[3].y);
    }

    const cv::Mat& mask = m_LabelMask->GetMat();
    const int code = counter;
    const int margin = kMarginBase - counter;
    // Margins claim free pixels only. Where another candidate's margin already lies, the pixel
    // becomes 0 and belongs to neither; code labels below 32768 stay as they are.
    auto marginRule = [&](unsigned short& v) {
        if (v == kFree)
            v = static_cast<unsigned short>(margin);
        else if (v >= 32768 && v != margin)
            v = 0;
    };
    // A code overrides free pixels and margins, but not a label below 32768 that is already there.
    auto codeRule = [&](unsigned short& v) {
        if (v == kFree || v >= 32768)
            v = static_cast<unsigned short>(code);
    };
    // Applies a rule to every g-th row from the snapped start up to, but not including, row to;
    // columns include both ends. With byTilt the columns shift along the bars from P[0] and P[1],
    // otherwise x0 and x1 hold for all rows.
    auto rowsDo = [&](int from, int to, int x0, int x1, auto&& rule, bool byTilt) {
        for (int r = std::max(0, GetStandardRow(from, g, false)); r < to && r < mask.rows; r += g) {
            const int a = byTilt ? along(P[0], r) : x0;
            const int c = byTilt ? along(P[1], r) : x1;
            unsigned short* p = LabelRow(r);
            for (int x = std::max(0, a); x <= std::min(width - 1, c); ++x)
                rule(p[x]);
        }
    };
    if (!upright) {
        const int A = AngleStep(angle);
        // At 5 degrees with a module of 2, A is 98: outer is 58 rows and inner 15. Code labels
        // then reach 15 rows beyond the zone and margins carry on to 58.
        const int outer = static_cast<int>(static_cast<float>(A) * module * 30 / 100);
        const int inner = static_cast<int>(static_cast<float>(A) * module * 8 / 100);
        const int codeFrom = std::max(0, t - inner);
        const int codeTo = std::min(lastRow, b + inner);
        if (!noMargins)
            rowsDo(std::max(0, t - outer), codeFrom, 0, 0, marginRule, true);
        rowsDo(codeFrom, codeTo, 0, 0, codeRule, true);
        if (!noMargins)
            rowsDo(codeTo, std::min(lastRow, b + outer) + 1, 0, 0, marginRule, true);
    } else if (!candidate.decoded) {
        b = std::min(b, lastRow);
        const int centre = candidate.centreRow;
        // The marked height reaches at least 30 modules to each side of the centre row: with
        // centre 500, module 2 and t at 480, it starts from row 440 before snapping.
        const int lo = std::max(0, GetStandardRow(std::min(t, static_cast<int>(centre - 30 * module)), g, true));
        const int hi = std::min(lastRow, GetStandardRow(std::max(b, static_cast<int>(centre + 30 * module)), g, false));
        // Without a decoded result only one scan step around the centre row gets the code label.
        // The rest becomes margin, where CheckRepeat5 still compares patterns before it reports a
        // repeat.
        const int bandFrom = std::max(0, GetStandardRow(centre - m_ScanRowStep, g, true));
        const int bandTo = std::min(GetStandardRow(centre + m_ScanRowStep, g, true), lastRow);
        const int x0 = std::max(0, std::min(P[0].x, P[3].x));
        const int x1 = std::min(width - 1, std::max(P[1].x, P[2].x));
        if (!noMargins) {
            rowsDo(lo, bandFrom, x0, x1, marginRule, false);
            rowsDo(bandTo, hi, x0, x1, marginRule, false);
        }
        rowsDo(bandFrom, bandTo, x0, x1, codeRule, false);
    } else {
        const VTPoint_<int> q[4] = {{along(P[0], t), t}, {along(P[1], t), t}, {along(P[2], b), b}, {along(P[3], b), b}};
        zone.SetVertices(q);
        const int m15 = static_cast<int>(15 * module);
        const int x0 = std::min(q[0].x, q[3].x);
        const int x1 = std::max(q[1].x, q[2].x);
        // Writes without regard to the label already present, unlike the two rules above; the + 1
        // makes the last row part of the range.
        auto set = [&](int from, int to, int value) {
            rowsDo(from, to + 1, x0, x1, [value](unsigned short& v) { v = static_cast<unsigned short>(value); },
                   false);
        };
        // The order decides the shared rows: the code is written over the upper margin at t, and
        // the lower margin over the code at b.
        if (!keepMargins) {
            set(t, b, code);
        } else {
            set(std::max(0, GetStandardRow(t - m15, g, true)), t, margin);
            set(t, b, code);
            set(b, std::min(GetStandardRow(b + m15, g, false), lastRow), margin);
        }
    }
    ++counter;
}

// Looks up the mask under the middle run of the candidate's first left line. A code label there
// settles the question; a margin label only names an earlier candidate, whose lines must then fit
// this one.
bool FastScanLocator::CheckRepeat5(const VTMatrix* labelMask, const std::vector<CodeInf>& found,
                                   const CodeInf& candidate, float, int n) const
{
    if (!labelMask || candidate.leftLines.empty() || candidate.rightLines.empty())
        return false;
    const NewScanLine& first = candidate.leftLines.front();
    if (first.segments.empty())
        return false;
    const VTPoint_<int> p = first.segments[first.segments.size() / 2].startPixel;
    const cv::Mat& mask = labelMask->GetMat();
    if (p.x < 0 || p.y < 0 || p.x >= mask.cols || p.y >= mask.rows)
        return false;
    const int label = mask.at<unsigned short>(p.y, p.x);
    // Labels of candidates numbered below n do not count, whether they are found as code or as
    // margin.
    if (label < n || kMarginBase - label < n)
        return false;
    if (label < 32768)
        return true;
    // Undoes the margin label of FillMask. The result is used as an index into found, so the
    // counter there has to stay in step with that list.
    const int id = kMarginBase - label;
    if (id >= static_cast<int>(found.size()))
        return false;
    const CodeInf& f = found[static_cast<size_t>(id)];
    const NewScanLine& lastLeft = candidate.leftLines.back();
    const NewScanLine& lastRight = candidate.rightLines.back();
    for (const NewScanLine& l : f.leftLines)
        if (CheckFit(l.segments, lastLeft.segments, 0, f.tilt, false, false, 0) >= 0)
            return true;
    // Right ends are compared by their last eight runs. With fewer than eight the start is
    // negative and CheckFit answers -1, so no match arises.
    const int at = static_cast<int>(lastRight.segments.size()) - 8;
    for (const NewScanLine& l : f.rightLines)
        if (CheckFit(l.segments, lastRight.segments, at, f.tilt, false, false, 0) >= 0)
            return true;
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
