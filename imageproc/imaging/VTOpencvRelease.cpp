#include "falvex/VTOpencvRelease.h"

namespace cv {

void VT_ReleaseOpencvSysData() {}

}  // namespace cv
