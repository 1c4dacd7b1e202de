#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "classification/ConnectedComponentThin.h"
#include "classification/PDF417Classifier.h"
#include "oned/ShortStableSort.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

using Scanner = PDF417Classifier::StartAndStopPatternScanner;
using Slice = Scanner::PotentialPDF417StartAndReverseStopPatternSlice;
using Group = Scanner::PotentialPDF417StartAndReverseStopPatternSliceGroup;
using Runs = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

namespace {

const int PDF417_START_PATTERN_MODULE_LENGTH[8] = {8, 1, 1, 1, 1, 1, 1, 3};
const int PDF417_REVERSE_STOP_PATTERN_MODULE_LENGTH[9] = {1, 2, 1, 1, 1, 3, 1, 1, 7};
const VTPoint_<int> INVALID_POINT(INT_MIN, INT_MIN);

// The patterns sit at the start of a scan line.
constexpr int kScanLineRuns = 15;

int Tolerance(double m)
{
    return std::max(2, MathUtils::round(static_cast<float>(0.4 * m)));
}

// Points for a run of length l that should be k modules of m pixels wide,
// tol = Tolerance(m); a single module far too wide costs 30.
int ElementScore(int l, int k, double m, double f, int inRange, int tol)
{
    const int lo = std::max(k, static_cast<int>(std::floor(0.9 * m * k - tol)));
    const int hi = static_cast<int>(std::ceil(tol + f * m * k));
    if (l < lo)
        return 0;
    if (l <= hi)
        return inRange;
    return k == 1 && l >= static_cast<int>(2 * 1.1 * m + tol) ? -30 : 0;
}

// The points of count elements, length(i) pixels for modules[i] modules,
// inRange(k) for one of k modules in range. Scoring stops once the elements
// left could not lift the sum above pass: the sum is then pass or less.
template <typename Length, typename InRange>
int WindowScore(int count, const int* modules, double m, double f, int pass, Length length, InRange inRange)
{
    int open = 0;
    for (int i = 0; i < count; ++i)
        open += inRange(modules[i]);
    const int tol = Tolerance(m);
    int score = 0;
    for (int i = 0; i < count && score + open > pass; ++i) {
        const int points = inRange(modules[i]);
        open -= points;
        score += ElementScore(length(i), modules[i], m, f, points, tol);
    }
    return score;
}

// Penalty for uneven single-module bars or spaces of one trio.
int EvennessPenalty(int a, int b, int c, double m)
{
    const int largest = std::max(a, std::max(b, c));
    const int smallest = std::min(a, std::min(b, c));
    const int p = m > 3.0 ? 3 : 4, q = m > 3.0 ? 2 : 3;
    if (largest >= p * smallest)
        return 20;
    if (largest >= q * smallest)
        return 10;
    return 0;
}

std::vector<int> RunsByLength(const Runs& runs, int from, int to, int colour)
{
    std::vector<int> indices;
    indices.reserve(static_cast<std::size_t>(std::max(to - std::max(from, 0), 0)));
    for (int r = std::max(from, 0); r < to; ++r)
        if (runs[r].color == colour)
            indices.push_back(r);
    ShortStableSort(indices, 0, [&](int a, int b) { return runs[a].length > runs[b].length; });
    return indices;
}

int LengthBefore(const Runs& runs, int index)
{
    int sum = 0;
    for (int r = 0; r < index; ++r)
        sum += runs[r].length;
    return sum;
}

// Bar pixels of the line before the given length along it.
float InkBefore(const VT_BinaryImageProbeLine& line, float length)
{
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

VT_BinaryImageProbeLine Probe(VT_BinaryImageProbeLine::ParameterObject parameters, const VTPoint_<int>& start,
                              const VTPoint_<int>& end)
{
    parameters.start = start;
    parameters.end = end;
    return VT_BinaryImageProbeLine(parameters, 0);
}

VTPoint_<int> RelativePoint(const VT_Quad& quad, float a, float b)
{
    VTPoint_<int> p;
    quad.CalcPointFromRelativeCoord(a, b, p);
    return p;
}

Slice MakeSlice(int type, int assembled, int barStart, int barEnd, const VTPoint_<int>& outer,
                const VTPoint_<int>& inner, double m, int lineLength, int lineIndex, bool isEdgeLine)
{
    Slice slice;
    slice.type = type;
    slice.isBarAssembled = assembled;
    slice.barStart = barStart;
    slice.barEnd = barEnd;
    slice.outerPoint = outer;
    slice.innerPoint = inner;
    slice.moduleSize = static_cast<float>(m);
    slice.lineLength = lineLength;
    slice.lineIndex = lineIndex;
    slice.isEdgeLine = isEdgeLine;
    return slice;
}

}  // namespace

Scanner::StartAndStopPatternScanner(const VTMatrix* image, VT_Quad quad) : image(image), searchQuad(quad) {}

int Scanner::ScanMargin(int h)
{
    return h > 119 ? h / 30 : 3;
}

int Scanner::ScanLineCount(int h)
{
    const int margin = ScanMargin(h);
    if (2 * margin + 9 < h)
        return 5;
    return 2 * margin + 6 < h ? 4 : 3;
}

void Scanner::IdentifyPdf417StartPattern(const VT_BinaryImageProbeLine& line, int lineIndex, bool isEdgeLine,
                                         Slices& slices, const VT_BinaryImageProbeLine* auxiliaryLine)
{
    const Runs& runs = line.GetSegmentInfoVector();
    const int n = std::min(kScanLineRuns, static_cast<int>(runs.size()));
    const int lineLength = line.GetPixelLength();

    for (int w : RunsByLength(runs, 0, n - 7, 255)) {
        const Runs* source = &runs;
        int first = w;
        const float modules = static_cast<float>(runs[w].length) / 8.0f;
        if (auxiliaryLine && modules > 0.7f && modules < 2.0f) {
            // The auxiliary line may hold the pattern whole where the noisy
            // probe split it.
            const Runs& aux = auxiliaryLine->GetSegmentInfoVector();
            int sum = 0;
            for (int u = 0; u < static_cast<int>(aux.size()); ++u) {
                if (aux[u].startPixel == runs[w].startPixel) {
                    if (u + 7 < static_cast<int>(aux.size())) {
                        source = &aux;
                        first = u;
                    }
                    break;
                }
                sum += aux[u].length;
                if (sum > runs[w].startPosition)
                    break;
            }
        }
        const Runs& src = *source;
        double total = 0;
        for (int i = 0; i < 8; ++i)
            total += src[first + i].length;
        const double m = total / 17.0;
        int score = WindowScore(
            8, PDF417_START_PATTERN_MODULE_LENGTH, m, 1.1, 89, [&](int i) { return src[first + i].length; },
            [](int k) { return k > 3 ? 40 : 10; });
        if (score <= 89)
            continue;
        score -= EvennessPenalty(src[first + 2].length, src[first + 4].length, src[first + 6].length, m);
        score -= EvennessPenalty(src[first + 1].length, src[first + 3].length, src[first + 5].length, m);
        if (score <= 89)
            continue;
        const int barStart = LengthBefore(src, first);
        slices.push_back(MakeSlice(PDF417_START_PATTERN, 0, barStart, barStart + src[first].length,
                                   src[first].startPixel, src[first + 7].endPixel, m, lineLength, lineIndex,
                                   isEdgeLine));
    }

    // The wide bar broken into pieces: find the seven narrow elements first
    // and gather the bar from the runs before them.
    for (int f : RunsByLength(runs, 7, n, 0)) {
        double total = 0;
        for (int r = f - 6; r <= f; ++r)
            total += runs[r].length;
        const double m = total / 9.0;
        int score = WindowScore(
            7, PDF417_START_PATTERN_MODULE_LENGTH + 1, m, 1.1, 69, [&](int i) { return runs[f - 6 + i].length; },
            [](int k) { return k > 2 ? 30 : 10; });
        if (score <= 69)
            continue;
        score -= EvennessPenalty(runs[f - 5].length, runs[f - 3].length, runs[f - 1].length, m);
        score -= EvennessPenalty(runs[f - 6].length, runs[f - 4].length, runs[f - 2].length, m);
        if (score <= 69)
            continue;
        const float mf = static_cast<float>(m);
        const float tol = static_cast<float>(Tolerance(m));
        const int hi = static_cast<int>(std::ceil(tol + 8.0f * mf) * 1.1f);
        const int lo = std::max(8, static_cast<int>(std::floor(8.0f * mf - tol) * 0.9f));
        const int barEnd = LengthBefore(runs, f - 6);
        int sum = 0, gaps = 0;
        for (int t = f - 7; t >= 0; --t) {
            sum += runs[t].length;
            if (runs[t].color == 0) {
                gaps += runs[t].length;
                continue;
            }
            if (sum < lo || sum > hi || static_cast<float>(gaps) / static_cast<float>(sum) >= 0.55f)
                continue;
            slices.push_back(MakeSlice(PDF417_START_PATTERN, 1, barEnd - sum, barEnd, runs[f - 7].startPixel,
                                       runs[f].endPixel, m, lineLength, lineIndex, isEdgeLine));
        }
    }
}

void Scanner::IdentifyPdf417ReverseStopPattern(const VT_BinaryImageProbeLine& line, int lineIndex, bool isEdgeLine,
                                               Slices& slices)
{
    const Runs& runs = line.GetSegmentInfoVector();
    const int n = std::min(kScanLineRuns, static_cast<int>(runs.size()));
    for (int r : RunsByLength(runs, 8, n, 255)) {
        double total = 0;
        for (int i = r - 8; i <= r; ++i)
            total += runs[i].length;
        const double m = total / 18.0;
        if (runs[r - 3].length < 1.8 * m)
            continue;
        const int score = WindowScore(
            9, PDF417_REVERSE_STOP_PATTERN_MODULE_LENGTH, m, 1.15, 99, [&](int i) { return runs[r - 8 + i].length; },
            [](int k) { return k > 3 ? 40 : 10; });
        if (score <= 99)
            continue;
        const int barStart = LengthBefore(runs, r);
        slices.push_back(MakeSlice(PDF417_REVERSE_STOP_PATTERN, 0, barStart, barStart + runs[r].length,
                                   runs[r - 8].startPixel, runs[r].endPixel, m, line.GetPixelLength(), lineIndex,
                                   isEdgeLine));
    }
}

Group::PotentialPDF417StartAndReverseStopPatternSliceGroup(const Slices& slices, int index)
{
    const Slice& s = slices[index];
    members.push_back(index);
    meanBarStart = static_cast<float>(s.barStart) / static_cast<float>(s.lineLength);
    meanBarEnd = static_cast<float>(s.barEnd) / static_cast<float>(s.lineLength);
    isBarAssembled = s.isBarAssembled;
    type = s.type;
    minModuleSize = maxModuleSize = meanModuleSize = s.moduleSize;
    outerPointSum[0] = s.outerPoint.x;
    outerPointSum[1] = s.outerPoint.y;
    innerPointSum[0] = s.innerPoint.x;
    innerPointSum[1] = s.innerPoint.y;
}

void Group::AddMember(const Slices& slices, int index)
{
    const Slice& s = slices[index];
    const float c = static_cast<float>(members.size());
    const float length = static_cast<float>(s.lineLength);
    meanBarStart = (static_cast<float>(s.barStart) / length + meanBarStart * c) / (c + 1.0f);
    meanBarEnd = (static_cast<float>(s.barEnd) / length + meanBarEnd * c) / (c + 1.0f);
    if (s.isBarAssembled == 0)
        isBarAssembled = 0;
    minModuleSize = std::min(minModuleSize, s.moduleSize);
    maxModuleSize = std::max(maxModuleSize, s.moduleSize);
    outerPointSum[0] += s.outerPoint.x;
    outerPointSum[1] += s.outerPoint.y;
    innerPointSum[0] += s.innerPoint.x;
    innerPointSum[1] += s.innerPoint.y;
    meanModuleSize = (c * meanModuleSize + s.moduleSize) / (c + 1.0f);
    members.push_back(index);
}

bool Group::IsSameGroup(const Slices& slices, int index) const
{
    const Slice& s = slices[index];
    if (s.type != type || s.lineIndex == slices[members.back()].lineIndex)
        return false;
    const float tol = static_cast<float>(std::max(2, MathUtils::round(meanModuleSize)));
    const float length = static_cast<float>(s.lineLength);
    return std::fabs(static_cast<float>(s.barStart) - meanBarStart * length) <= tol &&
           std::fabs(static_cast<float>(s.barEnd) - meanBarEnd * length) <= tol;
}

bool Group::CompareGroupPriority::operator()(const Group& a, const Group& b) const
{
    if (a.members.size() != b.members.size())
        return a.members.size() > b.members.size();
    if (a.isBarAssembled != b.isBarAssembled)
        return a.isBarAssembled == 0;
    return a.meanBarStart < b.meanBarStart;
}

bool Group::CheckIsValidPDF417StartOrReverseStopPatternGroup(const VTMatrix& image, const VT_Quad& quad, bool,
                                                             const Slices& slices) const
{
    const size_t count = members.size();
    if (meanModuleSize > 2.0f) {
        if (count < 2)
            return false;
    } else if (count < 3) {
        if (count < 2 || !slices[members[0]].isEdgeLine || !slices[members[1]].isEdgeLine)
            return false;
    }
    if (isBarAssembled == 0)
        return true;

    // An assembled bar must be solid: few thin gaps along it ...
    VT_BinaryImageProbeLine::ParameterObject parameters(&image, INVALID_POINT, INVALID_POINT);
    const VT_LineSegmentEnhanced middle(RelativePoint(quad, meanBarStart, 0.5f), RelativePoint(quad, meanBarEnd, 0.5f));
    if (middle.GetPixelLength() < 21) {
        VT_BinaryImageProbeLine::ParameterObject along = parameters;
        along.firstSegmentColor = VBC_WHITE;
        along.probeMode = 0;
        along.maxRuns = 20;
        int gaps = 0;
        for (float b : {0.25f, 0.5f, 0.75f}) {
            const VT_BinaryImageProbeLine line =
                Probe(along, RelativePoint(quad, meanBarStart, b), RelativePoint(quad, meanBarEnd, b));
            const Runs& runs = line.GetSegmentInfoVector();
            for (size_t r = 1; r < runs.size(); r += 2)
                if (runs[r].length < 3 && IsConnectedComponentFromPointThin(image, runs[r].startPixel) && ++gaps >= 2)
                    return false;
        }
    }
    // ... and dark across the rows.
    VT_BinaryImageProbeLine::ParameterObject across = parameters;
    across.probeMode = 1;
    across.maxRuns = 30;
    int bad = 0;
    for (int t = 0; t < 10; ++t) {
        const float a = (static_cast<float>(10 - t) * meanBarStart + static_cast<float>(t + 1) * meanBarEnd) / 11.0f;
        const VT_BinaryImageProbeLine line = Probe(across, RelativePoint(quad, a, 0.0f), RelativePoint(quad, a, 1.0f));
        const float ratio = line.CalcWhitePixelRatio();
        const bool isBad = ratio < 0.0909f || (line.GetSegmentInfoVector().size() < 7 && ratio < 0.5f);
        if (isBad && ++bad >= 2)
            return false;
    }
    return true;
}

bool Scanner::CheckIsPatternValid(const std::vector<int>& members, TypeOfPDF417Pattern type,
                                  const VT_BinaryImageProbeLine::ParameterObject& parameters) const
{
    if (members.size() < 2)
        return false;
    VT_BinaryImageProbeLine::ParameterObject record = parameters;
    record.completeFirstSegment = true;
    const Slice& s = slices[members[0]];
    const Slice& t = slices[members[1]];
    const int d = std::min(static_cast<int>(s.outerPoint.DistanceTo(t.outerPoint)),
                           static_cast<int>(s.innerPoint.DistanceTo(t.innerPoint)));
    if (d < 2)
        return true;
    const int steps = d < 13 ? d / 2 : 5;
    const int div = d < 13 ? steps + 1 : 6;
    const float m = (s.moduleSize + t.moduleSize) / 2.0f;
    const bool start = type == PDF417_START_PATTERN;
    const float low = (start ? 6.0f : 5.0f) * m, high = (start ? 10.0f : 9.0f) * m;
    const float step[4] = {
        static_cast<float>(t.outerPoint.x - s.outerPoint.x) / div, static_cast<float>(t.outerPoint.y - s.outerPoint.y) / div,
        static_cast<float>(t.innerPoint.x - s.innerPoint.x) / div, static_cast<float>(t.innerPoint.y - s.innerPoint.y) / div};
    float pos[4] = {static_cast<float>(s.outerPoint.x), static_cast<float>(s.outerPoint.y),
                    static_cast<float>(s.innerPoint.x), static_cast<float>(s.innerPoint.y)};
    int counted = 0;
    for (int j = 1; j <= steps; ++j) {
        for (int i = 0; i < 4; ++i)
            pos[i] += step[i];
        const VTPoint_<int> from(static_cast<int>(pos[0]), static_cast<int>(pos[1]));
        const VTPoint_<int> to(static_cast<int>(pos[2]), static_cast<int>(pos[3]));
        const VT_BinaryImageProbeLine line = Probe(record, from, to);
        const Runs& runs = line.GetSegmentInfoVector();
        float w = -1.0f, e = -1.0f;
        if (start) {
            for (const auto& run : runs)
                if (run.color == 255 && static_cast<float>(run.length) > 3.0f * m) {
                    w = static_cast<float>(run.length);
                    e = static_cast<float>(run.startPixel.DistanceTo(line.startPoint));
                    break;
                }
        } else {
            for (int r = static_cast<int>(runs.size()) - 1; r >= 1; --r)
                if (runs[r].color == 255 && static_cast<float>(runs[r].length) > 3.0f * m) {
                    w = static_cast<float>(runs[r].length);
                    e = static_cast<float>(runs[r].endPixel.DistanceTo(line.endPoint));
                    break;
                }
        }
        if (w >= low && w <= high && e >= 0.0f && e <= 2.0f * m)
            ++counted;
    }
    return counted >= div / 2;
}

void Scanner::GroupSlices(size_t firstSlice)
{
    for (size_t s = firstSlice; s < slices.size(); ++s) {
        const int index = static_cast<int>(s);
        auto group = std::find_if(sliceGroups.begin(), sliceGroups.end(),
                                  [&](const Group& g) { return g.IsSameGroup(slices, index); });
        if (group != sliceGroups.end())
            group->AddMember(slices, index);
        else
            sliceGroups.emplace_back(slices, index);
    }
    std::stable_sort(sliceGroups.begin(), sliceGroups.end(), Group::CompareGroupPriority());
}

bool Scanner::ScanForPattern(bool useExtraLines, bool, bool, bool reversed, bool& scanModePending,
                             bool& plainProbing, ExtendedPDF417PatternInfo& info)
{
    if (!image)
        return false;
    const int h = static_cast<int>(searchQuad.GetEdge(3).GetRealLength());
    if (h <= 0)
        return false;
    const int margin = ScanMargin(h);
    const int lineCount = ScanLineCount(h);
    const float fStart = static_cast<float>(margin) / static_cast<float>(h);
    const float fStep = (1.0f - 2.0f * fStart) / static_cast<float>(lineCount - 1);

    VTPoint_<int> starts[5] = {INVALID_POINT, INVALID_POINT, INVALID_POINT, INVALID_POINT, INVALID_POINT};
    VTPoint_<int> ends[5] = {INVALID_POINT, INVALID_POINT, INVALID_POINT, INVALID_POINT, INVALID_POINT};
    VT_LineSegment edge;
    searchQuad.GetTranslatedEdge(VQEI_EDGE_0, VQETD_INWARD, margin, edge);
    starts[0] = edge.startPoint;
    ends[0] = edge.endPoint;
    searchQuad.GetTranslatedEdge(VQEI_EDGE_2, VQETD_INWARD, margin, edge);
    starts[4] = edge.endPoint;
    ends[4] = edge.startPoint;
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
        if (k == middleSlot && !plainProbing && !middleProbe.empty())
            probeLines.push_back(std::move(middleProbe.front()));
        else
            probeLines.push_back(Probe(record, starts[k], ends[k]));
        const int index = static_cast<int>(probeLines.size()) - 1;
        if (k == middleSlot)
            middleLine = index;
        VT_BinaryImageProbeLine& line = probeLines.back();
        if (line.GetSegmentInfoVector().size() < 8) {
            // Lengthen a short line once by its own length.
            const VTPoint_<int> s = line.startPoint, e = line.endPoint;
            const int dx = e.x - s.x, dy = e.y - s.y;
            bool ok = false;
            VTPoint_<int> target;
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
        if (group.members.size() == 2 &&
            !CheckIsPatternValid(group.members, static_cast<TypeOfPDF417Pattern>(group.type), record))
            continue;
        const int m = middleLine >= 0 ? probeLines[middleLine].GetPixelLength() : 0;
        info.type = group.type;
        info.barStart = static_cast<int>(group.meanBarStart * static_cast<float>(m));
        info.barEnd = static_cast<int>(static_cast<float>(m) * group.meanBarEnd);
        // A start pattern's wide bar is its outer element, a stop pattern's
        // lies 11 modules in; bars farther out belong to the rows, and the
        // pattern is a codeword that only looks like one.
        info.endsRows = std::any_of(group.members.begin(), group.members.end(), [&](int member) {
            const Slice& slice = slices[member];
            const float reach = slice.type == PDF417_REVERSE_STOP_PATTERN ? 11.0f * slice.moduleSize : 0.0f;
            return InkBefore(probeLines[slice.lineIndex], static_cast<float>(slice.barStart) - reach) <=
                   2.0f * slice.moduleSize;
        });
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
    const float a = 0.5f * static_cast<float>(r.barStart + r.barEnd) / static_cast<float>(length);
    const VT_BinaryImageProbeLine::ParameterObject plain(image, INVALID_POINT, INVALID_POINT);
    const VT_BinaryImageProbeLine line = Probe(plain, RelativePoint(rows, a, 0.0f), RelativePoint(rows, a, 1.0f));
    const auto& runs = line.GetSegmentInfoVector();
    for (std::size_t k = 1; k + 1 < runs.size(); ++k)
        if (runs[k].color == 0 && static_cast<float>(runs[k].length) > 4.0f * r.meanModuleSize)
            return false;
    return true;
}

VT_BinaryImageProbeLine PDF417Classifier::DetermineScanMode(const VTMatrix* image, const VTPoint_<int>& start,
                                                            const VTPoint_<int>& end, bool& plainProbing)
{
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
    if (n == 0 || sorted[static_cast<size_t>(0.2 * n)].length >= 15 || !(static_cast<float>(v) > 0.05f * n) || v <= 2)
        return line;
    int thin = 0;
    for (const auto& pixel : noise)
        if (IsConnectedComponentFromPointThin(*image, pixel.pixel))
            ++thin;
    if (thin >= static_cast<int>(std::ceil(0.8f * static_cast<float>(v)))) {
        plainProbing = true;
    } else if (!plainProbing && thin > 0) {
        // Tiny modules are better read without the anti-noise bridging.
        VT_BinaryImageProbeLine::ParameterObject plain(image, start, end);
        plain.maxRuns = kScanLineRuns;
        const VT_BinaryImageProbeLine forward(plain, 0);
        const VT_BinaryImageProbeLine backward = Probe(plain, end, start);
        Scanner::Slices found;
        StartAndStopPatternScanner::IdentifyPdf417StartPattern(forward, 0, false, found, nullptr);
        StartAndStopPatternScanner::IdentifyPdf417ReverseStopPattern(forward, 0, false, found);
        StartAndStopPatternScanner::IdentifyPdf417StartPattern(backward, 1, false, found, nullptr);
        StartAndStopPatternScanner::IdentifyPdf417ReverseStopPattern(backward, 1, false, found);
        for (const Slice& slice : found)
            if (slice.isBarAssembled == 0 && slice.moduleSize < 2.0f)
                plainProbing = true;
    }
    return line;
}

}  // namespace kjq
}  // namespace veltrosan
