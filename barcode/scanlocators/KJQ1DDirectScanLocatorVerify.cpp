// Verification of a linear candidate seen on one row: confirming rows,
// vertical growth, the zone and its extension to the code's ends.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "api/BarcodeModes.h"
#include "scanlocators/KJQ1DDirectScanLocator.h"

namespace veltrosan {
namespace kjq {

namespace {

struct RowRange {
    int row = 0;
    int range[2] = {0, 0};
};

// Wide modules get noise-tolerant probing; the angle runs along the rows.
void MarkExtended(KJQ_CodeArea& zone, int threshold)
{
    zone.useProbeMode1 = threshold > 39;
    zone.angle =
        VT_LineSegmentEnhanced(zone.GetEdge(3).CalcMiddlePointCoord(), zone.GetEdge(1).CalcMiddlePointCoord())
            .CalcAngle();
}

// One agreeing probe line of a tilted code: the pixels beside its six
// matching runs, their widths, quiet-zone threshold and total.
struct AgreeingLine {
    VT_LineSegmentEnhanced line;
    VTPoint_<int> ends[2];
    int widths[6] = {};
    int threshold = 0;
    int sum = 0;
};

// Whether the two rows of extension a reach at least as far as those of b
// at both ends of the code and cover more columns.
bool ReachesFarther(const int a[2][2], const int b[2][2])
{
    const auto span = [](const int r[2][2]) { return r[0][1] - r[0][0] + r[1][1] - r[1][0]; };
    return std::min(a[0][0], a[1][0]) <= std::min(b[0][0], b[1][0]) &&
           std::max(a[0][1], a[1][1]) >= std::max(b[0][1], b[1][1]) && span(a) > span(b);
}

VTPoint_<int> Middle(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VTPoint_<int>((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// (w a + (8 - w) b) / 8 with integer sums.
VTPoint_<int> Blend(const VTPoint_<int>& a, const VTPoint_<int>& b, int w)
{
    return VTPoint_<int>((w * a.x + (8 - w) * b.x) >> 3, (w * a.y + (8 - w) * b.y) >> 3);
}

}  // namespace

CodeCharactersEnum KJQ1DDirectScanLocator::VerifyIsOneD(int* runWidths, int offset, int scanStart, int firstRunIndex,
                                                        int eightRunWidth, int row, bool firstRunIsBar,
                                                        bool checkExtensionRatios)
{
    OneDBaseLineSegmentsInfo info;
    info.runWidths = runWidths;
    // The two newest runs of the ring sit just before the first one.
    info.windowWidth = eightRunWidth - runWidths[(firstRunIndex + 6) % 8] - runWidths[(firstRunIndex + 7) % 8];
    info.firstRunIndex = static_cast<std::uint8_t>(firstRunIndex % 8);
    info.startX = offset + scanStart;
    info.row = row;
    info.firstRunColour = firstRunIsBar ? 255 : 0;
    info.checkExtensionRatios = checkExtensionRatios;
    return StrengthenVerificationOfCodeCharacterOfOneD(row, info.startX, info.startX + info.windowWidth - 1, info);
}

CodeCharactersEnum KJQ1DDirectScanLocator::StrengthenVerificationOfCodeCharacterOfOneD(
    int row, int xStart, int xEnd, const OneDBaseLineSegmentsInfo& info)
{
    if (pdf417Enabled)
        for (const std::vector<int>& a : restrictedAreas)
            if (a.size() >= 4 && row >= a[0] && row <= a[1] &&
                ((xStart >= a[2] && xStart <= a[3]) || (xEnd >= a[2] && xEnd <= a[3])))
                return CC_None;
    // The probe rows compare with one reference; it is read at most once.
    const OneReference reference(*this);
    const int W = ImageWidth();
    const int w = xEnd - xStart + 1;
    const int reach = MathUtils::round(0.4f * static_cast<float>(w));
    const int f = MathUtils::round(0.2f * static_cast<float>(w));
    const int margin = std::max(3, f), step = std::max(6, f);
    const int from = std::max(0, xStart - reach), to = std::min(xEnd + reach, W - 1);
    auto test = [&](int r, int a, int b, int* range, bool relaxed, bool preferReference) {
        return IsScanRowSatisfyOneDCodeCharacter(r, std::max(0, a), std::min(b, W - 1), range, info, relaxed, nullptr,
                                                 preferReference ? xStart : -1, preferReference ? xEnd : -1);
    };

    RowRange top, bottom, probe;
    const RowRange scanned{row, {xStart, xEnd}};
    if (test(row - step, from, to, probe.range, false, true)) {
        probe.row = row - step;
        RowRange mirror;
        const int s1 = probe.range[0], e1 = probe.range[1];
        if (test(row + step, 2 * xStart - s1 - margin, 2 * xEnd - e1 + margin, mirror.range, false, true)) {
            mirror.row = row + step;
            top = probe;
            bottom = mirror;
        } else {
            RowRange further;
            further.row = row - static_cast<int>(1.5f * static_cast<float>(step));
            if (!test(further.row, s1 + (s1 - xStart) / 2 - margin, e1 + (e1 - xEnd) / 2 + margin, further.range, false,
                      true))
                return CC_None;
            top = further;
            bottom = scanned;
        }
    } else if (test(row + step, from, to, probe.range, false, true)) {
        probe.row = row + step;
        RowRange further;
        further.row = row + static_cast<int>(1.5f * static_cast<float>(step));
        const int s2 = probe.range[0], e2 = probe.range[1];
        if (!test(further.row, s2 - (xStart - s2) / 2 - margin, e2 - (xEnd - e2) / 2 + margin, further.range, false,
                  true))
            return CC_None;
        top = scanned;
        bottom = further;
    } else {
        return CC_None;
    }
    const int confirmedDistance = bottom.row - top.row;

    int growth = 0;
    if (!isOneDStacked) {
        const int dS = top.range[0] - bottom.range[0], dE = top.range[1] - bottom.range[1];
        const int g = bottom.row - top.row < 6 ? 2 : (bottom.row - top.row) / 2;
        // On a code upright where it was confirmed the same bars drift
        // from row to row by little more than they did a step before; a
        // curved code bends gradually. Rows past an abrupt shift are kept
        // only when their last run is longer than the run before the first
        // shift: a few such rows belong to other marks (the touching rows
        // of a composite's component), not to the code.
        const bool level = std::abs(dS) <= 1 && std::abs(dE) <= 1;
        const int shift = std::max(2, w / 12);
        for (const int d : {-1, 1}) {
            RowRange& edge = d < 0 ? top : bottom;
            RowRange unshifted;
            int run = 2, firstRun = 0, afterShift = 0;  // a run starts with the confirming rows
            int drift[2] = {0, 0};
            for (;;) {
                RowRange next;
                next.row = edge.row + d * g;
                if (!test(next.row, edge.range[0] - d * dS - margin, edge.range[1] - d * dE + margin, next.range, true,
                          true))
                    break;
                const int moved[2] = {next.range[0] - edge.range[0], next.range[1] - edge.range[1]};
                const bool abrupt =
                    level && (std::abs(moved[0] - drift[0]) > shift || std::abs(moved[1] - drift[1]) > shift);
                if (abrupt) {
                    if (firstRun == 0) {
                        unshifted = edge;
                        firstRun = run;
                    }
                    run = 0;
                }
                for (int k = 0; k < 2; ++k)
                    drift[k] = abrupt ? 0 : moved[k];
                edge = next;
                ++growth;
                ++run;
                afterShift += firstRun > 0 ? 1 : 0;
            }
            if (firstRun > 0 && run <= firstRun) {
                edge = unshifted;
                growth -= afterShift;
            }
        }
    }
    if (bottom.row - top.row < (isOneDStacked ? 8 : 10))
        return CC_None;

    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(W, ImageHeight());
    initCodeArea = zone;
    zone->barAxis = 1;
    zone->locationMode = LM_SCAN_DIRECTLY;
    zone->formatContainer.locatedType |= LBF_ONED;
    zone->oneDInfo.score = 85;
    if (dataBarEnabled)
        zone->formatContainer.locatedType |= LBF_GS1_DATABAR;

    const int T = top.row, B = bottom.row;
    const int ts = top.range[0], te = top.range[1], bs = bottom.range[0], be = bottom.range[1];
    // Two rows at eighths a and b from the bottom, with their core ranges
    // and widths.
    auto rowsAt = [&](int a, int b, RowRange out[2], int outWidths[2][6]) {
        for (int k = 0; k < 2; ++k) {
            const int wt = k == 0 ? a : b, wb = 8 - wt;
            out[k].row = (wt * T + wb * B) >> 3;
            const int s = (wt * ts + wb * bs) >> 3, e = (wt * te + wb * be) >> 3;
            if (!IsScanRowSatisfyOneDCodeCharacter(out[k].row, std::max(0, s - margin), std::min(e + margin, W - 1),
                                                   out[k].range, info, false, outWidths[k], -1, -1))
                return false;
        }
        return true;
    };
    int narrow = info.runWidths[info.firstRunIndex], wide = narrow;
    for (int i = 0; i < 6; ++i) {
        const int v = info.runWidths[(info.firstRunIndex + i) % 8];
        narrow = std::min(narrow, v);
        wide = std::max(wide, v);
    }
    const int threshold = 2 * (narrow + wide);

    // Two rows extended to the code's ends, with quiet zones past both.
    auto extendsToQuietZones = [&](int ranges[2][2], const int rows[2], std::vector<std::vector<int>>& runs,
                                   int rowWidths[2][6]) {
        bool fail = info.checkExtensionRatios;
        return HorizontalExtendOneDShortBoundary(ranges, rows, runs, rowWidths, threshold, fail,
                                                 info.firstRunColour == 255) &&
               !fail && EndsInQuietZones(ranges, rows, threshold);
    };
    // The bars' lean, in columns a row, at the code's first and last end.
    const int drift[2] = {bs - ts, be - te};
    const float lean[2] = {static_cast<float>(drift[0]) / static_cast<float>(B - T),
                           static_cast<float>(drift[1]) / static_cast<float>(B - T)};
    // Bars leaning under shear or perspective while the code's long sides
    // still run along the rows: two inner rows reach quiet zones at both
    // ends, each end drifting between them as the bars do. The rows of a
    // turned code leave through its long sides instead, far off that drift.
    // The two rows and their ranges to the code's ends are kept.
    int rowEnds[2][2] = {{0, 0}, {0, 0}};
    int endRows[2] = {0, 0};
    auto rowsCrossLeaningBars = [&]() {
        RowRange rows[2];
        int rowWidths[2][6];
        if (!rowsAt(5, 3, rows, rowWidths))
            return false;
        int ranges[2][2] = {{rows[0].range[0], rows[0].range[1]}, {rows[1].range[0], rows[1].range[1]}};
        const int at[2] = {rows[0].row, rows[1].row};
        std::vector<std::vector<int>> runs;
        const int counted = uniformPatternCount;
        const auto ends = directDecodeRowEnds;
        const bool reached = extendsToQuietZones(ranges, at, runs, rowWidths);
        uniformPatternCount = counted;
        directDecodeRowEnds = ends;
        if (!reached)
            return false;
        for (int side = 0; side < 2; ++side) {
            const int expected = drift[side] * (at[1] - at[0]) / (B - T);
            if (std::abs(ranges[1][side] - ranges[0][side] - expected) > std::max(2, std::abs(expected) / 2))
                return false;
        }
        std::copy(&ranges[0][0], &ranges[0][0] + 4, &rowEnds[0][0]);
        std::copy(at, at + 2, endRows);
        // A slightly turned code's rows cross it whole too, but its long
        // sides are square to the bars: the last bar's ends lie off the
        // first one's by the lean times the code's length, against the rows.
        // A sheared code's bars end about level, in perspective too; one
        // side square is enough to take the code for turned. Bars running
        // into the image's top or bottom show no ends there.
        const float turned = -(lean[0] + lean[1]) / 2.0f * static_cast<float>(ranges[0][1] - ranges[0][0]);
        const int lastRow = ImageHeight() - 1;
        bool judged = false, square = false;
        for (const int step : {-1, 1}) {
            const int first = BarEndAlong(ranges[0][0], at[0], lean[0], step);
            const int last = BarEndAlong(ranges[0][1], at[0], lean[1], step);
            if (first == 0 || last == 0 || first == lastRow || last == lastRow)
                continue;
            const float off = static_cast<float>(last - first);
            judged = true;
            square = square || std::abs(off - turned) <= std::abs(off);
        }
        return judged && !square;
    };
    // How far inside the code's ends the rows found a zone's short sides
    // lie, the larger of the two; the ends follow the bars' lean.
    auto shortfall = [&](const KJQ_CodeArea& found) {
        float most = 0.0f;
        for (int side = 0; side < 2; ++side) {
            const VTPoint_<int> end = Middle(found.GetVertex(side), found.GetVertex(3 - side));
            const float middleRow = static_cast<float>(endRows[0] + endRows[1]) / 2.0f;
            const float x = static_cast<float>(rowEnds[0][side] + rowEnds[1][side]) / 2.0f +
                            lean[side] * (static_cast<float>(end.y) - middleRow);
            most = std::max(most, side == 0 ? static_cast<float>(end.x) - x : x - static_cast<float>(end.x));
        }
        return most;
    };

    bool upright = isOneDStacked || std::abs((ts + te - bs - be) / 2) <= std::max(1, (B - T) / 12);
    bool leaning = false;
    if (!upright) {
        const VTPoint_<int> quad[4] = {{ts, T}, {te, T}, {be, B}, {bs, B}};
        zone->SetVertices(quad);
        AdjustOneDOrPDF417InitCodeArea(*zone, &info, std::max(1, confirmedDistance / 4), CC_None);
        upright = zone->GetEdge(0).CalcAngle() % 180 < 2;
        leaning = !upright && rowsCrossLeaningBars();
    }
    // A zone squared across leaning bars is kept, as any tilted code's, while
    // it spans the code the rows found to less than a bar and a space; where
    // its rows leave through the bars' ends it falls short, and the rows
    // along the code serve instead.
    if (!upright) {
        const int counted = uniformPatternCount;
        const auto ends = directDecodeRowEnds;
        VTRef<KJQ_CodeArea> slanted = leaning ? zone->Clone() : zone;
        const bool built = FollowSlantedCode(*slanted, info, confirmedDistance);
        if (!leaning || (built && shortfall(*slanted) <= static_cast<float>(narrow + wide))) {
            if (leaning)
                slanted->CopyTo(zone.get());
            return built && DealWithDetectedSuccessCodeArea() ? CC_OneDCode : CC_None;
        }
        uniformPatternCount = counted;
        directDecodeRowEnds = ends;
    }

    // Inner rows at 3/8 and 5/8, or at 1/8 and 7/8 when those fail.
    RowRange inner[2];
    int widths[2][6];
    if (!rowsAt(5, 3, inner, widths) && (growth < 2 || !rowsAt(7, 1, inner, widths)))
        return CC_None;
    zone->moduleSize = static_cast<float>(w) / 6.0f;
    if (isOneDStacked) {
        const int tilt = VT_LineSegmentEnhanced(VTPoint_<int>((ts + te) / 2, T), VTPoint_<int>((bs + be) / 2, B))
                             .CalcAngle() -
                         90;
        VTPoint_<int> corners[4] = {{ts, T}, {te, T}, {be, B}, {bs, B}};
        if (!CalcExtendAreaPtsMutiStackOneDMode(corners, zone->oneDInfo.decodedRows,
                                                std::max(6, threshold - std::abs(tilt) / 6), tilt))
            return CC_None;
        zone->SetVertices(corners);
        if (!zone->oneDInfo.decodedRows.empty())
            MarkExtended(*zone, threshold);
        return DealWithDetectedSuccessCodeArea() ? CC_OneDCode : CC_None;
    }
    int ranges[2][2] = {{inner[0].range[0], inner[0].range[1]}, {inner[1].range[0], inner[1].range[1]}};
    int rows[2] = {inner[0].row, inner[1].row};
    bool fail = info.checkExtensionRatios;
    const int uniformBefore = uniformPatternCount;
    bool extended = HorizontalExtendOneDShortBoundary(ranges, rows, zone->oneDInfo.decodedRows, widths, threshold,
                                                      fail, info.firstRunColour == 255);
    if (!fail && !(extended && EndsInQuietZones(ranges, rows, threshold))) {
        // On a curved code the rows through its middle can leave the bars
        // before the code ends; rows nearer its top or bottom (at 1/8 and
        // 2/8, at 6/8 and 7/8) may cross it whole. The pair reaching
        // farthest to quiet zones at both ends is kept.
        for (const int a : {7, 2}) {
            RowRange other[2];
            int otherWidths[2][6];
            if (!rowsAt(a, a - 1, other, otherWidths))
                continue;
            int otherRanges[2][2] = {{other[0].range[0], other[0].range[1]}, {other[1].range[0], other[1].range[1]}};
            const int otherRows[2] = {other[0].row, other[1].row};
            std::vector<std::vector<int>> otherRuns;
            // One candidate counts once as too regular, whichever rows saw it.
            const int counted = uniformPatternCount;
            uniformPatternCount = uniformBefore;
            const auto ends = directDecodeRowEnds;
            const bool reached = extendsToQuietZones(otherRanges, otherRows, otherRuns, otherWidths);
            const bool farther = reached && ReachesFarther(otherRanges, ranges);
            uniformPatternCount = farther ? std::max(counted, uniformPatternCount) : counted;
            if (!farther) {
                directDecodeRowEnds = ends;
                continue;
            }
            std::copy(&otherRanges[0][0], &otherRanges[0][0] + 4, &ranges[0][0]);
            std::copy(otherRows, otherRows + 2, rows);
            zone->oneDInfo.decodedRows = std::move(otherRuns);
            extended = true;
        }
    }
    if (fail)
        return CC_None;
    VTPoint_<int> quad[4] = {{ranges[0][0], T}, {ranges[0][1], T}, {ranges[1][1], B}, {ranges[1][0], B}};
    if (leaning) {
        // The ends follow the bars' lean from the two rows out to the top
        // and bottom rows, or the corners would cut into the code.
        for (int side = 0; side < 2; ++side) {
            quad[side].x =
                MathUtils::round(static_cast<float>(ranges[0][side]) - lean[side] * static_cast<float>(rows[0] - T));
            quad[3 - side].x =
                MathUtils::round(static_cast<float>(ranges[1][side]) + lean[side] * static_cast<float>(B - rows[1]));
        }
    }
    zone->SetVertices(quad);
    if (extended)
        MarkExtended(*zone, threshold);
    return DealWithDetectedSuccessCodeArea() ? CC_OneDCode : CC_None;
}

int KJQ1DDirectScanLocator::BarEndAlong(int x, int row, float perRow, int step) const
{
    const VTMatrix* bin = BinaryImage();
    const int width = bin->cols(), height = bin->rows();
    const size_t stride = bin->GetMat().step[0];
    // The path steps a column aside where the bar does: the lean measured
    // between two rows is rounded, and under perspective it changes along
    // the code.
    float column = static_cast<float>(x);
    int y = row;
    while (y + step >= 0 && y + step < height) {
        const float next = column + perRow * static_cast<float>(step);
        const int c = MathUtils::round(next);
        const unsigned char* p = bin->data() + static_cast<size_t>(y + step) * stride;
        bool dark = false;
        for (const int dx : {0, -1, 1}) {
            if (c + dx >= 0 && c + dx < width && p[c + dx] == 255) {
                column = next + static_cast<float>(dx);
                dark = true;
                break;
            }
        }
        if (!dark)
            break;
        y += step;
    }
    return y;
}

bool KJQ1DDirectScanLocator::EndsInQuietZones(const int ranges[2][2], const int rows[2], int threshold) const
{
    const VTMatrix* bin = BinaryImage();
    const int width = bin->cols();
    const size_t stride = bin->GetMat().step[0];
    for (int k = 0; k < 2; ++k) {
        const unsigned char* p = bin->data() + static_cast<size_t>(rows[k]) * stride;
        for (int d = 0; d < 2; ++d) {
            const int step = d == 0 ? -1 : 1;
            int x = ranges[k][d] + step, length = 0;
            while (x >= 0 && x < width && p[x] != 255 && length <= threshold) {
                ++length;
                x += step;
            }
            if (x >= 0 && x < width && length <= threshold)
                return false;
        }
    }
    return true;
}

bool KJQ1DDirectScanLocator::FollowSlantedCode(KJQ_CodeArea& zone, const OneDBaseLineSegmentsInfo& info, int distance)
{
    const VTPoint_<int> q[4] = {zone.GetVertex(0), zone.GetVertex(1), zone.GetVertex(2), zone.GetVertex(3)};
    AgreeingLine found[2];
    found[0].line = VT_LineSegmentEnhanced(Blend(q[0], q[3], 5), Blend(q[1], q[2], 5));
    found[1].line = VT_LineSegmentEnhanced(Blend(q[0], q[3], 3), Blend(q[1], q[2], 3));
    for (AgreeingLine& f : found)
        f.line.StretchLength(LSPA_MIDDLE_POINT, 0.25f, LSLTM_RATIO);
    const int turn = (found[0].line.CalcAngle() - found[1].line.CalcAngle() + 540) % 360 - 180;
    if (turn != 0)
        found[1].line.Rotate(LSPA_START_POINT, turn);
    auto agrees = [&](AgreeingLine& f) {
        return IsOneLineAgreeCodeCharacter(f.line, &info, f.ends, f.widths, &f.threshold, nullptr, false, &f.sum);
    };
    const bool agreed[2] = {agrees(found[0]), agrees(found[1])};
    if (!agreed[0] && !agreed[1])
        return false;
    if (agreed[0] != agreed[1]) {
        // Walk the agreeing line across the code while it keeps agreeing.
        const int k = agreed[0] ? 0 : 1;
        int direction =
            VT_LineSegmentEnhanced(zone.GetEdge(0).CalcMiddlePointCoord(), zone.GetEdge(2).CalcMiddlePointCoord())
                .CalcAngle();
        if (k == 0)
            direction += 180;
        std::vector<AgreeingLine> positions = {found[k]};
        AgreeingLine next = found[k];
        for (int moves = ImageWidth() + ImageHeight(); moves > 0; --moves) {
            if (!next.line.TranslateBasedOnAngle(direction, distance) || !agrees(next))
                break;
            positions.push_back(next);
        }
        const int n = static_cast<int>(positions.size());
        if (n < 2)
            return false;
        // Top first, as the quadrilateral runs.
        if (k == 0)
            std::reverse(positions.begin(), positions.end());
        const AgreeingLine& top = positions.front();
        const AgreeingLine& bottom = positions.back();
        const VTPoint_<int> quad[4] = {top.ends[0], top.ends[1], bottom.ends[1], bottom.ends[0]};
        zone.SetVertices(quad);
        const int first = static_cast<int>(0.375f * static_cast<float>(n));
        found[0] = positions[static_cast<size_t>(first)];
        found[1] = positions[static_cast<size_t>(n == 2 * first + 1 ? n - first : n - first - 1)];
    }

    zone.moduleSize = static_cast<float>(found[0].sum) / 6.0f;
    VTPoint_<int> corners[4] = {found[0].ends[0], found[0].ends[1], found[1].ends[1], found[1].ends[0]};
    int widths[2][6];
    for (int k = 0; k < 2; ++k)
        std::copy(found[k].widths, found[k].widths + 6, widths[k]);
    const int threshold = std::max(found[0].threshold, found[1].threshold);
    bool realigned = false, fail = info.checkExtensionRatios;
    const bool extended = ExtendOneDShortBoundaryByAngle(corners, zone.oneDInfo.decodedRows, widths, threshold,
                                                         info.firstRunColour == 255, realigned, fail, nullptr);
    if (fail)
        return false;

    const float shortSides =
        (VT_LineSegmentEnhanced(corners[1], corners[2]).GetRealLength() +
         VT_LineSegmentEnhanced(corners[0], corners[3]).GetRealLength()) /
        2.0f;
    if (!realigned || shortSides < 6.0f) {
        // The ends found go through the short sides; the long sides stay.
        VT_LineSegmentEnhanced* edges = zone.GetEdges();
        if (shortSides < 6.0f) {
            edges[1] = VT_LineSegmentEnhanced(Middle(corners[1], corners[2]), edges[1].CalcAngle(), 100);
            edges[3] = VT_LineSegmentEnhanced(Middle(corners[3], corners[0]), edges[3].CalcAngle(), 100);
        } else {
            edges[1] = VT_LineSegmentEnhanced(corners[1], corners[2]);
            edges[3] = VT_LineSegmentEnhanced(corners[3], corners[0]);
        }
        zone.InitQuad();
    } else {
        zone.SetVertices(corners);
    }
    if (extended) {
        zone.useProbeMode1 = threshold >= 40;
        zone.angle = found[0].line.CalcAngle();
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
