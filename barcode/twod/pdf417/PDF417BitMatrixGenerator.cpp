/*
 * Draws a PDF417 symbol as a bit grid, one pixel per module and one line per row, from its
 * codewords. Each row is laid down from left to right by helpers that advance a shared x: start
 * pattern, left indicator, data, right indicator, stop pattern. Patterns that were sampled from
 * the image are preferred, and the standard pattern for a value and cluster fills in where none
 * was read.
 */
#include <algorithm>
#include <tuple>
#include <vector>

#include "twod/pdf417/DetectionResult.h"
#include "twod/pdf417/PDF417Common.h"
#include "twod/pdf417/PDF417GridWriter.h"

namespace zxing {
namespace pdf417 {

using veltrosan::MakeRef;
using veltrosan::VTRef;

namespace {

// Run lengths in modules, alternating bar and space and beginning with a bar. The start pattern
// adds up to 17 modules and the stop pattern to 18, its ninth run being a closing bar.
const int START_WIDTHS[8] = {8, 1, 1, 1, 1, 1, 1, 3};
const int STOP_WIDTHS[9] = {7, 1, 1, 3, 1, 1, 1, 2, 1};

void putWidths(BitMatrix& grid, int& x, int y, const int* widths, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < widths[i]; ++j, ++x)
            if (i % 2 == 0)
                grid.set(x, y);
}

// Where each (value, cluster) of an indicator column was read, in row
// order: every symbol row looks its pattern up, and a scan of the column
// per row cost more than the rest of the grid.
class IndicatorPatterns {
public:
    explicit IndicatorPatterns(const DetectionResult::ColumnRef& column)
    {
        if (!column)
            return;
        const auto& entries = column->getCodewords();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& c = entries[i];
            // Readings without a sampled pattern are left out, so a pattern of 0 from find can
            // only mean that nothing was found.
            if (c && c->pattern > 0)
                m_reads.push_back({c->value, c->bucket, static_cast<int>(i), c->pattern});
        }
        std::sort(m_reads.begin(), m_reads.end());
    }

    // The pattern of the first reading at or after entry `from`; 0 for none.
    int find(int from, int value, int cluster) const
    {
        // Sorting by value, cluster and entry puts the wanted reading at the lower bound of this
        // key. If there is none, the bound lands on another pair or the end, hence the check
        // below.
        const Read key{value, cluster, from > 0 ? from : 0, 0};
        const auto read = std::lower_bound(m_reads.begin(), m_reads.end(), key);
        return read != m_reads.end() && read->value == value && read->cluster == cluster ? read->pattern : 0;
    }

private:
    struct Read {
        int value;
        int cluster;
        int entry;
        int pattern;
        bool operator<(const Read& o) const
        {
            return std::tie(value, cluster, entry) < std::tie(o.value, o.cluster, o.entry);
        }
    };
    std::vector<Read> m_reads;
};

}  // namespace

void putPattern(BitMatrix& grid, int& x, int y, int pattern, int modules)
{
    // Only the bars are set, the highest bit first at x.
    const unsigned mask = modules >= 32 ? ~0u : (1u << modules) - 1;
    // Visits the set bits from the lowest up, clearing one each time. Pattern 101 in binary over 3
    // modules at x = 10 sets 12 and then 10, and x moves on to 13.
    for (unsigned bars = static_cast<unsigned>(pattern) & mask; bars != 0; bars &= bars - 1)
        grid.set(x + modules - 1 - __builtin_ctz(bars), y);
    x += modules > 0 ? modules : 0;
}

int derivePattern(const CandidateRows& candidates, const CodewordList& codewords, std::size_t k, int row, int slot,
                  int cluster)
{
    // The codeword's own sampled pattern comes first, then that of the first candidate with the
    // same value, then the standard one. A matching candidate without a pattern ends the search.
    const int value = codewords[k].first;
    if (codewords[k].second > 0)
        return codewords[k].second;
    if (candidates && row < candidates.size() && candidates[row]) {
        const CandidateList& list = candidates[row][slot];
        for (const auto& c : list)
            if (c.first == value) {
                if (c.second.second > 0)
                    return c.second.second;
                break;
            }
    }
    return PDF417Common::getCodewordBits(value, cluster);
}

VTRef<BitMatrix> PDF417Common::GenBitMatrixByCodewords(DetectionResult* result, const CandidateRows& candidates,
                                                       const CodewordList& codewords, int columns, int rows,
                                                       int ecLevel, bool)
{
    // The codewords must cover the whole grid, as k below runs through them row by row without a
    // further check.
    if (columns < 1 || columns > 30 || rows < 3 || rows > 90 ||
        static_cast<int>(codewords.size()) < columns * rows)
        return nullptr;
    DetectionResult::ColumnRef left;
    DetectionResult::ColumnRef right;
    int leftEntries = 0;
    if (result) {
        // Only the indicators' patterns are used, which the row number
        // repair never changes: the columns are taken as they are.
        const int count = result->getBarcodeColumnCount();
        left = result->getDetectionResultColumn(0);
        right = result->getDetectionResultColumn(count > 0 ? count + 1 : 1);
        leftEntries = left ? static_cast<int>(left->getCodewords().size()) : 0;
    }
    const IndicatorPatterns leftPatterns(left);
    const IndicatorPatterns rightPatterns(right);
    // Start, two indicators and stop take 17 + 17 + 17 + 18 = 69 modules.
    const int width = 17 * columns + 69;
    auto grid = MakeRef<BitMatrix>(width, rows);
    std::size_t k = 0;
    for (int i = 0; i < rows; ++i) {
        // Clusters repeat as 0, 3, 6 from row to row; row 4 has cluster 12 % 9 = 3.
        const int cluster = (3 * i) % 9;
        int x = 0;
        putWidths(*grid, x, i, START_WIDTHS, 8);
        int v = getRowIndicatorValue(i, cluster, columns, rows, ecLevel, true);
        // The search starts near the row's share of the column: 200 entries over 60 rows give 3 a
        // row, so row 10 starts at entry 30. With fewer entries than rows it starts at 0.
        int pattern = leftPatterns.find(i * (leftEntries / rows), v, cluster);
        putPattern(*grid, x, i, pattern ? pattern : getCodewordBits(v, cluster), 17);
        for (int c = 0; c < columns; ++c, ++k)
            putPattern(*grid, x, i, derivePattern(candidates, codewords, k, i, c + 1, cluster), 17);
        v = getRowIndicatorValue(i, cluster, columns, rows, ecLevel, false);
        pattern = rightPatterns.find(0, v, cluster);
        putPattern(*grid, x, i, pattern ? pattern : getCodewordBits(v, cluster), 17);
        putWidths(*grid, x, i, STOP_WIDTHS, 9);
    }
    return grid;
}

}  // namespace pdf417
}  // namespace zxing

extern "C" void GenPDF417BitMatrixByCodewords(zxing::pdf417::DetectionResult* result,
                                              const zxing::pdf417::CandidateRows* candidates,
                                              const zxing::pdf417::CodewordList* codewords, int columns, int rows,
                                              int ecLevel, bool flag, veltrosan::VTObjectBase** out)
{
    if (!out || !candidates || !codewords)
        return;
    veltrosan::VTRef<zxing::BitMatrix> grid = zxing::pdf417::PDF417Common::GenBitMatrixByCodewords(
        result, *candidates, *codewords, columns, rows, ecLevel, flag);
    // The local reference gives up its hold on return, so one more is taken for the caller, who
    // must release it. What *out held before is released, so it must be null or a valid object on
    // entry; without a grid it becomes null.
    if (grid)
        grid->retain();
    if (*out)
        (*out)->release();
    *out = grid.get();
}
