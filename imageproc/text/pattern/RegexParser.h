#pragma once

#include <string>
#include <vector>

#include "falvex/RegexElement.h"

namespace veltrosan {

// Parses a recognition pattern into elements, appending to out. runMin and
// runMax carry the smallest and largest offset reached, leafCounter the
// next leaf index. With topLevelAlternation, reports whether a "|" stands
// at the top level. Always returns 0.
int SplitRegex(std::string text, int& runMin, int& runMax, std::vector<RegexElement>& out, int& leafCounter,
               int depth, bool* topLevelAlternation = nullptr);

// Reads the quantifier after the token ending at tokenEnd into element and
// advances tokenEnd to the quantifier's last character.
void SplitQuantifierReg(const std::string& text, RegexElement& element, size_t& tokenEnd, int& runMin, int& runMax,
                        RegexElement previous);

// The alternatives of a pattern at its top-level "|" (the whole pattern
// when there is none).
std::vector<std::string> SplitTopLevelAlternatives(const std::string& text);

}  // namespace veltrosan
