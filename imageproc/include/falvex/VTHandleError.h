#pragma once

#include <set>
#include <string>
#include <vector>

#include "ostrune/VTExport.h"

namespace veltrosan {

// Composes an error text as subject + ":" + detail (subject alone when the
// detail is empty) and hands the code back, so callers can return the result.
VT_API int VTHandleError(int code, const std::string& subject, const std::string& detail, std::string& errorText);

// Ordered lists of distinct names: a name is appended only once.
VT_API bool addName(std::vector<std::string>& names, const std::string& name);
VT_API void addNames(std::vector<std::string>& names, const std::vector<std::string>& more);
// The same for lists that may grow long: seen holds the names of names.
VT_API void addNames(std::vector<std::string>& names, std::set<std::string>& seen,
                     const std::vector<std::string>& more);

}  // namespace veltrosan
