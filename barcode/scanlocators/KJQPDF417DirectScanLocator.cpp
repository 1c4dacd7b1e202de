/*
 * Turns a PDF417 start or stop pattern seen on one row of the binary image into a code area. The
 * row scanner slides a window of eight runs along a row and compares it with the four pattern
 * shapes; the verifier repeats that scan on rows above and below, first to confirm the sighting,
 * then to follow the pattern up and down. The zone built from those rows covers only the narrow
 * runs at first. Its sides are then pushed out over the wide bar, and the module size, the angle
 * and the check of the outer side follow in that order, as they depend on the widened zone.
 */
#include "scanlocators/KJQPDF417DirectScanLocator.h"

#include <algorithm>
#include <cmath>

#include "scanlocators/RowRunBounds.h"

#include "api/BarcodeModes.h"

namespace veltrosan {
namespace kjq {

namespace {

using Segments = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

// Bars are the 255 pixels of the binary image and spaces the 0 pixels.
constexpr int kInk = 255;
// Module widths of the eight runs in reading order: start and stop, wide
// bar first, each followed by itself read backwards.
alignas(16) constexpr float kModules[4][8] = {
    {8, 1, 1, 1, 1, 1, 1, 3}, {3, 1, 1, 1, 1, 1, 1, 8}, {7, 1, 1, 3, 1, 1, 1, 2}, {2, 1, 1, 1, 3, 1, 1, 7}};

// Forward kinds have their wide bar as the first, leftmost run; reversed kinds have it last. Much
// of the geometry below picks its side from this.
bool IsForward(CodeCharactersEnum kind) { return kind == CC_PDF417StartPattern || kind == CC_PDF417StopPattern; }

bool IsStop(CodeCharactersEnum kind) { return kind == CC_PDF417StopPattern || kind == CC_PDF417ReversedStopPattern; }

VTPoint_<int> Middle(const VT_LineSegmentEnhanced& edge)
{
    return VTPoint_<int>((edge.startPoint.x + edge.endPoint.x) / 2, (edge.startPoint.y + edge.endPoint.y) / 2);
}

// Start is the run's first column, so its last one is start + length - 1.
struct Run {
    int start;
    int length;
};

}  // namespace

KJQPDF417DirectScanLocator::KJQPDF417DirectScanLocator(VTContourImg* image) : KJQDirectScanLocatorBase(image) {}

KJQPDF417DirectScanLocator::~KJQPDF417DirectScanLocator() = default;

// Mean closeness of eight measured runs to one pattern's widths. The ring is read from firstIndex
// and wraps round, so the caller need not put the runs in reading order first.
float KJQPDF417DirectScanLocator::CalcPDF417CloseRatio(const int* ring, int total, int firstIndex,
                                                       CodeCharactersEnum kind)
{
    // The index follows the order of kModules: start 0, reversed start 1, stop 2, reversed stop 3.
    // Reordering the table breaks this.
    const float* modules = kModules[(IsStop(kind) ? 2 : 0) + (IsForward(kind) ? 0 : 1)];
    // Each row of the table adds up to 17 modules. A total of 34 pixels gives a unit of 2, so a
    // start pattern is expected as 16, 2, 2, 2, 2, 2, 2, 6.
    const float u = static_cast<float>(total) / 17.0f;
    float closeness[8];
#if defined(__SSE2__)
    // The expected widths are the products of the one-at-a-time form.
    const __m128 unit = _mm_set1_ps(u);
    for (int half = 0; half < 8; half += 4)
        _mm_storeu_ps(closeness + half, directscan::Closeness4(directscan::RingWidths4(ring, firstIndex + half),
                                                               _mm_mul_ps(_mm_load_ps(modules + half), unit)));
#else
    for (int k = 0; k < 8; ++k)
        closeness[k] = CalcCloseness(static_cast<float>(ring[(firstIndex + k) & 7]), modules[k] * u);
#endif
    // Added in order, as one at a time.
    float sum = 0.0f;
    for (int k = 0; k < 8; ++k)
        sum += closeness[k];
    return sum / 8.0f;
}

// Tries the pattern whose wide bar share is nearer first, and the other one only when the first
// match is below 0.9 and the share leaves room for doubt. Kind is written only at a closeness of
// 0.65 or more, so the caller must preset it to tell a failure.
float KJQPDF417DirectScanLocator::GetSegmentsPDF417Character(CodeCharactersEnum& kind, const int* ring,
                                                             float widestShare, int firstIndex, int total,
                                                             bool reversed)
{
    const CodeCharactersEnum S = reversed ? CC_PDF417ReversedStartPattern : CC_PDF417StartPattern;
    const CodeCharactersEnum P = reversed ? CC_PDF417ReversedStopPattern : CC_PDF417StopPattern;
    // Settles a case where neither pattern reached a clear match: the closer one wins, the stop
    // pattern on a tie, and the greater closeness is returned even when it is too low to set kind.
    auto better = [&](float start, float stop) {
        const float best = std::max(start, stop);
        if (best >= 0.65f)
            kind = stop >= start ? P : S;
        return best;
    };
    // The wide bar takes 8 of 17 modules in a start pattern (0.471) and 7 of 17 in a stop pattern
    // (0.412), so the choice turns at about 0.441.
    const float toStart = std::fabs(widestShare - 8.0f / 17.0f), toStop = std::fabs(widestShare - 7.0f / 17.0f);
    if (toStart < toStop) {
        const float s = CalcPDF417CloseRatio(ring, total, firstIndex, S);
        if (s >= 0.65f)
            kind = S;
        // Above this share, about 7.94 modules, the bar is too wide for a stop pattern to be worth
        // a second comparison.
        if (s < 0.9f && widestShare < 0.46676472f) {
            const float p = CalcPDF417CloseRatio(ring, total, firstIndex, P);
            if (p >= 0.9f) {
                kind = P;
                return p;
            }
            return better(s, p);
        }
        return s;
    }
    const float p = CalcPDF417CloseRatio(ring, total, firstIndex, P);
    if (p >= 0.65f)
        kind = P;
    // The mirror case: below about 7.07 modules the start pattern is not tried.
    if (p < 0.9f && widestShare > 0.41558823f) {
        const float s = CalcPDF417CloseRatio(ring, total, firstIndex, S);
        if (s >= 0.9f) {
            kind = S;
            return s;
        }
        return better(s, p);
    }
    return p;
}

// Reads the row's runs into a ring of eight and judges each full window before it moves on by one
// run. Range is written only when a pattern is found; rows outside the image and empty ranges give
// CC_None.
CodeCharactersEnum KJQPDF417DirectScanLocator::CalcScanRowPDF417CodeCharacter(int row, int xFrom, int xTo, int* range,
                                                                              unsigned char firstColour,
                                                                              int widestRun) const
{
    const VTMatrix* bin = BinaryImage();
    if (row < 0 || row >= bin->rows())
        return CC_None;
    const int width = bin->cols();
    const unsigned char* p = bin->GetMat().ptr<unsigned char>(row);
    // Whether an end was clamped matters below: a range that begins off the image keeps its first
    // run, as the image border and not the range bounds it.
    int from = std::max(0, xFrom), to = std::min(width - 1, xTo);
    if (from > to)
        return CC_None;
    // The runs cut by the range's ends do not count.
    if (xFrom >= 0)
        from = RowRunEnd(p, from, to);
    if (xTo < width && from <= to)
        to = RowRunStart(p, to, from) - 1;
    // A run of the other colour is passed whole, not a pixel at a time.
    while (from <= to && p[from] != firstColour)
        from = RowRunEnd(p, from, to);

    Run ring[8];
    int held = 0, oldest = 0;
    // The wide bar may differ by a fifth from the one first seen: for a widestRun of 20, lengths
    // from 16 to 24 fit.
    const float lowest = 0.8f * static_cast<float>(widestRun), highest = 1.2f * static_cast<float>(widestRun);
    auto fits = [&](int length) {
        const float w = static_cast<float>(length);
        return !(w < lowest || w > highest);
    };
    auto classify = [&]() {
        // The widest run is the window's first or last and fits widestRun:
        // one of those two has to fit before the window is summed.
        if (!fits(ring[oldest].length) && !fits(ring[(oldest + 7) & 7].length))
            return CC_None;
        int total = 0, widest = -1, widestIndex = 0;
        int lengths[8];
        for (int k = 0; k < 8; ++k) {
            const int i = (oldest + k) & 7;
            lengths[i] = ring[i].length;
            total += ring[i].length;
            // Equal widths go to the later run, so a tie between the window's first and last run
            // is judged as reversed.
            if (ring[i].length >= widest) {
                widest = ring[i].length;
                widestIndex = i;
            }
        }
        const int newest = (oldest + 7) & 7;
        // A widest run inside the window fits none of the four shapes, as they all have their wide
        // bar at one end.
        if ((widestIndex != oldest && widestIndex != newest) || total <= 0)
            return CC_None;
        if (!fits(widest))
            return CC_None;
        const float w = static_cast<float>(widest);
        const float share = w / static_cast<float>(total);
        // These limits stand for about 6.07 and 8.93 modules of 17, around the 7 and 8 that the
        // patterns have.
        if (!(share > 0.3567647f && share < 0.5255882f))
            return CC_None;
        CodeCharactersEnum kind = CC_None;
        // Lengths keeps the ring's own positions, so oldest goes along as the index of the first
        // run.
        GetSegmentsPDF417Character(kind, lengths, share, oldest, total, widestIndex == newest);
        if (kind == CC_None)
            return CC_None;
        const Run& first = ring[oldest];
        const Run& last = ring[newest];
        range[0] = first.start;
        range[1] = last.start + last.length - 1;
        // The wide bar is cut off the reported range. A start pattern at column 100 with 2-pixel
        // modules covers 100 to 133 and is reported as 116 to 133.
        if (IsForward(kind))
            range[0] += first.length;
        else
            range[1] -= last.length;
        return kind;
    };
    // Each window of eight is judged before the next run comes in.
    CodeCharactersEnum found = CC_None;
    int start = from;
    if (from <= to)
        VisitRowRunEnds(p, from, to, [&](int end) {
            if (held == 8) {
                found = classify();
                if (found != CC_None)
                    return false;
                ring[oldest] = Run{start, end - start};
                oldest = (oldest + 1) & 7;
            } else {
                ring[held++] = Run{start, end - start};
            }
            start = end;
            return true;
        });
    if (found != CC_None)
        return found;
    // The last window has no following run to trigger its judgement, so it is judged here; fewer
    // than eight runs can't form a pattern.
    return held == 8 ? classify() : CC_None;
}

// The inverse of that cut. The narrow runs take 9 modules in a start pattern and 10 in a stop
// pattern, so the wide bar is 8/9 or 7/10 of their width: 116 to 133 becomes 99 to 133.
void KJQPDF417DirectScanLocator::AdjustPDF417Interval(int& start, int& end, CodeCharactersEnum kind)
{
    const float n = static_cast<float>(end - start + 1);
    switch (kind) {
    case CC_PDF417StartPattern: start = static_cast<int>(static_cast<float>(start) - 0.89f * n); break;
    case CC_PDF417StopPattern: start = static_cast<int>(static_cast<float>(start) - 0.7f * n); break;
    case CC_PDF417ReversedStartPattern: end = static_cast<int>(static_cast<float>(end) + 0.89f * n); break;
    case CC_PDF417ReversedStopPattern: end = static_cast<int>(static_cast<float>(end) + 0.7f * n); break;
    default: break;
    }
}

bool KJQPDF417DirectScanLocator::SearchRow(CodeCharactersEnum kind, int row, int from, int to, int margin,
                                           int widestRun, int* range) const
{
    AdjustPDF417Interval(from, to, kind);
    // Reversed patterns begin with a space and forward ones with the wide bar, so the first window
    // starts on that colour.
    const unsigned char colour = IsForward(kind) ? 255 : 0;
    return CalcScanRowPDF417CodeCharacter(row, from - margin, to + margin, range, colour, widestRun) == kind;
}

// Needs the pattern on two further rows besides the given one, then grows, builds and checks the
// zone. XStart to xEnd must leave out the wide bar, as the factors below are shares of that
// narrower width.
bool KJQPDF417DirectScanLocator::StrengthenVerificationOfCodeCharacterOfPDF417(CodeCharactersEnum kind, int row,
                                                                               int xStart, int xEnd, int widestRun)
{
    const int w = xEnd - xStart + 1;
    // For a width of 18 pixels the margin is 3, the reach 7 and the step 6, with 9 and 3 for the
    // longer and shorter steps.
    const int margin = std::max(2, static_cast<int>(0.2f * static_cast<float>(w)));
    const int reach = static_cast<int>(0.4f * static_cast<float>(w));
    const int step = std::max(6, static_cast<int>(0.15f * static_cast<float>(w)));
    const int stepAndHalf = static_cast<int>(1.5f * static_cast<float>(step)), half = step / 2;

    int top = row, bottom = row;
    int t[2] = {xStart, xEnd}, b[2] = {xStart, xEnd};
    int r1[2], r2[2];
    // Nothing is known of the slant yet, so the first search uses the wide reach. Later ones
    // predict the columns from this result and need only the margin.
    if (SearchRow(kind, row - step, xStart - reach, xEnd + reach, 0, widestRun, r1)) {
        // The row below should be shifted as far the other way: with xStart 116 and 114 found
        // above, it is expected at 118. If that fails, 113 is tried at one and a half steps above,
        // then 115 at half a step.
        if (SearchRow(kind, row + step, 2 * xStart - r1[0], 2 * xEnd - r1[1], margin, widestRun, r2)) {
            top = row - step;
            bottom = row + step;
            std::copy(r1, r1 + 2, t);
            std::copy(r2, r2 + 2, b);
        } else if (SearchRow(kind, row - stepAndHalf, r1[0] + (r1[0] - xStart) / 2, r1[1] + (r1[1] - xEnd) / 2,
                             margin, widestRun, r2)) {
            top = row - stepAndHalf;
            std::copy(r2, r2 + 2, t);
        } else if (SearchRow(kind, row - half, (xStart + r1[0]) / 2, (xEnd + r1[1]) / 2, margin, widestRun, r2)) {
            top = row - half;
            std::copy(r2, r2 + 2, t);
        } else {
            return false;
        }
    } else {
        // Nothing above, as at the symbol's top edge, so both further rows must lie below.
        if (!SearchRow(kind, row + step, xStart - reach, xEnd + reach, 0, widestRun, r1))
            return false;
        if (SearchRow(kind, row + stepAndHalf, r1[0] - (xStart - r1[0]) / 2, r1[1] - (xEnd - r1[1]) / 2, margin,
                      widestRun, r2)) {
            bottom = row + stepAndHalf;
        } else if (SearchRow(kind, row + half, (xStart + r1[0]) / 2, (xEnd + r1[1]) / 2, margin, widestRun, r2)) {
            bottom = row + half;
        } else {
            return false;
        }
        std::copy(r2, r2 + 2, b);
    }

    // Grow over the symbol's height by the step the two rows show.
    const int dS = t[0] - b[0], dE = t[1] - b[1], g = bottom - top;
    const unsigned char colour = IsForward(kind) ? 255 : 0;
    for (const int d : {-1, 1}) {
        int* edge = d < 0 ? t : b;
        int& edgeRow = d < 0 ? top : bottom;
        // Ends at the first row without a pattern, and at the latest off the image, where the scan
        // gives CC_None. G is at least 3, so the row moves on each time. Unlike SearchRow, this
        // takes any kind found there.
        for (;;) {
            int from = edge[0] - d * dS, to = edge[1] - d * dE;
            AdjustPDF417Interval(from, to, kind);
            int found[2];
            if (CalcScanRowPDF417CodeCharacter(edgeRow + d * g, from - margin, to + margin, found, colour,
                                               widestRun) == CC_None)
                break;
            edgeRow += d * g;
            std::copy(found, found + 2, edge);
        }
    }

    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(ImageWidth(), ImageHeight());
    // Clockwise from the top left, so edge 0 is the top, 1 the right side, 2 the bottom and 3 the
    // left side. The code below relies on this numbering.
    const VTPoint_<int> corners[4] = {{t[0] - 1, top}, {t[1] + 1, top}, {b[1] + 1, bottom}, {b[0] - 1, bottom}};
    zone->SetVertices(corners);
    zone->orientation = 1;
    zone->locationMode = LM_SCAN_DIRECTLY;
    zone->formatContainer.locatedType |= LBF_PDF417;
    initCodeArea = zone;
    // A quarter of the height, but never less than 4: 40 rows give 10, 12 rows give 4.
    AdjustOneDOrPDF417InitCodeArea(*zone, nullptr, bottom - top < 16 ? 4 : (bottom - top) / 4, kind);
    if (!ExtendPDF417ShortBoundary(*zone, kind))
        return false;
    // Only after the widening do the top and bottom edges span about 17 modules each, hence 34 for
    // both. CheckisPDF417Character reads this value, so it must be set before that call.
    zone->moduleSize = (zone->GetEdge(0).GetRealLength() + zone->GetEdge(2).GetRealLength()) / 34.0f;
    zone->angle = VT_LineSegmentEnhanced(Middle(zone->GetEdge(3)), Middle(zone->GetEdge(1))).CalcAngle();
    VTRef<VTMatrix> image(const_cast<VTMatrix*>(BinaryImage()));
    if (!CheckisPDF417Character(*zone, kind, image))
        return false;
    return DealWithDetectedSuccessCodeArea();
}

// Moves the side next to the wide bar out over it, and for a stop pattern the opposite side too.
// Lengths are given as shares of the zone's present width, which holds just the narrow runs.
bool KJQPDF417DirectScanLocator::ExtendPDF417ShortBoundary(KJQ_CodeArea& area, CodeCharactersEnum kind)
{
    const float L = (area.GetEdge(0).GetRealLength() + area.GetEdge(2).GetRealLength()) / 2.0f;
    // This angle points from the right side to the left one, the way to a forward pattern's wide
    // bar; a reversed pattern needs the opposite way.
    const int a = VT_LineSegmentEnhanced(Middle(area.GetEdge(1)), Middle(area.GetEdge(3))).CalcAngle();
    const bool stop = IsStop(kind);
    const bool forward = IsForward(kind);
    const int edge = forward ? 3 : 1;
    const int angle = forward ? a : a - 180;
    // The probe reaches past the bar so that its far end can be seen: at a width of 20, a stop
    // pattern is probed over 16 pixels for a bar of 14.
    const float distance = stop ? 0.8f * L : L;
    const float bar = stop ? 0.7f * L : 0.89f * L;
    if (!ExtendOnePDF417ShortBoundary(area, edge, MathUtils::round(distance), angle, bar))
        return false;
    if (!stop)
        return true;
    // The stop pattern's final thin bar on the other side.
    return ExtendOnePDF417ShortBoundary(area, forward ? 1 : 3, MathUtils::round(0.25f * L), angle - 180, 0.1f * L);
}

// Probes outwards from two places on the side, a quarter of its length in from either end, and
// puts the new side through the bar ends found. The area is changed only if both probes succeed.
bool KJQPDF417DirectScanLocator::ExtendOnePDF417ShortBoundary(KJQ_CodeArea& area, int edgeIndex, int distance,
                                                              int angle, float expectedWidth)
{
    const VT_LineSegmentEnhanced edge = area.GetEdge(edgeIndex);
    VT_LineSegmentEnhanced moved = edge;
    if (!moved.TranslateBasedOnAngle(angle, distance))
        return false;
    const float length = edge.GetRealLength();
    const int quarter = MathUtils::round(length / 4.0f);
    // Unit vector along the side; a side of no length gives zero instead of a division by zero.
    const float ux = length > 0.0f ? static_cast<float>(edge.endPoint.x - edge.startPoint.x) / length : 0.0f;
    const float uy = length > 0.0f ? static_cast<float>(edge.endPoint.y - edge.startPoint.y) / length : 0.0f;

    const int cols = ImageWidth(), rows = ImageHeight();
    auto inImage = [&](int x, int y) { return x >= 0 && y >= 0 && x < cols && y < rows; };
    auto onBorder = [&](const VTPoint_<int>& p) {
        return p.x == 0 || p.y == 0 || p.x == cols - 1 || p.y == rows - 1;
    };
    // The bar end of the probe from the edge's start (end: 1) shifted in by shift.
    auto probe = [&](int end, float shift, VTPoint_<int>& barEnd) {
        // Shifts run inwards from whichever end the probe belongs to.
        const float sign = end == 0 ? 1.0f : -1.0f;
        const int dx = MathUtils::round(sign * ux * shift), dy = MathUtils::round(sign * uy * shift);
        const VTPoint_<int> from = end == 0 ? edge.startPoint : edge.endPoint;
        const VTPoint_<int> to = end == 0 ? moved.startPoint : moved.endPoint;
        VT_BinaryImageProbeLine::ParameterObject p(BinaryImage(), VTPoint_<int>(from.x + dx, from.y + dy),
                                                   VTPoint_<int>(to.x + dx, to.y + dy));
        p.firstSegmentColor = kInk;
        p.probeMode = distance > 39 ? 1 : 0;
        const VT_BinaryImageProbeLine line(p, 0);
        const Segments& s = line.GetSegmentInfoVector();
        // A symbol printed up to the image edge ends its bar at the border.
        const bool cutByBorder = s.size() == 1 && s[0].color == kInk && !inImage(to.x + dx, to.y + dy) &&
                                 onBorder(s[0].endPixel);
        // A lone segment means the bar did not end within the probe, so its width is unknown
        // unless the image border cut it.
        if (s.size() < 2 && !cutByBorder)
            return false;
        // Both end pixels belong to the bar, hence the added one: columns 10 to 25 make 16.
        const float bar = static_cast<float>(s[0].startPixel.DistanceTo(s[0].endPixel)) + 1.0f;
        barEnd = s[0].endPixel;
        return bar > 0.5f * expectedWidth && bar < 2.0f * expectedWidth;
    };
    VTPoint_<int> ends[2];
    bool ok[2] = {probe(0, static_cast<float>(quarter), ends[0]), probe(1, static_cast<float>(quarter), ends[1])};
    // One failure may be local damage, so that end is tried again further in: for a side of 40
    // pixels, at 15 instead of 10. Two failures are final.
    if (ok[0] != ok[1]) {
        const int failed = ok[0] ? 1 : 0;
        ok[failed] = probe(failed, 1.5f * static_cast<float>(quarter), ends[failed]);
    }
    if (!ok[0] || !ok[1])
        return false;
    // Kept in the edge's own direction so that the quadrilateral stays clockwise.
    area.GetEdges()[edgeIndex] = VT_LineSegmentEnhanced(ends[0], ends[1]);
    area.InitQuad();
    return true;
}

// Probes outwards from the zone's outer side over the zone's own width. Few segments pass at once;
// otherwise two parallel probes are added, and bars alike on two of the three lines reject the
// zone.
bool KJQPDF417DirectScanLocator::CheckisPDF417Character(KJQ_CodeArea& area, CodeCharactersEnum kind,
                                                        VTRef<VTMatrix> image)
{
    // A start pattern, or a stop pattern read backwards, has its symbol on the right, so its outer
    // side is the left one.
    const bool quietBefore = kind == CC_PDF417StartPattern || kind == CC_PDF417ReversedStopPattern;
    const VTPoint_<int> fourth = Middle(area.GetEdge(3)), second = Middle(area.GetEdge(1));
    const VTPoint_<int> from = quietBefore ? fourth : second, other = quietBefore ? second : fourth;
    // The far middle mirrored about the near one: from 100 and 134 the probe runs to 66.
    const VTPoint_<int> to(2 * from.x - other.x, 2 * from.y - other.y);
    const VT_LineSegmentEnhanced line(from, to);

    auto segments = [&](const VT_LineSegmentEnhanced& l) {
        VT_BinaryImageProbeLine::ParameterObject p(image.get(), l);
        return VT_BinaryImageProbeLine(p, 0).GetSegmentInfoVector();
    };
    Segments lines[3];
    lines[0] = segments(line);
    if (lines[0].size() <= 5)
        return true;
    // A quarter of the mean side length: sides of 40 pixels put the extra probes 10 pixels to
    // either side of the first.
    const int f = static_cast<int>((area.GetEdge(1).GetRealLength() + area.GetEdge(3).GetRealLength()) / 8.0f);
    VT_LineSegmentEnhanced shiftedLines[2] = {line, line};
    for (int k = 0; k < 2; ++k) {
        shiftedLines[k].TranslateBasedOnDirection(k == 0 ? LSTD_RIGHT_NORMAL : LSTD_LEFT_NORMAL, f);
        lines[k + 1] = segments(shiftedLines[k]);
    }
    // Bars alike on every row are also what a neighbouring PDF417 shows when
    // its own start or stop pattern faces this one across a narrow quiet
    // zone; that is no linear code running on. The row is searched as far
    // out as the probe twice over, for the pattern and the gap before it.
    const int widest = MathUtils::round(7.5f * area.moduleSize);
    // One answer per probe line: -1 not searched yet, 0 no pattern, 1 pattern found. A line
    // belongs to two pairs, so its row is searched once at most.
    int neighbour[3] = {-1, -1, -1};
    auto facesPattern = [&](int k) {
        if (neighbour[k] < 0) {
            const VT_LineSegmentEnhanced probe = k == 0 ? line : shiftedLines[k - 1];
            const int reach = 2 * std::abs(probe.endPoint.x - probe.startPoint.x);
            const int x = probe.startPoint.x;
            int range[2];
            neighbour[k] = widest > 0 && CalcScanRowPDF417CodeCharacter(probe.startPoint.y, quietBefore ? x - reach : x,
                                                                        quietBefore ? x : x + reach, range, 255,
                                                                        widest) != CC_None;
        }
        return neighbour[k] == 1;
    };
    static const int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pair : kPairs) {
        const Segments& a = lines[pair[0]];
        const Segments& b = lines[pair[1]];
        // A line with this few segments shows no run of bars to compare, which is enough to accept
        // the zone.
        if (a.size() < 5 || b.size() < 5)
            return true;
        const int n = static_cast<int>(std::min(a.size(), b.size())) - 1;
        // The row searches run only for pairs that look alike, and both lines must face a pattern
        // to excuse the likeness.
        if (CalcOneDRatioRelationCloseRatioByProbeLine(a, b, n) > 0.64f &&
            !(facesPattern(pair[0]) && facesPattern(pair[1])))
            return false;
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
