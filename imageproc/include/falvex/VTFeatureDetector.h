#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {

// Placeholder of the feature matching interface; it finds nothing.
class VT_API VTFeatureDetector {
public:
    static void CalcImgMatchPts(const VTMatrix*, const VTMatrix*, std::vector<VTPoint_<float>>*, VTMatrix*) {}
    static int MatchContourShapes(const std::vector<VTPoint_<int>>&, const std::vector<VTPoint_<int>>&, int)
    {
        return 0;
    }
};

}  // namespace veltrosan
