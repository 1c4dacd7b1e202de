/*
 * Lays up to five scan lines across the search quadrilateral, collects the pattern slices found on
 * them and reports the first slice group that passes the checks. ScanForPattern drives this: it
 * settles the probing mode once through DetermineScanMode, fills probeLines and slices, has them
 * grouped, and may add four more lines when the first group has a single member. Slices refer to
 * their line by its index in probeLines, so that list must keep its order while slices are in use.
 * WideBarUnbroken is a separate check on a finished result, made along the wide bar.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "classification/ConnectedComponentThin.h"
#include "classification/PDF417Classifier.h"
#include "classification/StartAndStopPatternProbes.h"

namespace veltrosan {
namespace kjq {

namespace {

// Bar pixels of the line before the given length along it.
float InkBefore(const VT_BinaryImageProbeLine& line, float length)
{
    // The run that crosses the limit counts only up to it, and a length of zero or less gives 0.
    float ink = 0.0f, at = 0.0f;
    for (const auto& run : line.GetSegmentInfoVector()) {
        if (at >= length)
            break;
        if (run.color == 255)
            ink += std::min(static_cast<float>(run.length), length - at);
        at += static_cast<float>(run.length);
    }
    return ink;
}

}  // namespace

Scanner::StartAndStopPatternScanner(const VTMatrix* image, VT_Quad quad) : image(image), searchQuad(quad) {}

int Scanner::ScanMargin(int h)
{
    // The step is at 120, where h / 30 first exceeds 3.
    return h > 119 ? h / 30 : 3;
}

int Scanner::ScanLineCount(int h)
{
    const int margin = ScanMargin(h);
    // Under a margin of 3, heights from 16 get five lines, 13 to 15 get four and smaller ones
    // three, so that lines do not crowd together.
    if (2 * margin + 9 < h)
        return 5;
    return 2 * margin + 6 < h ? 4 : 3;
}

bool Scanner::ScanForPattern(bool useExtraLines, bool, bool, bool reversed, bool& scanModePending,
                             bool& plainProbing, ExtendedPDF417PatternInfo& info)
{
    // Info is written only on the way to returning true; after false it holds what the caller put
    // there.
    if (!image)
        return false;
    const int h = static_cast<int>(searchQuad.GetEdge(3).GetRealLength());
    if (h <= 0)
        return false;
    const int margin = ScanMargin(h);
    const int lineCount = ScanLineCount(h);
    // For h = 300 the margin is 10 and there are five lines: fStart is 0.033, fStep 0.233, and the
    // interior lines lie at about 0.27, 0.5 and 0.73.
    const float fStart = static_cast<float>(margin) / static_cast<float>(h);
    const float fStep = (1.0f - 2.0f * fStart) / static_cast<float>(lineCount - 1);

    // Slots run from edge 0 to edge 2. Those that a smaller line count leaves unused stay invalid,
    // and the probing loop passes over them.
    VTPoint_<int> starts[5] = {INVALID_POINT, INVALID_POINT, INVALID_POINT, INVALID_POINT, INVALID_POINT};
    VTPoint_<int> ends[5] = {INVALID_POINT, INVALID_POINT, INVALID_POINT, INVALID_POINT, INVALID_POINT};
    VT_LineSegment edge;
    searchQuad.GetTranslatedEdge(VQEI_EDGE_0, VQETD_INWARD, margin, edge);
    starts[0] = edge.startPoint;
    ends[0] = edge.endPoint;
    searchQuad.GetTranslatedEdge(VQEI_EDGE_2, VQETD_INWARD, margin, edge);
    // Edge 2 runs the opposite way to edge 0, so its ends are swapped to make all scan lines run
    // in the same direction.
    starts[4] = edge.endPoint;
    ends[4] = edge.startPoint;
    // Row lineCount - 3 names the slots of the interior lines; four lines use 1 and 3 and leave 2
    // empty.
    static const int kInterior[3][3] = {{2, -1, -1}, {1, 3, -1}, {1, 2, 3}};
    for (int i = 0; i < 3; ++i) {
        const int slot = kInterior[lineCount - 3][i];
        if (slot < 0)
            break;
        const float b = fStart + static_cast<float>(i + 1) * fStep;
        starts[slot] = RelativePoint(searchQuad, 0.0f, b);
        ends[slot] = RelativePoint(searchQuad, 1.0f, b);
    }
    const int middleSlot = lineCount == 4 ? 3 : 2;

    VT_BinaryImageProbeLine::ParameterObject record(image, INVALID_POINT, INVALID_POINT);
    record.maxRuns = kScanLineRuns;
    std::vector<VT_BinaryImageProbeLine> middleProbe;
    // This has to come before probeMode is set, because DetermineScanMode may switch plainProbing
    // on. Both flags belong to the caller, so later scans keep the decision.
    if (scanModePending) {
        middleProbe.push_back(
            PDF417Classifier::DetermineScanMode(image, starts[middleSlot], ends[middleSlot], plainProbing));
        scanModePending = false;
    }
    record.probeMode = plainProbing ? 0 : 1;

    int middleLine = -1;
    // The five scan lines and the four extra ones.
    probeLines.reserve(probeLines.size() + 9);
    for (int k = 0; k < 5; ++k) {
        if (starts[k] == INVALID_POINT)
            continue;
        // The line from the mode decision can stand in for the middle one only while plain probing
        // is off; otherwise the middle is probed again in mode 0.
        if (k == middleSlot && !plainProbing && !middleProbe.empty())
            probeLines.push_back(std::move(middleProbe.front()));
        else
            probeLines.push_back(Probe(record, starts[k], ends[k]));
        // Empty slots get no entry, so this index can differ from slot k.
        const int index = static_cast<int>(probeLines.size()) - 1;
        if (k == middleSlot)
            middleLine = index;
        VT_BinaryImageProbeLine& line = probeLines.back();
        // The start pattern has eight elements, so fewer runs cannot hold it.
        if (line.GetSegmentInfoVector().size() < 8) {
            // Lengthen a short line once by its own length.
            const VTPoint_<int> s = line.startPoint, e = line.endPoint;
            const int dx = e.x - s.x, dy = e.y - s.y;
            bool ok = false;
            VTPoint_<int> target;
            // The longer axis is extended and clamped to the image, and the other coordinate is
            // computed from the line. The start point stays, so positions are still measured from
            // the same place.
            if (std::abs(dx) < std::abs(dy)) {
                target.y = std::min(std::max(e.y + dy, 0), image->rows() - 1);
                target.x = static_cast<int>(line.CalcX(target.y, ok));
            } else {
                target.x = std::min(std::max(e.x + dx, 0), image->cols() - 1);
                target.y = static_cast<int>(line.CalcY(target.x, ok));
            }
            if (ok)
                line = Probe(record, s, target);
        }
        std::vector<VT_BinaryImageProbeLine> auxiliary;
        // The plain probe comes after any lengthening and uses the line's final end points, so
        // that start pixels can be compared between the two.
        if (!plainProbing) {
            VT_BinaryImageProbeLine::ParameterObject plain = record;
            plain.probeMode = 0;
            auxiliary.push_back(Probe(plain, line.startPoint, line.endPoint));
        }
        const bool isEdgeLine = k == 0 || k == 4;
        IdentifyPdf417StartPattern(line, index, isEdgeLine, slices, auxiliary.empty() ? nullptr : &auxiliary.front());
        IdentifyPdf417ReverseStopPattern(line, index, isEdgeLine, slices);
    }
    GroupSlices(0);

    if (useExtraLines && !sliceGroups.empty() && sliceGroups.front().members.size() == 1) {
        // One line saw a pattern: look again on four lines beside it.
        const int c = slices[sliceGroups.front().members.front()].lineIndex;
        int used = 0;
        for (int u = 1; u <= c; ++u) {
            const bool skipped = (lineCount == 3 && (u == 1 || u == 3)) || (lineCount == 4 && u == 2);
            if (!skipped)
                ++used;
        }
        const float base = fStart + static_cast<float>(used) * fStep;
        const size_t firstNew = slices.size();
        for (float offset : {4.0f, 5.0f, 7.0f, 8.0f}) {
            // Positions past the end wrap round: a base of 0.5 gives 0.83, 0.92, 0.08 and 0.17.
            float b = base + offset / 12.0f;
            while (b > 1.0f)
                b -= 1.0f;
            probeLines.push_back(Probe(record, RelativePoint(searchQuad, 0.0f, b), RelativePoint(searchQuad, 1.0f, b)));
            const int index = static_cast<int>(probeLines.size()) - 1;
            IdentifyPdf417StartPattern(probeLines.back(), index, false, slices, nullptr);
            IdentifyPdf417ReverseStopPattern(probeLines.back(), index, false, slices);
        }
        GroupSlices(firstNew);
    }

    const VTPoint_<int>& q0 = searchQuad.GetVertex(0);
    // Groups are tried in order and the first that passes ends the search, even if a later one
    // would score higher.
    for (const Group& group : sliceGroups) {
        if (!group.CheckIsValidPDF417StartOrReverseStopPatternGroup(*image, searchQuad, false, slices))
            continue;
        int minD = INT_MAX, maxD = INT_MIN;
        for (int member : group.members) {
            const int d = static_cast<int>(probeLines[slices[member].lineIndex].startPoint.DistanceTo(q0));
            minD = std::min(minD, d);
            maxD = std::max(maxD, d);
        }
        const int score = h > 0 ? (maxD - minD) * 100 / h : 100;
        // Two lines agree by chance more easily than three, so pairs must pass a further check.
        if (group.members.size() == 2 &&
            !CheckIsPatternValid(group.members, static_cast<TypeOfPDF417Pattern>(group.type), record))
            continue;
        const int m = middleLine >= 0 ? probeLines[middleLine].GetPixelLength() : 0;
        // The group's mean bar limits are fractions of a line; here they become pixels on the
        // middle line.
        info.type = group.type;
        info.barStart = static_cast<int>(group.meanBarStart * static_cast<float>(m));
        info.barEnd = static_cast<int>(static_cast<float>(m) * group.meanBarEnd);
        // A start pattern's wide bar is its outer element, a stop pattern's
        // lies 11 modules in; bars farther out belong to the rows, and the
        // pattern is a codeword that only looks like one.
        info.endsRows = std::any_of(group.members.begin(), group.members.end(), [&](int member) {
            // For a reverse stop slice with barStart 120 and module size 4, the 76 pixels before
            // the pattern may hold at most 8 bar pixels. One such member is enough.
            const Slice& slice = slices[member];
            const float reach = slice.type == PDF417_REVERSE_STOP_PATTERN ? 11.0f * slice.moduleSize : 0.0f;
            return InkBefore(probeLines[slice.lineIndex], static_cast<float>(slice.barStart) - reach) <=
                   2.0f * slice.moduleSize;
        });
        // Positions are mirrored for a line read from the other end: with m = 200, 10 and 42
        // become 189 and 157, so barStart is then the larger.
        if (reversed) {
            info.barStart = m - 1 - info.barStart;
            info.barEnd = m - 1 - info.barEnd;
        }
        info.minModuleSize = group.minModuleSize;
        info.maxModuleSize = group.maxModuleSize;
        info.meanModuleSize = group.meanModuleSize;
        const double n = static_cast<double>(group.members.size());
        info.outerPoint = VTPoint_<int>(static_cast<int>(group.outerPointSum[0] / n + 0.5),
                                        static_cast<int>(group.outerPointSum[1] / n + 0.5));
        info.innerPoint = VTPoint_<int>(static_cast<int>(group.innerPointSum[0] / n + 0.5),
                                        static_cast<int>(group.innerPointSum[1] / n + 0.5));
        // A start pattern met in forward reading means an upright symbol, a reverse stop pattern a
        // symbol turned by half; a reversed scan swaps the two.
        info.isRotated = group.type == PDF417_START_PATTERN ? reversed : !reversed;
        info.score = score;
        return true;
    }
    return false;
}

bool Scanner::WideBarUnbroken(const VTMatrix* image, const VT_Quad& rows, const ExtendedPDF417PatternInfo& r)
{
    const int length = VT_LineSegmentEnhanced(RelativePoint(rows, 0.0f, 0.5f), RelativePoint(rows, 1.0f, 0.5f))
                           .GetPixelLength();
    if (length <= 0)
        return false;
    // Taking the middle of the bar works whichever of barStart and barEnd is larger. Both must be
    // in pixels of a line across the middle of rows, as length is.
    const float a = 0.5f * static_cast<float>(r.barStart + r.barEnd) / static_cast<float>(length);
    const VT_BinaryImageProbeLine::ParameterObject plain(image, INVALID_POINT, INVALID_POINT);
    const VT_BinaryImageProbeLine line = Probe(plain, RelativePoint(rows, a, 0.0f), RelativePoint(rows, a, 1.0f));
    const auto& runs = line.GetSegmentInfoVector();
    // The first and last runs are left out, so space above or below the bar does not count. At a
    // module size of 3 a gap of 12 pixels passes and one of 13 fails.
    for (std::size_t k = 1; k + 1 < runs.size(); ++k)
        if (runs[k].color == 0 && static_cast<float>(runs[k].length) > 4.0f * r.meanModuleSize)
            return false;
    return true;
}

VT_BinaryImageProbeLine PDF417Classifier::DetermineScanMode(const VTMatrix* image, const VTPoint_<int>& start,
                                                            const VTPoint_<int>& end, bool& plainProbing)
{
    // The line probed here is returned on every path for the caller to reuse, and plainProbing is
    // only ever switched on, never off.
    VT_BinaryImageProbeLine::ParameterObject parameters(image, start, end);
    parameters.probeMode = 2;
    parameters.maxRuns = 200;
    VT_BinaryImageProbeLine line(parameters, 0);
    if (!image)
        return line;
    const Runs& sorted = line.GetSortedSegmentInfoVector();
    const int n = static_cast<int>(sorted.size());
    const auto& noise = line.GetNoisePixelInfoVector();
    const int v = static_cast<int>(noise.size());
    // The mode stays as it is unless there are at least three noise pixels and more than one per
    // twenty runs: 100 runs need 6.
    if (n == 0 || sorted[static_cast<size_t>(0.2 * n)].length >= 15 || !(static_cast<float>(v) > 0.05f * n) || v <= 2)
        return line;
    int thin = 0;
    for (const auto& pixel : noise)
        if (IsConnectedComponentFromPointThin(*image, pixel.pixel))
            ++thin;
    // With 6 noise pixels, 5 must be thin to decide for plain probing at once.
    if (thin >= static_cast<int>(std::ceil(0.8f * static_cast<float>(v)))) {
        plainProbing = true;
    } else if (!plainProbing && thin > 0) {
        // Tiny modules are better read without the anti-noise bridging.
        VT_BinaryImageProbeLine::ParameterObject plain(image, start, end);
        plain.maxRuns = kScanLineRuns;
        const VT_BinaryImageProbeLine forward(plain, 0);
        // The identifiers look only at the first runs of a line, so the far end needs a line of
        // its own, read backwards.
        const VT_BinaryImageProbeLine backward = Probe(plain, end, start);
        Scanner::Slices found;
        StartAndStopPatternScanner::IdentifyPdf417StartPattern(forward, 0, false, found, nullptr);
        StartAndStopPatternScanner::IdentifyPdf417ReverseStopPattern(forward, 0, false, found);
        StartAndStopPatternScanner::IdentifyPdf417StartPattern(backward, 1, false, found, nullptr);
        StartAndStopPatternScanner::IdentifyPdf417ReverseStopPattern(backward, 1, false, found);
        // Slices with an assembled bar are no proof here; a whole bar with modules under two
        // pixels is needed.
        for (const Slice& slice : found)
            if (slice.isBarAssembled == 0 && slice.moduleSize < 2.0f)
                plainProbing = true;
    }
    return line;
}

}  // namespace kjq
}  // namespace veltrosan
