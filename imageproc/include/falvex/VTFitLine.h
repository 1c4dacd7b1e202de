#pragma once

#include <vector>

#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {

class VT_API VTFitLine {
public:
    // line receives (vx, vy, x0, y0): a unit direction and a point on the
    // line; false (line untouched) for fewer than two points.
    static bool FitLine(const std::vector<VTPoint_<int>>& points, double* line, int distType, double param,
                        double reps, double aeps);
};

}  // namespace veltrosan
