#pragma once
#include <string>

#include "ostrune/VTExport.h"

namespace veltrosan {
namespace utility {

// Whether the whole path matches the file pattern, letters compared without
// case: "?" one character, "*" any run (also across "/"), "[...]" a class of
// letters and digits with ranges (a-f), "^" or "!" first inverting it. A
// malformed class makes the pattern match nothing.
VT_API bool MatchFilePattern(const std::string& path, const std::string& pattern);

}  // namespace utility
}  // namespace veltrosan
