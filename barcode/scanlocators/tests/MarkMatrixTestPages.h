/*
 * Turns a generated symbol into a grey and a binarized page with known corners, and finds the
 * statistic locator's zone on it. The page builders all end in FromSymbolPage, so blurring and
 * binarizing happen in one place, and a generator that fails shows up as a Page with empty images.
 * LocatedZone works on the binary image, and the remaining helpers displace a zone's corners and
 * measure how far given vertices lie from a true one.
 */
#pragma once

// Zint symbols on grainy pages and the statistic locator's zone on them,
// shared by the mark-matrix bound detector tests.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "api/KJQModuleLoader.h"
#include "falvex/VTContourImg.h"
#include "localization/tests/TurnedZintPage.h"
#include "scanlocators/KJQStatisticLocatorBasedOnMarkMatrix.h"

namespace markmatrix_test {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct Page {
    cv::Mat grey;
    cv::Mat binary;
    cv::Point2f corners[4];
};

// The blur has to come before binarize, so that both images show the same softened edges. A blur
// of 0 skips the filter, since OpenCV cannot derive a kernel from an empty size and a zero sigma.
inline Page FromSymbolPage(symboltools::SymbolPage page, double blur)
{
    Page out;
    if (page.page.empty())
        return out;
    if (blur > 0)
        cv::GaussianBlur(page.page, page.page, cv::Size(), blur);
    out.grey = page.page;
    out.binary = symboltools::binarize(page.page);
    for (int i = 0; i < 4; ++i)
        out.corners[i] = page.corners[i];
    return out;
}

inline Page MakePage(const std::string& options, int moduleSize, double degrees, double blur)
{
    return FromSymbolPage(
        locator_test::TurnedZintPage(options, "Mark lattice 0123456789", moduleSize, 640, 480, degrees, false), blur);
}

// The symbol's ink box at (left, top) of a 640x480 page.
inline Page MakePageAt(const std::string& options, int moduleSize, int left, int top)
{
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.options = options;
    request.data = "Mark lattice 0123456789";
    request.moduleSize = moduleSize;
    request.pageWidth = 640;
    request.pageHeight = 480;
    request.left = left;
    request.top = top;
    request.noise = 0.3;
    return FromSymbolPage(symboltools::makeSymbolPage(request), 0);
}

// The locator's zone that covers the symbol's centre.
inline VTRef<KJQ_CodeArea> LocatedZone(const Page& page, TargetCodeType type)
{
    KJQModuleLoader::m_Instance.Init();
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(page.binary);
    VTRef<veltrosan::VTContourImg> contours = MakeRef<veltrosan::VTContourImg>(MakeRef<VTMatrix>(page.binary));
    std::vector<VTRef<KJQ_CodeArea>> zones;
    KJQModuleLoader::m_Instance.KJQ_StatisticMarkArea(image.get(), contours.get(),
                                                      zones, type, nullptr);
    // Corners 0 and 2 are diagonal, so their midpoint is the symbol's centre at any turn.
    const cv::Point2f centre = (page.corners[0] + page.corners[2]) * 0.5f;
    for (const VTRef<KJQ_CodeArea>& z : zones) {
        std::vector<cv::Point2f> quad;
        for (const VTPoint_<int>& v : z->markMatrixInfo.areaVertices)
            quad.emplace_back(static_cast<float>(v.x), static_cast<float>(v.y));
        // With false as the last argument the test yields only a sign, and a centre exactly on the
        // zone's edge gives 0 and does not count. The first zone that matches wins.
        if (cv::pointPolygonTest(quad, centre, false) > 0)
            return z;
    }
    // Callers must check for this null reference before using the zone.
    return VTRef<KJQ_CodeArea>();
}

// Moves the locator's corners by distance outwards on every side.
inline void SpoilCorners(MarkMatrixBarcodeInfo& info, int distance)
{
    // Each coordinate is divided before it is added, so the centre can fall up to 3 pixels short:
    // x values 101, 303, 303, 101 give 200, not 202. It only has to tell which side a corner is
    // on.
    VTPoint_<int> centre(0, 0);
    for (const VTPoint_<int>& v : info.areaVertices)
        centre = VTPoint_<int>(centre.x + v.x / 4, centre.y + v.y / 4);
    for (VTPoint_<int>& v : info.areaVertices)
        v = VTPoint_<int>(v.x + (v.x > centre.x ? 1 : -1) * distance, v.y + (v.y > centre.y ? 1 : -1) * distance);
}

inline double NearestVertex(const VTPoint_<int>* v, const cv::Point2f& p)
{
    double best = 1e9;
    for (int i = 0; i < 4; ++i)
        best = std::min(best, static_cast<double>(std::hypot(v[i].x - p.x, v[i].y - p.y)));
    return best;
}

}  // namespace markmatrix_test
