#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "oned/KJQOnedDecoderRecords.h"

namespace veltrosan {
namespace kjq {

// The working lists of one vote over the rows' aligned answers. Every list
// is written before it is read, so a caller that votes again and again may
// hand the same lists to every vote.
struct VotingLists {
    std::vector<char> grouped;  // a byte a point: tested and set without bit masks
    std::vector<std::pair<int, int>> ranges;  // each point's normalised range
    std::vector<std::size_t> members;
    std::vector<int> list;
    std::vector<OnedAlignedPtInfo> memberPoints;
};

}  // namespace kjq
}  // namespace veltrosan
