#pragma once

#include <string>

#include "ostrune/VTExport.h"

namespace veltrosan {

// The whole content of a file, bytes as they are. False, with content
// emptied, when the file cannot be opened or a read fails: a directory opens
// here and fails on its first read.
VT_API bool ReadFileContent(const char* path, std::string& content);

}  // namespace veltrosan
