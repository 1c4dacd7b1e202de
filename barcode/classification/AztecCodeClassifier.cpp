#include "classification/AztecCodeClassifier.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "classification/ConstraintLines.h"
#include "classification/QuadProbeLines.h"
#include "classification/SliceGroupMembers.h"
#include "falvex/ProbeLineFeature.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

using namespace quadprobe;
using Slice = AztecCodeClassifier::PotentialAztecCodeFinderPatternSlice;
using Group = AztecCodeClassifier::PotentialAztecCodeFinderPatternSliceGroup;
using Runs = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

namespace {

// The accepted run lengths for single modules of m pixels.
struct ModuleRange {
    explicit ModuleRange(float m)
        : t(std::max(3.0f, 0.2f * m)), hi(MathUtils::round(m + t)), lo(std::max(1, MathUtils::round(m - t)))
    {
    }
    bool Holds(int length) const { return lo <= length && length <= hi; }

    float t;
    int hi;
    int lo;
};

// A line across the zone at b = t (edge 3 to edge 1) or a = t (edge 0 to
// edge 2).
VT_LineSegmentEnhanced ZoneLine(const VT_Quad& zone, bool horizontal, float t)
{
    return horizontal ? VT_LineSegmentEnhanced(FramePoint(zone, 0.0f, t), FramePoint(zone, 1.0f, t))
                      : VT_LineSegmentEnhanced(FramePoint(zone, t, 0.0f), FramePoint(zone, t, 1.0f));
}

// That line moved sideways by offset.
VT_LineSegmentEnhanced ShiftedZoneLine(const VT_Quad& zone, bool horizontal, const VT_LineSegmentEnhanced& base,
                                       int offset)
{
    VT_LineSegmentEnhanced line = base;
    if (horizontal)
        TranslateLineWithinTwoConstraintLines(line, zone.GetEdge(3), zone.GetEdge(1), LSTD_RIGHT_NORMAL, offset);
    else
        TranslateLineWithinTwoConstraintLines(line, zone.GetEdge(0), zone.GetEdge(2), LSTD_RIGHT_NORMAL, offset);
    return line;
}

int LinePosition(const VT_Quad& zone, bool horizontal, const VT_LineSegmentEnhanced& line)
{
    return horizontal ? PositionAlongEdge3(zone, line) : PositionAlongEdge0(zone, line);
}

// Probes the segment from frame point (a0, b0) to (a1, b1) whole and judges it.
int FeatureType(const VTMatrix& image, const VT_Quad& zone, unsigned mode, float a0, float b0, float a1, float b1)
{
    const VT_LineSegmentEnhanced line(FramePoint(zone, a0, b0), FramePoint(zone, a1, b1));
    ProbeLineFeatureInfo info;
    GetProbeLineFeatureType(Probe(&image, line, mode, VBC_ANY), info, false);
    return info.type;
}

// The eye's quad a contour locator carried out to the symbol: set when its
// four corners are apart and differ from the zone's own.
bool EyeQuadIsSet(const KJQ_CodeArea& zone)
{
    const VTPoint_<int>* c = zone.aztecCorners;
    const VTPoint_<int>* v = zone.GetVertices();
    bool differs = false;
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int>& next = c[(k + 1) % 4];
        if (std::abs(next.x - c[k].x) + std::abs(next.y - c[k].y) < 8)
            return false;
        differs = differs || c[k].x != v[k].x || c[k].y != v[k].y;
    }
    return differs;
}

// Where the dark ring k modules from the eye's centre crosses the slice's
// line before (or after) its window: the middle of that run in 1/10000 of
// the line, -1 when the line has no such run. The rings are one module
// wide, so the run lies k - (window's half + 1) runs beyond the window.
int RingRunMiddle(const std::vector<VT_BinaryImageProbeLine>& lines, const Slice& s, int k, bool before)
{
    const VT_BinaryImageProbeLine& line = lines[static_cast<size_t>(s.lineIndex)];
    const Runs& runs = line.GetSegmentInfoVector();
    const int beyond = k - (s.moduleCount + 1) / 2;
    const int index = before ? s.firstSegment - 1 - beyond : s.endSegment + beyond;
    const int pixels = line.GetPixelLength();
    if (index < 0 || index >= static_cast<int>(runs.size()) || pixels <= 0)
        return -1;
    const VT_BinaryImageProbeLine::SegmentInfo& run = runs[static_cast<size_t>(index)];
    return (2 * run.startPosition + run.length) * 5000 / pixels;
}

}  // namespace

Slice::PotentialAztecCodeFinderPatternSlice(StatusOfAztecCodeFinderPatternProbeLine status, bool isHorizontal,
                                            int linePosition, const VT_BinaryImageProbeLine& line, int lineIndex,
                                            int firstSegment, int endSegment, int score)
    : status(status),
      isHorizontal(isHorizontal),
      linePosition(linePosition),
      moduleCount(status == AZTEC_FULL_RANGE ? 11 : 7),
      lineIndex(lineIndex),
      firstSegment(firstSegment),
      endSegment(endSegment),
      score(score)
{
    const Runs& runs = line.GetSegmentInfoVector();
    const int n = static_cast<int>(runs.size());
    const int first = std::max(0, firstSegment - 2), end = std::min(n, endSegment + 2);
    spanRunCount = end - first;
    const int outer[4] = {first, first + 1, end - 2, end - 1};
    for (int k = 0; k < 4; ++k)
        outerRunLengths[k] = runs[static_cast<size_t>(outer[k])].length;
    MeasureRunWindow(line, firstSegment, endSegment, patternLength, startPosition, centerPosition);
    moduleSize = static_cast<float>(patternLength) / static_cast<float>(moduleCount);
}

AztecCodeClassifier::AztecCodeClassifier(VTMatrix* image, const KJQ_CodeArea& zone) : SingleFormatClassifier(image, zone)
{
    locationPattern.moduleSize = zone.aztecModuleSize;
    locationPattern.centerX = zone.aztecCentre[0];
    locationPattern.centerY = zone.aztecCentre[1];
    std::copy(zone.aztecCorners, zone.aztecCorners + 4, locationPattern.vertices);
    locationPattern.score = zone.aztecValue;
    locationPattern.patternType = zone.aztecState;
    if ((zone.formatContainer.locatedType & LBF_AZTEC) == 0)
        locationPattern.patternType = AZTEC_NONE;
}

bool AztecCodeClassifier::IdentifyAztecCodeFinderPatternSlice(const VT_BinaryImageProbeLine& line, int lineIndex,
                                                              bool isHorizontal, int linePosition, Slices& slices,
                                                              bool checkOuterRuns)
{
    const Runs& runs = line.GetSegmentInfoVector();
    const int n = static_cast<int>(runs.size());
    if (n < 5)
        return false;
    const size_t before = slices.size();
    auto L = [&](int k) { return runs[static_cast<size_t>(k)].length; };
    for (int s = 0; s + 4 < n; s += 2) {
        if (!(L(s) < L(s + 2)))
            continue;
        const float m = static_cast<float>(L(s) + L(s + 1) + L(s + 2) + L(s + 3) + L(s + 4)) / 7.0f;
        const ModuleRange single(m);
        const float t = single.t;
        int score = 0;
        if (single.Holds(L(s)) && single.Holds(L(s + 1)) && single.Holds(L(s + 3)) && single.Holds(L(s + 4))) {
            const float off = std::fabs(L(s + 1) - m) + std::fabs(L(s) - m) + std::fabs(L(s + 3) - m) +
                              std::fabs(L(s + 4) - m);
            score = static_cast<int>(100.0f * (1.0f - off / (4.0f * t)));
        } else {
            const int hi2 = MathUtils::round(2.0f * m + t);
            const int lo2 = std::max(2, MathUtils::round(2.0f * m - t));
            const int before2 = L(s) + L(s + 1), after2 = L(s + 3) + L(s + 4);
            if (!(lo2 <= before2 && before2 <= hi2 && lo2 <= after2 && after2 <= hi2))
                continue;
            const float off = std::fabs(after2 - 2.0f * m) + std::fabs(before2 - 2.0f * m);
            score = static_cast<int>(80.0f * (1.0f - off / (4.0f * t)));
        }
        const bool fullRange = checkOuterRuns && s >= 2 && s + 6 < n && single.Holds(L(s - 2)) &&
                               single.Holds(L(s - 1)) && single.Holds(L(s + 5)) && single.Holds(L(s + 6));
        if (fullRange)
            slices.emplace_back(AZTEC_FULL_RANGE, isHorizontal, linePosition, line, lineIndex, s - 2, s + 7, score);
        else
            slices.emplace_back(AZTEC_COMPACT, isHorizontal, linePosition, line, lineIndex, s, s + 5, score);
    }
    return slices.size() > before;
}

Group::PotentialAztecCodeFinderPatternSliceGroup(const Slices& slices, int index)
    : firstLinePosition(slices[static_cast<size_t>(index)].linePosition),
      meanCenterPosition(slices[static_cast<size_t>(index)].centerPosition),
      meanModuleSize(slices[static_cast<size_t>(index)].moduleSize),
      status(slices[static_cast<size_t>(index)].status),
      totalScore(slices[static_cast<size_t>(index)].score)
{
    // Room for the few rows a group gathers in the one allocation its first
    // member needs.
    horizontalMembers.reserve(4);
    horizontalMembers.push_back(index);
}

bool Group::IsSameGroup(const Slices& slices, int sliceIndex, int horizontalLength, int verticalLength) const
{
    const Slice& s = slices[static_cast<size_t>(sliceIndex)];
    const Slice& first = slices[static_cast<size_t>(horizontalMembers.front())];
    const Slice& last = slices[static_cast<size_t>(horizontalMembers.back())];
    const float g = meanModuleSize;
    if (s.isHorizontal)
        return FitsParallelMembers(s, first, last, meanCenterPosition, g, s.moduleCount, horizontalLength,
                                   verticalLength);
    if (!verticalMembers.empty() && s.lineIndex == slices[static_cast<size_t>(verticalMembers.back())].lineIndex)
        return false;
    const float length = static_cast<float>(s.patternLength);
    if (length < 0.5f * s.moduleCount * g || length > 2.0f * s.moduleCount * g)
        return false;
    const float f = 20000.0f * s.moduleSize / verticalLength;
    return static_cast<float>(std::abs(s.centerPosition - first.linePosition)) <= f &&
           static_cast<float>(std::abs(s.centerPosition - last.linePosition)) <= f;
}

void Group::AddMember(const Slices& slices, int sliceIndex)
{
    const Slice& s = slices[static_cast<size_t>(sliceIndex)];
    totalScore += s.score;
    if (!s.isHorizontal) {
        verticalMembers.push_back(sliceIndex);
        return;
    }
    const int n = InsertByLinePosition(horizontalMembers, slices, sliceIndex, firstLinePosition);
    meanCenterPosition = (meanCenterPosition * n + s.centerPosition) / (n + 1);
    meanModuleSize = (static_cast<float>(n) * meanModuleSize + s.moduleSize) / static_cast<float>(n + 1);
    status = std::min(status, s.status);
}

void Group::CheckIsFullRange(const Slices& slices)
{
    if (horizontalMembers.size() < 2)
        return;
    float moduleSum = 0.0f;
    int outer[4] = {0, 0, 0, 0};  // first, second, last but one, last copied run
    for (int k : horizontalMembers) {
        const Slice& s = slices[static_cast<size_t>(k)];
        if (s.spanRunCount < 9)
            return;
        moduleSum += s.moduleSize;
        for (int j = 0; j < 4; ++j)
            outer[j] += s.outerRunLengths[j];
    }
    const int count = static_cast<int>(horizontalMembers.size());
    const ModuleRange range(moduleSum / static_cast<float>(count));
    for (int sum : outer)
        if (!range.Holds(sum / count))
            return;
    status = AZTEC_FULL_RANGE;
}

bool Group::operator<(const PotentialAztecCodeFinderPatternSliceGroup& other) const
{
    return status < other.status || (status == other.status && totalScore > other.totalScore);
}

bool Group::CheckIsValidPattern(const VTMatrix& image, const VT_Quad& zone,
                                std::vector<VT_BinaryImageProbeLine>& probeLines, Slices& slices,
                                AztecLocationPattern& out)
{
    bool full = status == AZTEC_FULL_RANGE;
    const int minH = std::min(zone.GetEdge(0).GetPixelLength(), zone.GetEdge(2).GetPixelLength());
    const int minV = std::min(zone.GetEdge(1).GetPixelLength(), zone.GetEdge(3).GetPixelLength());
    const unsigned mode = meanModuleSize > 3.0f ? 1 : 0;
    auto probeAndFind = [&](const VT_LineSegmentEnhanced& line, bool horizontal, int firstRunValue, int centre,
                            int halfSpanModules) {
        const int half = static_cast<int>(halfSpanModules * 10000.0f * meanModuleSize /
                                          static_cast<float>(line.GetPixelLength()));
        probeLines.emplace_back(ProbeParameters(&image, line, mode, firstRunValue, centre - half, centre + half),
                                0);
        const size_t before = slices.size();
        const bool found = IdentifyAztecCodeFinderPatternSlice(probeLines.back(), static_cast<int>(probeLines.size()) - 1,
                                                               horizontal, LinePosition(zone, horizontal, line),
                                                               slices, true);
        // A line without a slice is named by none: its lists go back to the
        // thread for the next line instead of each line allocating its own.
        if (!found)
            probeLines.pop_back();
        return found ? static_cast<int>(before) : -1;
    };

    if (horizontalMembers.size() < 2) {
        const float t = static_cast<float>(slices[static_cast<size_t>(horizontalMembers.front())].linePosition) /
                        10000.0f;
        const VT_LineSegmentEnhanced row = ZoneLine(zone, true, t);
        for (int d : {-2, -1, 1, 2}) {
            const int found = probeAndFind(ShiftedZoneLine(zone, true, row, d), true, VBC_WHITE, meanCenterPosition, 5);
            if (found >= 0)
                AddMember(slices, found);
        }
        if (horizontalMembers.size() < 2) {
            status = AZTEC_NONE;
            return false;
        }
    }

    // The eye around centre (M, cy) with modules mu x mv (all in 1/10000 of
    // the zone), its outer dark ring k modules out: the ring's top and left
    // sides, then alternating modules through the centre. A full-range test
    // that fails goes on as compact (full and k follow).
    auto confirmEye = [&](int M, int cy, int mu, int mv, bool& isFull, int& k) {
        auto compactFromNowOn = [&] {
            isFull = false;
            k = 4;
        };
        bool ringOk = false;
        for (int attempt = 0; attempt < 2 && !ringOk; ++attempt) {
            const float u0 = static_cast<float>(M - mu * k) / 10000.0f, u1 = static_cast<float>(M + mu * k) / 10000.0f;
            const float v0 = static_cast<float>(cy - mv * k) / 10000.0f, v1 = static_cast<float>(cy + mv * k) / 10000.0f;
            ringOk = FeatureType(image, zone, mode, u0, v0, u1, v0) == PLFT_DOMINANT_RUN &&
                     FeatureType(image, zone, mode, u0, v0, u0, v1) == PLFT_DOMINANT_RUN;
            if (ringOk || !isFull)
                break;
            compactFromNowOn();
        }
        if (!ringOk)
            return false;

        // Over the whole zone for the reference grid of a full-range symbol,
        // over the eye otherwise.
        bool crossOk = false;
        for (int attempt = 0; attempt < 2 && !crossOk; ++attempt) {
            const float u = static_cast<float>(M) / 10000.0f, v = static_cast<float>(cy) / 10000.0f;
            if (isFull) {
                crossOk = FeatureType(image, zone, mode, u, 0.0f, u, 1.0f) == PLFT_REGULAR &&
                          FeatureType(image, zone, mode, 0.0f, v, 1.0f, v) == PLFT_REGULAR;
            } else {
                const float reachV = (k + 0.5f) * mv / 10000.0f, reachU = (k + 0.5f) * mu / 10000.0f;
                crossOk = FeatureType(image, zone, mode, u, v - reachV, u, v + reachV) == PLFT_REGULAR &&
                          FeatureType(image, zone, mode, u - reachU, v, u + reachU, v) == PLFT_REGULAR;
            }
            if (crossOk || !isFull)
                break;
            compactFromNowOn();
        }
        if (!crossOk)
            return false;

        const VTPoint_<int> centre = FramePoint(zone, static_cast<float>(M) / 10000.0f, static_cast<float>(cy) / 10000.0f);
        out.centerX = static_cast<float>(centre.x);
        out.centerY = static_cast<float>(centre.y);
        const double a = (k + 0.5) * mu, b = (k + 0.5) * mv;
        const float left = static_cast<float>((M - a) / 10000.0);
        const float right = static_cast<float>((M + a) / 10000.0 - 1.0 / minH);
        const float top = static_cast<float>((cy - b) / 10000.0);
        const float bottom = static_cast<float>((cy + b) / 10000.0 - 1.0 / minV);
        FrameRectangle(zone, left, top, right, bottom, out.vertices);
        // The square spans 2k + 1 modules; dividing by the eye's window (7
        // or 11) would make the module 9/7 or 13/11 too large.
        out.moduleSize = ModuleSizeOfSquare(out.vertices, 2 * k + 1);
        out.score = totalScore;
        out.patternType = isFull ? AZTEC_FULL_RANGE : AZTEC_COMPACT;
        return true;
    };

    const bool fullOnEntry = full;
    const int mu = static_cast<int>(meanModuleSize * 10000.0f / static_cast<float>(minH));
    const int step = std::max(1, MathUtils::round(3.0f * meanModuleSize / 5.0f));
    const VT_LineSegmentEnhanced column = ZoneLine(zone, false, static_cast<float>(meanCenterPosition) / 10000.0f);
    std::vector<int> columns;
    // The centre column itself crosses only single-module rings.
    for (int offset : {-2 * step, -step, step, 2 * step}) {
        const int found =
            probeAndFind(ShiftedZoneLine(zone, false, column, offset), false, VBC_BLACK, firstLinePosition, 7);
        if (found < 0)
            continue;
        AddMember(slices, found);
        columns.push_back(found);
        const Slice& s = slices[static_cast<size_t>(found)];
        full = full || s.status == AZTEC_FULL_RANGE;
        const int mv = static_cast<int>(s.moduleSize * 10000.0f / static_cast<float>(minV));
        // k: modules from the centre to the outer dark ring.
        int k = full ? 6 : 4;
        if (confirmEye(meanCenterPosition, s.centerPosition, mu, mv, full, k))
            return true;
    }

    // The ring laid k module sizes from the window's centre misses a ring of
    // modules under three pixels by the rounding of the window's few runs.
    // The ring's own runs lie just outside the windows: the eye is taken
    // again from their middles, across the rows and along each column, when
    // they lie either side of the windows' centre alike (a run merged or
    // split by the binarisation moves one of them by a module).
    for (int index : columns) {
        const Slice& s = slices[static_cast<size_t>(index)];
        const int mv = static_cast<int>(s.moduleSize * 10000.0f / static_cast<float>(minV));
        for (int ring : {6, 4}) {
            if (ring == 6 && !fullOnEntry && s.status != AZTEC_FULL_RANGE)
                continue;
            int left = 0, right = 0, rows = 0;
            for (int h : horizontalMembers) {
                const Slice& row = slices[static_cast<size_t>(h)];
                const int a = RingRunMiddle(probeLines, row, ring, true), b = RingRunMiddle(probeLines, row, ring, false);
                if (a < 0 || b <= a)
                    continue;
                left += a;
                right += b;
                ++rows;
            }
            const int top = RingRunMiddle(probeLines, s, ring, true), bottom = RingRunMiddle(probeLines, s, ring, false);
            if (rows == 0 || top < 0 || bottom <= top)
                continue;
            left /= rows;
            right /= rows;
            const int M = (left + right) / 2, cy = (top + bottom) / 2;
            if (2 * std::abs(M - meanCenterPosition) > mu || 2 * std::abs(cy - s.centerPosition) > mv)
                continue;
            bool isFull = ring == 6;
            int k = ring;
            if (confirmEye(M, cy, (right - left) / (2 * ring), (bottom - top) / (2 * ring), isFull, k))
                return true;
        }
    }
    status = AZTEC_NONE;
    return false;
}

void AztecCodeClassifier::GroupPotentialAztecCodeFinderPatternSlice(const Slices& slices, int horizontalLength,
                                                                    int verticalLength, Groups& groups)
{
    GroupSlicesInOrder(
        slices, groups,
        [&](const Group& g, int i) { return g.IsSameGroup(slices, i, horizontalLength, verticalLength); },
        [&](const Slice& s) { return s.isHorizontal ? ParallelCentreReach(s, s.moduleCount, horizontalLength) : -1; });
    std::stable_sort(groups.begin(), groups.end());
}

void AztecCodeClassifier::Classify()
{
    if (locationPattern.patternType != AZTEC_NONE) {
        // A locator already found the eye.
        confidence = 100;
        return;
    }
    if (ScanFrame(VT_Quad(m_zone.GetVertices())))
        return;
    // A zone bounded as a parallelogram leans away from a tilted symbol's
    // near side, so lines along its sides leave the eye's rings. The quad
    // carried out from the eye's own ring follows the tilt.
    if (EyeQuadIsSet(m_zone))
        ScanFrame(VT_Quad(m_zone.aztecCorners));
}

bool AztecCodeClassifier::ScanFrame(const VT_Quad& zone)
{
    probeLines.clear();
    probed = false;
    slices.clear();
    sliceGroups.clear();
    const int H = std::max(zone.GetEdge(0).GetPixelLength(), zone.GetEdge(2).GetPixelLength());
    const int V = std::max(zone.GetEdge(1).GetPixelLength(), zone.GetEdge(3).GetPixelLength());
    VT_LineSegmentEnhanced base(zone.GetEdge(3).CalcMiddlePointCoord(), zone.GetEdge(1).CalcMiddlePointCoord());
    // The eye's pattern shows on the two module rows beside its centre only:
    // with modules under three pixels, a three-pixel step misses one of them.
    const float m = m_zone.moduleSize;
    // A locator's estimate below one pixel still means rows of one pixel.
    const int step = m > 0.0f && m < 3.0f ? std::max(1, static_cast<int>(m)) : 3;
    // Lines with slices stay in the list for them: room for all up front.
    probeLines.reserve(static_cast<size_t>(2 * ((V / 6 + step - 1) / step)));
    for (int d = 0; d < V / 6; d += step) {
        for (int sign : {-1, 1}) {
            if (sign > 0 && d == 0)
                continue;
            VT_LineSegmentEnhanced line = base;
            TranslateLineWithinTwoConstraintLines(line, zone.GetEdge(3), zone.GetEdge(1), LSTD_RIGHT_NORMAL, sign * d);
            probeLines.emplace_back(ProbeParameters(m_image, line, 1, VBC_BLACK), 0);
            probed = true;
            if (!IdentifyAztecCodeFinderPatternSlice(probeLines.back(), static_cast<int>(probeLines.size()) - 1, true,
                                                     PositionAlongEdge3(zone, line), slices, false))
                probeLines.pop_back();
        }
    }
    GroupPotentialAztecCodeFinderPatternSlice(slices, H, V, sliceGroups);
    // A group's validation lays at most four rows and four columns.
    probeLines.reserve(probeLines.size() + 8 * sliceGroups.size());
    for (Group& group : sliceGroups) {
        group.CheckIsFullRange(slices);
        if (group.CheckIsValidPattern(*m_image, zone, probeLines, slices, locationPattern)) {
            const int members = static_cast<int>(group.horizontalMembers.size() + group.verticalMembers.size());
            confidence = static_cast<std::uint8_t>(group.totalScore / members);
            return true;
        }
    }
    return false;
}

bool AztecCodeClassifier::ExportResult(KJQ_CodeArea& zone)
{
    int& flags = zone.formatContainer.locatedType;
    if (locationPattern.patternType == AZTEC_NONE) {
        flags &= ~LBF_AZTEC;
        return false;
    }
    // An eye this search found also ends a DataMatrix candidate whose border
    // was not settled: the eye is none of its patterns, and a zone left with
    // both formats is no certain one, so the bound detector would drop it.
    const int others = probed && !zone.isFormatConfirmed ? LBF_QR_CODE | LBF_DATAMATRIX : LBF_QR_CODE;
    flags = (flags | LBF_AZTEC) & ~others;
    zone.formatContainer.SetFormatScore(LBF_AZTEC, confidence);
    zone.aztecModuleSize = locationPattern.moduleSize;
    zone.aztecCentre[0] = locationPattern.centerX;
    zone.aztecCentre[1] = locationPattern.centerY;
    std::copy(locationPattern.vertices, locationPattern.vertices + 4, zone.aztecCorners);
    zone.aztecValue = locationPattern.score;
    zone.aztecState = locationPattern.patternType;
    zone.moduleSize = locationPattern.moduleSize;
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
