#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

// A quadrilateral vertex and the position of its point in the contour.
struct ContourVertex {
    int x = 0;
    int y = 0;
    int pointIdx = 0;
};

// What later stages derive from one contour; every field starts at its
// "not computed" value and is computed once.
struct ContourInfo {
    int levelIdx = -1;  // nesting depth; even = outer boundary, odd = hole
    bool quadReady = false;
    ContourVertex quadVertices[4];  // clockwise; side k runs from vertex k to k + 1
    int sideStraightness[4] = {0, 0, 0, 0};  // 0 not evaluated, 1 straight, -1 not
    float sideLengths[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
    VTRect_<int> boundBox;
    std::vector<VTPoint_<int>> spatialCells;
    bool suspectTextMark = false;
    uint32_t typeFlags = 0x20;
    bool quadFromCorners = false;
    int pointCount = -1;
    std::vector<int> children;
    int pointsWithChildren = -1;
    int childPointSum = -1;
    int largestChild = -1;
    int childCount = -1;
    int childrenArea = -1;
    int grandchildPointSum = -1;
    int largestGrandchild = -1;
    int grandchildCount = -1;
    int traversalOwner = -1;
    int stickyTextDir = -1;
    int blockAngle = -1;
    uint32_t verifiedFlags = 0;
    bool setAside = false;  // set aside (removed text or noise); line extraction skips it
};

// Side lengths (distance of the end vertices plus 1) unless already computed.
VT_API void ContourInfoCalcSideLengths(ContourInfo& info);
// True when sides 0 and 2 are the longer pair (or the pairs are equal).
VT_API bool CalculateShortAndLongOppositeSides(ContourInfo& info, float& shortSide, float& longSide);
// Lists the direct children of contour i once (at most maximum of them).
VT_API void TraverseChildContour(std::vector<ContourInfo>& infos, int i,
                                 const std::vector<std::vector<VTPoint_<int>>>& contours,
                                 const std::vector<cv::Vec4i>& hierarchy, int maximum);

}  // namespace veltrosan
