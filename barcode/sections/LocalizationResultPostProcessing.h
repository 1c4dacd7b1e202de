#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {
namespace kjq {

class DecodeBarcodeObject;

// Gives keep the outline that spans keep and other, two pieces of one code
// (source-image vertices, keep's first); other itself is not read.
VT_API void combianSameResultArea(DecodeBarcodeObject* keep, DecodeBarcodeObject* other,
                                  const VTPoint_<int>* keepVertices, const VTPoint_<int>* otherVertices);

// Merges pairs of linear results that are one code found twice: the one
// kept counts the other, takes the higher confidence and the joint outline.
// transform maps source-image points into binaryImage, where the gap between
// two distant pieces is looked at; a gap without bars keeps them apart unless
// greyImage (with greyTransform, when given) shows a band over the code, or
// bars too faint for the binary image, there rather than paper. Of a format
// whose length no check proves, a piece of one code that read a shorter run
// of the other's text goes, the whole reading staying as it was.
VT_API void MergeSameLinearResults(std::vector<VTRef<VTRegionObject>>& decoded, const VTMatrix* binaryImage,
                                   const VTMatrix* transform, const VTMatrix* greyImage = nullptr,
                                   const VTMatrix* greyTransform = nullptr);
// Appends each two- or five-digit add-on to the EAN/UPC result on its left
// and removes every add-on result from the list.
VT_API void AttachAddOnResults(std::vector<VTRef<VTRegionObject>>& decoded);

}  // namespace kjq
}  // namespace veltrosan
