#include "falvex/VTRotatedRect.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "VTOpenCvGuard.h"

namespace veltrosan {

namespace {

int TruncatedDistance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const long long dx = a.x - b.x;
    const long long dy = a.y - b.y;
    return static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

}  // namespace

VTRotatedRect::VTRotatedRect() : centerX(0), centerY(0), width(0), height(0), angle(0) {}

VTRotatedRect::VTRotatedRect(const VTPoint_<float>& centre, float w, float h, float a)
    : centerX(centre.x), centerY(centre.y), width(w), height(h), angle(a)
{
}

VTRotatedRect::VTRotatedRect(const VTPoint_<int>* q, int a) : VTRotatedRect()
{
    if (!q)
        return;
    centerX = static_cast<float>((q[0].x + q[1].x + q[2].x + q[3].x) / 4);
    centerY = static_cast<float>((q[0].y + q[1].y + q[2].y + q[3].y) / 4);
    width = static_cast<float>(std::max(TruncatedDistance(q[0], q[1]), TruncatedDistance(q[2], q[3])));
    height = static_cast<float>(std::max(TruncatedDistance(q[0], q[3]), TruncatedDistance(q[1], q[2])));
    angle = static_cast<float>(a);
}

VTRotatedRect::VTRotatedRect(const std::vector<VTPoint_<int>>& pts) : VTRotatedRect()
{
    if (pts.empty())
        return;
    std::vector<cv::Point2f> in;
    for (const auto& p : pts)
        in.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    RunOpenCvGuarded("VTRotatedRect", [&] {
        const cv::RotatedRect r = cv::minAreaRect(in);
        centerX = r.center.x;
        centerY = r.center.y;
        width = r.size.width;
        height = r.size.height;
        angle = r.angle;
        cv::Point2f corners[4];
        r.points(corners);
        for (int i = 0; i < 4; ++i)
            points[i] = VTPoint_<float>(corners[i].x, corners[i].y);
    });
}

VTRect_<int> VTRotatedRect::boundingRect() const
{
    const cv::Rect r = cv::RotatedRect(cv::Point2f(centerX, centerY), cv::Size2f(width, height), angle).boundingRect();
    return VTRect_<int>(r.x, r.y, r.width, r.height);
}

}  // namespace veltrosan
