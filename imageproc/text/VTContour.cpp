#include "falvex/VTContour.h"
#include "TextLogClock.h"


#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/imgproc/imgproc_c.h>

#include "falvex/VTMatrix.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTLog.h"
#include "text/TracedContoursMemo.h"

// The kit's integer point is laid out as OpenCV's: two ints, x first. Known
// to OpenCV as such, traced contours are written straight into the kit's
// point lists, and OpenCV's own point blocks copy over as they are.
static_assert(sizeof(veltrosan::VTPoint_<int>) == sizeof(cv::Point) && offsetof(veltrosan::VTPoint_<int>, x) == 0 &&
                  offsetof(veltrosan::VTPoint_<int>, y) == sizeof(int) &&
                  std::is_standard_layout<veltrosan::VTPoint_<int>>::value,
              "VTPoint_<int> must match cv::Point");
template <>
struct cv::traits::Type<veltrosan::VTPoint_<int>> {
    enum { value = CV_32SC2 };
};

namespace veltrosan {

namespace {

constexpr int kMaxSide = 99999;
constexpr const char* kFindContoursName = "VTContour::FindContours";

struct StorageRelease {
    void operator()(CvMemStorage* storage) const { cvReleaseMemStorage(&storage); }
};

// What cv::findContours does for an 8-bit image, less its generic output
// arrays, which cost more per contour than many contours' points: the same
// tracing of a copy bordered by one pixel of background, offset back by that
// pixel, listed in the same order (depth first through the tree) and linked
// by the same hierarchy.
void TraceBordered(const cv::Mat& image, int mode, int method, std::vector<std::vector<VTPoint_<int>>>& contours,
                   std::vector<cv::Vec4i>& hierarchy)
{
    cv::Mat bordered;
    cv::copyMakeBorder(image, bordered, 1, 1, 1, 1, cv::BORDER_CONSTANT | cv::BORDER_ISOLATED, cv::Scalar(0));
    const std::unique_ptr<CvMemStorage, StorageRelease> storage(cvCreateMemStorage(0));
    CvMat header = cvMat(bordered);
    CvSeq* first = nullptr;
    cvFindContours(&header, storage.get(), &first, sizeof(CvContour), mode, method, cvPoint(-1, -1));
    hierarchy.clear();
    if (!first) {
        contours.clear();
        return;
    }
    CvSeq* all = cvTreeToNodeSeq(first, sizeof(CvSeq), storage.get());
    const int total = all->total;
    std::vector<CvSeq*> nodes(static_cast<size_t>(total));
    cvCvtSeqToArray(all, nodes.data());
    // The colour field numbers the contours for the links.
    for (int i = 0; i < total; ++i)
        reinterpret_cast<CvContour*>(nodes[static_cast<size_t>(i)])->color = i;
    auto numberOf = [](const void* node) {
        return node ? static_cast<const CvContour*>(node)->color : -1;
    };
    contours.resize(static_cast<size_t>(total));
    hierarchy.resize(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) {
        const CvSeq* c = nodes[static_cast<size_t>(i)];
        // Block by block, appended as they are: no zeroed list written over.
        std::vector<VTPoint_<int>>& points = contours[static_cast<size_t>(i)];
        points.clear();
        points.reserve(static_cast<size_t>(c->total));
        const CvSeqBlock* block = c->first;
        for (int left = c->total; left > 0; block = block->next) {
            const auto* data = reinterpret_cast<const VTPoint_<int>*>(block->data);
            const int count = std::min(block->count, left);
            points.insert(points.end(), data, data + count);
            left -= count;
        }
        hierarchy[static_cast<size_t>(i)] =
            cv::Vec4i(numberOf(c->h_next), numberOf(c->h_prev), numberOf(c->v_next), numberOf(c->v_prev));
    }
}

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
    // Both trace a bordered copy and leave the image as it is. An image the
    // thread traced just before gives the same contours again.
    if (binImg->type() == CV_8UC1 && mode == cv::RETR_TREE && method == cv::CHAIN_APPROX_NONE) {
        TracedContoursMemo& memo = PerThread<TracedContoursMemo>();
        if (memo.Holds(binImg->GetMat())) {
            memo.Give(contours, hierarchy);
        } else {
            TraceBordered(binImg->GetMat(), mode, method, contours, hierarchy);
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
