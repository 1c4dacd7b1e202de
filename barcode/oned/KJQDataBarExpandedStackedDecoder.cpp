// GS1 DataBar Expanded Stacked: symbol rows from the probe rows, chained by
// their finders, decoded one by one and joined.
#include "oned/KJQDataBarExpandedStackedDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "api/KJQ_CodeArea.h"
#include "classification/DataBarPatternTables.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDataBarBound.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kPairModules = 49;   // left character, finder, right character
constexpr int kPairElements = 21;  // 8 + 5 + 8
constexpr size_t kManyRows = 50;
constexpr int kMaxRowSegments = 216;
// Rows that disagree with their group's finders before the group takes theirs.
constexpr int kDisagreeingRows = 3;

// What a probe row shows of its symbol row.
struct RowKey {
    bool valid = false;
    int startValue = -1, endValue = -1;
    int startColour = -1, endColour = -1;
    float startModule = 0.0f, endModule = 0.0f;
    float distance = 0.0f;
};

struct Group {
    RowKey key;
    KJQDataBarExpandedStackedDecoder::RowList rows;
    float lastDistance = 0.0f;
    int disagreeing = 0;
};

bool Between(float value, float reference)
{
    return value > 0.5f * reference && value < 2.0f * reference;
}

// The row matches the group on its start or its end finder.
bool SameSymbolRow(const RowKey& row, const RowKey& group)
{
    const bool start = row.startValue == group.startValue && row.startColour == group.startColour &&
                       Between(row.startModule, group.startModule);
    const bool end = row.endValue == group.endValue && row.endColour == group.endColour &&
                     Between(row.endModule, group.endModule);
    return start || end;
}

struct SymbolRowChain {
    std::vector<KJQDataBarExpandedStackedDecoder::RowList> rows;
    int firstRowLastFinder = -1;
    int lastFinder = -1;
};

// Chains the symbol rows from the one starting with A1. A row printed right
// to left shows its finders in reverse order; a row between two symbol rows
// joins the one it matches.
template <typename Connected>
SymbolRowChain ChainSymbolRows(const std::vector<Group>& groups, Connected connected)
{
    SymbolRowChain chain;
    size_t at = 0;
    while (at < groups.size() && groups[at].key.startValue != 0)
        ++at;
    if (at == groups.size())
        return chain;
    chain.rows.push_back(groups[at].rows);
    chain.firstRowLastFinder = chain.lastFinder = groups[at].key.endValue;
    size_t last = at;
    for (size_t k = at + 1; k < groups.size(); ++k) {
        const RowKey& key = groups[k].key;
        int next = -1;
        if (connected(chain.lastFinder, key.startValue))
            next = key.endValue;
        else if (connected(chain.lastFinder, key.endValue))
            next = key.startValue;
        if (next < 0) {
            if (SameSymbolRow(key, groups[last].key))
                chain.rows.back().insert(chain.rows.back().end(), groups[k].rows.begin(), groups[k].rows.end());
            continue;
        }
        chain.rows.push_back(groups[k].rows);
        chain.lastFinder = next;
        last = k;
    }
    return chain;
}

}  // namespace

int ExpandedFinderCount(int lastFinder, int span)
{
    // Two symbol lengths end with D2, F1 and F2 each; the longer one spans
    // more segments between its rows' outer finders.
    switch (lastFinder) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 4:
        return 5;
    case 7:
        return span < 100 ? 4 : 8;
    case 8:
        return 9;
    case 10:
        return span < 153 ? 7 : 11;
    case 11:
        return span < 130 ? 6 : 10;
    default:
        return 0;
    }
}

int OtherExpandedFinderCount(int finders)
{
    switch (finders) {
    case 4:
        return 8;
    case 8:
        return 4;
    case 7:
        return 11;
    case 11:
        return 7;
    case 6:
        return 10;
    case 10:
        return 6;
    default:
        return 0;
    }
}

int FindersPerFirstRow(int finders, int firstRowLastFinder)
{
    if (finders < 2 || finders > 11)
        return 0;
    const int* sequence = FINDER_PATTERN_SEQUNECE[finders - 2];
    for (int k = 0; k < finders; ++k)
        if (sequence[k] == firstRowLastFinder)
            return k + 1;
    return 0;
}

void SortDecodeRows(std::vector<VTRef<KJQOnedRowDecoder>>& rows)
{
    std::stable_partition(rows.begin(), rows.end(), [](const VTRef<KJQOnedRowDecoder>& row) {
        return row->startUnitIdx >= 0 && row->endUnitIdx >= 0;
    });
}

KJQDataBarExpandedStackedDecoder::KJQDataBarExpandedStackedDecoder(VTContourImg* contour, const KJQ_CodeArea* area,
                                                                   const CImageParameters* params)
    : KJQDatabarExpandedDecoder(contour, area, params)
{
    mStartPatternBound = 1000;
    mEndPatternBound = 9000;
}

KJQDataBarExpandedStackedDecoder::KJQDataBarExpandedStackedDecoder(VTContourImg* contour,
                                                                   const CImageParameters* params)
    : KJQDatabarExpandedDecoder(contour, params)
{
    mStartPatternBound = 1000;
    mEndPatternBound = 9000;
}

bool KJQDataBarExpandedStackedDecoder::IsConnected(int previous, int next)
{
    // Successors per finder value A1, A2, B1, B2, ... F2.
    static const std::vector<int> kNext[12] = {
        {1, 3, 5, 9}, {2}, {3, 7}, {2, 4}, {5, 7}, {2, 6}, {7, 9, 11}, {4, 6, 8}, {11}, {2, 8, 10}, {11}, {10},
    };
    if (previous < 0 || previous > 11)
        return false;
    const std::vector<int>& options = kNext[previous];
    return std::find(options.begin(), options.end(), next) != options.end();
}

bool KJQDataBarExpandedStackedDecoder::IsReversedRow(int index, int count) const
{
    if (mFindersPerRow % 2 != 0)
        return false;
    if (index < count - 1)
        return index % 2 == 1;
    return mFindersInLastRow % 2 == 0 && count % 2 == 0;
}

void KJQDataBarExpandedStackedDecoder::DivideAllDecodeRows(bool reverse)
{
    mRowGroups.clear();
    mFirstRowLastFinder = mLastFinder = -1;
    RowList rows = mProbeRows;
    std::stable_sort(rows.begin(), rows.end(), [](const VTRef<KJQOnedRowDecoder>& a,
                                                  const VTRef<KJQOnedRowDecoder>& b) { return a->rowNo < b->rowNo; });
    if (rows.size() > kManyRows) {
        rows.erase(rows.end() - 5, rows.end() - 1);
        rows.erase(rows.begin(), rows.begin() + 5);
    }
    const auto keyOf = [this](const KJQOnedRowDecoder& row) {
        RowKey key;
        const OnedUnit* start = RowFinder(row, false);
        const OnedUnit* end = RowFinder(row, true);
        const int n = static_cast<int>(row.segments.size());
        if (start == nullptr || end == nullptr || n >= kMaxRowSegments || start->startIdx < 0 ||
            end->endIdx >= n || start->endIdx >= n || end->startIdx < 0)
            return key;
        const auto module = [&row](const OnedUnit& u) {
            int pixels = 0;
            for (int s = u.startIdx; s <= u.endIdx; ++s)
                pixels += row.segments[static_cast<size_t>(s)].length;
            return static_cast<float>(pixels) / 15.0f;
        };
        const auto& a = row.segments[static_cast<size_t>(start->startIdx)];
        const auto& b = row.segments[static_cast<size_t>(end->startIdx)];
        key.valid = true;
        key.startValue = start->candidates[0].value;
        key.endValue = end->candidates[0].value;
        key.startColour = a.color;
        key.endColour = b.color;
        key.startModule = module(*start);
        key.endModule = module(*end);
        key.distance = static_cast<float>(std::hypot(b.startPixel.x - a.startPixel.x, b.startPixel.y - a.startPixel.y));
        return key;
    };

    std::vector<Group> groups;
    Group current;
    const auto finish = [&groups, &current]() {
        if (current.rows.size() >= 2)
            groups.push_back(current);
        current = Group();
    };
    for (const VTRef<KJQOnedRowDecoder>& row : rows) {
        const RowKey key = keyOf(*row);
        if (!key.valid)
            continue;
        const bool distanceFits = current.lastDistance <= 0.0f || key.distance <= 0.0f ||
                                  (key.distance >= 0.8f * current.lastDistance &&
                                   key.distance <= 1.25f * current.lastDistance);
        if (!current.rows.empty() && SameSymbolRow(key, current.key) && distanceFits) {
            current.rows.push_back(row);
            current.lastDistance = key.distance;
            const bool agrees = key.startValue == current.key.startValue && key.endValue == current.key.endValue;
            current.disagreeing = agrees ? 0 : current.disagreeing + 1;
            if (current.disagreeing > kDisagreeingRows) {
                current.key = key;
                current.disagreeing = 0;
            }
            continue;
        }
        finish();
        current.key = key;
        current.rows.push_back(row);
        current.lastDistance = key.distance;
    }
    finish();
    if (groups.size() > 1 && reverse)
        std::reverse(groups.begin(), groups.end());

    // A symbol turned half round lists its rows bottom up; a mirrored one
    // reads right to left with its rows still top down. The order that
    // chains more symbol rows is the symbol's.
    const auto connected = [this](int previous, int next) { return IsConnected(previous, next); };
    SymbolRowChain chain = ChainSymbolRows(groups, connected);
    if (groups.size() > 1) {
        std::reverse(groups.begin(), groups.end());
        SymbolRowChain other = ChainSymbolRows(groups, connected);
        if (other.rows.size() > chain.rows.size())
            chain = std::move(other);
    }
    mRowGroups = std::move(chain.rows);
    mFirstRowLastFinder = chain.firstRowLastFinder;
    mLastFinder = chain.lastFinder;
}

bool KJQDataBarExpandedStackedDecoder::GetFinderPatternNoPerRow(bool reverse)
{
    if (mRowGroups.empty())
        return false;
    int span = 0;
    for (const RowList& group : mRowGroups)
        for (auto it = group.rbegin(); it != group.rend(); ++it) {
            const OnedUnit* start = RowFinder(**it, false);
            const OnedUnit* end = RowFinder(**it, true);
            if (start != nullptr && end != nullptr) {
                span += end->endIdx - start->startIdx;
                break;
            }
        }
    const int count = static_cast<int>(mRowGroups.size());
    // The span tells the two symbol lengths that end alike apart only for
    // some row widths: a length whose sequence cannot hold the chained rows
    // gives way to the other.
    const int guess = ExpandedFinderCount(mLastFinder, span);
    mFindersPerRow = 0;
    bool laidOut = false;
    for (int finders : {guess, OtherExpandedFinderCount(guess)}) {
        if (finders == 0)
            continue;
        const int perRow = FindersPerFirstRow(finders, mFirstRowLastFinder);
        const int inLastRow = finders - (count - 1) * perRow;
        if (perRow == 0 || inLastRow < 1 || inLastRow > perRow)
            continue;
        mFindersPerRow = perRow;
        mFindersInLastRow = inLastRow;
        laidOut = true;
        break;
    }
    if (!laidOut)
        return false;
    mMatrixPairsPerRow = mFindersPerRow;
    for (int g = 0; g < count; ++g) {
        if (!IsReversedRow(g, count))
            continue;
        mProbeLineRowNos.clear();
        for (const VTRef<KJQOnedRowDecoder>& row : mRowGroups[static_cast<size_t>(g)])
            mProbeLineRowNos.push_back(row->rowNo);
        const float ratio = mProbeRowRatio;
        mProbeRowRatio = 1.0f;
        StatisticProbeLineStartEndPattern(!reverse, false);
        mProbeRowRatio = ratio;
        mRowGroups[static_cast<size_t>(g)] = mProbeRows;
    }
    return true;
}

std::array<int, 2> KJQDataBarExpandedStackedDecoder::DealStartAndEnd(int which)
{
    std::array<int, 2> startEnd = KJQOnedDecoder::DealStartAndEnd(which);
    if (mCurrentFindersPerRow == 1 && startEnd[0] >= 0) {
        startEnd[1] = startEnd[0];
        mSeekPts[3] = mSeekPts[0];
        mSeekPts[3].direction = 0;
        mSeekPts[3].number = 3;
    }
    if (startEnd[0] >= 0 && startEnd[1] >= 0) {
        static const float kFactors[11] = {1.2f, 0.3f, 0.2f, 0.12f, 0.09f, 0.07f, 0.06f, 0.05f, 0.045f, 0.04f, 0.035f};
        const int n = mCurrentFindersPerRow;
        ExtendRowAfterAlign(n >= 1 && n <= 11 ? kFactors[n - 1] : 0.0f, startEnd);
    }
    return startEnd;
}

void KJQDataBarExpandedStackedDecoder::ExtendRowAfterAlign(float factor, const std::array<int, 2>& startEnd)
{
    const OnedUnit& startUnit = mUnitPool[static_cast<size_t>(startEnd[0])];
    const OnedUnit& stopUnit = mUnitPool[static_cast<size_t>(startEnd[1])];
    int d = 0;
    for (const VTRef<KJQOnedRowDecoder>& row : mDecodeRows) {
        const OnedUnit* start = RowFinder(*row, false);
        const OnedUnit* end = RowFinder(*row, true);
        if (start == nullptr || end == nullptr ||
            start->candidates[0].value != startUnit.candidates[0].value ||
            end->candidates[0].value != stopUnit.candidates[0].value)
            continue;
        const auto& a = row->segments[static_cast<size_t>(start->startIdx)];
        const auto& b = row->segments[static_cast<size_t>(end->endIdx)];
        const int endX = b.startPixel.x + (b.endPixel.x >= b.startPixel.x ? 1 : -1) * (b.length - 1);
        d = std::abs(MathUtils::round(static_cast<float>(endX - a.startPixel.x) * factor));
        break;
    }
    // Without a row showing both finders there is no width to renormalise by.
    if (d == 0)
        return;
    const size_t first = mLastAddedRowIndex > 4 ? static_cast<size_t>(mLastAddedRowIndex) + 1 : 0;
    for (size_t r = first; r < mDecodeRows.size(); ++r) {
        KJQOnedRowDecoder& row = *mDecodeRows[r];
        const OnedUnit* start = RowFinder(row, false);
        const OnedUnit* end = RowFinder(row, true);
        if (start == nullptr || end == nullptr)
            continue;
        auto& segs = row.segments;
        const int n = static_cast<int>(segs.size());
        int from = start->startIdx, pixels = 0;
        while (from > 0 && (start->startIdx - from < 8 || pixels < d)) {
            --from;
            pixels += segs[static_cast<size_t>(from)].length;
        }
        int position = segs[static_cast<size_t>(start->startIdx)].normalizedStart;
        for (int s = start->startIdx - 1; s >= from; --s) {
            auto& seg = segs[static_cast<size_t>(s)];
            seg.normalizedLength = MathUtils::round(static_cast<float>(seg.length) * mStartPatternBound / d);
            position = std::max(0, position - seg.normalizedLength);
            seg.normalizedStart = position;
        }
        int to = end->endIdx;
        pixels = 0;
        while (to + 1 < n && (to - end->endIdx < 8 || pixels < d)) {
            ++to;
            pixels += segs[static_cast<size_t>(to)].length;
        }
        position = mEndPatternBound + 1;
        for (int s = end->endIdx + 1; s <= to; ++s) {
            auto& seg = segs[static_cast<size_t>(s)];
            seg.normalizedLength =
                MathUtils::round(static_cast<float>(seg.length) * (10000 - mEndPatternBound) / d);
            seg.normalizedStart = position;
            position += seg.normalizedLength;
        }
        if (row.unitSet.empty())
            continue;
        const int startIdx = row.startUnitIdx, endIdx = row.endUnitIdx;
        int gapIdx = -1;
        OnedUnit* gap = GetFirstFreeOnedUnit(gapIdx);
        gap->status = OUS_UNDECODED;
        gap->startIdx = from;
        gap->endIdx = to;
        row.unitSet.assign(1, gapIdx);
        row.firstSeg = from;
        row.lastSeg = to;
        row.InsertOnedUnitToCurDecodeUnitSet(this, startIdx, 0);
        if (endIdx != startIdx)
            row.InsertOnedUnitToCurDecodeUnitSet(this, endIdx, 0);
    }
}

VTRef<zxing::Result> KJQDataBarExpandedStackedDecoder::DecodeInner(bool reverse, bool secondFlag)
{
    VTRef<zxing::Result> result = DecodeSymbolRows(reverse, secondFlag);
    // A symbol row crossed by a single probe row is lost to its group; a tall
    // symbol probed at a fraction of the lines loses rows so and reads again
    // with all of them.
    if (!result && mProbeRowRatio < 1.0f && !GiveUpDecode()) {
        const float ratio = mProbeRowRatio;
        mProbeRowRatio = 1.0f;
        // From a fresh start: the first reading's joined units would be taken
        // as the first symbol row's.
        ResetAllDecodeInfo(false);
        result = DecodeSymbolRows(reverse, secondFlag);
        mProbeRowRatio = ratio;
    }
    return result;
}

VTRef<zxing::Result> KJQDataBarExpandedStackedDecoder::DecodeSymbolRows(bool reverse, bool secondFlag)
{
    mRowResults.clear();
    const VTMatrix* image = GetCodeAreaBinImage();
    const int width = image != nullptr ? image->cols() : 0;
    mNormalizeLength = width;
    CalcAllProbeLineRowNo();
    StatisticProbeLineStartEndPattern(reverse, secondFlag);
    DivideAllDecodeRows(reverse);
    if (!GetFinderPatternNoPerRow(reverse) || mRowGroups.size() < 2)
        return {};

    std::vector<int> combined;
    RowList combinedRows;
    for (size_t g = 0; g < mRowGroups.size(); ++g) {
        const bool lastGroup = g + 1 == mRowGroups.size();
        mCurrentFindersPerRow = lastGroup ? mFindersInLastRow : mFindersPerRow;
        RowList rows = mRowGroups[g];
        if (mCurrentFindersPerRow > 1)
            rows.erase(std::remove_if(rows.begin(), rows.end(),
                                      [this](const VTRef<KJQOnedRowDecoder>& row) {
                                          const OnedUnit* s = RowFinder(*row, false);
                                          const OnedUnit* e = RowFinder(*row, true);
                                          return s != nullptr && e != nullptr &&
                                                 s->candidates[0].value == e->candidates[0].value;
                                      }),
                       rows.end());
        mSeekPts.fill(SeekUnitStartPt());
        for (int i = 0; i < 4; ++i) {
            mSeekPts[static_cast<size_t>(i)].number = i;
            mSeekPtCriticalUnit[i] = -1;
            mSeekPtAlignedPts[i].clear();
            mOutsideExtendUnits[i] = -1;
        }
        mProbeRows = rows;
        if (mProbeRows.empty())
            return {};
        mNormalizeLength = width;
        AlignProbeRowsStartEndPatten(reverse);
        AdjustAllDecodeRowsOrder();
        SortDecodeRows(mProbeRows);
        for (auto& row : mProbeRows) {
            row->triedMarkers[0] = -2;
            row->triedMarkers[3] = -2;
        }
        ExtendAndDecode(reverse);
        ReCalculateDecodeResultScore();
        if (GiveUpDecode())
            return {};
        combined.insert(combined.end(), mDecodeResultUnitIndexes.begin(), mDecodeResultUnitIndexes.end());
        if (g == 0) {
            mMatrixPairsPerRow = 0;
            for (int index : mDecodeResultUnitIndexes) {
                const OnedUnit& u = mUnitPool[static_cast<size_t>(index)];
                if (u.status == OUS_UNDECODED || u.candidates[0].elementCount != 8)
                    ++mMatrixPairsPerRow;
            }
        }
        mRowResults.push_back(mDecodeResultUnitIndexes);
        mDecodeResultUnitIndexes.clear();
        if (!lastGroup)
            TakeWholeResultUnit();
        combinedRows.insert(combinedRows.end(), mDecodeRows.begin(), mDecodeRows.end());
        mDecodeRows.clear();
    }
    mDecodeResultUnitIndexes = combined;
    mDecodeRows = combinedRows;
    CompleteDecodeResult();
    if (!IsDecodeComplete())
        return {};
    mProbeRows = mRowGroups.front();
    long long sum = 0;
    int rows = 0;
    for (const VTRef<KJQOnedRowDecoder>& row : mProbeRows) {
        if (row->unitSet.empty() || RowFinder(*row, false) == nullptr || RowFinder(*row, true) == nullptr)
            continue;
        const OnedUnit& first = mUnitPool[static_cast<size_t>(row->unitSet.front())];
        const OnedUnit& last = mUnitPool[static_cast<size_t>(row->unitSet.back())];
        const int n = static_cast<int>(row->segments.size());
        if (first.startIdx < 0 || last.endIdx >= n)
            continue;
        const auto& a = row->segments[static_cast<size_t>(first.startIdx)];
        const auto& b = row->segments[static_cast<size_t>(last.endIdx)];
        sum += std::abs(a.startPixel.x - (b.startPixel.x + b.length - 1)) + 1;
        ++rows;
    }
    if (rows > 0)
        mNormalizeLength = static_cast<int>(std::lround(static_cast<double>(sum) / rows));
    return GetResult(reverse);
}

VTRef<zxing::BitMatrix> KJQDataBarExpandedStackedDecoder::GetBitMatrix(const std::vector<int>& widths)
{
    const int rows = static_cast<int>(mRowGroups.size());
    if (mMatrixPairsPerRow <= 0 || rows <= 0)
        return {};
    VTRef<zxing::BitMatrix> matrix(new zxing::BitMatrix(kPairModules * mMatrixPairsPerRow, rows));
    const size_t perRow = static_cast<size_t>(kPairElements * mMatrixPairsPerRow);
    size_t at = 0;
    // The colours run on in symbol order from the check character's first
    // element, a space; a row printed right to left shows its elements,
    // with their colours, in reverse.
    for (int r = 0; r < rows && at < widths.size(); ++r) {
        const size_t count = std::min(perRow, widths.size() - at);
        std::vector<std::pair<int, bool>> elements;
        for (size_t k = 0; k < count; ++k)
            elements.emplace_back(widths[at + k], (at + k) % 2 == 1);
        at += count;
        if (IsReversedRow(r, rows))
            std::reverse(elements.begin(), elements.end());
        int x = 0;
        for (const auto& element : elements)
            for (int m = 0; m < element.first && x < static_cast<int>(matrix->getWidth()); ++m, ++x)
                if (element.second)
                    matrix->set(x, r);
    }
    return matrix;
}

bool KJQDataBarExpandedStackedDecoder::UpdateGroupRowsInfo(bool reversed)
{
    return UpdateStackedGroupRecord(mRowGroups, mRowResults, reversed);
}

bool KJQDataBarExpandedStackedDecoder::FindBarcodeBound(VTPoint_<int>* corners, int, bool reversed, bool)
{
    if (mCodeArea == nullptr || mRowGroups.empty()) {
        FindDatabarBound(corners, reversed);
        return true;
    }
    const KJQ_CodeArea& area = *mCodeArea;
    // The mean y of the last row of a group that shows both finders.
    const auto rowY = [this](const RowList& group, int& rowNo) {
        for (auto it = group.rbegin(); it != group.rend(); ++it)
            if (RowFinder(**it, false) != nullptr && RowFinder(**it, true) != nullptr) {
                rowNo = (*it)->rowNo;
                return ((*it)->startPt.y + (*it)->endPt.y) / 2;
            }
        rowNo = -1;
        return -1;
    };
    int topRow = -1, bottomRow = -1;
    int top = rowY(mRowGroups.front(), topRow);
    int bottom = rowY(mRowGroups.back(), bottomRow);
    const int expected = mRowGroups.front().empty() ? 0 : static_cast<int>(mRowGroups.front().front()->segments.size());
    const int height = mBinImage ? mBinImage->rows() : 0;
    if (top >= 0 && topRow >= 0) {
        const int moved = ExtendBoundOutside(0, topRow, -1, expected, reversed);
        if (moved > 0)
            top = moved;
    }
    if (bottom >= 0 && bottomRow >= 0) {
        const int moved = ExtendBoundOutside(bottomRow, height - 1, 1, expected, reversed);
        if (moved > 0)
            bottom = moved;
    }
    if (top < 0 || bottom < 0) {
        FindDatabarBound(corners, reversed);
        return true;
    }
    if (top > bottom)
        std::swap(top, bottom);
    if (reversed)
        std::swap(top, bottom);
    const int left = area.GetEdge(3).CalcMiddlePointCoord().x;
    const int right = area.GetEdge(1).CalcMiddlePointCoord().x;
    corners[0] = VTPoint_<int>(left, top);
    corners[1] = VTPoint_<int>(right, top);
    corners[2] = VTPoint_<int>(right, bottom);
    corners[3] = VTPoint_<int>(left, bottom);

    // A code area turned a few degrees turns the edges with it, each about
    // its middle: the bottom one as well, the symbol being turned whole.
    int angle = area.GetEdge(0).CalcAngle();
    if (angle == 0)
        angle = VT_LineSegmentEnhanced(area.GetVertex(3), area.GetVertex(2)).CalcAngle();
    const int turn = DataBarBoundTiltOf(angle).turn;
    if (turn != 0)
        for (int k : {0, 3}) {
            const int other = k == 0 ? 1 : 2;
            VT_LineSegmentEnhanced edge(corners[k], corners[other]);
            edge.Rotate(edge.CalcMiddlePointCoord(), turn);
            corners[k] = edge.startPoint;
            corners[other] = edge.endPoint;
        }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
