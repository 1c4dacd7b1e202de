// The row groups of stacked DataBar symbols: how convincing a split of the
// decode rows into symbol rows is, where each group lies across the code's
// height and which finder patterns it holds.
#include <algorithm>
#include <cmath>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// Formats without symbol rows to record.
constexpr std::uint64_t kUngroupedMask = 0x3007FFULL;
// Caps both the groups a split may hold and the finder patterns recorded for one group.
constexpr int kMaxGroups = 11;
// Similarity splits of this many groups are noise.
constexpr int kTooManyGroups = 12;
// A row scoring 76 or more against a group's first row joins that group; a row scoring 75 starts a
// new one.
constexpr int kSimilarRow = 76;
// Shorter runs of similar rows are dropped, which also keeps the divisor of a group's mean at 3 or
// more.
constexpr int kMinSimilarityRows = 4;

float Distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::hypot(static_cast<float>(a.x - b.x), static_cast<float>(a.y - b.y));
}

// Sorts a copy because the row's own segments must keep their order: the startIdx and endIdx of
// its units index into them.
std::vector<VT_BinaryImageProbeLine::SegmentInfo> SortedCopy(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& s)
{
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> sorted = s;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

}  // namespace

// Records an unsplit symbol, with all decode rows as one group. True means the group beat the
// stored score, even when no finder pattern could be recorded for it.
bool KJQOnedDecoderBase::UpdateGroupRowsInfo(bool reversed)
{
    const std::uint64_t f = mBarcodeFormat;
    if (f == BF_MATRIX_25 || f == BF_GS1_DATABAR_LIMITED || f == BF_PHARMACODE_ONE_TRACK || (f & kUngroupedMask) != 0)
        return false;
    RowGroups groups{mDecodeRows};
    if (!UpdateGroupRowsInfoInner(groups, false))
        return false;
    DataBarGroupInfo& group = mDataBarInfo.rowPatterns[0];
    // The inner call placed the group by its first and last rows; an unsplit symbol is set to the
    // whole height instead.
    group.startPercent = 0;
    group.endPercent = 100;
    mDataBarInfo.groupFormat = f;
    GetFinderPatternInfo(mDecodeResultUnitIndexes, mDecodeRows, group);
    if (reversed)
        ReverseGroupInfo(group);
    return true;
}

// Entry g of groups and of groupResults must describe the same symbol row, since the finders of
// one are looked up in the rows of the other.
bool KJQOnedDecoderBase::UpdateStackedGroupRecord(RowGroups& groups, std::vector<std::vector<int>>& groupResults,
                                                  bool reversed)
{
    if (groupResults.empty())
        return false;
    const bool thinGroup = std::any_of(groups.begin(), groups.end(), [](const auto& g) { return g.size() < 2; });
    const bool classified = mCodeArea != nullptr && mCodeArea->dataBarInfo.isClassified;
    // The inner check refuses a group of fewer than two rows, so the rows are split anew by
    // similarity. That path stores heights only: the pattern counts stay 0. A lone thin group in
    // an unclassified area skips this and is refused below.
    if (thinGroup && (classified || groups.size() > 1)) {
        RowGroups bySegments;
        return UpdateGroupRowsInfoInner(bySegments, true);
    }
    if (!UpdateGroupRowsInfoInner(groups, false))
        return false;
    mDataBarInfo.groupFormat = mBarcodeFormat;
    for (size_t g = 0; g < groups.size() && g < groupResults.size(); ++g) {
        DataBarGroupInfo& group = mDataBarInfo.rowPatterns[g];
        GetFinderPatternInfo(groupResults[g], groups[g], group);
        if (reversed)
            ReverseGroupInfo(group);
    }
    return true;
}

// Stores where the groups of a split lie if it scores better than the recorded one. The checks
// that can refuse it come before the first write to mDataBarInfo, so a false return leaves the
// earlier record whole.
bool KJQOnedDecoderBase::UpdateGroupRowsInfoInner(RowGroups& groups, bool bySegments)
{
    int score = 0;
    if (bySegments) {
        score = JudgeSimilarityBySegment(groups);
        if (static_cast<int>(groups.size()) >= kTooManyGroups)
            return false;
    } else {
        score = CalGroupRowsScore(groups);
    }
    const int sum = score + mDataBarRowCount;
    // Half the sum, held at 100: a score of 80 with a row count of 50 gives 65, and a sum of 202
    // or more gives 100.
    const int s = sum > 201 ? 100 : sum / 2;
    // A tie keeps the earlier record, as the new score must be strictly higher.
    if (s <= mDataBarInfo.decoderValue1 || groups.size() > static_cast<size_t>(kMaxGroups) || mCodeArea == nullptr)
        return false;
    for (const auto& g : groups)
        if (g.size() < 2)
            return false;

    // The height runs between the long edges: edges 0 and 2 unless their
    // middle points lie level, as on a zone turned upright.
    const int m4 = MathUtils::round(4.0f * mCodeArea->moduleSize);
    const VTPoint_<int> m0 = mCodeArea->GetEdge(0).CalcMiddlePointCoord();
    const VTPoint_<int> m2 = mCodeArea->GetEdge(2).CalcMiddlePointCoord();
    // With a module size of 3 the middle points must differ by 12 rows: at y 100 and 108 they
    // count as level, and edges 1 and 3 give the height.
    const bool across02 = std::abs(m0.y - m2.y) >= m4;
    const VTPoint_<int> a = across02 ? m0 : mCodeArea->GetEdge(1).CalcMiddlePointCoord();
    const VTPoint_<int> b = across02 ? m2 : mCodeArea->GetEdge(3).CalcMiddlePointCoord();
    const int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
    const int height = MathUtils::round(Distance(a, b));
    // A degenerate zone has no height to place the groups in.
    if (height <= 0)
        return false;

    mDataBarInfo.decoderValue1 = s;
    mDataBarInfo.rowCount = 0;
    // Callers bring rowNo into lo .. hi first, and the distance between two points is at least
    // their difference in y, so the result stays within 0 .. 100 and fits the byte. With lo 20 and
    // height 200, row 70 gives 25.
    const auto percent = [&](int rowNo) {
        return static_cast<std::uint8_t>(
            MathUtils::round(static_cast<float>(rowNo - lo) / static_cast<float>(height) * 100.0f));
    };
    for (const auto& g : groups) {
        DataBarGroupInfo& group = mDataBarInfo.rowPatterns[mDataBarInfo.rowCount];
        const int first = g.front()->rowNo, last = g.back()->rowNo;
        // A first row outside the zone counts as its upper end, a last row outside it as its lower
        // end.
        group.startPercent = percent(first < lo || first > hi ? lo : first);
        group.endPercent = percent(last < lo || last > hi ? hi : last);
        // GetFinderPatternInfo appends at count, so it has to start from 0 for the new split.
        group.count = 0;
        ++mDataBarInfo.rowCount;
    }
    return true;
}

// Splits the rows, taken by row number, wherever one stops resembling the first row of the current
// group, and returns the mean similarity. Comparing with the first row rather than the previous
// one keeps slow drift from joining unlike rows.
int KJQOnedDecoderBase::JudgeSimilarityBySegment(RowGroups& groups)
{
    groups.clear();
    if (mRowsByRowNo.size() < 2 || mCodeArea == nullptr)
        return 0;
    const int y0 = mCodeArea->GetEdge(0).CalcMiddlePointCoord().y;
    const int y2 = mCodeArea->GetEdge(2).CalcMiddlePointCoord().y;
    const int lo = std::min(y0, y2), hi = std::max(y0, y2);
    size_t first = 0, end = mRowsByRowNo.size();
    const auto inside = [&](size_t k) { return mRowsByRowNo[k]->rowNo >= lo && mRowsByRowNo[k]->rowNo <= hi; };
    // Trims rows outside the zone from both ends, leaving the half-open range first .. end.
    while (first < end && !inside(first))
        ++first;
    while (end > first && !inside(end - 1))
        --end;
    if (end - first < 2)
        return 0;

    // Runs parallel to groups; a group's first row adds nothing, as it is the reference.
    std::vector<int> sums;
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> referenceSorted;
    const KJQOnedRowDecoder* reference = nullptr;
    for (size_t k = first; k < end; ++k) {
        const VTRef<KJQOnedRowDecoder>& row = mRowsByRowNo[k];
        if (reference != nullptr) {
            const int similarity = VT_BinaryImageProbeLine::GetSimilarityScoreForSegmet(
                reference->segments, row->segments, referenceSorted, 0.25f, 0.2f, 2, false);
            if (similarity >= kSimilarRow) {
                groups.back().push_back(row);
                sums.back() += similarity;
                continue;
            }
        }
        reference = row.get();
        referenceSorted = SortedCopy(row->segments);
        groups.push_back({row});
        sums.push_back(0);
    }
    long total = 0;
    size_t kept = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].size() < static_cast<size_t>(kMinSimilarityRows))
            continue;
        // One similarity fewer than rows was summed: 5 rows with a sum of 340 average 85.
        total += sums[g] / static_cast<int>(groups[g].size() - 1);
        // Kept groups move down in place. As kept never passes g, no group is overwritten before
        // it is read, and sums is still read at the old index g.
        groups[kept] = groups[g];
        ++kept;
    }
    groups.resize(kept);
    // A single surviving group is no split and scores 0, but it stays in the list for the caller.
    if (kept <= 1)
        return 0;
    return std::min(100, static_cast<int>(total / static_cast<long>(kept)));
}

// Averages over the groups how well their rows agree on start and stop units, weighed equally with
// how many rows each group has.
int KJQOnedDecoderBase::CalGroupRowsScore(const RowGroups& groups) const
{
    if (groups.empty())
        return 0;
    // Both formats stack at least two symbol rows, so a single group cannot be their split.
    if (groups.size() == 1 &&
        (mBarcodeFormat == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL || mBarcodeFormat == BF_GS1_DATABAR_EXPANDED_STACKED))
        return 0;
    int total = 0;
    for (const auto& g : groups) {
        std::vector<int> starts, stops;
        for (const auto& row : g) {
            if (row->startUnitIdx >= 0)
                starts.push_back(row->startUnitIdx);
            if (row->endUnitIdx >= 0)
                stops.push_back(row->endUnitIdx);
        }
        const float rows = static_cast<float>(std::max<size_t>(g.size(), 1));
        // The agreement score is scaled by the share of rows that have a start unit: 6 of 8 rows
        // with a score of 80 give 60.
        const int startScore = MathUtils::round(static_cast<float>(starts.size()) / rows *
                                                static_cast<float>(CalDatabarExpandedScore(starts, -1)));
        const int stopScore = MathUtils::round(static_cast<float>(stops.size()) / rows *
                                               static_cast<float>(CalDatabarExpandedScore(stops, -1)));
        const int pattern = std::min(100, (startScore + stopScore) / 2);
        // Ten rows earn the full size score. With 8 rows and a pattern score of 60, the group gets
        // half of 60 plus half of 80, which is 70.
        const int size = groups.size() == 1 ? 100 : std::min(100, 10 * static_cast<int>(g.size()));
        total += static_cast<int>(0.5f * static_cast<float>(pattern) + 0.5f * static_cast<float>(size));
    }
    return total / static_cast<int>(groups.size());
}

// Appends to the group, for each finder among unitIndexes, where its five elements lie across the
// code's width. The indexes must be valid in mUnitPool. A finder that no row holds is skipped.
bool KJQOnedDecoderBase::GetFinderPatternInfo(std::vector<int>& unitIndexes, std::vector<VTRef<KJQOnedRowDecoder>>& rows,
                                              DataBarGroupInfo& group)
{
    if (mCodeArea == nullptr)
        return false;
    const VTPoint_<int> m1 = mCodeArea->GetEdge(1).CalcMiddlePointCoord();
    const VTPoint_<int> m3 = mCodeArea->GetEdge(3).CalcMiddlePointCoord();
    // The smaller x is the origin whichever edge lies left, so positions grow with x in the image.
    const int base = std::min(m1.x, m3.x);
    const int width = MathUtils::round(Distance(m1, m3));
    if (width <= 0)
        return false;
    bool any = false;
    for (int idx : unitIndexes) {
        const OnedPattern& finder = mUnitPool[static_cast<size_t>(idx)].candidates[0];
        if (finder.elementCount != 5 || group.count >= kMaxGroups)
            continue;
        // The finder as a row holds it: the first row unit with its value.
        const KJQOnedRowDecoder* holder = nullptr;
        const OnedUnit* unit = nullptr;
        for (const auto& row : rows) {
            for (int u : row->unitSet) {
                const OnedUnit& candidate = mUnitPool[static_cast<size_t>(u)];
                // The segment bounds are tested as well as the value, because the pixel positions
                // are read from this row's segments.
                if (candidate.candidates[0].elementCount == 5 && candidate.candidates[0].value == finder.value &&
                    candidate.startIdx >= 0 && candidate.endIdx < static_cast<int>(row->segments.size())) {
                    holder = row.get();
                    unit = &candidate;
                    break;
                }
            }
            if (unit != nullptr)
                break;
        }
        if (unit == nullptr)
            continue;
        DataBarFindPattern record;
        int longest = -1;
        for (int j = 0; j < 5 && unit->startIdx + j <= unit->endIdx; ++j) {
            const auto& s = holder->segments[static_cast<size_t>(unit->startIdx + j)];
            const float centre = static_cast<float>(s.startPixel.x + s.endPixel.x) / 2.0f;
            // An element centred at x 150, with base 100 and width 200, is stored as 25. Centres
            // left of the base become 0, as the byte holds no negative value.
            record.rowPositions[j] = static_cast<std::uint8_t>(
                std::max(0, MathUtils::round((centre - static_cast<float>(base)) / static_cast<float>(width) * 100.0f)));
            // Strictly longer, so the first of equally long elements is kept.
            if (longest < 0 || s.length > holder->segments[static_cast<size_t>(unit->startIdx + longest)].length)
                longest = j;
        }
        record.selectedRowIndex = static_cast<std::uint8_t>(longest);
        group.patterns[group.count++] = record;
        any = true;
    }
    return any;
}

// Mirrors the element order inside each pattern, so a longest element at index 1 moves to 3. The
// percentages and the order of the patterns stay as they are.
void KJQOnedDecoderBase::ReverseGroupInfo(DataBarGroupInfo& group)
{
    for (int p = 0; p < group.count && p < kMaxGroups; ++p) {
        DataBarFindPattern& pattern = group.patterns[p];
        std::reverse(pattern.rowPositions, pattern.rowPositions + 5);
        pattern.selectedRowIndex = static_cast<std::uint8_t>(4 - pattern.selectedRowIndex);
    }
}

}  // namespace kjq
}  // namespace veltrosan
