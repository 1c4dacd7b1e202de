#pragma once

namespace veltrosan {
namespace kjq {

// Guard patterns of the linear symbologies in modules, nine places a row
// (places beyond the row's element count are 0). Decoders name a row by index.
constexpr int kStartPatternCount = 13;
constexpr int kEndPatternCount = 10;
constexpr int kGuardPatternWidth = 9;

extern const int START_PATTERNS[kStartPatternCount][kGuardPatternWidth];
extern const int END_PATTERNS[kEndPatternCount][kGuardPatternWidth];
extern const int allStartPatternSize[kStartPatternCount];
extern const int allEndPatternSize[kEndPatternCount];
// The EAN/UPC centre guard.
extern const int MIDDLE_PATTERN[5];

}  // namespace kjq
}  // namespace veltrosan
