#pragma once

#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {
class VTMatrix;
namespace kjq {

class GreyRowsAlongBinary;

// Moves the edges of a row's runs, cut along one row of a binary image, to
// where the grey image that binary image was thresholded from crosses them
// (RefineRunWidthsOnGray). toGray, when given, maps the binary image's
// points onto the grey image; without it the two have one size. The runs
// from the first bar to the last take their grey widths and the spaces
// outside them the shift. False, the runs left as they were, when the row
// cannot be measured. mappedRows, when given, keeps the rows toGray maps
// for the next rows of the same images.
bool MeasureRowRunsOnGrey(const VTMatrix& gray, const VTMatrix* toGray, int binaryCols,
                          std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                          GreyRowsAlongBinary* mappedRows = nullptr);

}  // namespace kjq
}  // namespace veltrosan
