#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/IntermediateResultUnit.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {

// Helpers the recognition libraries share with the stage processes.

// The source image's matrix; empty for an empty reference or an image that
// is not a matrix.
VT_API VTRef<VTMatrix> GetSourceImageObjectMatrix(VTRef<VTSourceImageObject>& sourceImage);
// Hash id, original image hash id and tag, and the transforms of kinds 0 and 2.
VT_API void CopyIntermediateResultUnit(const intermediate_results::CIntermediateResultUnit* from, intermediate_results::CIntermediateResultUnit* to);
// The unit's original image hash id, tag and second transform from image.
VT_API void CopySourceInfoFromImage(VTImageData* image, intermediate_results::CIntermediateResultUnit* unit);
// Frees process-wide state of the imaging stack (OpenCV thread data, the
// classifier pool and protobuf); for embedding code at the end of use: no
// network can be read afterwards.
VT_API void ReleaseMemory();

}  // namespace veltrosan
