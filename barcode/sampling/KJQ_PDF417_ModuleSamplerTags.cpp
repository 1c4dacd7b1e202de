// The sampler's services for the PDF417 deblurring, which observes codewords
// as tags over spans of image rows instead of single rows.
#include <algorithm>
#include <climits>

#include "sampling/KJQ_PDF417_ModuleSampler.h"

namespace veltrosan {
namespace kjq {

using zxing::pdf417::BarcodeMetadata;
using zxing::pdf417::Codeword;

namespace {

// Which metadata item a row indicator of this row carries: 0 the upper row
// count, 1 the level and lower row count, 2 the column count; -1 for none.
int indicatorKind(const Codeword& c, bool isLeft)
{
    // Tested before the modulo, since an unset row could pass for a real kind: for a right
    // indicator, -1 would give (-1 + 2) % 3 = 1.
    if (c.rowNumber < 0)
        return -1;
    // The right indicator carries the same three items two rows out of step: row 0 gives kind 0 on
    // the left but kind 2 on the right, row 1 gives 1 and 0.
    return (c.rowNumber + (isLeft ? 0 : 2)) % 3;
}

bool hasRow(const SPDF417Tag& tag, int rowCount)
{
    return KJQ_PDF417_ModuleSampler::isRecognised(tag.codeword) && tag.codeword->rowNumber >= 0 && tag.codeword->rowNumber < rowCount &&
           tag.codeword->hasValidRowNumber();
}

}  // namespace

// Tallies what the indicator tags say, so their row numbers must be set beforehand: a tag with a
// negative row casts no vote. The maps hold the column count, the upper and lower row count parts
// and the correction level, in that order.
VTRef<BarcodeMetadata> KJQ_PDF417_ModuleSampler::getMetadata(std::vector<SPDF417Tag>& left,
                                                             std::vector<SPDF417Tag>& right, bool useLeft,
                                                             bool useRight)
{
    std::vector<VoteMap> maps(4);
    auto vote = [](VoteMap& map, int value, int weight, int pattern) {
        // Weights for one value add up, while the pattern kept is that of the last tag to vote for
        // it.
        auto& entry = map[value];
        entry.first += weight;
        entry.second = pattern;
    };
    auto collect = [&](const std::vector<SPDF417Tag>& tags, bool isLeft) {
        for (const SPDF417Tag& tag : tags) {
            if (!isRecognised(tag.codeword))
                continue;
            const Codeword& c = *tag.codeword;
            // With v = 17, kind 0 votes for an upper part of 52, kind 1 for level 5 and lower part
            // 2, and kind 2 for 18 columns.
            const int v = c.value % 30;
            switch (indicatorKind(c, isLeft)) {
            case 0:
                vote(maps[1], v * 3 + 1, tag.rowSpan, c.pattern);
                break;
            case 1:
                vote(maps[3], v / 3, tag.rowSpan, c.pattern);
                vote(maps[2], v % 3, tag.rowSpan, c.pattern);
                break;
            case 2:
                vote(maps[0], v + 1, tag.rowSpan, c.pattern);
                break;
            default:
                break;
            }
        }
    };
    if (useLeft)
        collect(left, true);
    if (useRight)
        collect(right, false);
    // A single indicator can fill all four maps, but only if its tags cover all three kinds of
    // row.
    for (const VoteMap& map : maps)
        if (map.empty())
            return nullptr;
    return metadataFromVotes(maps);
}

void KJQ_PDF417_ModuleSampler::RemoveIncorrect(std::vector<SPDF417Tag>& tags, const BarcodeMetadata& metadata,
                                               bool isLeft)
{
    for (SPDF417Tag& tag : tags) {
        if (!isRecognised(tag.codeword))
            continue;
        const Codeword& c = *tag.codeword;
        const int v = c.value % 30;
        bool wrong = c.rowNumber > metadata.getRowCount();
        switch (indicatorKind(c, isLeft)) {
        case 0:
            wrong = wrong || metadata.getRowCountUpperPart() != v * 3 + 1;
            break;
        case 1:
            wrong = wrong || metadata.getErrorCorrectionLevel() != v / 3 || metadata.getRowCountLowerPart() != v % 3;
            break;
        case 2:
            wrong = wrong || metadata.getColumnCount() != v + 1;
            break;
        default:
            break;
        }
        // Only the codeword is replaced; the tag keeps its place and span in the column. A tag
        // without a row number has no item to contradict and stays.
        if (wrong)
            tag.codeword = MakeRef<Codeword>();
    }
}

// Returns how many recognised tags are still without a row. The 0 returned for absent metadata or
// no columns means that nothing was tried.
int KJQ_PDF417_ModuleSampler::adjustRowNum(std::vector<std::vector<SPDF417Tag>>& columns,
                                           const VTRef<BarcodeMetadata>& metadata, bool useLeft, bool useRight)
{
    if (!metadata || columns.empty())
        return 0;
    // Contradicting indicators go first, because the passes below copy row numbers out of these
    // columns.
    if (useLeft)
        RemoveIncorrect(columns.front(), *metadata, true);
    if (useRight)
        RemoveIncorrect(columns.back(), *metadata, false);
    int previous = INT_MAX;
    int left = 0;
    // Rows found in one pass can be the neighbours that the next one needs, so passes repeat while
    // the count falls: 9, 4, 4 ends after the third.
    while (true) {
        left = adjustRowNumbers(columns, metadata->getRowCount());
        if (left == 0 || left >= previous)
            break;
        previous = left;
    }
    return left;
}

int KJQ_PDF417_ModuleSampler::adjustRowNumbers(std::vector<std::vector<SPDF417Tag>>& columns, int rowCount)
{
    const int n = static_cast<int>(columns.size());
    // From each row indicator into its neighbouring column: a direct hit
    // first, else a tag that overlaps at least a fifth of the span.
    auto fromIndicator = [&](int indicator, int neighbour) {
        if (indicator < 0 || neighbour < 0 || indicator >= n || neighbour >= n || indicator == neighbour)
            return;
        const std::vector<SPDF417Tag>& source = columns[static_cast<std::size_t>(indicator)];
        for (SPDF417Tag& tag : columns[static_cast<std::size_t>(neighbour)]) {
            if (!isRecognised(tag.codeword) || hasRow(tag, rowCount))
                continue;
            // The first tag with enough overlap is taken, not the best one. For a span of 10 rows
            // that means 8 shared rows, then 2. A direct hit that has no row itself does not lead
            // to the second search.
            int k = findFrontOrBackRow(source, tag.startRow, tag.rowSpan, 0.8f, true);
            if (k < 0)
                k = findFrontOrBackRow(source, tag.startRow, tag.rowSpan, 0.2f, true);
            if (k < 0 || !hasRow(source[static_cast<std::size_t>(k)], rowCount))
                continue;
            const int row = source[static_cast<std::size_t>(k)].codeword->rowNumber;
            // The row is copied only if its cluster fits: row 7 needs bucket (7 % 3) * 3 = 3.
            if ((row % 3) * 3 == tag.codeword->bucket)
                tag.codeword->rowNumber = row;
        }
    };
    fromIndicator(0, 1);
    fromIndicator(n - 1, n - 2);

    // Down a column the cluster steps 0, 3, 6 from one row to the next; a
    // tag of the same segment and cluster as its neighbour shares its row.
    int missing = 0;
    // Rows are written in place, so a known row spreads down a whole column in one pass, but
    // upwards by only one tag a pass.
    for (std::vector<SPDF417Tag>& column : columns) {
        const int m = static_cast<int>(column.size());
        for (int i = 0; i < m; ++i) {
            SPDF417Tag& tag = column[static_cast<std::size_t>(i)];
            if (!isRecognised(tag.codeword) || hasRow(tag, rowCount))
                continue;
            const int bucket = tag.codeword->bucket;
            int found = -1;
            for (int d : {-1, 1}) {
                const int j = i + d;
                if (j < 0 || j >= m || !hasRow(column[static_cast<std::size_t>(j)], rowCount))
                    continue;
                const SPDF417Tag& other = column[static_cast<std::size_t>(j)];
                const int row = other.codeword->rowNumber;
                // The same cluster in another segment matches neither branch, so that neighbour
                // gives no row.
                if (other.codeword->bucket == bucket && other.segment == tag.segment)
                    found = row;
                else if (other.codeword->bucket == ((bucket + (d < 0 ? 6 : 3)) % 9))
                    found = row + (d < 0 ? 1 : -1);
                if (found >= 0 && found < rowCount)
                    break;
                // A row outside the symbol, such as -1 from a neighbour below in row 0, is cleared
                // so that it is neither stored nor stops the other side being tried.
                found = -1;
            }
            if (found >= 0)
                tag.codeword->rowNumber = found;
            else
                ++missing;
        }
    }
    return missing;
}

// Returns the index of the first tag, searching from the front or the back, that covers the given
// share of the asked span, or -1. The index counts from the front in both directions.
int KJQ_PDF417_ModuleSampler::findFrontOrBackRow(const std::vector<SPDF417Tag>& tags, int start, int span,
                                                 float share, bool front)
{
    const int n = static_cast<int>(tags.size());
    for (int k = 0; k < n; ++k) {
        const int i = front ? k : n - 1 - k;
        const SPDF417Tag& tag = tags[static_cast<std::size_t>(i)];
        // The share is of the asked span, not of the tag's own, so a long tag is not penalised for
        // reaching beyond it.
        if (static_cast<float>(getRange(start, span, tag.startRow, tag.rowSpan)) >= share * static_cast<float>(span))
            return i;
    }
    return -1;
}

int KJQ_PDF417_ModuleSampler::getRange(int start1, int span1, int start2, int span2)
{
    // Spans are half open: 100 to 110 and 104 to 124 share 6 rows. Spans apart would give a
    // negative number, hence the floor of 0.
    return std::max(0, std::min(start1 + span1, start2 + span2) - std::max(start1, start2));
}

int KJQ_PDF417_ModuleSampler::getMax(const std::vector<int>& values)
{
    // Gives the largest value, not its position. The empty case is split off because there
    // max_element returns the end, which must not be dereferenced.
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

}  // namespace kjq
}  // namespace veltrosan
