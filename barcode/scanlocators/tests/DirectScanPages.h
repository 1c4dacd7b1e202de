#pragma once

// Pages with one generated symbol for the direct-scan tests, turned about
// the symbol's centre, with their binary contour image and the truth of
// where the symbol's parts lie.

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTContourImg.h"
#include "testsupport/TurnedSymbolPage.h"

namespace directscantest {

// A symbol of ppm pixels per module in the middle of a width x height page,
// turned by degrees.
inline symboltools::SymbolPage TurnedSymbol(const std::string& tool, const std::string& options,
                                            const std::string& data, int ppm, double degrees, int width, int height)
{
    symboltools::SymbolPageRequest request;
    request.tool = tool;
    request.options = options;
    request.data = data;
    request.moduleSize = ppm;
    request.pageWidth = width;
    request.pageHeight = height;
    const symboltools::SymbolPage plain = symboltools::makeSymbolPage(request);
    if (plain.page.empty())
        return plain;
    request.left = (width - plain.inkSize.width) / 2;
    request.top = (height - plain.inkSize.height) / 2;
    if (degrees == 0.0)
        return symboltools::makeSymbolPage(request);
    symboltools::turnInkBox(request, plain.inkSize, degrees);
    return symboltools::makeSymbolPage(request);
}

// The binary page (ink 255) as the scanner's contour image.
struct ScanImage {
    explicit ScanImage(const cv::Mat& grey)
        : bin(symboltools::binarize(grey)), image(veltrosan::MakeRef<veltrosan::VTMatrix>(bin))
    {
    }
    cv::Mat bin;
    veltrosan::VTContourImg image;
};

// The point at fractions (u, v) of the symbol's width and height.
inline cv::Point2f At(const symboltools::SymbolPage& page, float u, float v)
{
    const cv::Point2f* c = page.corners;
    const cv::Point2f top = c[0] + (c[1] - c[0]) * u, bottom = c[3] + (c[2] - c[3]) * u;
    return top + (bottom - top) * v;
}

inline cv::Point2f Vertex(const veltrosan::kjq::KJQ_CodeArea& zone, int i)
{
    return cv::Point2f(static_cast<float>(zone.GetVertex(i).x), static_cast<float>(zone.GetVertex(i).y));
}

// Distance from p to the nearest vertex of zone.
inline float NearestVertex(const veltrosan::kjq::KJQ_CodeArea& zone, const cv::Point2f& p)
{
    float best = 1e9f;
    for (int i = 0; i < 4; ++i)
        best = std::min(best, static_cast<float>(cv::norm(Vertex(zone, i) - p)));
    return best;
}

// Whether p lies inside zone or within tolerance of it.
inline bool Contains(const veltrosan::kjq::KJQ_CodeArea& zone, const cv::Point2f& p, float tolerance)
{
    std::vector<cv::Point2f> quad;
    for (int i = 0; i < 4; ++i)
        quad.push_back(Vertex(zone, i));
    return cv::pointPolygonTest(quad, p, true) >= -tolerance;
}

}  // namespace directscantest
