/*
 * Fits a straight line to integer points with OpenCV and reports whether that worked; on false,
 * line is left unwritten.
 */
#include "falvex/VTFitLine.h"

#include <opencv2/imgproc.hpp>

#include "VTOpenCvGuard.h"

namespace veltrosan {

bool VTFitLine::FitLine(const std::vector<VTPoint_<int>>& points, double* line, int distType, double param,
                        double reps, double aeps)
{
    if (points.size() < 2 || !line)
        return false;
    std::vector<cv::Point> in;
    in.reserve(points.size());
    for (const auto& p : points)
        in.emplace_back(p.x, p.y);
    cv::Vec4f fitted;
    if (!RunOpenCvGuarded("FitLine", [&] { cv::fitLine(in, fitted, distType, param, reps, aeps); }))
        return false;
    // line needs room for four doubles: the unit direction (x, y), then a point on the line.
    for (int i = 0; i < 4; ++i)
        line[i] = fitted[i];
    return true;
}

}  // namespace veltrosan
