#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTMatrix.h"
#include "falvex/VT_Binary_Color.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

enum eBlurType { VT_BLUR_GAUSSIAN = 0 };

// OpenCV's morphology codes, passed through unchanged.
enum VTEnumMorphOperation {
    VT_MORPH_ERODE = 0,
    VT_MORPH_DILATE = 1,
    VT_MORPH_OPEN = 2,
    VT_MORPH_CLOSE = 3,
    VT_MORPH_GRADIENT = 4,
    VT_MORPH_TOPHAT = 5,
    VT_MORPH_BLACKHAT = 6,
};
enum VTEnumMorphShape { VT_MORPH_RECT = 0, VT_MORPH_CROSS = 1, VT_MORPH_ELLIPSE = 2 };

// Sharpening, blur, morphology and thinning. Functions returning a raw
// VTMatrix* hand over a matrix with no references yet; null when they cannot run.
class VT_API VTBlur {
public:
    static VTMatrix* Sharpen(const VTMatrix* src, int, int);
    static VTMatrix* GussianBlur(const VTMatrix* src, int kw, int kh, double sigmaX, double sigmaY);
    static VTMatrix* blur(const VTMatrix* src, eBlurType type, int kw, int kh, double sigmaX, double sigmaY);
    static VTRef<VTMatrix> Morphology(const VTMatrix* src, VTEnumMorphOperation op, VTEnumMorphShape shape, int kw,
                                      int kh);
    static VTRef<VTMatrix> MorphologyEx(const VTMatrix* src, VTEnumMorphOperation op, const VTRef<VTMatrix>& kernel);
    // Thins the foreground in place; returns the passes run (maxPasses + 1
    // when the limit stopped it, -1 meaning no limit).
    static int ThinImage(VTMatrix& image, VT_Binary_Color foreground, int maxPasses);
    // The 8 neighbours of row p.x, column p.y from the top-left clockwise;
    // positions outside the matrix read as outside.
    static void GetPixel8ConnArr(const cv::Mat& m, std::vector<unsigned char>& out, VTPoint_<int> p,
                                 VT_Binary_Color outside);
    static void SobelFilter(const VTMatrix*, VTMatrix*, int, int, int) {}
};

}  // namespace veltrosan
