#pragma once

#include <string>

namespace veltrosan {
namespace fkw {

// Longest text matched against a line-string pattern. The standard regex
// engine recurses per character, so longer texts could exhaust the stack.
constexpr std::size_t kMaxPatternTextLength = 2048;

// Whether text matches pattern as a whole (ECMAScript grammar). Each
// pattern is compiled once and kept; an invalid pattern, a text over the
// length limit or a match the engine gives up on answers false.
bool MatchesWholeText(const std::string& pattern, const std::string& text);

}  // namespace fkw
}  // namespace veltrosan
