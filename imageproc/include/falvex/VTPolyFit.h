#pragma once

#include <vector>

#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {

class VT_API VTPolyFit {
public:
    // Least-squares polynomial y = k0 + k1 x + ... + kd x^d; false for fewer
    // than two points or a degree below 1. A singular system gives zeros.
    static bool PolyFit(const std::vector<VTPoint_<int>>& points, int degree, std::vector<double>& coefficients);
};

}  // namespace veltrosan
