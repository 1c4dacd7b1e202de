#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "classification/DataBarClassifier.h"
#include "classification/DataBarPatternTables.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kSequenceLength = 11;
constexpr int kRowRecords = 11;

int IndexIn(const int* sequence, int value)
{
    for (int i = 0; i < kSequenceLength && sequence[i] != -1; ++i)
        if (sequence[i] == value)
            return i;
    return -1;
}

void CopyPoints(const DataBarFinderPattern& from, DataBarFindPattern& to)
{
    to.startPoint = from.startPoint;
    to.endPoint = from.endPoint;
}

int SequenceLength(const int* sequence)
{
    int n = 0;
    while (n < kSequenceLength && sequence[n] != -1)
        ++n;
    return n;
}

// A row's finder patterns in the symbol's reading order and their finder
// slots, 49 modules apart, counted from the first; false when one is no
// Expanded finder or two share a slot.
bool ReadingSlots(std::vector<DataBarFinderPattern>& patterns, float moduleSize, bool& against,
                  std::vector<int>& slots)
{
    int backward = 0;
    for (const auto& p : patterns) {
        if (p.kind != 1 || p.value < 0)
            return false;
        // Odd values are the reversed forms: one matched reversed with an
        // even value, or forward with an odd one, was read against the
        // symbol's direction.
        backward += p.isReversed != ((p.value & 1) != 0) ? 1 : 0;
    }
    against = 2 * backward > static_cast<int>(patterns.size());
    std::sort(patterns.begin(), patterns.end(), [](const DataBarFinderPattern& a, const DataBarFinderPattern& b) {
        return a.startPosition < b.startPosition;
    });
    if (against)
        std::reverse(patterns.begin(), patterns.end());
    const float pitch = 49.0f * moduleSize;
    slots.clear();
    for (const auto& p : patterns) {
        const float distance = std::fabs(static_cast<float>(p.startPosition - patterns.front().startPosition));
        const int slot = static_cast<int>(std::lround(distance / pitch));
        if (!slots.empty() && slot <= slots.back())
            return false;
        slots.push_back(slot);
    }
    return !slots.empty();
}

// Which ends of a one-row Expanded symbol its finder patterns reach: the
// patterns are placed in their finder slots and fitted to every sequence at
// every offset; an end is reached when every fit puts the outermost pattern
// at that end of its sequence. Ends are told by position along the scan
// (low, high); false when no sequence fits.
bool ExpandedEndsReached(std::vector<DataBarFinderPattern> patterns, float moduleSize, bool& low, bool& high)
{
    if (patterns.size() < 2 || moduleSize <= 0.0f)
        return false;
    bool against = false;
    std::vector<int> slots;
    if (!ReadingSlots(patterns, moduleSize, against, slots))
        return false;
    bool fitted = false, start = true, stop = true;
    for (const auto& sequence : FINDER_PATTERN_SEQUNECE) {
        const int length = SequenceLength(sequence);
        for (int offset = 0; offset + slots.back() < length; ++offset) {
            bool fits = true;
            for (size_t k = 0; k < patterns.size() && fits; ++k)
                fits = sequence[offset + slots[k]] == patterns[k].value;
            if (!fits)
                continue;
            fitted = true;
            start = start && offset == 0;
            stop = stop && offset + slots.back() == length - 1;
        }
    }
    if (!fitted)
        return false;
    low = against ? stop : start;
    high = against ? start : stop;
    return true;
}

// The same for a stacked Expanded symbol. Its rows start at one side and
// all but the last hold the same number of finders, while the last may stop
// short or sit a character over: a side is reached when a row other than the
// last shows the finder at that end of it. Each sequence is cut into rows of
// every length; a side is reached when every cut that takes all the rows
// has such a row; false when no cut takes them.
bool StackedEndsReached(const std::vector<DataBarLayer>& layers, float moduleSize, bool& low, bool& high)
{
    if (layers.size() < 2 || moduleSize <= 0.0f)
        return false;
    struct Row {
        std::vector<DataBarFinderPattern> patterns;
        bool against = false;
        std::vector<int> slots;
    };
    std::vector<Row> rows(layers.size());
    for (size_t j = 0; j < layers.size(); ++j) {
        rows[j].patterns = layers[j].patterns;
        if (!ReadingSlots(rows[j].patterns, moduleSize, rows[j].against, rows[j].slots))
            return false;
    }
    bool fitted = false, lowAll = true, highAll = true;
    for (const auto& sequence : FINDER_PATTERN_SEQUNECE) {
        const int length = SequenceLength(sequence);
        for (int k = 1; k < length; ++k) {
            const int rowCount = (length + k - 1) / k;
            bool all = true, lowHere = false, highHere = false;
            for (size_t j = 0; j < rows.size() && all; ++j) {
                const Row& row = rows[j];
                bool fits = false, notLast = true, start = true, stop = true;
                for (int r = 0; r < rowCount; ++r) {
                    const int first = r * k, size = std::min(k, length - first);
                    for (int offset = 0; offset + row.slots.back() < size; ++offset) {
                        bool same = true;
                        for (size_t i = 0; i < row.patterns.size() && same; ++i)
                            same = sequence[first + offset + row.slots[i]] == row.patterns[i].value;
                        if (!same)
                            continue;
                        fits = true;
                        notLast = notLast && r + 1 < rowCount;
                        start = start && offset == 0;
                        stop = stop && offset + row.slots.back() == k - 1;
                    }
                }
                all = fits;
                if (fits && notLast) {
                    lowHere = lowHere || (row.against ? stop : start);
                    highHere = highHere || (row.against ? start : stop);
                }
            }
            if (!all)
                continue;
            fitted = true;
            lowAll = lowAll && lowHere;
            highAll = highAll && highHere;
        }
    }
    if (!fitted)
        return false;
    low = lowAll;
    high = highAll;
    return true;
}

}  // namespace

float CalcPatternGroupAverModuleSize(const DataBarFinderPatternGroup& group)
{
    float sum = 0.0f;
    int count = 0;
    for (const auto& layer : group.layers)
        for (const auto& p : layer.patterns) {
            sum += p.moduleSizeByRuns;
            ++count;
        }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

int GetPatternGroupPatternCount(const DataBarFinderPatternGroup& group)
{
    int count = 0;
    for (const auto& layer : group.layers)
        count += static_cast<int>(layer.patterns.size());
    return count;
}

bool DataBarClassifier::isMatchFinderPatternSeq(const std::vector<int>& values, const int* sequence, int& pos)
{
    if (values.empty())
        return false;
    int first = -1, last = -1;
    for (int v : values) {
        const int index = IndexIn(sequence, v);
        if (index < 0)
            return false;
        if (first < 0)
            first = index;
        last = index;
    }
    pos = std::abs(last - first);
    return true;
}

void DataBarClassifier::StatisticPatternsDistance(const std::vector<int>& values, std::vector<int>& distances)
{
    for (const auto& sequence : FINDER_PATTERN_SEQUNECE) {
        int pos = 0;
        if (isMatchFinderPatternSeq(values, sequence, pos) &&
            std::find(distances.begin(), distances.end(), pos) == distances.end())
            distances.push_back(pos);
    }
}

void GetExpandedDatabarStackedPatternMode(const int* sequence, int k, int& lastRowLength, int& rowCount,
                                          std::vector<int>& layout)
{
    layout.clear();
    rowCount = 0;
    int inRow = 0;
    for (int i = 0; i < kSequenceLength && sequence[i] != -1; ++i) {
        layout.push_back(sequence[i]);
        if (++inRow == k) {
            layout.push_back(-1);
            ++rowCount;
            inRow = 0;
        }
    }
    // A short last row is a row too; its length is kept whatever the
    // sequence's length.
    lastRowLength = inRow == 0 ? k : inRow;
    if (inRow > 0)
        ++rowCount;
}

bool IsDatabarLayerMatchPatternMode(const DataBarLayer& layer, const std::vector<int>& layout, int& span,
                                    int& rowIndex)
{
    if (layer.patterns.empty())
        return false;
    const int n = static_cast<int>(layout.size());
    const auto firstIt = std::find(layout.begin(), layout.end(), layer.patterns.front().value);
    if (firstIt == layout.end() || layer.patterns.front().value < 0)
        return false;
    const int first = static_cast<int>(firstIt - layout.begin());
    rowIndex = static_cast<int>(std::count(layout.begin(), firstIt, -1));
    int rowStart = first, rowEnd = first;
    while (rowStart > 0 && layout[static_cast<size_t>(rowStart - 1)] != -1)
        --rowStart;
    while (rowEnd + 1 < n && layout[static_cast<size_t>(rowEnd + 1)] != -1)
        ++rowEnd;
    int lowest = first, highest = first;
    for (size_t i = 1; i < layer.patterns.size(); ++i) {
        int found = -1;
        for (int p = first; p <= rowEnd && found < 0; ++p)
            if (layout[static_cast<size_t>(p)] == layer.patterns[i].value)
                found = p;
        for (int p = first; p >= rowStart && found < 0; --p)
            if (layout[static_cast<size_t>(p)] == layer.patterns[i].value)
                found = p;
        if (found < 0)
            return false;
        lowest = std::min(lowest, found);
        highest = std::max(highest, found);
    }
    const int spanFirst = lowest == rowStart ? lowest : 99;
    const int spanLast = highest == rowEnd ? highest : -1;
    span = spanLast - spanFirst + 1;
    return true;
}

void DataBarClassifier::CheckExpandedStackedLayout(DataBarInfo& info)
{
    if (!group.layers.empty() && !group.layers.front().patterns.empty() &&
        group.layers.front().patterns.front().kind == 1) {
        std::vector<int> values;
        int k0 = 0;
        for (const auto& layer : group.layers) {
            for (const auto& p : layer.patterns)
                values.push_back(p.value);
            k0 = std::max(k0, static_cast<int>(layer.patterns.size()));
        }
        bool anyFull = false, anyNotFull = false, anyComplete = false, anyNotComplete = false;
        for (const auto& sequence : FINDER_PATTERN_SEQUNECE) {
            int pos = 0;
            if (!isStacked || !isMatchFinderPatternSeq(values, sequence, pos))
                continue;
            for (int k = std::max(1, k0); k <= 9; ++k) {
                int lastRowLength = k, rowCount = 0;
                std::vector<int> layout;
                GetExpandedDatabarStackedPatternMode(sequence, k, lastRowLength, rowCount, layout);
                bool fits = true;
                std::vector<int> rows, spans;
                for (auto& layer : group.layers) {
                    std::stable_sort(layer.patterns.begin(), layer.patterns.end(), compareStartPos);
                    int span = 0, row = 0;
                    if (!IsDatabarLayerMatchPatternMode(layer, layout, span, row)) {
                        fits = false;
                        break;
                    }
                    rows.push_back(row);
                    spans.push_back(span);
                }
                if (!fits)
                    continue;
                bool clash = false;
                for (size_t a = 0; a < rows.size() && !clash; ++a)
                    for (size_t b = a + 1; b < rows.size() && !clash; ++b)
                        clash = rows[a] == rows[b] && group.layers[a].id >= 0 && group.layers[b].id >= 0 &&
                                group.layers[a].id != group.layers[b].id;
                if (clash)
                    continue;
                bool full = false, complete = false;
                for (size_t l = 0; l < rows.size(); ++l) {
                    const bool lastRow = rows[l] == rowCount - 1;
                    if (spans[l] == k && (!lastRow || lastRowLength == k))
                        full = true;
                    if (spans[l] == (lastRow ? lastRowLength : k))
                        complete = true;
                }
                (full ? anyFull : anyNotFull) = true;
                (complete ? anyComplete : anyNotComplete) = true;
            }
        }
        info.rowsFullWidth = anyFull && !anyNotFull;
        info.rowsComplete = anyComplete && !anyNotComplete;
    }
    if (group.layers.size() == 2 && isStacked) {
        const auto& a = group.layers[0].patterns;
        const auto& b = group.layers[1].patterns;
        if (a.size() == 1 && b.size() == 1 && a[0].kind == 0 && b[0].kind == 0 && a[0].score > 75 &&
            b[0].score > 75) {
            info.rowsFullWidth = true;
            info.rowsComplete = true;
        }
    }
}

bool DataBarClassifier::ExportResult(KJQ_CodeArea& zone)
{
    DataBarInfo& info = zone.dataBarInfo;
    int& flags = zone.formatContainer.locatedType;
    info.isClassified = true;
    const int earlierRows = info.rowCount;
    info.rowCount = 0;
    info.confidence = confidence;
    if (!isFound) {
        flags &= ~LBF_GS1_DATABAR;
        info = DataBarInfo();
        info.isClassified = true;
        info.confidence = 0.0f;
        return false;
    }
    auto takeStacking = [&]() {
        if (!info.isStacked) {
            info.isStacked = isStacked;
            info.rowHeight = rowHeight;
        }
    };
    if (result == DBI_SURE_DATABAR) {
        info.isDataBar = true;
        takeStacking();
        flags &= ~LBF_ONED;
        zone.moduleSize = GetModuleSize();
        info.isFlipped = isFlipped;
        info.sideAreaConfirmed = sideAreaConfirmed;
        info.upperRowFound = upperRowFound;
        info.lowerRowFound = lowerRowFound;
        CopyPoints(upperRowPattern, info.upperRowPattern);
        CopyPoints(lowerRowPattern, info.lowerRowPattern);
        flags &= ~LBF_ONED_UNCONFIRMED;
        if (info.isStacked && info.confidence > 75.0f)
            flags &= ~LBF_PDF417;
        // Micro QR goes too: a zone left with it beside DataBar is no
        // DataBar-only zone, and its next classification would not scan it.
        flags &= ~(LBF_DATAMATRIX | LBF_QR_CODE | LBF_AZTEC | LBF_MAXICODE | LBF_MICRO_PDF417 | LBF_MICRO_QR);
        // A verdict carried from an earlier classification keeps the finder
        // patterns it rests on when this pass pairs none: the sides are
        // placed from them.
        if (group.layers.empty() && wasDataBar) {
            info.rowCount = earlierRows;
        } else if (!group.layers.empty()) {
            CheckExpandedStackedLayout(info);
            // The bound detection puts the sides a fixed distance beyond the
            // outermost finder patterns: an end of an Expanded symbol whose
            // last finder was not seen is left to the extension.
            bool low = true, high = true;
            const float m = CalcPatternGroupAverModuleSize(group);
            const bool ends = group.layers.size() == 1
                                  ? !info.isStacked && ExpandedEndsReached(group.layers.front().patterns, m, low, high)
                                  : StackedEndsReached(group.layers, m, low, high);
            if (ends) {
                zone.sideFlags[isFlipped ? 3 : 1] = high;
                zone.sideFlags[isFlipped ? 1 : 3] = low;
            }
            // Rows beyond the eleventh, and patterns beyond eleven in a row,
            // have no slot.
            const size_t layers = std::min<size_t>(group.layers.size(), kRowRecords);
            for (size_t j = 0; j < layers; ++j) {
                DataBarRow& row = info.rowPatterns[j];
                const auto& patterns = group.layers[j].patterns;
                const size_t n = std::min<size_t>(patterns.size(), 11);
                for (size_t p = 0; p < n; ++p) {
                    CopyPoints(patterns[p], row.patterns[p]);
                    row.patterns[p].startPosition = patterns[p].startPosition;
                    row.patterns[p].endPosition = patterns[p].endPosition;
                }
                row.count = static_cast<std::uint8_t>(n);
                ++info.rowCount;
            }
        }
    } else {
        info.isDataBar = false;
        takeStacking();
        if (!(flags & LBF_ONED))
            zone.moduleSize = GetModuleSize();
        flags &= ~(LBF_DATAMATRIX | LBF_QR_CODE | LBF_AZTEC | LBF_MAXICODE);
        flags |= LBF_GS1_DATABAR;
    }
    if (axisTurned)
        zone.barAxis = firstDirection ? 1 : 2;
    zone.formatContainer.SetFormatScore(LBF_GS1_DATABAR, static_cast<int>(confidence));
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
