#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace veltrosan {
namespace kjq {

// One candidate match of a character, guard or finder pattern: the reference
// widths (in modules) that matched and where in the row they lie. A plain
// value of 64 bytes, the narrow fields first: units embed six and candidate
// lists copy and sort many, so its size is most of a decode's memory traffic.
struct OnedPattern {
    static constexpr int kMaxElements = 14;

    // Provided, so that a record built in place gets its fields' own values
    // only, without clearing the whole record first. The widths and the two
    // characters fill the first 16 bytes: one store of their blank values.
    OnedPattern() { std::memcpy(static_cast<void*>(this), kBlankHead, sizeof kBlankHead); }

    std::int8_t widths[kMaxElements];  // modules, or tenths of one: small values
    char ch;     // '\n': no character
    char rawCh;  // raw Code 39 character, second digit of a Code C pair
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
    int charKind = 9;   // Code 128 function code; 9 = ordinary character

private:
    static constexpr char kBlankHead[kMaxElements + 2] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\n', '\n'};
};

static_assert(offsetof(OnedPattern, ch) == OnedPattern::kMaxElements &&
                  offsetof(OnedPattern, rawCh) == OnedPattern::kMaxElements + 1 &&
                  offsetof(OnedPattern, startIdx) == OnedPattern::kMaxElements + 2,
              "the blank head covers the widths and both characters");

}  // namespace kjq
}  // namespace veltrosan
