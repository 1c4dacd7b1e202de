#pragma once

#include <vector>

namespace veltrosan {
namespace kjq {

// What the zone decoder learns of a zone's grey levels while it picks the
// threshold values of one deblur mode, kept for that mode's attempts.
struct ThresholdBinarizationInfo {
    std::vector<int> values;
};

}  // namespace kjq
}  // namespace veltrosan
