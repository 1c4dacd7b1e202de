#pragma once

// Internal to PathHelper and its tests: the kind of a listed directory entry.
#include <string>

#include "ostrune/VTExport.h"

namespace veltrosan {
namespace pathhelper {

// The listing's d_type, or, where the file system does not report it
// (DT_UNKNOWN), the kind lstat gives for fullPath; DT_UNKNOWN when even that
// fails. Links are never followed.
VT_API unsigned char EntryKind(unsigned char listedType, const std::string& fullPath);

}  // namespace pathhelper
}  // namespace veltrosan
