#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

class VT_API VTHistogram {
public:
    // dst's pixels are replaced by the equalised gray image; the two ints are unused.
    static void EqualizeHist(VTMatrix* src, VTMatrix* dst, int, int);
};

}  // namespace veltrosan
