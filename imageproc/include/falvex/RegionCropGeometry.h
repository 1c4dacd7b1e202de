#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTQuad.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {

// How a region is cut out of its image, and the quadrilateral helpers that
// decide it. Transforms are 3x3 operate matrices (image -> crop) onto which
// each step is composed.

// relative: vertices in percent of base's size, measured along base's own
// orientation from its first vertex; the result is clamped to image.
VT_API VT_Quad GetRelativeQuad(VTRef<VTMatrix> image, const VT_Quad& relative, const VT_Quad& base);

// width and height become source's size, then the crop of region grown by
// expandX/expandY when it needs one. False (transform untouched) for an empty
// source, a region covering the whole image, or nothing left to crop.
VT_API bool CalcColorImgNodeTransMat(const VTRef<VTMatrix>& source, const VTRegionObject& region, int expandX,
                                     int expandY, VTMatrix* transform, int& width, int& height);
// The crop step of CalcColorImgNodeTransMat. A region reaching beyond the
// image is clipped to it; an upright box is cropped, a turned one rotated
// upright, any other quadrilateral rectified.
VT_API bool GetCropROIImageTransMat(const VTRef<VTMatrix>& source, const VTRegionObject& region, int expandX,
                                    int expandY, VTMatrix* transform, int& width, int& height);

// The crop of a region out of its own source image's matrix, as region
// classes answer GetCropROITransMat; transform must be a VTMatrix.
VT_API bool CalcRegionCropTransMat(const VTRegionObject& region, VTImageData* transform, int& width, int& height);

// True when a corner turns more than 3 degrees away from a right angle.
VT_API bool QuadNeedPerspective(const VT_Quad& quad);
// True when the quadrilateral's orientation is 4 to 356 degrees.
VT_API bool QuadNeedRotate(const VT_Quad& quad);

}  // namespace veltrosan
