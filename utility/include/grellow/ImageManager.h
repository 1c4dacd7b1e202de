#pragma once
#include "ostrune/Contour.h"
#include "ostrune/Corner.h"
#include "ostrune/Edge.h"
#include "ostrune/ImageData.h"
#include "ostrune/LineSegment.h"
#include "ostrune/Quadrilateral.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace utility {

// Saves images to files and draws result geometry on copies of them; the
// caller's image is never changed.
class VT_API CImageManager {
public:
    // 0 or an error code: -10067 when overwrite is false and an entry exists
    // at path (also an unreadable file or a dangling link; also one that
    // appears while saving), -10002 for a null image, -10006 for a file type
    // other than BMP, JPEG, PNG or PDF, and the writer's codes.
    int SaveToFile(const basic_structures::CImageData* image, const char* path, bool overwrite);

    // Each returns a new image the caller owns, or null for a null image, a
    // null array with a positive count or an image that cannot be copied.
    // colour is 0xRRGGBB (grey copies draw the low byte); line thickness
    // below 1 draws as 1. Lines with an end outside the image are skipped.
    basic_structures::CImageData* DrawOnImage(const basic_structures::CImageData* image,
                                              basic_structures::CLineSegment* segments, int count, int colour,
                                              int thickness);
    // Closed outlines, clipped at the border; a negative thickness fills them.
    basic_structures::CImageData* DrawOnImage(const basic_structures::CImageData* image,
                                              basic_structures::CContour* contours, int count, int colour,
                                              int thickness);
    basic_structures::CImageData* DrawOnImage(const basic_structures::CImageData* image,
                                              basic_structures::CQuadrilateral* quadrilaterals, int count, int colour,
                                              int thickness);
    // The two line segments of each corner.
    basic_structures::CImageData* DrawOnImage(const basic_structures::CImageData* image,
                                              basic_structures::CCorner* corners, int count, int colour,
                                              int thickness);
    // The two corners of each edge.
    basic_structures::CImageData* DrawOnImage(const basic_structures::CImageData* image,
                                              basic_structures::CEdge* edges, int count, int colour, int thickness);
};

}  // namespace utility
}  // namespace veltrosan
