// The content and feature tests of BdAdjusterBase: what lies beside a
// candidate border line.
#include <algorithm>
#include <cmath>

#include "localization/PixBoundDetector.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"
#include "scanlocators/bounds/BdAdjusterBase.h"

namespace veltrosan {
namespace kjq {

namespace {

// Both constants are entries of the probe line's offset table, not pixel distances: entry 1 lies
// one offset unit outward of the line and entry 5 two units.
constexpr int kOuter = 1;
constexpr int kSecondOuter = 5;

// Whether a half or the whole of a probe line holds more content than the
// given shares of the line.
bool HalvesAbove(const BdProbeLineWithNeighbour& line, const BdParalProbeLineInfo& info, float half, float whole)
{
    // One of the three limits is enough, and reaching a limit exactly does not pass. On 101 pixels
    // with shares 0.35 and 0.4, either half passes with 18 content pixels and the two together
    // with 41. On an odd line the halves overlap, so the middle pixel counts in both.
    return info.contentFirstHalf > half * line.halfLength || info.contentSecondHalf > half * line.restHalfLength ||
           info.contentFirstHalf + info.contentSecondHalf > whole * line.pixelCount;
}

}  // namespace

void JudgeProbeLineIsHalfPixHigh(const BdParalProbeLineInfo& info, bool* flags, float threshold)
{
    if (!flags)
        return;
    // Both slots are written whenever flags is given, and a ratio equal to the threshold is not
    // high.
    flags[0] = info.ratioFirstHalf > threshold;
    flags[1] = info.ratioSecondHalf > threshold;
}

bool JudgeIsBorderRelatedToBorderMode(BdProbeLineWithNeighbour& line, int offsetIndex, int solidMode, int& score,
                                      float& spacing)
{
    // The line has to be measured before its runs are read; asking again for a measured entry
    // costs nothing.
    line.ProbeLine(offsetIndex);
    const BdParalProbeLineInfo& info = line.ProbeLineInfo(offsetIndex);
    score = 0;
    spacing = 0.0f;
    if (solidMode == 0) {
        score = PixBoundDetector::CalDashBorderFeatureScore(
            &info.runLengths, 0, static_cast<int>(info.runLengths.size()) - 1, 1.5f, 5, &spacing, true);
    } else {
        // The first colour is kept in a signed byte, where content 255 reads as -1, so it has to
        // go back to unsigned before the comparison.
        const bool firstIsInk = static_cast<unsigned char>(info.firstColor) == 255;
        score = PixBoundDetector::CalSolidBorderFeatureScore(&info.runLengths, firstIsInk);
    }
    // Run lengths count sampled positions, so on a line sampled every second pixel a spacing of 3
    // becomes 6 pixels. In solid mode the spacing stays 0.
    spacing *= static_cast<float>(line.pixelStep);
    if (solidMode == 0)
        return score > 70;
    return solidMode == 1 && score > 70;
}

// Looks at three lines one, two and three module steps inward, as negative offsets lie on the
// inner side. It applies to sides 0 and 1 of a Data Matrix while movedFar is set, and needs two of
// the three lines to be too full.
bool BdAdjusterBase::CheckIsOutsidePixTooMuchPollution(BdProbeLineWithNeighbour& line, int side)
{
    if (LocatedFormat() != LBF_DATAMATRIX || !movedFar || (side != 0 && side != 1))
        return false;
    const float ms = ModuleSize();
    const int m = ms > 3.0f ? static_cast<int>(ms) : 1;
    const int length = static_cast<int>(line.GetRealLength() / std::max(1.0f, ms));
    // The allowed fill falls with the line's length in modules: 0.8 up to 15 modules, 0.7 at 30,
    // and 0.65 from about 38 on.
    const float t = std::min(0.8f, std::max(0.65f, 0.8f - (length - 15) / 150.0f));
    int polluted = 0;
    for (int k = 1; k <= 3; ++k) {
        const BdParalProbeLineInfo& info = line.ProbeLineInfo(line.ProbeCustomPos(-k * m));
        // Adding the two half ratios and doubling the limit compares the mean of the halves with
        // t.
        if (info.ratioFirstHalf + info.ratioSecondHalf > 2.0f * t)
            ++polluted;
    }
    return polluted >= 2;
}

// Scores the line itself, one pixel outside it and three positions within the outermost module,
// and keeps the best. Sides 2 and 3 are judged as solid borders, sides 0 and 1 as dashed ones. A
// score other than -1 is final until the probe line is reset.
void BdAdjusterBase::CalcFeatureScore_DM(BdProbeLineWithNeighbour& line, int side)
{
    VtBoundLineInfo& state = line.boundInfo;
    if (state.featureScore != -1)
        return;
    const float ms = ModuleSize();
    const float d = ms > 0.0f ? ms : 2.0f;
    const int offsets[5] = {1, 0, -MathUtils::round(0.3f * d), -MathUtils::round(0.6f * d),
                            -MathUtils::round(0.9f * d)};
    const int solidMode = (side == 2 || side == 3) ? 1 : 0;
    int best = 0;
    float bestSpacing = -1.0f;
    int judged[5];
    int judgedCount = 0;
    for (int offset : offsets) {
        const int index = line.ProbeCustomPos(offset);
        // Small modules round to equal offsets: with a module of 2 pixels the last three are -1,
        // -1 and -2. The repeated entry is skipped, since it would give the same score.
        if (std::find(judged, judged + judgedCount, index) != judged + judgedCount)
            continue;
        judged[judgedCount++] = index;
        int score = 0;
        float spacing = 0.0f;
        const bool related = JudgeIsBorderRelatedToBorderMode(line, index, solidMode, score, spacing);
        line.ProbeLineInfo(index).borderModeFlag = related ? 1 : 0;
        // On equal scores the earlier offset wins, so the spacing stays that of the first line
        // with the best score.
        if (score > best) {
            best = score;
            bestSpacing = spacing;
        }
    }
    state.featureScore = best;
    if (side == 0 || side == 1)
        state.featureSpacing = best > 0 ? bestSpacing : -1.0f;
}

// Other formats get 0 instead of -1, which marks the line as judged and keeps sums with the pix
// score from losing a point.
void BdAdjusterBase::CalcFeatureScore(BdProbeLineWithNeighbour& line, int side)
{
    if (line.boundInfo.featureScore >= 0)
        return;
    if (LocatedFormat() == LBF_DATAMATRIX)
        CalcFeatureScore_DM(line, side);
    else
        line.boundInfo.featureScore = 0;
}

bool BdAdjusterBase::CheckIsAtBarcodeFeatureBound_DM(BdProbeLineWithNeighbour& line, int side)
{
    CalcFeatureScore(line, side);
    if (line.boundInfo.featureScore <= 70)
        return false;
    if (side != 1)
        return true;
    const VT_LineSegmentEnhanced& left = boundsInfo->GetEdges()[3];
    const int distance = static_cast<int>(line.CalcMiddlePointCoord().DistanceTo(left.CalcMiddlePointCoord()));
    return distance > 0.8f * static_cast<int>(left.GetRealLength());
}

bool BdAdjusterBase::CheckIsAtBarcodeFeatureBound(BdProbeLineWithNeighbour& line, int side)
{
    return LocatedFormat() == LBF_DATAMATRIX && CheckIsAtBarcodeFeatureBound_DM(line, side);
}

// Judges the status first and the feature score second, as the verdict reads both. The score is
// handed out whatever the verdict. A line passes on good feature and pix scores together, or else
// on its status: 1 without a rotation hint, or 4.
int BdAdjusterBase::JudgeBorderConf_DM(BdProbeLineWithNeighbour& line, int side, int* score)
{
    CalLineBoundStatus(line, side);
    CalcFeatureScore(line, side);
    const VtBoundLineInfo& state = line.boundInfo;
    if (score)
        *score = state.pixScore + state.featureScore;
    if (state.featureScore > 65 && state.pixScore > 50)
        return 1;
    return ((state.status == 1 && state.rotateHint == 0) || state.status == 4) ? 1 : 0;
}

// Compares how often the colour changes inside and outside the line. A line on a busier background
// has clearly more runs outside, and this must hold for the three sampled distances as well as for
// lines spread further out.
bool BdAdjusterBase::IsBoundaryLineOnTexture(BdProbeLineWithNeighbour& line)
{
    int counts[6];
    line.ProbeTexureLines(counts);
    VTLog::m_instance.WriteTextLog(9, "whiteBlackChangeCount %d,%d,%d,%d,%d,%d", counts[0], counts[1], counts[2],
                                   counts[3], counts[4], counts[5]);
    // A line without runs counts as not probed, like a negative count.
    auto mean = [&counts](int from, int& valid) {
        int sum = 0;
        valid = 0;
        for (int k = from; k < from + 3; ++k) {
            if (counts[k] > 0) {
                sum += counts[k];
                ++valid;
            }
        }
        return valid > 0 ? sum / valid : 0;
    };
    int innerValid = 0, outerValid = 0;
    // Counts 0 to 2 come from the inner lines and 3 to 5 from the outer ones, in the order
    // ProbeTexureLines fills them. The means are whole numbers, so an inner mean of 10 needs an
    // outer mean of 18 to go on.
    const int innerMean = mean(0, innerValid);
    const int outerMean = mean(3, outerValid);
    if (innerValid == 0 || outerValid == 0 || innerMean == 0)
        return false;
    if (static_cast<float>(outerMean) / innerMean <= 1.7f)
        return false;
    // The mean run length of the three inner lines sets the spacing of eight outer lines, half a
    // run off the border and then a run apart. With a mean of 4 pixels they lie at 2, 6, 10 and so
    // on up to 30. Five of them must be busy.
    float s = 0.0f;
    for (int index = 2; index <= 4; ++index)
        s += line.ProbeLineInfo(index).meanRunLength;
    int busy = 0;
    for (int l = 0; l < 8; ++l) {
        const int offset = static_cast<int>((l + 0.5f) * s / 3.0f);
        const BdParalProbeLineInfo& info = line.ProbeLineInfo(line.ProbeCustomPos(offset));
        if (info.segmentCount > 1.7f * innerMean)
            ++busy;
    }
    return busy > 4;
}

// Tells whether content is spread over the line rather than gathered in one third. The count is
// added to and never cleared here, so the caller starts it at 0.
bool BdAdjusterBase::IsLineOutsideContentBalance(BdProbeLineWithNeighbour& line, int offsetIndex, int& count)
{
    const BdParalProbeLineInfo& info = line.ProbeLineInfo(offsetIndex);
    const int T = line.lastThirdLength;
    const int t = static_cast<int>(0.2f * T);
    int valid = 0;
    int largest = 0;
    for (int k = 0; k < 3; ++k) {
        // Only the excess over a fifth of a third is weighed. On 90 pixels a third is 30 and the
        // floor 6, so content of 14, 7 and 0 leaves 8 and 1: two thirds are valid, which makes the
        // line balanced, but only the 8 is large enough to be counted.
        const int e = info.contentByThird[k] - t;
        if (e <= 0)
            continue;
        ++valid;
        largest = std::max(largest, e);
        if (e >= t && (e > 9 || e >= 0.25f * T) && e >= 0.05f * T)
            ++count;
    }
    if (valid >= 2 && largest >= 0.1f * T)
        return true;
    // A second way to balance when fewer thirds rise above the floor: the middle value must exceed
    // 0.3 of the largest. With 12, 4 and 0 on 90 pixels, 16 is above 9 and 4 above 3.6, so the
    // line is balanced.
    if (info.contentCount > 0.1f * line.pixelCount) {
        int thirds[3] = {info.contentByThird[0], info.contentByThird[1], info.contentByThird[2]};
        std::sort(thirds, thirds + 3);
        return thirds[1] > 0.3f * thirds[2];
    }
    return false;
}

// Tries the outer line, then the neighbour line, then several lines laid over each other. Without
// half flags the first line that decides ends the search. With them it goes on until both halves
// are flagged, and still returns true when a line decided but flagged one half or none.
bool BdAdjusterBase::IsLineOutsideContentPixHighRatio_Common(BdProbeLineWithNeighbour& line, int, bool* halfFlags)
{
    const bool dataMatrix = LocatedFormat() == LBF_DATAMATRIX;
    const float h = dataMatrix ? 0.35f : 0.2f;
    const float w = dataMatrix ? 0.4f : 0.2f;
    if (halfFlags)
        halfFlags[0] = halfFlags[1] = false;
    line.ProbeLine(kOuter);
    bool found = false;
    // Adds a deciding probe line's half flags; true when both halves are set.
    auto decide = [&](const BdParalProbeLineInfo& info) {
        found = true;
        if (!halfFlags)
            return true;
        bool flags[2];
        JudgeProbeLineIsHalfPixHigh(info, flags, 0.2f);
        halfFlags[0] = halfFlags[0] || flags[0];
        halfFlags[1] = halfFlags[1] || flags[1];
        return halfFlags[0] && halfFlags[1];
    };

    int counted = 0;
    if (IsLineOutsideContentBalance(line, kOuter, counted)) {
        const float little = 0.2f * line.pixelCount;
        bool excused = false;
        // A balanced but thin line is ignored if the next line out is thin as well and at most one
        // of its thirds is filled above 0.2, so scattered specks do not count as content.
        if (counted < 2 && line.ProbeLineInfo(kOuter).contentCount <= little) {
            line.ProbeExternOutsideLine();
            const BdParalProbeLineInfo& second = line.ProbeLineInfo(kSecondOuter);
            int high = 0;
            for (int k = 0; k < 3; ++k)
                high += second.contentByThird[k] > 0.2f * line.lastThirdLength ? 1 : 0;
            excused = second.contentCount <= little && high <= 1;
        }
        if (!excused) {
            if (decide(line.ProbeLineInfo(kOuter)))
                return true;
            if (halfFlags) {
                line.ProbeExternOutsideLine();
                if (decide(line.ProbeLineInfo(kSecondOuter)))
                    return true;
            }
        }
    }

    // An offset of 1 means the line already tested. A balanced neighbour is held to the lower
    // limits of 0.2, which makes a difference for Data Matrix alone, as the other formats have
    // these limits anyway.
    if (line.neighbourOffset > 1) {
        line.ProbeLine(line.neighbourIndex);
        int unused = 0;
        const bool balanced = IsLineOutsideContentBalance(line, line.neighbourIndex, unused);
        const BdParalProbeLineInfo& neighbour = line.ProbeLineInfo(line.neighbourIndex);
        const bool high = balanced ? HalvesAbove(line, neighbour, 0.2f, 0.2f) : HalvesAbove(line, neighbour, h, w);
        if (high && decide(neighbour))
            return true;
    }

    const int d = line.neighbourOffset;
    if (d > 3) {
        // Picks up to four lines from offset 1 on and always the furthest one, so five indices are
        // enough. An offset of 8 gives 1, 3, 5, 7 and 8; an offset of 20 gives 1, 5, 9, 13 and 20.
        // ProbeCustomPos takes scaled offsets, hence the multiplication by the unit.
        const int s = std::max(2, d / 5);
        int indices[5];
        int count = 0;
        for (int k = 0; k < 4; ++k) {
            if (1 + k * s < d)
                indices[count++] = line.ProbeCustomPos((1 + k * s) * line.offsetUnit);
        }
        indices[count++] = line.ProbeCustomPos(d * line.offsetUnit);
        BdParalProbeLineInfo combined;
        line.ProbeCombineLines(indices, count, combined);
        // The union collects content from all its lines, so its limits are higher than those for a
        // single line.
        if (HalvesAbove(line, combined, 0.4f, 0.4f) && decide(combined))
            return true;
    }
    return found;
}

bool BdAdjusterBase::IsLineOutsideContentPixHighRatio_Maxicode(BdProbeLineWithNeighbour& line, int side)
{
    line.ProbeLine(kOuter);
    const BdParalProbeLineInfo& outer = line.ProbeLineInfo(kOuter);
    // Two weak halves can pass together: 0.13 and 0.13 are each below 0.15, but their sum is above
    // 0.25.
    if (outer.ratioFirstHalf > 0.15f || outer.ratioSecondHalf > 0.15f ||
        outer.ratioFirstHalf + outer.ratioSecondHalf > 0.25f)
        return true;
    bool flags[2] = {false, false};
    // The flags are dropped; only whether some line decided is returned.
    return IsLineOutsideContentPixHighRatio_Common(line, side, flags);
}

}  // namespace kjq
}  // namespace veltrosan
