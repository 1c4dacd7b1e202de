#pragma once

#include <vector>

#include "oned/KJQOnedDecoderRecords.h"
#include "oned/VotingLists.h"

namespace veltrosan {
namespace kjq {

// The rows' aligned answers at the two ends of one extension step, and the
// lists their votes work in: borrowed once for all the steps of a decode.
struct ExtensionPoints {
    std::vector<OnedAlignedPtInfo> a;
    std::vector<OnedAlignedPtInfo> b;
    VotingLists voting;
};

}  // namespace kjq
}  // namespace veltrosan
