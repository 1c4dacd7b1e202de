#pragma once

#include <algorithm>
#include <vector>

#include <opencv2/core.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"
#include "twod/common/QRLocationPattern.h"

namespace veltrosan {
namespace kjq {

// Corner-point rectification shared by the zone standardizations: crop a
// zone with a margin, turn it by its axis angle and warp its quadrilateral
// onto the rectangle of its format's layout (located type 8 QR, 4
// DataMatrix, 2 PDF417). Images rotate and warp with nearest-neighbour
// sampling when binary, bilinear otherwise; warp borders are 0. Transforms
// are 3x3 doubles, each later step multiplied on the left.
class All_StandardLization {
public:
    virtual ~All_StandardLization() = default;

    // out := the zone's bounding box of image (vertices times scale) with a
    // margin of 32 x scale pixels (32 x the image ratio when scale is 1 and
    // the zone keeps its located image); corners := the vertices in out;
    // extraLists, when given, are two point lists moved into out as well.
    void CropBarcodeArea(const VTMatrix* image, KJQ_CodeArea& area, int scale, VTMatrix* out, VTPoint_<int>* corners,
                         std::vector<VTPoint_<float>>* extraLists = nullptr);

    // Turns image so that the quadrilateral points (changed in place) lies
    // level, then crops it with 16 x margin pixels when it is axis-aligned or
    // warps it onto its layout otherwise. outPoints := the corners in out.
    bool PerspectiveBasedOnPts(const VTMatrix* image, int unused, int margin, const BarcodeFormatContainer& formats,
                               VTPoint_<float>* points, VTMatrix* out, VTPoint_<float>* outPoints,
                               std::vector<VTPoint_<float>>* extraLists);

    // Warps the quadrilateral onto its layout's rectangle and crops it with
    // margin pixels. patterns' centres, transform (appended to) and the two
    // extra lists follow into out. False, with out, outPoints and everything
    // else untouched, for a format without a layout, a warp too large or an
    // empty crop.
    bool GetPerspectImgFromPts(VTMatrix* image, VTPoint_<float>* points, int margin,
                               const BarcodeFormatContainer& formats, VTMatrix* out, VTPoint_<float>* outPoints,
                               std::vector<QRLocationPattern>* patterns, VTMatrix* transform,
                               std::vector<VTPoint_<float>>* extraLists);

protected:
    template <typename T>
    struct Bounds {
        T minX, minY, maxX, maxY;
    };
    // The bounding box of four points.
    template <typename T>
    static Bounds<T> BoundsOf(const VTPoint_<T>* p)
    {
        Bounds<T> b{p[0].x, p[0].y, p[0].x, p[0].y};
        for (int i = 1; i < 4; ++i) {
            b.minX = std::min(b.minX, p[i].x);
            b.maxX = std::max(b.maxX, p[i].x);
            b.minY = std::min(b.minY, p[i].y);
            b.maxY = std::max(b.maxY, p[i].y);
        }
        return b;
    }

    // Every edge within 1 % of level or plumb (a zero-length edge counts).
    static bool IsAxisAligned(const VTPoint_<float>* points);
    // dst := src turned by angle degrees onto a canvas holding all of it;
    // returns the 3x3 mapping of src points into dst.
    static cv::Matx33d RotateImage(const VTMatrix* src, double angle, VTMatrix* dst);
    static VTPoint_<float> Map(const cv::Matx33d& m, const VTPoint_<float>& p);
    // out := the points' bounding box of image grown by margin, clipped;
    // (x0, y0) its origin. False when nothing is left.
    static bool CropAround(const VTMatrix* image, const VTPoint_<float>* points, int margin, VTMatrix* out, int& x0,
                           int& y0);
    // transform := step after transform (step alone when transform is empty
    // or not 3x3).
    static void Append(VTMatrix* transform, const cv::Matx33d& step);
    static cv::Matx33d Shift(double dx, double dy);
    // The first three rows of a 2x3 or 3x3 double matrix (identity below).
    static cv::Matx33d ToMatx(const VTMatrix& m);
};

}  // namespace kjq
}  // namespace veltrosan
