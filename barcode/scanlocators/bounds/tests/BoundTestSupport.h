#pragma once

// Binary images and zones for the bound judgement tests.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"

namespace boundtest {

using veltrosan::VTMatrix;
using veltrosan::VTPoint_;

// A w x h binary image (content 255) with the filled rectangle [x0, x1] x [y0, y1].
inline VTMatrix squareImage(int w, int h, int x0, int y0, int x1, int y1)
{
    cv::Mat m(h, w, CV_8UC1, cv::Scalar(0));
    cv::rectangle(m, cv::Point(x0, y0), cv::Point(x1, y1), cv::Scalar(255), cv::FILLED);
    return VTMatrix(m);
}

// A zone on the four clockwise vertices.
inline veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea> zoneOn(int w, int h, const VTPoint_<int>* four)
{
    veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea> zone(new veltrosan::kjq::KJQ_CodeArea(w, h));
    zone->SetVertices(four);
    return zone;
}

}  // namespace boundtest
