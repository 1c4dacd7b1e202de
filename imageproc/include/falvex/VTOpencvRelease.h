#pragma once

#include "ostrune/VTExport.h"

namespace cv {

// Kept for the library's memory release. The OpenCV the kit links frees each
// thread's data when that thread ends and offers no call to free it sooner,
// so this does nothing.
VT_API void VT_ReleaseOpencvSysData();

}  // namespace cv
