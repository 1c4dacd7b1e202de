#pragma once

#include <functional>
#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Geometric transforms of matrices and points, and the bookkeeping of the
// operate matrix (3x3, source-image coordinates to the working image; each
// step is multiplied on the left). Angles are degrees, counter-clockwise.
// Operations that produce an image replace dst's pixels and leave dst as it
// was when they cannot run.
class VT_API VTTransform {
public:
    static VTRef<VTMatrix> GetIdentityMatrix();
    // The nine values of a 3x3 identity, row by row (positive zeros).
    static void WriteIdentity(double* values);
    // A 3x3 double matrix that is exactly the identity.
    static bool IsIdentityMatrix(const VTMatrix* m);
    // A 3x3 double matrix that only shifts, by a finite amount (a crop's
    // frame against its parent's).
    static bool IsShiftMatrix(const VTMatrix* m);
    // A 3x3 double matrix of finite values, none a negative zero: its
    // product with an identity, on either side, is itself to the bit.
    static bool IsKeptByIdentity(const VTMatrix* m);
    static void AddShiftToOperateMat(VTMatrix* m, int x, int y);
    static void AddScaleTimeToOperateMat(VTMatrix* m, double sx, double sy);
    static void AddRotateMatToOperateMat(VTMatrix* m, const VTMatrix* r);
    static void AddPrespectiveMatToOperateMat(VTMatrix* m, VTMatrix* p);

    // A 2-row matrix maps affinely, a 3-row one in perspective; integer
    // results are truncated toward zero.
    template <typename P>
    static void CalOperatePt(const P& p, P& out, const VTMatrix* m);
    template <typename P>
    static void CalRotatePt(const P& p, P& out, const VTMatrix* m);
    static void CalRotatePts(const VTPoint_<int>* in, VTPoint_<int>* out, int n, const VTMatrix* m);
    // Many points through one matrix; in may be out.
    static void CalOperatePts(const VTPoint_<int>* in, VTPoint_<int>* out, int n, const VTMatrix* m);
    static void CalOperatePts(const VTPoint_<float>* in, VTPoint_<float>* out, int n, const VTMatrix* m);
    static void VTPerspectiveTransform(const VTPoint_<int>& p, VTPoint_<int>& out, const VTMatrix* m);
    // Appends the mapped points to out.
    static void VTPerspectiveTransform(const std::vector<VTPoint_<float>>& in, std::vector<VTPoint_<float>>& out,
                                       const VTMatrix* m);

    static VTRef<VTMatrix> GetRotationMatrix(const VTPoint_<float>& centre, double angle, double scale);
    // The 2x3 matrix rotating a width x height image about its centre into a
    // canvas just large enough; null for an empty size.
    static VTRef<VTMatrix> CalRotateTransformMat(int width, int height, double angle, int* newWidth,
                                                 int* newHeight);
    static VTRef<VTMatrix> CalRotateTransformMat(const VTMatrix* image, double angle, int* newWidth,
                                                 int* newHeight);
    static VTRef<VTMatrix> GetRotateInvertedMatrix(VTMatrix* r);
    static VTRef<VTMatrix> GetPerspectiveTransform(const std::vector<VTPoint_<float>>& from,
                                                   const std::vector<VTPoint_<float>>& to);
    static VTRef<VTMatrix> GetPerspectiveTransform(const VTPoint_<int>* from, const VTPoint_<int>* to, int n);
    static VTRef<VTMatrix> GetAffineTransform(const std::vector<VTPoint_<float>>& from,
                                              const std::vector<VTPoint_<float>>& to);

    static void Scale(const VTMatrix* src, VTMatrix* dst, double fx, double fy, int interpolation);
    // mask, when given, receives 255 where the rotated image shows src and 0
    // on the border fill.
    static void Rotate(const VTMatrix* src, VTMatrix* dst, double angle, int interpolation, VTMatrix* transform,
                       int borderMode, int borderValue, VTRef<VTMatrix>* mask);
    // Rotate with a constant border, of only the part of the rotated image
    // that part gives, clipped to it, into dst (mask likewise): part is
    // asked with the rotated image's width and height and its transform
    // before the pixels are made, and only those of the part are. False
    // where Rotate makes no image.
    static bool RotatePart(const VTMatrix* src, VTMatrix* dst, double angle, int interpolation,
                           VTMatrix* transform, int borderValue, VTRef<VTMatrix>* mask,
                           const std::function<VTRect_<int>(int, int, const VTMatrix&)>& part);
    // Exact quarter turns of 8-bit images: 0 none, 1 90 degrees
    // counter-clockwise, 2 180 degrees, 3 90 degrees clockwise.
    static void RotateFast(const VTMatrix* src, VTMatrix* dst, int kind, VTMatrix* transform);
    static void VTWarpAffine(const VTMatrix* src, VTMatrix* dst, const VTMatrix* m, int width, int height,
                             int interpolation);
    static void VTWarpPerspective(const VTMatrix* src, VTMatrix* dst, const VTMatrix* m, int width, int height,
                                  int interpolation, int borderValue);
    // The given rows of VTWarpPerspective's bilinear (or nearest-pixel) warp
    // of 8-bit grey src to dst's size, written into dst, which holds that size
    // already; dst's other rows stay as they are. Each pixel is the one the
    // whole warp has there. False, dst's rows unknown, when this cannot run.
    static bool VTWarpPerspectiveRows(const VTMatrix* src, VTMatrix* dst, const VTMatrix* m,
                                      const std::vector<int>& rows, int borderValue, bool nearest = false);
    // The maps of VTWarpPerspective's nearest-pixel (xy alone, alpha
    // released) or bilinear warp by m to width x height, for
    // VTRemapByWarpMaps. False, the maps unknown, when this cannot run.
    static bool VTWarpPerspectiveMaps(const VTMatrix* m, int width, int height, bool nearest, cv::Mat& xy,
                                      cv::Mat& alpha);
    // VTWarpPerspective's warp of 8-bit grey src with the maps given, into
    // dst: the same pixels, and a nearest-pixel warp keeps src's binary flag.
    // False, dst untouched, for an image or maps this does not serve.
    static bool VTRemapByWarpMaps(const VTMatrix* src, VTMatrix* dst, const cv::Mat& xy, const cv::Mat& alpha,
                                  int borderValue);
    // A row of OpenCV's bilinear remap of 8-bit grey src, its edge pixels
    // repeated outside it, at the float source points (mapX[i], mapY[i]): n
    // pixels into out, each the one the remap makes. False, out untouched,
    // for an image this does not serve.
    static bool RemapRowReplicated(const cv::Mat& src, const float* mapX, const float* mapY, int n,
                                   unsigned char* out);
    static void MakeBorder(const VTMatrix* src, VTMatrix* dst, int top, int bottom, int left, int right,
                           int borderType, int value);
    static VTRef<VTMatrix> GetAdjustBrightnessMat(const VTMatrix* src, int delta);
    static VTRef<VTMatrix> GetAdjustConstrastMat(const VTMatrix* src, int level);
};

extern template void VTTransform::CalOperatePt<VTPoint_<int>>(const VTPoint_<int>&, VTPoint_<int>&,
                                                                      const VTMatrix*);
extern template void VTTransform::CalOperatePt<VTPoint_<float>>(const VTPoint_<float>&, VTPoint_<float>&,
                                                                        const VTMatrix*);
extern template void VTTransform::CalRotatePt<VTPoint_<int>>(const VTPoint_<int>&, VTPoint_<int>&,
                                                                     const VTMatrix*);
extern template void VTTransform::CalRotatePt<VTPoint_<float>>(const VTPoint_<float>&, VTPoint_<float>&,
                                                                       const VTMatrix*);

}  // namespace veltrosan
