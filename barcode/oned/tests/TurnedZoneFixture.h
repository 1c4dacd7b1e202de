#pragma once

// A symbol placed turned, blurred, noisy or distorted on a page, and the
// upright zone the decode unit would cut out of it: rectified through the
// known transform and binarised as its first two attempts do (by local
// blocks, then by one threshold).

#include <algorithm>
#include <cmath>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/VT_ImageProcess.h"
#include "oned/tests/ZintLinearSymbols.h"
#include "testsupport/SymbolPage.h"

namespace onedtest {

struct Degradation {
    double rotate = 0.0;
    double blur = 0.0;
    double noise = 0.0;
    bool perspective = false;
    bool mirror = false;
};

struct TurnedZone {
    std::string pagePath;
    cv::Point2f pageCorners[4];  // the ink box's outer corners on the page, clockwise from its top-left
    LinearSymbol zone;
    LinearSymbol thresholded;
    float moduleSize = 0.0f;
};

constexpr int kTurnedZoneMargin = 20;  // white pixels kept around the ink in the zone

inline TurnedZone MakeTurnedZone(const std::string& dir, int type, const std::string& data, int ppm,
                                 const Degradation& d,
                                 const std::string& zintOptions = std::string())
{
    TurnedZone out;
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.data = data;
    request.options = "-b " + std::to_string(type) + " --notext" + (zintOptions.empty() ? "" : " " + zintOptions);
    request.moduleSize = ppm;
    request.blurSigma = d.blur;
    request.noise = d.noise;
    request.mirror = d.mirror;

    // First render upright to learn the ink size, then place it turned.
    request.pageWidth = 1200;
    request.pageHeight = 600;
    request.left = request.top = 0;
    const symboltools::SymbolPage probe = symboltools::makeSymbolPage(request);
    if (probe.page.empty())
        return out;
    const float w = static_cast<float>(probe.inkSize.width), h = static_cast<float>(probe.inkSize.height);
    const int side = static_cast<int>(std::hypot(w, h)) + 2 * kTurnedZoneMargin;
    request.pageWidth = request.pageHeight = side;
    request.left = static_cast<int>((side - w) / 2);
    request.top = static_cast<int>((side - h) / 2);
    const float l = static_cast<float>(request.left), t = static_cast<float>(request.top);
    const cv::Point2f from[4] = {{l, t}, {l + w, t}, {l + w, t + h}, {l, t + h}};
    const cv::Point2f centre(l + w / 2, t + h / 2);
    const double a = d.rotate * M_PI / 180.0;
    for (int i = 0; i < 4; ++i) {
        cv::Point2f p = from[i];
        if (d.perspective && i == 0)
            p += cv::Point2f(0.1f * w, 0.1f * h);
        const cv::Point2f q = p - centre;
        request.targets[i] = centre + cv::Point2f(static_cast<float>(q.x * std::cos(a) - q.y * std::sin(a)),
                                                  static_cast<float>(q.x * std::sin(a) + q.y * std::cos(a)));
    }
    request.distort = true;
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    if (page.page.empty())
        return out;
    out.pagePath = dir + "/page.png";
    std::copy(request.targets, request.targets + 4, out.pageCorners);
    cv::imwrite(out.pagePath, page.page);

    // Zone pixel (u, v) shows page point H * (l - margin + u, t - margin + v).
    const cv::Mat H = cv::getPerspectiveTransform(from, request.targets);
    const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, l - kTurnedZoneMargin, 0, 1, t - kTurnedZoneMargin, 0, 0, 1);
    const cv::Size size(static_cast<int>(w) + 2 * kTurnedZoneMargin, static_cast<int>(h) + 2 * kTurnedZoneMargin);
    cv::Mat upright;
    cv::warpPerspective(page.page, upright, H * shift, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar(255));
    veltrosan::VTMatrix source(upright);
    auto binary = veltrosan::MakeRef<veltrosan::VTMatrix>();
    veltrosan::VT_ImageProcess::BinarizeImage(&source, binary.get(), 0, 0, 10, 0, 0, 0, nullptr, nullptr);
    if (binary->empty())
        return out;
    out.zone.binary = binary;
    out.zone.border = kTurnedZoneMargin;
    const int threshold = veltrosan::VT_ImageProcess::CalcGrayImageBinarizationThresholdVaule(&source, -1, -1, -1, -1);
    if (threshold >= 0) {
        out.thresholded.binary =
            veltrosan::VT_ImageProcess::BinarizeImageByThresholdValue(&source, static_cast<unsigned char>(threshold),
                                                                      -1);
        out.thresholded.border = kTurnedZoneMargin;
    }
    out.moduleSize = static_cast<float>(ppm);
    return out;
}

}  // namespace onedtest
