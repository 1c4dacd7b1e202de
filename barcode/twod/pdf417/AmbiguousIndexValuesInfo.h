#pragma once

#include <vector>

namespace veltrosan {

// One ambiguous codeword: its candidate values (best first), the vote count
// of the second best and its index into the list of ambiguous positions.
struct AmbiguousIndexValuesInfo {
    std::vector<int> values;
    int confidence = 0;
    int index = 0;
};

struct CmpByAmbiguousIndexValuesInfoConfidence {
    bool operator()(const AmbiguousIndexValuesInfo& a, const AmbiguousIndexValuesInfo& b) const
    {
        return a.confidence > b.confidence;
    }
};

}  // namespace veltrosan
