#pragma once

// A page with one generated symbol on it for the scan locators' tests: the
// symbol is rendered by a Debian generator, pasted on a white page, optionally
// distorted onto chosen corners, blurred and given noise, all by ImageMagick.
// Tests that use it link opencv_imgcodecs.

#include <cmath>
#include <sstream>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testsupport/ShellTools.h"

namespace symboltools {

struct SymbolPageRequest {
    std::string tool = "dmtxwrite";  // "dmtxwrite", "qrencode" or "zint"
    std::string data;
    std::string options;  // further generator arguments, such as zint's "-b 20"
    int moduleSize = 4;   // pixels; even for zint
    int pageWidth = 320;
    int pageHeight = 320;
    int left = 100;  // where the ink box's top-left pixel goes before distortion
    int top = 100;
    bool distort = false;
    // Where the ink box's outer corners go, in pixel-edge coordinates,
    // clockwise from its top-left.
    cv::Point2f targets[4];
    // Without distort: quarter turns clockwise about the ink box's centre.
    int turns = 0;
    double blurSigma = 0.0;
    double noise = 0.0;  // ImageMagick's attenuation of Gaussian noise
    bool mirror = false;  // the symbol as seen from behind (flopped before it is placed)
};

struct SymbolPage {
    cv::Mat page;  // 8-bit grey; empty when a tool failed
    // Centres of the ink box's corner pixels on the page, clockwise from the
    // symbol's own top-left.
    cv::Point2f corners[4];
    cv::Size inkSize;  // before distortion
    float moduleSize = 0.0f;
};

// Ink pixels (below 128) of a grey page as 255, the rest 0.
inline cv::Mat binarize(const cv::Mat& grey)
{
    cv::Mat bin;
    cv::threshold(grey, bin, 127, 255, cv::THRESH_BINARY_INV);
    return bin;
}

inline SymbolPage makeSymbolPage(const SymbolPageRequest& request)
{
    SymbolPage result;
    const std::string dir = makeTempDir(std::string(), "page");
    if (dir.empty())
        return result;
    const std::string symbol = dir + "/symbol.png";
    const std::string m = std::to_string(request.moduleSize);
    std::string command;
    if (request.tool == "dmtxwrite")
        command = "printf %s " + shellQuote(request.data) + " | dmtxwrite -d " + m + " -m " + m + " " +
                  request.options + " -o " + symbol;
    else if (request.tool == "qrencode")
        command = "qrencode -s " + m + " -m 1 " + request.options + " -o " + symbol + " " + shellQuote(request.data);
    else
        command = "zint --scale=" + std::to_string(request.moduleSize / 2.0) + " " + request.options + " -o " +
                  symbol + " -d " + shellQuote(request.data);
    bool ok = false;
    run(command, &ok);
    const cv::Mat rendered = ok ? cv::imread(symbol, cv::IMREAD_GRAYSCALE) : cv::Mat();
    if (rendered.empty()) {
        removeTempDir(dir);
        return result;
    }
    cv::Mat ink;
    cv::findNonZero(rendered < 128, ink);
    const cv::Rect box = cv::boundingRect(ink);
    result.inkSize = box.size();
    result.moduleSize = static_cast<float>(request.moduleSize);

    std::ostringstream convert;
    convert << "convert -size " << request.pageWidth << "x" << request.pageHeight << " xc:white \\( " << symbol
            << " -colorspace Gray -crop " << box.width << "x" << box.height << "+" << box.x << "+" << box.y
            << " +repage" << (request.mirror ? " -flop" : "") << " \\) -geometry +" << request.left << "+" << request.top << " -composite";
    const cv::Point2f from[4] = {
        {static_cast<float>(request.left), static_cast<float>(request.top)},
        {static_cast<float>(request.left + box.width), static_cast<float>(request.top)},
        {static_cast<float>(request.left + box.width), static_cast<float>(request.top + box.height)},
        {static_cast<float>(request.left), static_cast<float>(request.top + box.height)}};
    cv::Point2f targets[4] = {request.targets[0], request.targets[1], request.targets[2], request.targets[3]};
    const int turns = ((request.turns % 4) + 4) % 4;
    if (!request.distort && turns != 0) {
        const cv::Point2f centre = (from[0] + from[2]) * 0.5f;
        for (int i = 0; i < 4; ++i) {
            cv::Point2f p = from[i] - centre;
            for (int t = 0; t < turns; ++t)
                p = cv::Point2f(-p.y, p.x);
            targets[i] = p + centre;
        }
    }
    cv::Mat h = cv::Mat::eye(3, 3, CV_64F);
    if (request.distort || turns != 0) {
        convert << " -virtual-pixel white -distort Perspective '";
        for (int i = 0; i < 4; ++i)
            convert << from[i].x << "," << from[i].y << " " << targets[i].x << "," << targets[i].y
                    << " ";
        convert << "'";
        h = cv::getPerspectiveTransform(from, targets);
    }
    if (request.blurSigma > 0.0)
        convert << " -blur 0x" << request.blurSigma;
    if (request.noise > 0.0)
        convert << " -seed 23 -attenuate " << request.noise << " +noise Gaussian";
    const std::string pagePath = dir + "/page.png";
    convert << " -colorspace Gray -depth 8 " << pagePath;
    run(convert.str(), &ok);
    if (ok)
        result.page = cv::imread(pagePath, cv::IMREAD_GRAYSCALE);
    removeTempDir(dir);

    // Pixel centres of the corner ink pixels, mapped like the page.
    const cv::Point2f inset[4] = {{0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f c = from[i] + inset[i];
        const cv::Mat p = h * (cv::Mat_<double>(3, 1) << c.x, c.y, 1.0);
        result.corners[i] = cv::Point2f(static_cast<float>(p.at<double>(0) / p.at<double>(2)) - 0.5f,
                                        static_cast<float>(p.at<double>(1) / p.at<double>(2)) - 0.5f);
    }
    return result;
}

}  // namespace symboltools
