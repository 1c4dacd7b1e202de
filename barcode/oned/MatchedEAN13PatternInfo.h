#pragma once

namespace veltrosan {
namespace kjq {

// An EAN character matched while the reading direction may still be open:
// kept so the match can be undone or its ambiguous element settled later.
struct MatchedEAN13PatternInfo {
    int patternIndex = -1;      // 0..9 an L code, 10..19 a G code
    int ambiguousElement = -1;  // 0..3, -1 none
    int usedSecond = 0;         // 1: the match took that element's second candidate
};

}  // namespace kjq
}  // namespace veltrosan
