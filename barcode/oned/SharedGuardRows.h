#pragma once

#include <vector>

#include "oned/DecodeFragmentInfo.h"
#include "oned/OnedPattern.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

class KJQIFragmentDecoder;
struct PatternTable;

// The module an edge score measures against, given the sums of the widths
// and of the reference row (read only when the module is measured from the
// widths); 0 when that module lies far from the format's.
inline float EdgeModuleOfSums(const PatternFormatInfo& f, int widthSum, int referenceSum)
{
    if (f.deblurred)
        return static_cast<float>(f.deblurModuleSize);
    if (!f.estimateModule)
        return static_cast<float>(f.moduleSize);
    const float a = referenceSum > 0 ? static_cast<float>(widthSum / referenceSum) : 0.0f;
    if (f.moduleSize > 0 && (a > 2.5f * f.moduleSize || 0.3f * f.moduleSize > a))
        return 0.0f;
    return a;
}

// The edge score of count (at least 3) widths against reference at module
// a > 0, as patternMatchVarianceByEdges gives it at that module.
int EdgeScoreAtModule(const PatternFormatInfo& f, float a, const int* widths, int count, const int* reference);

// True when the edge score of widths against reference fails on its module
// or on one of its first leadingPairs element pairs, whatever the elements
// after them: every row of the same width sum and the same leading elements
// fails there too. False when that cannot be told (the module is not
// measured from the widths, or an outlier may be let through).
bool EdgeScoreFailsOnLeadingPairs(const DecodeFragmentInfo& info, const int* widths, int count, const int* reference,
                                  int leadingPairs);

// The edge module (modules) and the verdict of the first leadingPairs pairs
// (fails: 1 fails) of k widths against reference at start, start + step, ...
// while within count widths, for at most slots positions; returns the
// positions set. A verdict is 1 only at a module measured from the widths.
int SlideEdgeModules(const PatternFormatInfo& f, const int* widths, int count, int start, int step, int k,
                     const int* reference, int leadingPairs, float* modules, signed char* fails, int slots);

// StartEndPatternMatch of each of rowCount guard rows in turn (from origin
// by step), appending to found in row order; positions where the leading
// elements that all rows share already fail the edge score are tried once
// instead of once a row, and each position's module is measured once for
// all rows. The rows of Code 128 Start A, B and C share their width sum and
// their first three elements; a single row shares all of its own.
bool SlideGuardRowsByEdges(KJQIFragmentDecoder& decoder, DecodeFragmentInfo& info, int* widths, int count,
                           int origin, int step, const OnedPattern* rows, int rowCount,
                           std::vector<OnedPattern>& found);

// The rows of a character table by the module count each gives each
// element, when all share their size and their module sum and give no
// element kCounts modules or more: made once for a table.
struct TableRowsByModules {
    static constexpr int kCounts = 8;

    explicit TableRowsByModules(const PatternTable& rows);

    const PatternTable& table;
    int refSum = 0;  // 0 where the rows do not fit the masks
    unsigned rowsOf[OnedPattern::kMaxElements][kCounts] = {};  // bit r: row r gives element e c modules
    unsigned elementsOf[kCounts] = {};  // bit e: some row gives element e c modules
    unsigned counts = 0;                // bit c: some element is given c modules
};

// PatternMatch of each row of rows' table in turn (from origin by step),
// appending to found in row order. Where each row is scored at a position's
// own module, as the EAN/UPC digits are, that module is measured once a
// position, each element is judged once for each module count the rows give
// it, and only rows no element rejects are scored.
bool SlideTableRowsAtOwnModule(KJQIFragmentDecoder& decoder, DecodeFragmentInfo& info, int* widths, int count,
                               int origin, int step, const TableRowsByModules& rows, std::vector<OnedPattern>& found);

}  // namespace kjq
}  // namespace veltrosan
