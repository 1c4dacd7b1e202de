// The symbol rows of a DataBar Expanded Stacked symbol: probe rows grouped
// by the finders they show, and the groups chained by the finder sequence.
#include "oned/KJQDataBarExpandedStackedDecoder.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace veltrosan {
namespace kjq {

namespace {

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

}  // namespace kjq
}  // namespace veltrosan
