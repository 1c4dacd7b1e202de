#pragma once

#include <vector>

#include "oned/DecodeFragmentInfo.h"
#include "oned/OnedPattern.h"

namespace veltrosan {
namespace kjq {

class KJQIFragmentDecoder;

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
// instead of once a row. The rows of Code 128 Start A, B and C share their
// width sum and their first three elements.
bool SlideGuardRowsByEdges(KJQIFragmentDecoder& decoder, DecodeFragmentInfo& info, int* widths, int count,
                           int origin, int step, const OnedPattern* rows, int rowCount,
                           std::vector<OnedPattern>& found);

}  // namespace kjq
}  // namespace veltrosan
