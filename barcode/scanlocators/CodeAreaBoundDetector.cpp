/*
 * Moves the four edges of a code area onto the borders of its symbol and reports how well each
 * side is settled. DetectBound drives the work: it narrows the formats, sets starting edges,
 * repeats small steps, takes large steps if the area is still incomplete, and then judges the
 * result. The steps share one codeArea and edit its edges, formats and boundStates in place, so
 * their order matters and each step sees what the one before left. The small-step rounds also
 * share counters and candidate lines, which are reset at their start.
 */
#include "scanlocators/CodeAreaBoundDetector.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "api/BarcodeModes.h"
#include "ostrune/FunctionLogScope.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"
#include "localization/PixBoundDetector.h"
#include "scanlocators/AztecZoneSquare.h"

namespace veltrosan {
namespace kjq {

namespace {

// Null means that no replacement is installed. Readers load the pointer once into a local, so the
// test and the call see the same value even if another thread stores a new one in between.
std::atomic<CodeAreaBoundDetector::Factory> g_factory{nullptr};
std::atomic<BarcodeFormatClassifier::ClassifierFactory> g_classifierFactory{nullptr};

int roundedLength(const VT_LineSegmentEnhanced& a, const VT_LineSegmentEnhanced& b)
{
    // The sum is rounded before the integer halving, so 10.4 and 11.2 give 22 / 2 = 11, while 10
    // and 11 give 21 / 2 = 10.
    return MathUtils::round(a.GetRealLength() + b.GetRealLength()) / 2;
}

}  // namespace

CodeAreaBoundDetector::CodeAreaBoundDetector() : BdAdjusterBase(nullptr, nullptr) {}

// A null info or code area ends the setup early and no classifier is made, so users of classifier
// must test it first. Without classifyOn the classifier reads the binary image, and an empty
// toBinary counts as no transform.
CodeAreaBoundDetector::CodeAreaBoundDetector(AreaBoundsInfo* info, VTMatrix* binary, VTMatrix* classifyOn,
                                             const VTMatrix* toBinary, std::uint64_t mask,
                                             VT_TaskSettingBase* setting)
    : BdAdjusterBase(info, binary),
      codeArea(info ? info->codeArea : nullptr),
      image(binary),
      classifyImage(classifyOn ? classifyOn : binary),
      formatMask(mask),
      taskSetting(setting),
      transform(toBinary && !toBinary->empty() ? toBinary : nullptr)
{
    if (transform) {
        inverseTransform = transform->Clone();
        inverseTransform.Invert();
    }
    if (!info)
        return;
    searchDirs = info->searchDirs;
    initEdges = info->initEdges;
    if (!codeArea)
        return;
    classifier = MakeRef<BarcodeFormatClassifier>(classifyImage, codeArea, mask, setting, CurrentClassifierFactory());
    classifier->KeepFindings();
    avgWidth = roundedLength(codeArea->GetEdge(0), codeArea->GetEdge(2));
    avgHeight = roundedLength(codeArea->GetEdge(1), codeArea->GetEdge(3));
    // Entries 0 to 3 hold the state of each side and 4 to 7 its score. The score starts at -1,
    // below the 0 that a candidate line must beat to be kept.
    for (int k = 0; k < 4; ++k) {
        codeArea->boundStates[k] = BCS_NOT_CONFIRMED;
        codeArea->boundStates[4 + k] = -1;
    }
    ConvertExternalBarcodeFormat(mask, allowedFormats, codeArea->locationMode == LM_STATISTICS);
}

CodeAreaBoundDetector::~CodeAreaBoundDetector() = default;

VTRef<CodeAreaBoundDetector> CodeAreaBoundDetector::Create(AreaBoundsInfo* bounds, VTMatrix* binary,
                                                           VTMatrix* classifyOn, const VTMatrix* toBinary,
                                                           std::uint64_t formats, VT_TaskSettingBase* setting)
{
    const Factory factory = g_factory.load();
    // An installed factory is asked before the arguments are checked, so it has to cope with null
    // or empty ones itself. The built-in path answers those with an empty reference.
    if (factory)
        return factory(bounds, binary, classifyOn, toBinary, formats, setting);
    if (!bounds || !bounds->codeArea || !binary || binary->empty())
        return VTRef<CodeAreaBoundDetector>();
    return MakeRef<CodeAreaBoundDetector>(bounds, binary, classifyOn, toBinary, formats, setting);
}

void CodeAreaBoundDetector::SetFactory(Factory factory)
{
    g_factory.store(factory);
}

void CodeAreaBoundDetector::SetClassifierFactory(BarcodeFormatClassifier::ClassifierFactory factory)
{
    g_classifierFactory.store(factory);
}

// Read while a detector is being constructed, so a factory set later reaches only detectors made
// after that.
BarcodeFormatClassifier::ClassifierFactory CodeAreaBoundDetector::CurrentClassifierFactory()
{
    const BarcodeFormatClassifier::ClassifierFactory factory = g_classifierFactory.load();
    return factory ? factory : &CreateClassifier;
}

// The value is a set of bits, so a test such as Formats() == LBF_AZTEC holds only when no other
// format is left. It needs a codeArea, which DetectBound checks first.
int CodeAreaBoundDetector::Formats() const
{
    return codeArea->formatContainer.locatedType;
}

void CodeAreaBoundDetector::SetFormats(int formats)
{
    codeArea->formatContainer.locatedType = formats;
}

void CodeAreaBoundDetector::RecalcQuad()
{
    codeArea->CalcIntersectionsOfEdges();
}

bool CodeAreaBoundDetector::IsConvex() const
{
    return codeArea->IsConvex();
}

int CodeAreaBoundDetector::EdgeLength(int side) const
{
    return MathUtils::round(codeArea->GetEdge(side).GetRealLength());
}

// The return value tells whether the area is valid, and status tells how the sides fared. The
// early exits for a missing area, no allowed format or a quad that is not convex leave status
// untouched; edges that end up crossed or too short set LOST.
bool CodeAreaBoundDetector::DetectBound(BoundStatus& status)
{
    if (!codeArea)
        return false;
    FunctionLogScope scope(1, "DetectBound");
    if (AllowLogging(5, kLogModeText))
        VTLog::m_instance.WriteTextLog(5, "DetectBound Start codeArea %s", codeArea->toString().c_str());
    SetFormats(Formats() & allowedFormats.locatedType);
    if (Formats() == 0 || !IsConvex())
        return false;
    status.state = BoundStatus::ADJUSTED;
    AdjustInitBounds();
    AdjustBoundsBySmallStep();
    if (!IfBoundLinesMatchSearchDirection() || !IsConvex()) {
        status.state = BoundStatus::LOST;
        return false;
    }
    if (!IsCodeAreaComplete())
        AdjustBoundsByLargeStep();
    // Checked again because large steps move edges too, and may have crossed or collapsed a pair
    // that passed after the small steps.
    if (!IfBoundLinesMatchSearchDirection() || !IsConvex()) {
        status.state = BoundStatus::LOST;
        return false;
    }
    const bool valid = IsValidCodeArea();
    if (valid)
        codeArea->angle = codeArea->GetOrientationAngle();
    else
        SetFormats(0);
    if (valid && Formats() == LBF_AZTEC && image)
        SquareAztecZoneOnBullEye(*codeArea, image->cols(), image->rows());
    if (AllowLogging(5, kLogModeText))
        VTLog::m_instance.WriteTextLog(5, "before judgeGood codeArea %s", codeArea->toString().c_str());
    int confirmed = 0;
    for (int k = 0; k < 4; ++k) {
        codeArea->sideBoundFound[k] = codeArea->boundStates[k] == BCS_CONFIRMED;
        confirmed += codeArea->sideBoundFound[k] ? 1 : 0;
    }
    status.sidesConfirmed = confirmed;
    // Confirmed sides are not judged again. The first other side that fails leaves the state at
    // ADJUSTED; the judging gets a copy of the edge, so the edge stored in the area is not handed
    // out for change.
    for (int k = 0; k < 4; ++k) {
        if (codeArea->boundStates[k] == BCS_CONFIRMED)
            continue;
        VT_LineSegmentEnhanced edge = codeArea->GetEdge(k);
        if (!JudgeIsGoodBound(edge, k, searchDirs[k]))
            return valid;
    }
    status.state = BoundStatus::ALL_SIDES_GOOD;
    return valid;
}

// Sets the lines from which the search starts. When none of the cases applies the edges stay as
// given, and in every case they are recorded in initBoundLines at the end.
void CodeAreaBoundDetector::AdjustInitBounds()
{
    if (IsSimilar1DBarcodeFormat(codeArea->formatContainer)) {
        AdjustInitBounds_1D();
    } else if (Formats() == LBF_MAXICODE) {
        AdjustInitBounds_Maxicode();
    } else if (codeArea->locationMode == LM_STATISTICS) {
        // Four short lines around the middle of the diagonal: the search
        // grows them out to the marks' borders.
        const VTPoint_<int> p0 = codeArea->GetVertex(0);
        const VTPoint_<int> p2 = codeArea->GetVertex(2);
        const float W = static_cast<float>(p2.x - p0.x);
        const float H = static_cast<float>(p2.y - p0.y);
        // The offset along the shorter extent is scaled down by the aspect ratio. From (0, 0) with
        // W = 60 and H = 120, rW is 0.5: edge 0 runs from x 15 to 45 at y = 40, and edge 1 from y
        // 30 to 90 at x = 35. A flat diagonal is left out, as two zero extents would divide by
        // zero.
        if (W != 0.0f && H != 0.0f) {
            const float cx = W / 2, cy = H / 2;
            float rW = 1.0f, rH = 1.0f;
            if (std::fabs(W) <= std::fabs(H))
                rW = W / H;
            else
                rH = H / W;
            auto at = [&](float x, float y) {
                return VTPoint_<int>(p0.x + MathUtils::round(x), p0.y + MathUtils::round(y));
            };
            VT_LineSegmentEnhanced* edges = codeArea->GetEdges();
            edges[0].SetVertices(at(cx - W / 4, cy - H * rH / 6), at(cx + W / 4, cy - H * rH / 6));
            edges[1].SetVertices(at(cx + W * rW / 6, cy - H / 4), at(cx + W * rW / 6, cy + H / 4));
            edges[2].SetVertices(at(cx + W / 4, cy + H * rH / 6), at(cx - W / 4, cy + H * rH / 6));
            edges[3].SetVertices(at(cx - W * rW / 6, cy + H / 4), at(cx - W * rW / 6, cy - H / 4));
        }
    }
    for (int k = 0; k < 4; ++k)
        initBoundLines[k] = codeArea->GetEdge(k);
}

// Each round gives every side a turn, compares its candidate lines by score and then updates all
// sides together. Rounds go on until the stop rule holds, a linear zone is no longer trusted to
// grow, or the quad stops being convex.
void CodeAreaBoundDetector::AdjustBoundsBySmallStep()
{
    if (!codeArea)
        return;
    FunctionLogScope scope(1, "AdjustBoundsBySmallStep");
    if (AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "orignal codeArea %s", codeArea->toString().c_str());
    smallStepAdjuster = MakeRef<SmallStepBoundAdjuster>(boundsInfo, binImage);
    // Without given directions they are worked out here and the steps stay at one pixel. The flag
    // keeps the loop from recalculating them.
    if (searchDirs[0] == SD_UNSET) {
        boundsInfo->CalcSearchDirs();
        for (int k = 0; k < 4; ++k)
            smallStepAmount[k] = maxStepAmount[k] = 1;
        fixedAmounts = true;
    }
    smallStepIter = 0;
    for (int k = 0; k < 4; ++k) {
        candidateLines[k].clear();
        triedLines[k] = 0;
    }
    // For DataMatrix alone, sides 2 and 3 go first, so the border walk of sides 0 and 1 measures
    // edges that have already had their turn.
    const int order[2][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}};
    const int* sides = order[Formats() == LBF_DATAMATRIX ? 1 : 0];
    VT_LineSegmentEnhanced* edges = codeArea->GetEdges();
    bool stop = false;
    while (!stop) {
        int prevConf[4];
        std::copy(codeArea->boundStates, codeArea->boundStates + 4, prevConf);
        ++smallStepIter;
        if (!fixedAmounts)
            CalcSingleSmallStepAmount();
        std::copy(edges, edges + 4, iterStartEdges);
        for (int n = 0; n < 4; ++n) {
            const int s = sides[n];
            AdjustBoundLineInitPosByNeighbourBdLines(s);
            int bestScore = 0;
            VT_LineSegmentEnhanced best;
            bool bestCut = false;
            stillMoving[s] = false;
            std::vector<VT_LineSegmentEnhanced>& lines = candidateLines[s];
            // Starts at the first line not tried in an earlier round, so each candidate is
            // adjusted once.
            for (size_t i = triedLines[s]; i < lines.size() && smallStepAdjuster->CheckIfNeedAdjust(s); ++i) {
                edges[s] = lines[i];
                AdjustBoundsByFormatFeature(s);
                smallStepAdjuster->AdjustTargetBound(s, smallStepAmount[s], maxStepAmount[s]);
                stillMoving[s] = smallStepAdjuster->cutInside;
                if (codeArea->boundStates[4 + s] > bestScore) {
                    bestScore = codeArea->boundStates[4 + s];
                    best = edges[s];
                    bestCut = stillMoving[s];
                }
            }
            triedLines[s] = lines.size();
            // Without a score above 0 the edge stays where the last tried candidate left it. On
            // equal scores the earlier candidate wins.
            if (bestScore > 0) {
                edges[s] = best;
                stillMoving[s] = bestCut;
            }
        }
        // From here on the DataMatrix walk goes no further out than the present edge.
        smallStepsDone = true;
        UpdateBdLinesPostionAndConfidence(nullptr);
        if (AllowLogging(9, kLogModeText))
            VTLog::m_instance.WriteTextLog(9, "after AdjustBoundsBySmallStep iter %d, codeArea %s\n", smallStepIter,
                                           codeArea->toString().c_str());
        stop = IfNeedStopSmallStepIter(prevConf);
        if (!stop && IsSimilar1DBarcodeFormat(codeArea->formatContainer)) {
            for (int k = 0; k < 4; ++k) {
                if (edges[k].GetRealLength() > 2 * iterStartEdges[k].GetRealLength()) {
                    // A side that doubled may have run into text: ask the
                    // linear classifier whether the zone still looks linear.
                    const BarcodeFormatContainer saved = codeArea->formatContainer;
                    if (classifier)
                        classifier->Classify(BarcodeFormatContainer(LBF_ONED));
                    // LBF_ONED_UNCONFIRMED ends the rounds and is kept as the result; otherwise
                    // the saved formats return, since the classifier may have changed them. One
                    // doubled side, say from 40 to 81 pixels, is enough, so the question is asked
                    // once a round.
                    if (Formats() == LBF_ONED_UNCONFIRMED)
                        stop = true;
                    else
                        codeArea->formatContainer = saved;
                    break;
                }
            }
        }
        VTLog::m_instance.WriteTextLog(9, "stopIter %d", stop ? 1 : 0);
        if (!IsConvex())
            break;
    }
}

// The counter is raised at the start of a round, so the fourth round is the last. Earlier, it
// stops when all sides are confirmed, or when no side is still moving, changed state or shifted an
// end by more than 3 pixels in x or y since this round began.
bool CodeAreaBoundDetector::IfNeedStopSmallStepIter_Common(const int prevConf[4])
{
    if (smallStepIter > 3)
        return true;
    bool allConfident = true;
    bool unchanged = true;
    for (int k = 0; k < 4; ++k) {
        allConfident = allConfident && codeArea->boundStates[k] == BCS_CONFIRMED;
        const VT_LineSegmentEnhanced& now = codeArea->GetEdge(k);
        const VT_LineSegmentEnhanced& then = iterStartEdges[k];
        unchanged = unchanged && !stillMoving[k] && codeArea->boundStates[k] == prevConf[k] &&
                    std::abs(now.startPoint.x - then.startPoint.x) <= 3 &&
                    std::abs(now.startPoint.y - then.startPoint.y) <= 3 &&
                    std::abs(now.endPoint.x - then.endPoint.x) <= 3 && std::abs(now.endPoint.y - then.endPoint.y) <= 3;
    }
    return allConfident || unchanged;
}

void CodeAreaBoundDetector::CalcSingleSmallStepAmount_Common()
{
    // A side steps by a sixteenth of the mean length of the edges it moves along, held between 2
    // and 4: 20 pixels give 2, 50 give 3 and 100 give 4.
    if (smallStepIter < 2 || codeArea->locationMode != LM_STATISTICS) {
        const int h = MathUtils::round(codeArea->GetEdge(1).GetRealLength() + codeArea->GetEdge(3).GetRealLength());
        const int w = MathUtils::round(codeArea->GetEdge(0).GetRealLength() + codeArea->GetEdge(2).GetRealLength());
        const int across02 = std::min(4, std::max(2, (h / 2) >> 4));
        const int across13 = std::min(4, std::max(2, (w / 2) >> 4));
        smallStepAmount[0] = smallStepAmount[2] = across02;
        smallStepAmount[1] = smallStepAmount[3] = across13;
    } else {
        // Marks: half the mean run length across the area.
        float means[2] = {-1.0f, -1.0f};
        const float rel[5] = {0.167f, 0.333f, 0.5f, 0.667f, 0.833f};
        for (int dir = 0; dir < 2; ++dir) {
            long long total = 0, runs = 0;
            for (float r : rel) {
                VTPoint_<int> a, b;
                if (dir == 0) {
                    codeArea->CalcPointFromRelativeCoord(0.0f, r, a);
                    codeArea->CalcPointFromRelativeCoord(1.0f, r, b);
                } else {
                    codeArea->CalcPointFromRelativeCoord(r, 0.0f, a);
                    codeArea->CalcPointFromRelativeCoord(r, 1.0f, b);
                }
                VT_BinaryImageProbeLine probe(VT_BinaryImageProbeLine::ParameterObject(binImage, a, b), 0);
                for (const auto& run : probe.GetSegmentInfoVector()) {
                    total += run.length;
                    ++runs;
                }
            }
            if (runs > 0)
                means[dir] = static_cast<float>(total) / static_cast<float>(runs);
        }
        // The direction with shorter runs decides: means of 9 and 6 give 3. A mean below 2, or the
        // -1 left when a direction has no runs, comes out below 1 and becomes 4.
        int amount = static_cast<int>(0.5f * std::min(means[0], means[1]));
        if (amount < 1)
            amount = 4;
        std::fill(smallStepAmount, smallStepAmount + 4, amount);
    }
    std::copy(smallStepAmount, smallStepAmount + 4, maxStepAmount);
}

// Rejects edges shorter than 5 pixels and opposite pairs that have met or crossed. Edges run round
// the quad, so the start of one is compared with the end of the other, and both ends need a gap of
// 3 pixels on the side given by the search direction. With SD_DOWN, 100 against 98 fails.
bool CodeAreaBoundDetector::IfBoundLinesMatchSearchDirection()
{
    for (int k = 0; k < 4; ++k) {
        if (codeArea->GetEdge(k).GetRealLength() < 5.0f)
            return false;
    }
    for (int s = 0; s < 2; ++s) {
        const VT_LineSegmentEnhanced& e = codeArea->GetEdge(s);
        const VT_LineSegmentEnhanced& o = codeArea->GetEdge(s + 2);
        const int dy1 = e.startPoint.y - o.endPoint.y, dy2 = e.endPoint.y - o.startPoint.y;
        const int dx1 = e.startPoint.x - o.endPoint.x, dx2 = e.endPoint.x - o.startPoint.x;
        switch (searchDirs[s]) {
        case SD_DOWN: if (dy1 < 3 || dy2 < 3) return false; break;
        case SD_RIGHT: if (dx1 < 3 || dx2 < 3) return false; break;
        case SD_UP: if (dy1 > -3 || dy2 > -3) return false; break;
        case SD_LEFT: if (dx1 > -3 || dx2 > -3) return false; break;
        default: break;
        }
    }
    return true;
}

bool CodeAreaBoundDetector::JudgeIsGoodBound(VT_LineSegmentEnhanced& edge, int side, SearchDirection dir)
{
    BdProbeLineWithNeighbour line(edge, dir, 2, binImage, 1);
    const int indices[3] = {0, 1, line.neighbourIndex};
    line.ProbeLines(indices, 3);
    return JudgeBorderConf(line, side, nullptr);
}

// Only DataMatrix alone, in the two line-based modes, is compared; anything else accepts the new
// line. The order of tests matters: a new score of 10 or less loses even to a line that scored
// nothing. Against an old score of 60, a new 25 fails as 50 < 60, while 35 passes unless the
// spacing has more than doubled.
bool CodeAreaBoundDetector::IsBetterBound(BdProbeLineWithNeighbour& before, BdProbeLineWithNeighbour& after)
{
    const int mode = codeArea->locationMode;
    if (Formats() != LBF_DATAMATRIX || (mode != LM_LINES && mode != LM_CONNECTED_BLOCKS))
        return true;
    CalcFeatureScore(before, 0);
    CalcFeatureScore(after, 0);
    const int b = before.boundInfo.featureScore, a = after.boundInfo.featureScore;
    if (a <= 10)
        return false;
    if (b <= 0)
        return true;
    if (2 * a < b)
        return false;
    return !(b > 50 && after.boundInfo.featureSpacing > 2 * before.boundInfo.featureSpacing);
}

// Only the p2 end is trimmed, back to the start of a closing run of colour 0, so callers must pass
// the end to be trimmed second. A line of one colour keeps both points.
void CodeAreaBoundDetector::FindActualBoundLine(VT_LineSegmentEnhanced& line, const VTPoint_<int>& p1,
                                                const VTPoint_<int>& p2)
{
    VT_BinaryImageProbeLine probe(VT_BinaryImageProbeLine::ParameterObject(binImage, p1, p2), 0);
    const auto& runs = probe.GetSegmentInfoVector();
    VTPoint_<int> from = p1, to = p2;
    if (runs.size() > 1) {
        from = runs.front().startPixel;
        if (runs.back().color == 0)
            to = runs.back().startPixel;
    }
    line.SetVertices(from, to);
}

// halfRatios may be null when only the overall ratio is wanted, as in the short-side DataBar
// probe.
float CodeAreaBoundDetector::CalcLineBlackWhiteRatio(const VTMatrix* image, const VT_LineSegmentEnhanced& line,
                                                     unsigned char value, bool shifted, int distance,
                                                     float* halfRatios)
{
    return PixBoundDetector::CalcLineBlackWhiteRatio(image, line, value, shifted, distance, halfRatios);
}

}  // namespace kjq
}  // namespace veltrosan
