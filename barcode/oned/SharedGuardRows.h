#pragma once

#include <vector>

#include "oned/DecodeFragmentInfo.h"
#include "oned/OnedPattern.h"

namespace veltrosan {
namespace kjq {

class KJQIFragmentDecoder;
struct PatternFormatInfo;

// The module an edge score measures against, given the sums of the widths
// and of the reference row (read only when the module is measured from the
// widths); 0 when that module lies far from the format's.
float EdgeModuleOfSums(const PatternFormatInfo& f, int widthSum, int referenceSum);

// The edge score of count (at least 3) widths against reference at module
// a > 0, as patternMatchVarianceByEdges gives it at that module.
int EdgeScoreAtModule(const PatternFormatInfo& f, float a, const int* widths, int count, const int* reference);

// EdgeScoreFailsOnLeadingPairs at module a, for a module measured from the
// widths.
bool LeadingPairsFailAtModule(const PatternFormatInfo& f, float a, const int* widths, int count,
                              const int* reference, int leadingPairs);

// True when the edge score of widths against reference fails on its module
// or on one of its first leadingPairs element pairs, whatever the elements
// after them: every row of the same width sum and the same leading elements
// fails there too. False when that cannot be told (the module is not
// measured from the widths, or an outlier may be let through).
bool EdgeScoreFailsOnLeadingPairs(const DecodeFragmentInfo& info, const int* widths, int count, const int* reference,
                                  int leadingPairs);

// StartEndPatternMatch of each of rowCount guard rows in turn (from origin
// by step), appending to found in row order; positions where the leading
// elements that all rows share already fail the edge score are tried once
// instead of once a row, and each position's module is measured once for
// all rows. The rows of Code 128 Start A, B and C share their width sum and
// their first three elements; a single row shares all of its own.
bool SlideGuardRowsByEdges(KJQIFragmentDecoder& decoder, DecodeFragmentInfo& info, int* widths, int count,
                           int origin, int step, const OnedPattern* rows, int rowCount,
                           std::vector<OnedPattern>& found);

}  // namespace kjq
}  // namespace veltrosan
