/*
 * Turns the segments of one blurred row into module counts, result units and edge positions. A
 * module size is estimated first, and each segment gets its own local value, which follows the
 * drift between guard patterns where those were measured. The counts are then assigned in a loop
 * that may start over once the row turns out to hold only two widths, because that reading uses a
 * different module size. Afterwards, whole characters of the target format are corrected and the
 * results are written. The steps share the object's segments, direction and wideNarrowFormat, so
 * their order matters.
 */
#include <cmath>

#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "falvex/BarcodeFormats.h"
#include "oned/DeblurCharLayout.h"
#include "oned/OneD_Debluring.h"

// The module-count assignment of the segments: rounds of the local rules,
// the grey-level statistics and the start/stop forcing of a target format.
namespace veltrosan {
namespace kjq {

namespace {

int RoundHalfAway(double v)
{
    return static_cast<int>(v < 0.0 ? v - 0.5 : v + 0.5);
}

// Module size along the row: interpolated between the guard patterns when
// their sizes differ, else the global one.
class ModuleSizeModel {
public:
    ModuleSizeModel(const std::vector<Bar>& bars, std::uint64_t format, const float guards[3], float global)
        : m_global(global)
    {
        const float g0 = guards[0];
        const float g2 = guards[2];
        // Negating the comparison also turns away the -1 of an unmeasured guard. The outer guards
        // must differ by more than a tenth of the smaller: 4.0 and 4.3 keep the global size, 4.0
        // and 4.5 interpolate.
        if (!(g0 > 0.0f) || std::fabs(g0 - g2) <= 0.1f * std::min(g0, g2))
            return;
        m_interpolate = true;
        m_g0 = g0;
        m_g1 = guards[1];
        m_g2 = g2;
        const int n = static_cast<int>(bars.size());
        auto at = [&](int i) { return bars[static_cast<size_t>(i)]; };
        // The anchors are pixel columns at the centres of the guards. UPC-E has no middle guard,
        // so the centre of the whole row stands in for it. The size checks keep the fixed indices
        // inside the list.
        if (format == kDeblurUpcE && n >= 33) {
            m_a0 = (at(0).startPos + at(2).endPos) / 2;
            m_a1 = (at(0).startPos + at(32).endPos) / 2;
            m_a2 = (at(32).endPos + at(30).startPos) / 2;
        } else if (format == kDeblurEan13 && n >= 59) {
            m_a0 = (at(0).startPos + at(2).endPos) / 2;
            m_a1 = (at(27).startPos + at(31).endPos) / 2;
            m_a2 = (at(56).startPos + at(58).endPos) / 2;
        }
        // An anchor of 0 means that no layout above applied. The slopes then stay 0, and At()
        // returns the start guard's size up to segment 29 and the middle one after it. Equal
        // anchors would divide by zero.
        if (m_a0 != 0 && m_a1 != 0 && m_a2 != 0 && m_a1 != m_a0 && m_a2 != m_a1) {
            m_slope1 = (m_g1 - m_g0) / static_cast<double>(m_a1 - m_a0);
            m_slope2 = (m_g2 - m_g1) / static_cast<double>(m_a2 - m_a1);
        }
    }

    // Gives the size at the centre of b, where j is its index in the row. With sizes 4.0 and 4.4
    // at columns 100 and 300 the slope is 0.002, so a segment centred on 200 gets 4.2. Both lines
    // pass through the middle guard's size at m_a1.
    double At(const Bar& b, int j) const
    {
        if (!m_interpolate)
            return m_global;
        const int c = (b.startPos + b.endPos) / 2;
        return j < 30 ? m_g0 + (c - m_a0) * m_slope1 : m_g1 + (c - m_a1) * m_slope2;
    }

private:
    double m_global;
    bool m_interpolate = false;
    double m_g0 = 0.0, m_g1 = 0.0, m_g2 = 0.0;
    int m_a0 = 0, m_a1 = 0, m_a2 = 0;
    double m_slope1 = 0.0, m_slope2 = 0.0;
};

}  // namespace

// Needs computedBarSize and moduleSize set for the current round. Segments settled by a character
// match or a fixed size are passed over and keep whatever second candidate they have.
void OneD_Debluring::AddSecondCandidates()
{
    for (size_t j = 0; j < segments.size(); ++j) {
        Bar& b = segments[j];
        if (b.formatMatchState == 1 || b.sizeFixed)
            continue;
        b.altBarSize = 0;
        b.altWidth = 0.0f;
        // Two-width rows only have their old alternatives cleared, since neighbouring counts mean
        // nothing there.
        if (wideNarrowFormat)
            continue;
        // Distance in pixels between the corrected width and the chosen count. With a module of 4
        // and count 2, a width of 9.8 is 1.8 over, beyond the tolerance of 1.6, so 3 becomes the
        // alternative; 6.2 would give 1.
        const double d = CalcSegWidthByMG(b, j % 2 == 0, true) - b.computedBarSize * b.moduleSize;
        if (std::fabs(d) <= 0.4 * b.moduleSize)
            continue;
        const int alt = b.computedBarSize + (d > 0.0 ? 1 : -1);
        if (alt >= 1 && alt <= maxBarModules) {
            b.altBarSize = alt;
            b.altWidth = CalcSegWidthByMG(b, j % 2 == 0, false);
        }
    }
    if (!wideNarrowFormat)
        AddCentreDistanceCandidates();
}

void OneD_Debluring::AddCentreDistanceCandidates()
{
    const int real = RealSegmentCount();
    auto centre = [&](int j) {
        const Bar& b = segments[static_cast<size_t>(j)];
        return 0.5 * (b.startPos + b.endPos);
    };
    // The first and last real segments are left out, because the rule needs a neighbour on both
    // sides.
    for (int j = 1; j + 1 < real; ++j) {
        Bar& b = segments[static_cast<size_t>(j)];
        // An alternative found from the width takes precedence, and one-module segments are not
        // widened here.
        if (b.formatMatchState == 1 || b.sizeFixed || b.altBarSize > 0 || b.computedBarSize < 2)
            continue;
        const int left = CurrentBarSize(segments[static_cast<size_t>(j - 1)]);
        const int right = CurrentBarSize(segments[static_cast<size_t>(j + 1)]);
        if (left <= 0 || right <= 0 || b.moduleSize <= 0.0f)
            continue;
        // The distance between the neighbours' centres covers the segment plus half of each
        // neighbour. With a module of 4, centres 13.6 apart and neighbours of 1 and 1, this gives
        // 3.4 - 1 = 2.4; a count of 2 is exceeded by 0.4, so 3 is offered.
        const double own = (centre(j + 1) - centre(j - 1)) / b.moduleSize - 0.5 * (left + right);
        if (own - b.computedBarSize > 0.3 && b.computedBarSize < maxBarModules) {
            b.altBarSize = b.computedBarSize + 1;
            b.altWidth = CalcSegWidthByMG(b, j % 2 == 0, false);
        }
    }
}

void OneD_Debluring::CorrectTargetFormatCharacters()
{
    const int count = static_cast<int>(segments.size());
    std::vector<int> matched;
    if (targetFormat == kDeblurEan13) {
        const bool fromBorders = deblurType == 0 || deblurType == 4;
        // The call stands left of the || so that each digit is tried even after one has changed.
        // The matching afterwards takes direction by reference and may set it, which is why the
        // old value is kept below.
        auto correct = [&] {
            bool changed = false;
            for (int i = 0; i < 12; ++i)
                changed = AdjustSegmentBarSizeMatchSpecificFormat(targetFormat, direction, i, fromBorders, false,
                                                                  false) != 0 ||
                          changed;
            if (changed)
                JudgeBarSegmentEAN13CharMatchedStatus(direction, matched);
        };
        const int before = direction;
        correct();
        // Digits corrected before the row had a direction may have taken a
        // code their half cannot hold: once more with the direction known.
        if (before == 0 && direction != 0)
            correct();
        return;
    }
    // No vote of the row decoder gives a UPC-E direction.
    if (targetFormat == kDeblurUpcE && direction == 0)
        direction = GuessUpcEDirection();
    // Counts data characters from the list length, closing sentinel included. Five Code 39 symbols
    // have 49 elements, so count is 50, 51 / 10 gives 5, and taking off start and stop leaves 3. A
    // format without a branch stays at 0 and is left uncorrected.
    int characters = 0;
    if (targetFormat == kDeblurCode39)
        characters = (count + 1) / 10 - 2;
    else if (targetFormat == kDeblurCode128)
        characters = count / 6 - 2;
    else if (targetFormat == kDeblurCode93)
        characters = count / 6 - 1;
    else if (targetFormat == kDeblurUpcE)
        characters = 6;
    if (direction == 0 || characters <= 0)
        return;
    const int real = RealSegmentCount();
    bool changed = false;
    for (int i = 0; i < characters; ++i) {
        const DeblurCharLayout l = DeblurCharacterLayout(targetFormat, direction, i, real);
        if (l.elements == 0 || segments[static_cast<size_t>(l.first)].formatMatchState == 1)
            continue;
        changed = AdjustSegmentBarSizeMatchSpecificFormat(targetFormat, direction, i, false, true, true) != 0 || changed;
    }
    // Match states are refreshed only after a change; otherwise those of the last round still
    // hold.
    if (changed)
        JudgeBarSegmentSpecificFormatCharMatchedStatus(direction, matched, targetFormat);
}

int OneD_Debluring::DeBlurOneD(KJQ_CodeArea* area, int& isWideNarrow, std::vector<DeblurResultUnit>& resultUnits,
                               std::vector<DeblurResultCandidateUnit>& candidateUnits,
                               std::vector<DeblurResultBar>& resultBars, int& moduleSize,
                               const DecodeUnitSettings* settings, int row)
{
    // This exit comes before the outputs are cleared, so the caller's old contents remain.
    if (!image)
        return -1;
    resultUnits.clear();
    candidateUnits.clear();
    resultBars.clear();
    // DataBar elements can be up to 8 modules wide, so the limits are raised before any count is
    // chosen. The row number is kept for looking up the finder hints.
    if (settings && (settings->barcodeFormat & BF_GS1_DATABAR)) {
        codeArea = area;
        maxBarModules = 8;
        maxSpaceModules = 8;
        dataBarRow = row;
    }
    wideNarrowFormat = false;
    isWideNarrow = 0;
    moduleSize = 0;
    guardModuleSizes[0] = guardModuleSizes[1] = guardModuleSizes[2] = -1.0f;
    if (targetFormat != 0) {
        direction = GetSpecifiedFormatDir();
        if (targetFormat == kDeblurCode128)
            maxBarModules = maxSpaceModules = 4;
        if (targetFormat == kDeblurCode93 && direction == 0)
            return -1;
    }
    if (segments.empty())
        return -1;

    StatisticSegmentsHistPeakValley();
    float fromWidths = 0.0f;
    // Leaves the unrefined estimate in fromWidths and refills the guard sizes on each call. It
    // must therefore run again when filtering changes the segments.
    auto globalModuleSize = [&](bool formatTypeKinds) {
        float m = formatTypeKinds ? StatisticModuleSizeByFormatType(segments)
                                  : StatisticModuleSizeBySegment(segments, false, false, moduleSizeLowRatio,
                                                                 moduleSizeHighRatio);
        if (targetFormat == kDeblurEan13 || targetFormat == kDeblurUpcE)
            StatisticModuleSizeInfoByFormatType(segments, guardModuleSizes);
        if (m > 0.0f && deblurType == 1) {
            const float refined = IterStatisticModuleSizeBy1MS(segments, m);
            if (refined > 0.0f)
                m = refined;
        }
        fromWidths = m;
        return m;
    };
    bool formatTypeKinds = deblurType == 3;
    float m = globalModuleSize(formatTypeKinds);
    if (m <= 0.0f)
        return -1;
    if (deblurType == 3)
        formatTypeApplied = true;
    const size_t before = segments.size();
    // The width limit is scaled for the estimate from the widths.
    FilterInvalidWidthSegment(fromWidths);
    if (segments.size() != before) {
        formatTypeKinds = deblurType == 3 || deblurType == 5;
        m = globalModuleSize(formatTypeKinds);
        if (m <= 0.0f)
            return -1;
    }
    if (segments.empty())
        return -1;
    // Blurred narrow elements overstate the size; two-width codes keep
    // it, their reading compares widths with the narrow ones. A size
    // from DataBar finder hints spans 15 modules and is overstated less.
    // The grid search keeps a size positive, so only the size the segments
    // keep is refined: a filter that keeps them all moves no edge, and the
    // format it may guess is none of the two-width ones.
    if (!formatTypeKinds && targetFormat != kDeblurCode39 && targetFormat != kDeblurItf)
        m = HasDataBarHints() ? RefineModuleSizeByEdgeGrid(m, 0.8f) : RefineModuleSizeByEdgeGrid(m);

    // Built after filtering, since the anchors are read by segment index. Two models are kept
    // because the two-width reading can be chosen later, inside the loop.
    const ModuleSizeModel onGrid(segments, targetFormat, guardModuleSizes, m);
    const ModuleSizeModel byWidths(segments, targetFormat, guardModuleSizes, fromWidths);
    // The model is picked by the current wideNarrowFormat, so this has to be called again whenever
    // that flag changes.
    auto setModuleSizes = [&]() {
        const ModuleSizeModel& local = wideNarrowFormat ? byWidths : onGrid;
        for (size_t j = 0; j < segments.size(); ++j)
            segments[j].moduleSize = local.At(segments[j], static_cast<int>(j));
    };
    if (targetFormat == 0) {
        setModuleSizes();
        AdjustSegLeftRightMGByModuleSize();
    }
    if (targetFormat == kDeblurCode39 || targetFormat == kDeblurItf)
        wideNarrowFormat = true;

    // Another pass follows only when the check at the end has just switched to two-width reading;
    // that pass then starts with the flag set.
    for (int round = 0; round < 4;) {
        setModuleSizes();
        for (size_t j = 0; j < segments.size(); ++j) {
            Bar& b = segments[j];
            b.barSize = b.altBarSize = b.computedBarSize = 0;
            // A round after the switch to two-width reading decides every
            // count afresh; a settled count of the last round would stay 0.
            if (round > 0)
                b.sizeFixed = b.minSizeLocked = false;
            b.width = b.altWidth = 0.0f;
            b.centerAdjustPending = true;
        }
        if (deblurType == 1 || deblurType == 2 || deblurType == 4 || deblurType == 6)
            blackWhiteAmend = 0.0f;
        initCenterline(wideNarrowFormat, true);
        // A switch this early needs no new round: the sizes and centre lines are simply redone
        // before any rule has used them.
        if (round == 0 && !wideNarrowFormat) {
            wideNarrowFormat = IsWideNarrowFormat(false);
            if (wideNarrowFormat) {
                setModuleSizes();
                initCenterline(true, true);
            }
        }
        std::vector<int> matched;
        if (deblurType == 3 && targetFormat != 0 && targetFormat != kDeblurCode128 && targetFormat != kDeblurCode93)
            JudgeBarSegmentSpecificFormatCharMatchedStatus(direction, matched, targetFormat);
        // Type 4 takes its counts from the grey levels and leaves here, skipping the copy from
        // computedBarSize below.
        if (deblurType == 4) {
            DiffBarSize1234or13ByGrayVal();
            AdjustStartEndBarSizeByFormat();
            break;
        }
        // Type 5 skips the local rules once and counts as type 3 from here on, including in a
        // second pass.
        if (deblurType == 5) {
            deblurType = 3;
        } else {
            DiffBarSize1or2ByLocalInfo();
            DiffBarSize2or3ByLocalInfo();
        }
        // Without a target format, the bar/space width correction is estimated from the first
        // counts and the centre lines are then recomputed with it. With one, the known start and
        // end patterns guide the borders instead.
        if (targetFormat == 0) {
            CalcBlackWhiteAmendVal(segments, false);
            initCenterline(wideNarrowFormat, true);
        } else {
            if (deblurType == 0 && direction == 0)
                direction = GetPossibleDir(targetFormat);
            AdjustStartEndBarSizeByFormat();
            IterAdjustSpecficFormatSegsBordersByMatchedBars(targetFormat);
        }
        // computedBarSize is the working count of the rules above; only here does it become the
        // first candidate, which the steps below read.
        for (size_t j = 0; j < segments.size(); ++j) {
            Bar& b = segments[j];
            b.width = CalcSegWidthByMG(b, j % 2 == 0, true);
            b.barSize = b.computedBarSize;
        }
        // Code 128 characters are settled by their table; other formats get
        // second candidates where a width lies between two counts.
        if (targetFormat == kDeblurCode128)
            JudgeBarSegmentSpecificFormatCharMatchedStatus(direction, matched, targetFormat);
        else
            AddSecondCandidates();
        if (deblurType == 0)
            break;
        AdjustBarSegmentCenterDelta();
        AmendSegmentsSpaceAndDuplicated();
        initBarWidth(wideNarrowFormat);
        if (wideNarrowFormat)
            break;
        wideNarrowFormat = IsWideNarrowFormat(true);
        if (!wideNarrowFormat)
            break;
        ++round;
    }

    CorrectTargetFormatCharacters();
    if (!wideNarrowFormat && deblurType != 0 && direction != 0)
        DiffBarSize2or3ByHist();

    // Must come before the result units are built, so that they see the finder counts.
    MatchDataBarFinders();
    CalcDeblurResult(wideNarrowFormat, resultUnits, candidateUnits);
    isWideNarrow = wideNarrowFormat ? 1 : 0;
    if (segments.size() < 2)
        return -1;
    // The caller's rows are in source pixels; imageScale covers halvings too.
    if (wideNarrowFormat)
        m = fromWidths;
    // Brings the size back to the caller's scale: 7.0 at an imageScale of 2 is 3.5, reported as 4.
    moduleSize = RoundHalfAway(imageScale > 0.0f ? m / imageScale : m);
    const int real = static_cast<int>(segments.size()) - 1;
    resultBars.reserve(static_cast<size_t>(real));
    // Leaves out the closing sentinel. The edges are passed on as the segments hold them, not
    // divided by imageScale.
    for (int j = 0; j < real; ++j) {
        const Bar& b = segments[static_cast<size_t>(j)];
        DeblurResultBar out;
        out.barSize = b.barSize;
        out.altBarSize = b.altBarSize;
        out.leftEdge = static_cast<float>(b.leftEdge);
        out.rightEdge = static_cast<float>(b.rightEdge);
        resultBars.push_back(out);
    }
    return 0;
}

}  // namespace kjq
}  // namespace veltrosan
