// The probes of one zone side for the DataMatrix classifier.

#include <algorithm>
#include <cmath>

#include "classification/DataMatrixClassifier.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

using Scanner = DataMatrixClassifier::DataMatrixBorderScanner;

// The result cache of a sampling mode; -1 for modes that are not cached.
int ResultCacheIndex(int mode)
{
    switch (mode) {
    case 1: return 0;
    case 0: return 1;
    case 3: return 2;
    default: return -1;
    }
}

// The vote mode depends on whether solid is expected, so outside mode 0 the two kinds of line are
// kept apart. In mode 0 they share one map, and the first request at a shift settles the line that
// later requests get.
int LineCacheIndex(int mode, StatusOfDataMatrixBorderProbeLine expected)
{
    if (mode == 0)
        return 0;
    return expected == BORDER_SOLID ? 1 : 2;
}

}  // namespace

Scanner::DataMatrixBorderScanner(const VTMatrix* image, const VT_Quad& zoneQuad, int side)
    : sideQuad(zoneQuad, static_cast<VT_Quad_Vertex_Index>(side)),
      probeParameter(image, zoneQuad.GetVertex(side), zoneQuad.GetVertex((side + 1) % 4))
{
}

// Fills probeParameter as scratch space and keeps the finished line in a map, whose entries stay
// put when others are added. Callers rely on that: they hold one returned reference while asking
// for lines at further shifts. A negative shift lies outside the side.
const VT_BinaryImageProbeLine& Scanner::GetTargetShiftProbeLine(int shift, StatusOfDataMatrixBorderProbeLine expected,
                                                                int mode)
{
    auto& cache = probeLineCaches[LineCacheIndex(mode, expected)];
    const auto hit = cache.find(shift);
    if (hit != cache.end())
        return hit->second;
    VT_LineSegmentEnhanced moved(sideQuad.GetEdge(0));
    moved.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, shift);
    VTPoint_<int> start = moved.startPoint, end = moved.endPoint;
    // Cutting with the neighbouring edges fits the line to the zone's width at this depth, which
    // differs from the side's length when edges 3 and 1 are not parallel.
    moved.CalcIntersectionOfTwoLines(sideQuad.GetEdge(3), start, -1, -1, 0.0f);
    moved.CalcIntersectionOfTwoLines(sideQuad.GetEdge(1), end, -1, -1, 0.0f);
    probeParameter.start = start;
    probeParameter.end = end;
    probeParameter.probeMode = static_cast<unsigned>(mode);
    // A solid side may be read through a one-pixel gap: any white across wins.
    probeParameter.voteMode = expected == BORDER_SOLID ? 1 : 0;
    return cache.try_emplace(shift, probeParameter, 0).first->second;
}

void Scanner::ScanAndUpdate(int shift, int mode, StatusOfDataMatrixBorderProbeLine expected)
{
    const int cacheIndex = ResultCacheIndex(mode);
    if (cacheIndex >= 0) {
        // Keyed by shift alone: the stored outcome stands whatever is expected now.
        for (const auto& entry : resultCaches[cacheIndex]) {
            if (entry.first != shift)
                continue;
            status = entry.second.status;
            moduleSize = entry.second.moduleSize;
            whiteCoverage = entry.second.whiteCoverage;
            borderScore = entry.second.borderScore;
            return;
        }
    }
    const VT_BinaryImageProbeLine& line = GetTargetShiftProbeLine(shift, expected, mode);
    // whiteCoverage goes in as the maximum so far, so the cached value is that maximum and not
    // this line's own coverage.
    status = DataMatrixClassifier::JudgeDataMatrixBorder(line, moduleSize, whiteCoverage, borderScore, expected);
    // Must be set before MeasureSolidBand, whose outside check probes in samplingMode.
    samplingMode = mode;
    if (status == BORDER_SOLID) {
        MeasureSolidBand(shift, mode, expected, line);
    } else if (status == BORDER_DASHED && moduleSize < 2.0f) {
        // Fine timing modules must still show deeper in.
        const auto& deeper =
            GetTargetShiftProbeLine(static_cast<int>(static_cast<float>(shift) + 2.0f * moduleSize), expected, mode);
        // With a module of 1.5 at shift 4 the deeper line lies at shift 7; if this line has 30
        // runs and that one only 8, the side is dropped.
        if (static_cast<float>(deeper.GetSegmentInfoVector().size()) <
            0.3f * static_cast<float>(line.GetSegmentInfoVector().size()))
            status = BORDER_UNDETERMINED;
    } else if (status == BORDER_TILTED_START || status == BORDER_TILTED_END) {
        FollowTilt(expected, line);
    }
    // Stored after the refinements above, so a later hit gets the corrected status without
    // repeating their probes.
    if (cacheIndex >= 0)
        resultCaches[cacheIndex].emplace_back(shift, ScaningResult{status, moduleSize, whiteCoverage, borderScore});
}

// Probes four evenly spaced depths, then again at half the step, and takes the deepest one reached
// without a break as the band's thickness. For a side of 200 pixels the depths are 14, 28, 42 and
// 56; if only 14 holds, the second round tries 7, 14, 21 and 28, and a band solid down to 21 gives
// moduleSize 21. It stays -1 when no depth holds.
void Scanner::MeasureSolidBand(int shift, int /*mode*/, StatusOfDataMatrixBorderProbeLine expected,
                               const VT_BinaryImageProbeLine& line)
{
    const float length = line.GetRealLength();
    const int runCount = static_cast<int>(line.GetSegmentInfoVector().size());
    moduleSize = -1.0f;
    float step = std::max(length * 0.07f, 1.0f);
    // A probe not judged solid still passes with coverage above 80 and few extra runs: for 3 runs
    // on the border line the slack is 5, so up to 7 runs are accepted.
    const int slack = std::max(static_cast<int>(0.2f * static_cast<float>(runCount)), 5);
    for (int round = 0; round < 2; ++round) {
        int misses = 0;
        float best = 0.0f;
        bool unbroken = true;
        for (int i = 1; i <= 4; ++i) {
            const int depth = static_cast<int>(static_cast<float>(i) * step);
            // Judged into locals, so these probes leave the scanner's own coverage and score
            // alone.
            const auto& probe = GetTargetShiftProbeLine(shift + depth, expected, 0);
            float ms = -1.0f;
            int coverage = 0, score = 0;
            const auto r = DataMatrixClassifier::JudgeDataMatrixBorder(probe, ms, coverage, score, expected);
            const bool solidLooking =
                r == BORDER_SOLID ||
                (coverage > 80 && static_cast<int>(probe.GetSegmentInfoVector().size()) < runCount + slack);
            if (!solidLooking) {
                ++misses;
                unbroken = false;
            } else if (unbroken) {
                best = static_cast<float>(depth);
            }
        }
        // Solid far inwards: a border only with empty space outside.
        if (misses <= 1 && round == 0 && !CheckOutsideSpace()) {
            status = BORDER_UNDETERMINED;
            return;
        }
        if (best > 0.0f)
            moduleSize = std::max(moduleSize, best);
        step *= 0.5f;
        // Depths under two pixels apart add little, so sides shorter than about 57 pixels get a
        // single round.
        if (step < 2.0f)
            break;
    }
}

void Scanner::FollowTilt(StatusOfDataMatrixBorderProbeLine expected, const VT_BinaryImageProbeLine& line)
{
    const VTPoint_<int> corners[4] = {line.startPoint, line.endPoint, sideQuad.GetVertex(2), sideQuad.GetVertex(3)};
    const VT_Quad quad(corners);
    const int w = sideQuad.GetEdge(0).CalcPointPositionStatus(sideQuad.GetVertex(2), 0);
    // Fixed before the loop, because each judgement may rewrite moduleSize. A module of 6 gives
    // turns of 3, 6, 9 and 12, each measured from the original line and not from the previous
    // turn.
    const int a = std::max(1, MathUtils::round(0.5f * moduleSize));
    for (int tries = 1; tries <= 4 && (status == BORDER_TILTED_START || status == BORDER_TILTED_END); ++tries) {
        VT_LineSegment turned;
        // The end (start) moves towards the inside while the start (end) stays.
        if (status == BORDER_TILTED_START)
            quad.GetRotatedEdge(VQEI_EDGE_0, w == 3, LSPA_START_POINT, tries * a, turned);
        else
            quad.GetRotatedEdge(VQEI_EDGE_0, w != 3, LSPA_END_POINT, tries * a, turned);
        probeParameter.start = turned.startPoint;
        probeParameter.end = turned.endPoint;
        const VT_BinaryImageProbeLine probe(probeParameter, 0);
        status = DataMatrixClassifier::JudgeDataMatrixBorder(probe, moduleSize, whiteCoverage, borderScore, expected);
    }
}

float Scanner::GetWhitePixelRatio(int shift, int mode, bool& valid)
{
    const VT_BinaryImageProbeLine& line = GetTargetShiftProbeLine(shift, BORDER_UNDETERMINED, mode);
    valid = line.IsValidInImgRange();
    long long white = 0;
    for (const auto& run : line.GetSegmentInfoVector())
        if (run.color == VBC_WHITE)
            white += run.length;
    // Also keeps a line without runs from reaching the division.
    if (white == 0)
        return 0.0f;
    return static_cast<float>(white) / static_cast<float>(line.GetPixelLength());
}

bool Scanner::CheckOutsideSpace()
{
    // A side of 300 pixels gives a step of 4, so the lines lie 4, 8, 12, 16 and 20 pixels outside.
    // Lines that leave the image never count as empty, so a side close to the image edge can fail
    // here.
    const int step = std::max(static_cast<int>(sideQuad.GetEdge(0).GetRealLength() * 0.07f / 5.0f), 1);
    int clean = 0;
    for (int k = 1; k <= 5; ++k) {
        bool valid = false;
        const float ratio = GetWhitePixelRatio(-k * step, samplingMode, valid);
        if (valid && ratio < 0.2f && ++clean >= 3)
            return true;
    }
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
