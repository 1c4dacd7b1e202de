#pragma once

#include <string>
#include <vector>

#include "falvex/RegexElement.h"

namespace veltrosan {

// The pattern engine's expression for leaves [first, end): each leaf's
// parsed candidate strings as escaped alternatives with its repetition, so
// the engine reads the dialect's meaning (numeric lists, escape classes,
// literal punctuation) and never sees the dialect's own syntax.
std::string BuildEngineExpression(const std::vector<RegexElement>& leaves, int first, int end);

}  // namespace veltrosan
