// Alignment of the rows' start and stop patterns on one common bar.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "falvex/BarcodeFormats.h"
#include "falvex/VTSortCompare.h"
#include "falvex/VTStatisticalIndicator.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/RowNumberOrder.h"
#include "oned/ShortStableSort.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

using Group = std::vector<RowAlignmentInfo>;

// Work lists of the peak search, kept per thread: it runs for both sides of
// every zone's rows.
struct PeakHistogramList {
    // Number of row ends at each x of the searched strip; bin 0 stands for x = from, so positions
    // read here need from added back.
    std::vector<int> histogram;
    // Filled only when the smoothing half-window is above zero; otherwise the peaks are sought in
    // the raw histogram.
    std::vector<int> smoothed;
    // Bin and height of each peak, sorted by height so that the strongest peak forms its groups
    // first.
    std::vector<std::pair<int, int>> peaks;
};
struct BarBreakList {
    // Index of each row that no longer follows the bar of the row before it, closed by the row
    // count when there is any break.
    std::vector<size_t> breaks;
};
// The rows at one peak and the groups they split into; let go after each
// use.
struct PeakRowLists {
    Group rows;
    std::vector<Group> split;
};
// A row outside an aligned group: its place among the probe rows, which
// the adjustment leaves as they are, and its distance from the group.
struct OtherRow {
    size_t probeRow;
    int distance;
};
// The rows outside an aligned group, nearest to it first.
struct OtherRowList {
    std::vector<OtherRow> others;
};
// The groups one side's rows align in.
struct SideGroupList {
    std::vector<Group> groups;
};
// The groups the best one accepts.
struct AcceptedGroupList {
    // Indexes into the side's groups, kept rather than the rows themselves so that the best group
    // stays unchanged while the others are tested against it.
    std::vector<size_t> groups;
};
// The rows by number, their marks and the group being gathered, of the
// alignment by similar units; the rows are let go after each use.
struct SimilarRowLists {
    std::vector<VTRef<KJQOnedRowDecoder>> rows;
    std::vector<char> visited;  // a byte a row: tested without bit masks
    Group group;
};

}  // namespace

// Gives the number of elements after which a complete symbol's length repeats, and a correction
// added to the measured length first. A zero period means the format has no such rule, and callers
// then skip the check.
std::pair<int, int> KJQOnedDecoderBase::RowSpanPeriod() const
{
    switch (mBarcodeFormat) {
    case BF_EAN_13:
    // The element count is fixed: 3 for each guard, 5 for the middle and 4 for each of 12 digits,
    // 3 + 24 + 5 + 24 + 3 = 59.
    case BF_UPC_A:
        return {59, 0};
    case BF_EAN_8:
        // Eight digits instead of twelve: 3 + 16 + 5 + 16 + 3 = 43.
        return {43, 0};
    case BF_UPC_E:
        // Six digits, a start guard of 3 and an end guard of 6 elements: 3 + 24 + 6 = 33.
        return {33, 0};
    case BF_CODE_128:
    case BF_CODE_93:
        // Characters have six elements and the symbol ends with one extra bar, so a whole symbol
        // is 6k + 1 long; the -1 takes that bar off.
        return {6, -1};
    case BF_CODE_39:
    case BF_CODE_39_EXTENDED:
        // Nine elements and a gap make ten, but no gap follows the last character: n characters
        // span 10n - 1, and the +1 restores the multiple of ten.
        return {10, 1};
    default:
        return {0, 0};
    }
}

// Tests whether the elements from the first of the start unit to the last of the end unit fill
// whole periods. A row lacking either unit fails, as does a format without a period, so a failure
// does not by itself mean a misread row.
bool KJQOnedDecoderBase::PassesRowSpanCheck(const KJQOnedRowDecoder& row) const
{
    const std::pair<int, int> check = RowSpanPeriod();
    const int poolSize = static_cast<int>(mUnitPool.size());
    if (check.first == 0 || row.startUnitIdx < 0 || row.endUnitIdx < 0 || row.startUnitIdx >= poolSize ||
        row.endUnitIdx >= poolSize)
        return false;
    // Both ends count, hence the 1. Code 39 with startIdx 4 and endIdx 42 gives 1 + 1 + 42 - 4 =
    // 40, a multiple of 10, and passes; endIdx 41 gives 39 and fails.
    const int span = check.second + 1 + mUnitPool[static_cast<size_t>(row.endUnitIdx)].endIdx -
                     mUnitPool[static_cast<size_t>(row.startUnitIdx)].startIdx;
    return span % check.first == 0;
}

// Aligns the start side (0), then the end side (1), and afterwards measures the mean code length
// in pixels from the rows whose two sides are known. GS1 DataBar Expanded leaves at once, with its
// rows and mNormalizeLength untouched.
void KJQOnedDecoderBase::AlignProbeRowsStartEndPatten(bool reversed)
{
    if (mBarcodeFormat == BF_GS1_DATABAR_EXPANDED)
        return;
    // Comes before either side is aligned, so that whatever it adds to the rows can take part in
    // the alignment.
    SupplementRowStartEndPatternByNeighbourRow(reversed);
    if (!GiveUpDecode())
        AlginRowsStartEndPattern(0, reversed);
    if (!GiveUpDecode())
        AlginRowsStartEndPattern(1, reversed);
    // Runs even when decoding was given up above. The absolute difference serves rows running
    // right to left too, and the 1 counts both end pixels: x 100 to 399 is 300 pixels.
    long long sum = 0;
    int count = 0;
    for (const auto& row : mProbeRows)
        if (row->startKnown && row->endKnown && !row->unitSet.empty()) {
            sum += std::abs(row->startPt.x - row->endPt.x) + 1;
            ++count;
        }
    // With no usable row the earlier length stays, which also avoids dividing by zero.
    // IsValidDecodeResult divides 10000 by this length to get one pixel in normalised units: 500
    // pixels give 20.
    if (count > 0)
        mNormalizeLength = MathUtils::round(static_cast<float>(sum) / static_cast<float>(count));
}

// Gathers the rows whose pattern on this side lies on one bar, tries to bring several such groups
// down to one, and then corrects the remaining rows by it. Groups come from position peaks first;
// similar decoded units are the fallback.
void KJQOnedDecoderBase::AlginRowsStartEndPattern(int side, bool reversed)
{
    PerThreadLoan<SideGroupList> loan;
    std::vector<Group>& groups = loan.value.groups;
    groups.clear();
    // Emptied on every way out: the groups point at this decoder's rows.
    struct Release {
        std::vector<Group>& groups;
        ~Release() { groups.clear(); }
    } release{groups};
    // The second method runs only when the peaks added no group, so the two kinds of group are not
    // mixed.
    if (!AlignRowsByPeakPos(side, reversed, groups))
        AlignRowsNormalizedPosBySimilarity(side, reversed, groups);
    if (groups.empty())
        return;
    if (groups.size() > 1) {
        // The start of a left-to-right code and the end of a reversed one lie on the left, so
        // there the outermost group has the smallest mean x; in the other two cases it has the
        // largest.
        const bool outerIsSmallest = (side == 0) != reversed;
        size_t best = 0;
        int bestMean = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            long long sum = 0;
            for (const RowAlignmentInfo& info : groups[g])
                sum += info.row->SidePoint(side).x;
            const int mean = groups[g].empty() ? 0 : static_cast<int>(sum / static_cast<long long>(groups[g].size()));
            // The comparison is strict, so of groups with equal means the earlier one stays the
            // best.
            if (g == 0 || (outerIsSmallest ? mean < bestMean : mean > bestMean)) {
                best = g;
                bestMean = mean;
            }
        }
        // Every group is tried against the best one as it was; those it
        // accepts join it after, in order, taken whole where the others go.
        PerThreadLoan<AcceptedGroupList> loan;
        std::vector<size_t>& accepted = loan.value.groups;
        accepted.clear();
        for (size_t g = 0; g < groups.size(); ++g)
            if (g != best && ValidRowsStartEndPattern(groups[best], side, groups[g], reversed))
                accepted.push_back(g);
        // More than 60% of the other groups must agree. With five groups, four are others and the
        // bound is 2.4, so three acceptances are enough and two are not; with two groups the
        // single other one decides.
        const bool alone = static_cast<float>(accepted.size()) > 0.6f * static_cast<float>(groups.size() - 1);
        Group& merged = groups[best];
        for (size_t g : accepted) {
            if (alone)
                merged.insert(merged.end(), std::make_move_iterator(groups[g].begin()),
                              std::make_move_iterator(groups[g].end()));
            else
                merged.insert(merged.end(), groups[g].begin(), groups[g].end());
        }
        if (alone) {
            // The surviving group has to stand at the front before the resize drops the others.
            // The reference merged means the old front group from here on.
            std::swap(groups.front(), merged);
            groups.resize(1);
        }
    }
    if (groups.size() > 1 && RowSpanPeriod().first != 0) {
        int passing = 0;
        for (Group& group : groups) {
            for (const RowAlignmentInfo& info : group)
                if (PassesRowSpanCheck(*info.row))
                    ++passing;
            if (static_cast<float>(passing) > 0.35f * static_cast<float>(group.size())) {
                std::swap(groups.front(), group);
                groups.resize(1);
                break;
            }
        }
    }
    // With several groups left there is no single reference to correct the other rows by, so they
    // keep their positions.
    if (groups.size() == 1)
        AdjustOtherRowsNormalizedPosByAlignedRows(groups.front(), side, reversed);
}

// Counts the rows' side points by x, finds the peaks of that histogram and gathers the rows around
// each. ConfirmPeakPosIsSameBar then checks that they follow one bar down the image. Answers true
// only if it appended a group; groups already in the list are left alone.
bool KJQOnedDecoderBase::AlignRowsByPeakPos(int side, bool reversed, std::vector<Group>& groups)
{
    const VTMatrix* image = GetCodeAreaBinImage();
    if (image == nullptr || image->cols() < 1)
        return false;
    // A fifth of the probe rows, rounded down: 24 rows ask for 4. It bounds both a peak's height
    // and the size of a group split off from one.
    const int minRows = static_cast<int>(0.2f * static_cast<float>(mProbeRows.size()));
    const float a = GetAverModuleSize(-1, -1);
    const int w = image->cols();
    // A side point outside the image would index outside the histogram, so the same test guards
    // both the range search and the counting.
    const auto counted = [side, w](const VTRef<KJQOnedRowDecoder>& row) {
        const int x = row->SidePoint(side).x;
        return row->SideKnown(side) && x >= 0 && x < w;
    };
    int lowest = w;
    int highest = -1;
    for (const auto& row : mProbeRows)
        if (counted(row)) {
            lowest = std::min(lowest, row->SidePoint(side).x);
            highest = std::max(highest, row->SidePoint(side).x);
        }
    // No row has a known side inside the image, so there is no range to build a histogram on.
    if (highest < 0)
        return false;
    const int half = MathUtils::round(0.5f * a);
    // Only the bins the ends fall in are smoothed and searched, with a margin
    // of twice the window: the zeros beyond smooth to zeros and hold no
    // extreme, so the histogram holds those bins alone.
    const int margin = 2 * std::max(half, 0) + 1;
    // Clamped to the image. With ends from x 100 to 130, a half-window of 2 and an image 640 wide,
    // the margin is 5 and the strip runs from 95 to 135, which is 41 bins.
    const int from = std::max(0, lowest - margin);
    const int to = std::min(w - 1, highest + margin);
    PerThreadLoan<PeakHistogramList> loan;
    std::vector<int>& histogram = loan.value.histogram;
    histogram.assign(static_cast<size_t>(to - from + 1), 0);
    for (const auto& row : mProbeRows)
        if (counted(row))
            ++histogram[static_cast<size_t>(row->SidePoint(side).x - from)];
    // The peaks a statistical indicator of the histogram finds, highest
    // first, the histogram smoothed into kept storage: an indicator takes
    // and gives back five lists, and works out valleys nothing here reads.
    const int bins = to - from + 1;
    const int* analysed = histogram.data();
    // For very small modules the half-window rounds to zero and the counts are used as they are.
    if (half > 0) {
        std::vector<int>& smoothed = loan.value.smoothed;
        smoothed.resize(static_cast<size_t>(bins));
        VTStatisticalIndicator::EnhanceArray<int>(histogram.data(), smoothed.data(), bins, half, false);
        analysed = smoothed.data();
    }
    std::vector<std::pair<int, int>>& peaks = loan.value.peaks;
    peaks.clear();
    VTStatisticalIndicator::FindExtremes(analysed, bins, -1, 3, &peaks, nullptr);
    std::sort(peaks.begin(), peaks.end(), FeaturePosition_FeatureHeight_Compare_LargeToSmall);
    const size_t before = groups.size();
    PerThreadLoan<PeakRowLists> rowLoan;
    Group& rows = rowLoan.value.rows;
    std::vector<Group>& split = rowLoan.value.split;
    for (const std::pair<int, int>& peak : peaks) {
        const int at = from + peak.first;
        if (peak.second < minRows)
            continue;
        // The centre is the mean x of the raw counts around the peak, as smoothing may have
        // shifted its top. Two rows at x 100 and six at 101 give 806 / 8 = 100.75, so the rows are
        // sought around 101.
        long long weighted = 0, count = 0;
        for (int x = std::max(from, at - half); x <= std::min(to, at + half); ++x) {
            weighted += static_cast<long long>(x) * histogram[static_cast<size_t>(x - from)];
            count += histogram[static_cast<size_t>(x - from)];
        }
        // A smoothed peak can stand over a window without raw counts; its own position then serves
        // and the division is avoided.
        const float centre = count > 0 ? static_cast<float>(weighted) / static_cast<float>(count)
                                       : static_cast<float>(at);
        rows.clear();
        FindRowsInPeak(rows, MathUtils::round(centre), side);
        // ConfirmPeakPosIsSameBar reads the first row without a test, so an empty list must not
        // reach it.
        if (rows.empty())
            continue;
        split.clear();
        // On true the rows are still in place and form one group. On false they have been moved
        // into split, and rows must not be read again before it is cleared.
        if (ConfirmPeakPosIsSameBar(rows, side, reversed, split)) {
            groups.emplace_back(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
            continue;
        }
        // Fragments below the minimum are dropped; their rows can still be corrected later as rows
        // outside the aligned group.
        for (Group& g : split)
            if (static_cast<int>(g.size()) >= minRows)
                groups.push_back(std::move(g));
    }
    rows.clear();
    split.clear();
    return groups.size() > before;
}

// Appends the probe rows whose side point lies within half a module of x, in ascending row number.
// That order is what ConfirmPeakPosIsSameBar needs, since it compares each row with the one
// before. Three ways lead to the same order; the later ones serve when the earlier one is not
// available.
void KJQOnedDecoderBase::FindRowsInPeak(Group& rows, int x, int side)
{
    // At least one pixel, so that small modules still tolerate a neighbouring column; a module of
    // 4 pixels gives 2. SideKnown is not asked here: the position alone decides.
    const int t = std::max(1, MathUtils::round(0.5f * GetAverModuleSize(-1, -1)));
    const auto atPeak = [&](const KJQOnedRowDecoder& row) { return std::abs(row.SidePoint(side).x - x) <= t; };
    const size_t first = rows.size();
    rows.reserve(first + mProbeRows.size());
    const auto add = [&](const VTRef<KJQOnedRowDecoder>& row) {
        RowAlignmentInfo info;
        info.row = row.get();
        info.second = side;
        rows.push_back(std::move(info));
    };
    // In row order, rows of one number in probe order: the rows by number
    // give it while they are those of the probe rows as they are.
    if (mRowsByRowNoPlaces.Order(mRowsByRowNo, mProbeRows)) {
        // Sized for every row and cut back to those found: a record
        // appended at a time goes through a call each.
        rows.resize(first + mRowsByRowNo.size());
        RowAlignmentInfo* out = rows.data() + first;
        for (const auto& row : mRowsByRowNo)
            if (atPeak(*row)) {
                out->row = row.get();
                out->second = side;
                ++out;
            }
        rows.resize(static_cast<size_t>(out - rows.data()));
        return;
    }
    // When this answers false it must have added nothing, or the plain walk below would enter the
    // same rows twice.
    if (VisitByRowNo(mProbeRows, atPeak, add))
        return;
    for (const auto& row : mProbeRows)
        if (atPeak(*row))
            add(row);
    // Only the rows appended by this call are sorted; those before first keep their places.
    // Stability keeps rows of equal number in probe order, as the other two ways do.
    ShortStableSort(rows, first, [](const RowAlignmentInfo& a, const RowAlignmentInfo& b) {
        return a.row->rowNo < b.row->rowNo;
    });
}

// Walks down the rows and compares the pattern's first segment in each with that of the previous
// row. Answers true, with rows untouched, when no pair breaks the chain; otherwise moves the rows
// into one group per unbroken stretch and answers false. The list must not be empty; a single row
// passes.
bool KJQOnedDecoderBase::ConfirmPeakPosIsSameBar(Group& rows, int side, bool reversed, std::vector<Group>& groups)
{
    // The rows come in row order (FindRowsInPeak). The bars' image is
    // looked up once for the whole walk.
    const cv::Mat* bars = BarImage();
    PerThreadLoan<BarBreakList> loan;
    std::vector<size_t>& breaks = loan.value.breaks;
    breaks.clear();
    VTPoint_<int> previous;
    int previousLength = GetStartEndPatternFirstSegmentCenterPt(this, *rows.front().row, side == 1, reversed, previous);
    for (size_t i = 1; i < rows.size(); ++i) {
        VTPoint_<int> point;
        const int length = GetStartEndPatternFirstSegmentCenterPt(this, *rows[i].row, side == 1, reversed, point);
        // A length of 1 or 2 on either row of the pair asks for the lenient comparison.
        const bool lenient = previousLength == 1 || previousLength == 2 || length == 1 || length == 2;
        // Without a bar image no pair can be confirmed, so each row ends up in a group of its own.
        if (bars == nullptr || !IsSameBarOn(*bars, previous, point, lenient))
            breaks.push_back(i);
        // The chain goes from neighbour to neighbour, so a slanted bar whose x drifts over many
        // rows can still hold together.
        previous = point;
        previousLength = length;
    }
    if (breaks.empty())
        return true;
    // The row count closes the last stretch. Ten rows with breaks at 4 and 7 give the cuts 4, 7
    // and 10, and so the groups 0 to 3, 4 to 6 and 7 to 9.
    breaks.push_back(rows.size());
    groups.reserve(groups.size() + breaks.size());
    size_t from = 0;
    // The rows go to the groups: the caller looks at them no more.
    for (size_t cut : breaks) {
        groups.emplace_back(std::make_move_iterator(rows.begin() + static_cast<long>(from)),
                            std::make_move_iterator(rows.begin() + static_cast<long>(cut)));
        from = cut;
    }
    return false;
}

// Groups rows by decoded units instead of positions: units are sought from each row's side unit,
// then rows sharing a reference pattern on the same bar are chained together. Answers true only if
// it appended a group. Rows get their unit sets changed here even when the answer is false.
bool KJQOnedDecoderBase::AlignRowsNormalizedPosBySimilarity(int side, bool reversed, std::vector<Group>& groups)
{
    bool any = false;
    for (auto& row : mProbeRows) {
        const int unit = row->SideUnit(side);
        if (unit < 0)
            continue;
        SeekUnitStartPt pt;
        pt.frontierUnit = unit;
        pt.direction = side == 0 ? 1 : 0;
        row->SeekContinousUnits(pt, true);
        // A row counts once its unit at the side is decoded.
        const std::vector<int>& units = row->unitSet;
        if (!units.empty() &&
            mUnitPool[static_cast<size_t>(side == 0 ? units.front() : units.back())].status != OUS_UNDECODED)
            any = true;
    }
    // One row with a decoded unit at this side is enough to go on; without one the grouping is not
    // tried.
    if (!any)
        return false;
    PerThreadLoan<SimilarRowLists> loan;
    std::vector<VTRef<KJQOnedRowDecoder>>& rows = loan.value.rows;
    rows.assign(mProbeRows.begin(), mProbeRows.end());
    ShortStableSort(rows, 0, [](const VTRef<KJQOnedRowDecoder>& a, const VTRef<KJQOnedRowDecoder>& b) {
        return a->rowNo < b->rowNo;
    });
    const int count = static_cast<int>(rows.size());
    const int mid = count / 2;
    std::vector<char>& visited = loan.value.visited;
    visited.assign(static_cast<size_t>(count), 0);
    Group& group = loan.value.group;
    const size_t before = groups.size();
    // Starts from the middle row and moves outwards on both sides. With seven rows the starts are
    // 3, 2, 4, 1 and 5; rows 0 and 6 start no group but can be reached from another row. At i = 0
    // both places are the same and the visited mark skips the second.
    for (int i = 0; i < mid; ++i) {
        for (int start : {mid - i, mid + i}) {
            if (start < 0 || start >= count || visited[static_cast<size_t>(start)])
                continue;
            // Marked before the search, so that the row cannot be found again from one of its
            // partners.
            visited[static_cast<size_t>(start)] = 1;
            group.clear();
            // Chains downwards through the rows and then upwards, each time from the same start;
            // every row found becomes the reference for the next search in that direction.
            for (int step : {1, -1}) {
                int from = start;
                while ((from = SeekUnitAlignedRow(rows, from, 0, step, reversed, group, visited)) >= 0) {
                }
            }
            if (group.empty())
                continue;
            // The search adds only the rows it finds, so the start row is entered here, and only
            // once it has a partner.
            RowAlignmentInfo first;
            first.row = rows[static_cast<size_t>(start)].get();
            first.first = 0;
            group.push_back(std::move(first));
            for (RowAlignmentInfo& info : group)
                info.second = side;
            groups.emplace_back(std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
        }
    }
    group.clear();
    rows.clear();
    return groups.size() > before;
}

// Looks from one row in the direction of step for the nearest unvisited row with a unit of the
// same best reference pattern on the same bar. Adds that row to the group, marks it visited and
// returns its index for the next call; -1 ends the chain. Rows passed over stay unvisited and open
// to other groups.
int KJQOnedDecoderBase::SeekUnitAlignedRow(std::vector<VTRef<KJQOnedRowDecoder>>& rows, int from, int unitPos,
                                           int step, bool reversed, Group& group, std::vector<char>& visited)
{
    const int count = static_cast<int>(rows.size());
    if (from < 0 || from >= count)
        return -1;
    const KJQOnedRowDecoder& source = *rows[static_cast<size_t>(from)];
    if (unitPos < 0 || unitPos >= static_cast<int>(source.unitSet.size()))
        return -1;
    const OnedUnit& ref = mUnitPool[static_cast<size_t>(source.unitSet[static_cast<size_t>(unitPos)])];
    // An undecoded unit or one without a scored candidate has no reference pattern worth
    // comparing.
    if (ref.status == OUS_UNDECODED || ref.candidates[0].score == 0)
        return -1;
    const auto& refSeg = source.segments[static_cast<size_t>(ref.startIdx)];
    // The unit's first segment stands for the whole unit: the bar test joins its centre in this
    // row to the centre of the same segment in the other row.
    const VTPoint_<int> refPoint(CalcSegmentCenterPos(refSeg, reversed), refSeg.startPixel.y);
    for (int j = from + step; j >= 0 && j < count; j += step) {
        if (visited[static_cast<size_t>(j)])
            continue;
        const KJQOnedRowDecoder& row = *rows[static_cast<size_t>(j)];
        for (size_t k = 0; k < row.unitSet.size(); ++k) {
            const OnedUnit& u = mUnitPool[static_cast<size_t>(row.unitSet[k])];
            if (u.status == OUS_UNDECODED || u.candidates[0].score == 0 ||
                u.candidates[0].refPattern != ref.candidates[0].refPattern)
                continue;
            const auto& seg = row.segments[static_cast<size_t>(u.startIdx)];
            if (!IsSameBar(refPoint, VTPoint_<int>(CalcSegmentCenterPos(seg, reversed), seg.startPixel.y), false))
                continue;
            RowAlignmentInfo info;
            info.row = rows[static_cast<size_t>(j)].get();
            info.first = static_cast<int>(k);
            group.push_back(std::move(info));
            visited[static_cast<size_t>(j)] = 1;
            return j;
        }
    }
    return -1;
}

// Decides whether another group belongs to the best one: about 60% of its rows must each share a
// bar with some row of the best group. If too few do, isSameBarWithLight has the last word. An
// empty group on either side is refused.
bool KJQOnedDecoderBase::ValidRowsStartEndPattern(Group& best, int side, Group& other, bool reversed)
{
    if (best.empty() || other.empty())
        return false;
    // Uses the centre of the side unit's outermost segment, the first at the start and the last at
    // the end. A row without such a unit offers its side point instead.
    auto testPoint = [&](const RowAlignmentInfo& info) {
        const KJQOnedRowDecoder& row = *info.row;
        const VTPoint_<int>& sidePoint = row.SidePoint(side);
        const int unit = row.SideUnit(side);
        if (unit < 0 || unit >= static_cast<int>(mUnitPool.size()))
            return sidePoint;
        const OnedUnit& u = mUnitPool[static_cast<size_t>(unit)];
        const auto& seg = row.segments[static_cast<size_t>(side == 0 ? u.startIdx : u.endIdx)];
        return VTPoint_<int>(CalcSegmentCenterPos(seg, reversed), sidePoint.y);
    };
    // Enough rows of the other group on a bar of the best one accept it; the
    // rows after that, or once too few are left to reach that, change nothing.
    const int needed = MathUtils::round(0.6f * static_cast<float>(other.size()));
    int count = 0;
    int left = static_cast<int>(other.size());
    for (const RowAlignmentInfo& o : other) {
        if (count >= needed)
            return true;
        // Ten rows need six matches, so after five misses the remaining five cannot reach that and
        // the search stops.
        if (count + left < needed)
            break;
        --left;
        const VTPoint_<int> p = testPoint(o);
        for (const RowAlignmentInfo& b : best)
            if (IsSameBar(testPoint(b), p, false)) {
                ++count;
                break;
            }
    }
    if (count >= needed)
        return true;
    return isSameBarWithLight(best, other, side);
}

// Accepts two groups on a single pair of rows, one from each, if both have a whole number of
// periods between start and end and their side points lie nearly one above the other. Formats
// without a period cannot be judged this way.
bool KJQOnedDecoderBase::isSameBarWithLight(Group& best, Group& other, int side)
{
    if (RowSpanPeriod().first == 0)
        return false;
    for (const RowAlignmentInfo& a : best) {
        if (!PassesRowSpanCheck(*a.row))
            continue;
        const VTPoint_<int>& p = a.row->SidePoint(side);
        for (const RowAlignmentInfo& b : other) {
            if (!PassesRowSpanCheck(*b.row))
                continue;
            const VTPoint_<int>& q = b.row->SidePoint(side);
            double angle = std::atan2(static_cast<double>(q.y - p.y), static_cast<double>(q.x - p.x)) * 180.0 / M_PI;
            // Brings the angle into 0 to 360, so a point straight above, at -90 degrees, becomes
            // 270 and meets the second range.
            angle = std::fmod(angle + 360.0, 360.0);
            // Three degrees either way from the vertical: over 100 rows a shift of 5 pixels gives
            // about 87.1 degrees and passes, one of 6 about 86.6 and fails.
            if ((angle >= 87.0 && angle <= 93.0) || (angle >= 267.0 && angle <= 273.0))
                return true;
        }
    }
    return false;
}

// Takes the group's rows as the reference for this side and corrects the probe rows outside it,
// nearest to the group's mean height first. Each row gets a position worked out from two reference
// rows, and is segmented again only if its own end lies too far from that.
void KJQOnedDecoderBase::AdjustOtherRowsNormalizedPosByAlignedRows(Group& group, int side, bool reversed)
{
    if (group.empty())
        return;
    // Marks from earlier steps are cleared first, so that at this point only the group's rows
    // count as known on this side.
    for (auto& row : mProbeRows)
        row->SideKnown(side) = false;
    long long sumY = 0;
    for (RowAlignmentInfo& info : group) {
        info.row->SideKnown(side) = true;
        sumY += info.row->SidePoint(side).y;
    }
    const int meanY = static_cast<int>(sumY / static_cast<long long>(group.size()));
    const float a = GetAverModuleSize(-1, -1);
    // Small modules get wider limits in proportion. A module of 2 pixels gives a near limit of 3
    // and a far limit of 5; one of 6 pixels gives 3 and 6.
    const int nearLimit = a <= 3.0f ? MathUtils::round(1.5f * a) : std::max(1, MathUtils::round(0.5f * a));
    const int farLimit = a <= 3.0f ? MathUtils::round(a + 3.0f) : std::max(2, MathUtils::round(a));

    PerThreadLoan<OtherRowList> loan;
    std::vector<OtherRow>& others = loan.value.others;
    others.clear();
    others.reserve(mProbeRows.size());
    // The side is known of the group's rows alone, as just marked.
    for (size_t i = 0; i < mProbeRows.size(); ++i)
        if (!mProbeRows[i]->SideKnown(side))
            others.push_back({i, std::abs(mProbeRows[i]->SidePoint(side).y - meanY)});
    ShortStableSort(others, 0, [](const OtherRow& a, const OtherRow& b) { return a.distance < b.distance; });
    for (const OtherRow& entry : others) {
        VTRef<KJQOnedRowDecoder>& row = mProbeRows[entry.probeRow];
        auto [first, second] = SeekNeighbourNormalizedRefRows(row->rowNo, side);
        // The position is worked out from two rows, so when only one neighbour is found a further
        // one is sought starting from it.
        if (!first && second)
            first = SeekNeighbourNormalizedRefRow(second->rowNo, false, side);
        else if (first && !second)
            second = SeekNeighbourNormalizedRefRow(first->rowNo, true, side);
        VTPoint_<int> point;
        int distance = 0;
        if (!NeedReAdjustRowNormalizedPos(first, second, row, side, point, distance, nearLimit, farLimit))
            continue;
        // Only the end on this side moves; the other keeps its place. In a reversed code the start
        // lies on the right, so the two are swapped to put the left one first.
        VTPoint_<int> pts[2] = {row->startPt, row->endPt};
        pts[side] = point;
        if (reversed)
            std::swap(pts[0], pts[1]);
        // Ends that would meet or cross leave no span to segment, so the row keeps the segments it
        // has.
        if (pts[0].x >= pts[1].x)
            continue;
        // New ends mean new segments, so the row's start and end patterns are sought afresh on
        // them.
        row->ResetSegment(pts, mStartPatternBound, mEndPatternBound, false, reversed);
        row->startFree = row->endFree = false;
        SeekRowStartEndPattern(*row);
    }
}

// Works out where the row's end should lie from two reference rows, and answers whether it has to
// move there. On true, point holds the new end, possibly shifted to a bar's edge; distance is
// measured before that shift. Without both references it answers false and leaves the row
// unmarked.
bool KJQOnedDecoderBase::NeedReAdjustRowNormalizedPos(const KJQOnedRowDecoder* first,
                                                      const KJQOnedRowDecoder* second, VTRef<KJQOnedRowDecoder>& row,
                                                      int side, VTPoint_<int>& point, int& distance, int nearLimit,
                                                      int farLimit)
{
    if (!first || !second || !row)
        return false;
    // Set before the distance is tested, so a row whose end is close enough to stay also counts as
    // known on this side.
    row->SideKnown(side) = true;
    const int y = row->rowNo;
    point = VTPoint_<int>(AjustNormalizedPosByNeighbourRows(*first, *second, side, y), y);
    const int own = row->SidePoint(side).x;
    distance = std::abs(point.x - own);
    if (distance <= nearLimit)
        return false;
    const VTMatrix* image = GetCodeAreaBinImage();
    auto isBar = [image](int x, int yy) {
        return image != nullptr && image->isValidPoint(x, yy) && image->GetMat().at<unsigned char>(yy, x) == 255;
    };
    // Between the two limits the end stays if every pixel from it to the expected position is bar,
    // since both then lie on the same bar. With limits 3 and 6, an end at 105 and an expected 100
    // need x 100 to 105 all set.
    if (distance <= farLimit) {
        bool allBar = true;
        for (int x = std::min(point.x, own); x <= std::max(point.x, own) && allBar; ++x)
            allBar = isBar(x, y);
        if (allBar)
            return false;
    }
    if (isBar(point.x, y)) {
        // Outwards: away from the code.
        const bool rightToLeft = row->startPt.x > row->endPt.x;
        // A left-to-right row goes left from its start and right from its end; a right-to-left row
        // does the opposite.
        const int step = (side == 0) != rightToLeft ? -1 : 1;
        int x = point.x;
        // Ends at the image border at the latest, because isBar answers false for points outside.
        while (isBar(x + step, y))
            x += step;
        // A longer run is not followed: the expected position then stands as worked out.
        if (std::abs(x - point.x) <= farLimit)
            point.x = x;
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
