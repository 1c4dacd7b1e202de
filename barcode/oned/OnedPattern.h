#pragma once

#include "ostrune/VTObjectBase.h"

namespace veltrosan {
namespace kjq {

// One candidate match of a character, guard or finder pattern: the reference
// widths (in modules) that matched and where in the row they lie.
struct OnedPattern final : public VTSingleThreadObjectBase {
    static constexpr int kMaxElements = 14;

    // Provided, so that a record built in place gets its fields' own values
    // only, without clearing the whole record first.
    OnedPattern() {}
    OnedPattern(const OnedPattern&) = default;
    OnedPattern& operator=(const OnedPattern&) = default;
    ~OnedPattern() override = default;

    int widths[kMaxElements] = {};
    int startIdx = 0;  // first run covered
    int endIdx = 0;    // last run covered
    int score = 0;     // 0..100, 0 = empty slot
    int matchScore = 0;
    int elementCount = 0;
    int reserved1 = 0;
    const int* refPattern = nullptr;
    int charIdx = -1;  // row of its table (start/stop: of the start/stop table)
    int value = -1;    // matched finder-pattern value
    int moduleSize = 0;  // element width the match was made at
    char ch = '\n';     // '\n': no character
    char rawCh = '\n';  // raw Code 39 character, second digit of a Code C pair
    int charKind = 9;   // Code 128 function code; 9 = ordinary character
};

}  // namespace kjq
}  // namespace veltrosan
