#pragma once

#include <utility>
#include <vector>

#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

class KJQOnedRowDecoder;

// A point from which the result is extended row by row.
struct SeekUnitStartPt {
    int frontierUnit = -1;  // pool index of the unit last reached
    int direction = -1;     // 1 toward the stop side, 0 toward the start side
    int work1 = -1;
    int work2 = -1;
    int number = -1;  // 0..3
    int work3 = -1;
    int phase = -1;  // 0..2
};

struct OnedAlignedPtInfo {
    int rowIndex = -1;  // in mDecodeRows
    int value = -1;     // a pool index or a normalised position
};

// A probe row in one of the alignment's groups: the decoder's probe rows
// hold it while the groups are at work, so the groups only point at it.
struct RowAlignmentInfo {
    KJQOnedRowDecoder* row = nullptr;
    int first = -1;
    int second = -1;
    int third = 0;
};

// Longer list first.
inline bool sortVectorBySize(const std::vector<RowAlignmentInfo>& a, const std::vector<RowAlignmentInfo>& b)
{
    return a.size() > b.size();
}

// Pairs by descending first member.
inline bool CompareCounters(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return a.first > b.first;
}

}  // namespace kjq
}  // namespace veltrosan
