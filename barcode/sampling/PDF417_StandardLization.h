#pragma once

#include <vector>

#include "sampling/All_StandardLization.h"

namespace veltrosan {
namespace kjq {

// Upright image of a PDF417 zone for deblurring: vertices 0, 1, 2, 3 become
// the top-left, top-right, bottom-right and bottom-left corners.
class PDF417_StandardLization : public All_StandardLization {
public:
    // From the zone's located bound (vertices times scale). outPoints (four)
    // := the corners in out; extraLists, when given, are two point lists of
    // image that follow into out. False when the rectification is refused.
    bool PDF417StandardlizedImageFromBound(const VTMatrix* image, KJQ_CodeArea& area, int scale, VTMatrix* out,
                                           VTPoint_<float>* outPoints,
                                           std::vector<VTPoint_<float>>* extraLists = nullptr);

    // The same from bound lines searched again on a binarised crop.
    bool PDF417StandardlizedImage(const VTMatrix* image, KJQ_CodeArea& area, int scale, VTMatrix* out,
                                  VTPoint_<float>* outPoints);

    // crop := the zone with its margin, binary := crop binarised (grey input)
    // or copied (binary input); corners := the vertices in crop.
    void CropAndBinary(const VTMatrix* image, KJQ_CodeArea& area, int scale, VTMatrix* crop, VTMatrix* binary,
                       VTPoint_<int>* corners);
    // Clamps the corners into binary, moves each side edge longer than 50
    // pixels onto the symbol's bound and intersects the lines again. False
    // when two lines do not meet inside the image.
    bool CalculatePDF417VertexPts2(const VTMatrix* binary, KJQ_CodeArea& area, VTPoint_<int>* corners);
    bool PDF417PerspectiveBasedOnPts2(const VTMatrix* image, const BarcodeFormatContainer& formats, int scale,
                                      const VTPoint_<int>* corners, VTMatrix* out, VTPoint_<float>* outPoints);
};

}  // namespace kjq
}  // namespace veltrosan
