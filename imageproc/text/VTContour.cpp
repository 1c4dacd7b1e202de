/*
 * Wraps OpenCV's contour, fill, labelling and geometry calls for the kit's matrix and point types.
 * Contour tracing takes one of two ways: 8-bit images traced as a full tree with every point kept
 * go through a per-thread memo and tracer, the rest through cv::findContours. The latter fills the
 * kit's point lists in place, while the area and rectangle calls copy their points into OpenCV's
 * types first.
 */
#include "falvex/VTContour.h"
#include "TextLogClock.h"


#include <algorithm>
#include <cstddef>
#include <type_traits>

#include <opencv2/imgproc.hpp>

#include "falvex/VTMatrix.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTLog.h"
#include "text/ContourTracer.h"
#include "text/TracedContoursMemo.h"

// The kit's integer point is laid out as OpenCV's: two ints, x first. Known
// to OpenCV as such, cv::findContours writes straight into the kit's point
// lists.
static_assert(sizeof(veltrosan::VTPoint_<int>) == sizeof(cv::Point) && offsetof(veltrosan::VTPoint_<int>, x) == 0 &&
                  offsetof(veltrosan::VTPoint_<int>, y) == sizeof(int) &&
                  std::is_standard_layout<veltrosan::VTPoint_<int>>::value,
              "VTPoint_<int> must match cv::Point");
template <>
struct cv::traits::Type<veltrosan::VTPoint_<int>> {
    // Two signed 32-bit channels, one for each coordinate. The specialisation has to stand before
    // the first call that hands such a point list to OpenCV.
    enum { value = CV_32SC2 };
};

namespace veltrosan {

namespace {

constexpr int kMaxSide = 99999;
constexpr const char* kFindContoursName = "VTContour::FindContours";

}  // namespace

bool VTContour::FindContours(const VTMatrix* binImg, int mode, int method,
                             std::vector<std::vector<VTPoint_<int>>>& contours, std::vector<cv::Vec4i>& hierarchy,
                             bool)
{
    // A null image or a side outside 1 to 99999 is refused before anything is logged, and the
    // caller's lists keep what they had.
    if (!binImg || binImg->cols() < 1 || binImg->cols() > kMaxSide || binImg->rows() < 1 ||
        binImg->rows() > kMaxSide)
        return false;
    VTLog::m_instance.WriteFuncStartLog(1, kFindContoursName);
    const long long start = TextLogMs();
    // Both trace a bordered copy and leave the image as it is. An image the
    // thread traced just before gives the same contours again.
    if (binImg->type() == CV_8UC1 && mode == cv::RETR_TREE && method == cv::CHAIN_APPROX_NONE) {
        TracedContoursMemo& memo = PerThread<TracedContoursMemo>();
        if (memo.Holds(binImg->GetMat())) {
            memo.Give(contours, hierarchy);
        } else {
            PerThread<ContourTracer>().Trace(binImg->GetMat(), contours, hierarchy);
            // Kept after the tracing, so that an equal image coming next on this thread is
            // answered by a copy; one past the memo's bounds is traced anew each time.
            memo.Keep(binImg->GetMat(), contours, hierarchy);
        }
    } else {
        cv::findContours(binImg->GetMat(), contours, hierarchy, mode, method, cv::Point(0, 0));
    }
    VTLog::m_instance.WriteFuncEndLog(1, kFindContoursName, static_cast<int>(TextLogMs() - start));
    return true;
}

bool VTContour::FindContours(const VTMatrix* binImg, int mode, int method,
                             std::vector<std::vector<VTPoint_<int>>>& contours, bool flag)
{
    // The tree is dropped on return, but the call needs a list to write it to.
    std::vector<cv::Vec4i> hierarchy;
    return FindContours(binImg, mode, method, contours, hierarchy, flag);
}

void VTContour::FloodFill(VTMatrix* image, VTPoint_<int>& seed, int newValue, int flags)
{
    // With both differences zero, the fill spreads only over pixels equal to their filled
    // neighbours or the seed. The new value goes to the first channel, and any others get 0.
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
    // The count includes the background, label 0, so the largest label is count - 1: a count of
    // 65536 still fits, while 65537 returns 0 and leaves labels untouched. Narrowing would
    // saturate, giving every label past 65535 that same value.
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
    // This is the area of the polygon through the points, not a pixel count: a square with corners
    // at 0 and 10 on both axes gives 100, not 121. With oriented set, the sign tells the winding
    // direction.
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

// The template's body is in this source file, so callers elsewhere can link only against the types
// instantiated here; another coordinate type needs a line of its own.
template VT_API VTRotatedRect VTContour::MinRect<int>(const std::vector<VTPoint_<int>>& points);

}  // namespace veltrosan
