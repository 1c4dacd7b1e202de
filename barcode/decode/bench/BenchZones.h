#pragma once

// The page and tilted zone the decode benchmarks work on.
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "ostrune/VTRect.h"

namespace benchzones {

// A 1920 x 1080 page of smoothed noise.
inline const cv::Mat& Page()
{
    static const cv::Mat page = [] {
        cv::Mat m(1080, 1920, CV_8UC1);
        cv::RNG(11).fill(m, cv::RNG::UNIFORM, 0, 256);
        cv::GaussianBlur(m, m, cv::Size(5, 5), 2);
        return m;
    }();
    return page;
}

// A side x side QR zone turned by angle degrees about the page centre.
inline veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea> TiltedZone(double angle, int side, float moduleSize)
{
    using namespace veltrosan;
    const double c = std::cos(angle * CV_PI / 180), s = std::sin(angle * CV_PI / 180);
    const double half = side / 2.0;
    const double xs[4] = {-half, half, half, -half};
    const double ys[4] = {-half, -half, half, half};
    VTPoint_<int> v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = VTPoint_<int>(static_cast<int>(std::lround(960 + xs[k] * c - ys[k] * s)),
                             static_cast<int>(std::lround(540 + xs[k] * s + ys[k] * c)));
    VTRef<kjq::KJQ_CodeArea> zone = MakeRef<kjq::KJQ_CodeArea>(1920, 1080);
    zone->SetVertices(v);
    zone->formatContainer.locatedType = kjq::LBF_QR_CODE;
    zone->angle = static_cast<int>(angle);
    zone->moduleSize = moduleSize;
    return zone;
}

// The zone's bounding box with a margin of 10.
inline cv::Rect BoxOf(const veltrosan::kjq::KJQ_CodeArea& zone)
{
    const veltrosan::VTRect_<int> r(zone.GetVertices(), 4);
    return cv::Rect(r.x - 10, r.y - 10, r.width + 20, r.height + 20);
}

// The box cut from the page and turned by angle about its centre into a
// canvas that holds it all.
inline cv::Mat TurnedPiece(const cv::Mat& page, const cv::Rect& box, double angle, int borderValue)
{
    const cv::Mat piece = page(box & cv::Rect(0, 0, page.cols, page.rows)).clone();
    const double c = std::fabs(std::cos(angle * CV_PI / 180)), s = std::fabs(std::sin(angle * CV_PI / 180));
    const cv::Size canvas(static_cast<int>(piece.cols * c + piece.rows * s + 0.5),
                          static_cast<int>(piece.rows * c + piece.cols * s + 0.5));
    cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(piece.cols * 0.5f, piece.rows * 0.5f), angle, 1.0);
    r.at<double>(0, 2) += (canvas.width - piece.cols) * 0.5;
    r.at<double>(1, 2) += (canvas.height - piece.rows) * 0.5;
    cv::Mat rotated;
    cv::warpAffine(piece, rotated, r, canvas, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(borderValue));
    return rotated;
}

}  // namespace benchzones
