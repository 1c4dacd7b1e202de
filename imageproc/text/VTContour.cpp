#include "falvex/VTContour.h"
#include "TextLogClock.h"


#include <opencv2/imgproc.hpp>

#include "falvex/VTMatrix.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

constexpr int kMaxSide = 99999;
constexpr const char* kFindContoursName = "VTContour::FindContours";


}  // namespace

bool VTContour::FindContours(const VTMatrix* binImg, int mode, int method,
                             std::vector<std::vector<VTPoint_<int>>>& contours, std::vector<cv::Vec4i>& hierarchy,
                             bool)
{
    if (!binImg || binImg->cols() < 1 || binImg->cols() > kMaxSide || binImg->rows() < 1 ||
        binImg->rows() > kMaxSide)
        return false;
    VTLog::m_instance.WriteFuncStartLog(1, kFindContoursName);
    const long long start = TextLogMs();
    {
        // OpenCV traces a bordered copy of its own and leaves the image as it is.
        std::vector<std::vector<cv::Point>> found;
        cv::findContours(binImg->GetMat(), found, hierarchy, mode, method, cv::Point(0, 0));
        contours.resize(found.size());
        for (size_t i = 0; i < found.size(); ++i) {
            auto& out = contours[i];
            out.resize(found[i].size());
            for (size_t k = 0; k < found[i].size(); ++k) {
                out[k].x = found[i][k].x;
                out[k].y = found[i][k].y;
            }
        }
    }
    VTLog::m_instance.WriteFuncEndLog(1, kFindContoursName, static_cast<int>(TextLogMs() - start));
    return true;
}

bool VTContour::FindContours(const VTMatrix* binImg, int mode, int method,
                             std::vector<std::vector<VTPoint_<int>>>& contours, bool flag)
{
    std::vector<cv::Vec4i> hierarchy;
    return FindContours(binImg, mode, method, contours, hierarchy, flag);
}

void VTContour::FloodFill(VTMatrix* image, VTPoint_<int>& seed, int newValue, int flags)
{
    cv::floodFill(image->GetMat(), cv::Point(seed.x, seed.y), cv::Scalar(newValue, 0, 0, 0), nullptr,
                  cv::Scalar(0, 0, 0, 0), cv::Scalar(0, 0, 0, 0), flags);
}

int VTContour::FindConnectedComponents(VTMatrix* binImg, VTMatrix* labels, int connectivity)
{
    if (!binImg || !labels)
        return 0;
    // OpenCV writes 16-bit labels without a range check; label into 32 bits
    // and narrow only when every label fits.
    cv::Mat wide;
    const int count = cv::connectedComponents(binImg->GetMat(), wide, connectivity, CV_32S);
    if (count - 1 > 65535)
        return 0;
    cv::Mat narrow;
    wide.convertTo(narrow, CV_16U);
    labels->GetMat() = narrow;
    labels->UpdateMatInfo();
    return count;
}

double VTContour::CalcContourArea(const std::vector<VTPoint_<int>>& contour, bool oriented)
{
    if (contour.empty())
        return 0.0;
    std::vector<cv::Point> points;
    points.reserve(contour.size());
    for (const auto& p : contour)
        points.emplace_back(p.x, p.y);
    return cv::contourArea(points, oriented);
}

template <typename T>
VTRotatedRect VTContour::MinRect(const std::vector<VTPoint_<T>>& points)
{
    std::vector<cv::Point2f> in;
    in.reserve(points.size());
    for (const auto& p : points)
        in.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    const cv::RotatedRect r = cv::minAreaRect(in);
    return VTRotatedRect(VTPoint_<float>(r.center.x, r.center.y), r.size.width, r.size.height, r.angle);
}

template VT_API VTRotatedRect VTContour::MinRect<int>(const std::vector<VTPoint_<int>>& points);

}  // namespace veltrosan
