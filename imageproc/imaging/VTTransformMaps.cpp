// The transform matrices themselves: turns, their inverse and the maps
// between point sets.
#include "falvex/VTTransform.h"

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "VTOpenCvGuard.h"

namespace veltrosan {

namespace {

VTRef<VTMatrix> NewMatrix(const cv::Mat& m)
{
    VTRef<VTMatrix> result(new VTMatrix());
    result->SetMat(m);
    return result;
}

}  // namespace

VTRef<VTMatrix> VTTransform::GetRotationMatrix(const VTPoint_<float>& centre, double angle, double scale)
{
    // OpenCV takes the angle in degrees, turns counterclockwise for positive values and returns a
    // 2x3 matrix of doubles, the shape GetRotateInvertedMatrix asks for.
    return NewMatrix(cv::getRotationMatrix2D(cv::Point2f(centre.x, centre.y), angle, scale));
}

VTRef<VTMatrix> VTTransform::CalRotateTransformMat(int width, int height, double angle, int* newWidth,
                                                   int* newHeight)
{
    if (width < 1 || height < 1)
        return VTRef<VTMatrix>();
    const float radians = static_cast<float>(angle * 3.141592653 / 180.0);
    // Absolute values make the spans below positive in each quadrant.
    const float s = std::fabs(std::sin(radians));
    const float c = std::fabs(std::cos(radians));
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // These are the sides of the upright box around the turned image. For 200 x 100 at 30 degrees,
    // spanW = 173.2 + 50 = 223.2 and spanH = 86.6 + 100 = 186.6, rounded to 223 x 187.
    const float spanW = w * c + h * s;
    const float spanH = h * c + w * s;
    const int nw = static_cast<int>(static_cast<double>(spanW) + 0.5);
    const int nh = static_cast<int>(static_cast<double>(spanH) + 0.5);
    cv::Mat t = cv::getRotationMatrix2D(cv::Point2f(width * 0.5f, height * 0.5f), angle, 1.0);
    // The turn is about the old centre, so it is moved to the centre of the new canvas. In the
    // example the shifts are 11.5 and 43.5, taking (100, 50) to (111.5, 93.5). Without them the
    // corners would fall outside.
    t.at<double>(0, 2) += static_cast<float>(nw - width) * 0.5;
    t.at<double>(1, 2) += static_cast<float>(nh - height) * 0.5;
    if (newWidth)
        *newWidth = nw;
    if (newHeight)
        *newHeight = nh;
    return NewMatrix(t);
}

VTRef<VTMatrix> VTTransform::CalRotateTransformMat(const VTMatrix* image, double angle, int* newWidth,
                                                   int* newHeight)
{
    if (!image)
        return VTRef<VTMatrix>();
    return CalRotateTransformMat(image->cols(), image->rows(), angle, newWidth, newHeight);
}

VTRef<VTMatrix> VTTransform::GetRotateInvertedMatrix(VTMatrix* r)
{
    // The type test matters for the copy below: copyTo reallocates its target when size or type
    // differs, and would then leave full as the identity.
    if (!r || r->rows() != 2 || r->cols() != 3 || r->type() != CV_64FC1)
        return VTRef<VTMatrix>();
    // A 2x3 matrix has no inverse, so it is laid over the top two rows of an identity. The bottom
    // row stays 0 0 1.
    cv::Mat full = cv::Mat::eye(3, 3, CV_64FC1);
    r->GetMat().copyTo(full(cv::Rect(0, 0, 3, 2)));
    VTRef<VTMatrix> result = NewMatrix(full);
    result->Invert();
    return result;
}

VTRef<VTMatrix> VTTransform::GetPerspectiveTransform(const std::vector<VTPoint_<float>>& from,
                                                     const std::vector<VTPoint_<float>>& to)
{
    // The result stays null until the matrix is made, so a wrong point count or an OpenCV error
    // gives null.
    VTRef<VTMatrix> result;
    if (from.size() != 4 || to.size() != 4)
        return result;
    RunOpenCvGuarded("GetPerspectiveTransform", [&] {
        std::vector<cv::Point2f> a;
        std::vector<cv::Point2f> b;
        a.reserve(4);
        b.reserve(4);
        // Points are paired by index, so both lists must name the corners in the same order.
        for (size_t i = 0; i < 4; ++i) {
            a.emplace_back(from[i].x, from[i].y);
            b.emplace_back(to[i].x, to[i].y);
        }
        result = NewMatrix(cv::getPerspectiveTransform(a, b, cv::DECOMP_LU));
    });
    return result;
}

VTRef<VTMatrix> VTTransform::GetPerspectiveTransform(const VTPoint_<int>* from, const VTPoint_<int>* to, int n)
{
    // The count is checked before the arrays are read.
    if (!from || !to || n != 4)
        return VTRef<VTMatrix>();
    std::vector<VTPoint_<float>> a;
    std::vector<VTPoint_<float>> b;
    for (int i = 0; i < n; ++i) {
        a.emplace_back(static_cast<float>(from[i].x), static_cast<float>(from[i].y));
        b.emplace_back(static_cast<float>(to[i].x), static_cast<float>(to[i].y));
    }
    return GetPerspectiveTransform(a, b);
}

VTRef<VTMatrix> VTTransform::GetAffineTransform(const std::vector<VTPoint_<float>>& from,
                                                const std::vector<VTPoint_<float>>& to)
{
    VTRef<VTMatrix> result;
    // Three pairs fix the six values of an affine map, and the result is 2x3, not 3x3 as for the
    // perspective.
    if (from.size() != 3 || to.size() != 3)
        return result;
    RunOpenCvGuarded("GetAffineTransform", [&] {
        std::vector<cv::Point2f> a;
        std::vector<cv::Point2f> b;
        for (size_t i = 0; i < 3; ++i) {
            a.emplace_back(from[i].x, from[i].y);
            b.emplace_back(to[i].x, to[i].y);
        }
        result = NewMatrix(cv::getAffineTransform(a, b));
    });
    return result;
}

}  // namespace veltrosan
