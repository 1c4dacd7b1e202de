#pragma once

#include <string>

#include "ostrune/VTExport.h"

namespace veltrosan {

// Normalises line ends in place: with both CR and LF every CR goes, with CR
// alone every CR becomes LF, without CR nothing changes.
VT_API void DealLineFeed(std::string& text);

}  // namespace veltrosan
