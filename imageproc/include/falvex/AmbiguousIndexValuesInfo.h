#pragma once

#include <utility>
#include <vector>

#include "ostrune/VTExport.h"

namespace veltrosan {

// One ambiguous position of a reading: its candidates (best first), how sure
// the reading is, and the element of the caller's array that it writes.
struct AmbiguousIndexValuesInfo {
    std::vector<int> values;
    int confidence = 0;
    int position = 0;

    AmbiguousIndexValuesInfo() = default;
    AmbiguousIndexValuesInfo(std::vector<int> v, int conf, int pos)
        : values(std::move(v)), confidence(conf), position(pos) {}
};

// Larger confidence first.
VT_API bool CmpByAmbiguousIndexValuesInfoConfidenceLargeToSmall(const AmbiguousIndexValuesInfo& a,
                                                                const AmbiguousIndexValuesInfo& b);

}  // namespace veltrosan
