/*
 * Each requested symbol is rendered by the qrencode command into a scratch directory, warped onto
 * one white page, and its warped corners are kept as the expected answer. The finished page then
 * passes through ImageMagick for the blur, is read back and thresholded. A symbol that fails to
 * render is skipped, so the list of truths can be shorter than the request and its indexes need
 * not match. When the directory or the blur step fails, the images stay empty, which is what
 * callers have to test.
 */
#pragma once

// A page with several qrencode symbols, each turned, perspective-distorted
// and placed on its own, then blurred by ImageMagick and binarised. Tests
// that use it link opencv_imgcodecs.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testsupport/ShellTools.h"

namespace qrpages {

struct PlacedSymbol {
    std::string data;
    std::string options;  // qrencode arguments, such as "-v 5 -l M" or "-M"
    int module = 4;       // pixels
    cv::Point2f centre;
    double angle = 0;        // degrees, clockwise on the page
    double perspective = 0;  // fraction by which the far side shrinks
};

struct SymbolTruth {
    std::array<cv::Point2f, 4> corners;  // outer corners, clockwise from the symbol's top-left
    float module = 0;
    bool micro = false;
};

struct QRSymbolsPage {
    // Empty, like binary, when no scratch directory was made or the blurred page could not be read
    // back.
    cv::Mat grey;
    cv::Mat binary;  // 255 on dark modules
    std::vector<SymbolTruth> symbols;
};

inline QRSymbolsPage makeQRSymbolsPage(const std::vector<PlacedSymbol>& placed, int width, int height,
                                       double blurSigma)
{
    QRSymbolsPage out;
    const std::string dir = symboltools::makeTempDir(std::string(), "qrpage");
    if (dir.empty())
        return out;
    cv::Mat page(height, width, CV_8UC1, cv::Scalar(255));
    for (std::size_t n = 0; n < placed.size(); ++n) {
        const PlacedSymbol& s = placed[n];
        const std::string path = dir + "/s" + std::to_string(n) + ".png";
        bool ok = false;
        // The data is quoted for the shell, while options goes in as it is because it holds
        // several arguments.
        symboltools::run("qrencode -s " + std::to_string(s.module) + " -m 4 " + s.options + " -o " + path + " " +
                             symboltools::shellQuote(s.data),
                         &ok);
        const cv::Mat symbol = ok ? cv::imread(path, cv::IMREAD_GRAYSCALE) : cv::Mat();
        if (symbol.empty())
            continue;
        cv::Mat ink;
        // The bounding box of the dark pixels drops the quiet zone, so the truth describes the
        // symbol itself. A version 2 symbol has 25 modules: at 6 px its box is 150 px wide and
        // starts at 24, after the four-module margin.
        cv::findNonZero(symbol < 128, ink);
        const cv::Rect box = cv::boundingRect(ink);
        const float w = static_cast<float>(box.width), h = static_cast<float>(box.height);
        const cv::Point2f from[4] = {{static_cast<float>(box.x), static_cast<float>(box.y)},
                                     {static_cast<float>(box.x) + w, static_cast<float>(box.y)},
                                     {static_cast<float>(box.x) + w, static_cast<float>(box.y) + h},
                                     {static_cast<float>(box.x), static_cast<float>(box.y) + h}};
        // Square of side w about the centre, right side shrunk, then turned.
        const float half = w / 2, shrink = static_cast<float>(s.perspective) * half;
        const cv::Point2f local[4] = {{-half, -half}, {half, -half + shrink}, {half, half - shrink}, {-half, half}};
        const double t = s.angle * CV_PI / 180.0;
        cv::Point2f to[4];
        // The y axis points down, so this rotation is clockwise: at 90 degrees the top-left corner
        // (-75, -75) lands at (75, -75), the top right.
        for (int i = 0; i < 4; ++i)
            to[i] = s.centre + cv::Point2f(static_cast<float>(local[i].x * std::cos(t) - local[i].y * std::sin(t)),
                                           static_cast<float>(local[i].x * std::sin(t) + local[i].y * std::cos(t)));
        const cv::Mat hm = cv::getPerspectiveTransform(from, to);
        cv::Mat warped;
        cv::warpPerspective(symbol, warped, hm, page.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
        cv::Mat mask;
        // A white image of the symbol's size goes through the same transform to mark the page
        // pixels it covers. Without this mask the white border of the warp would erase the symbols
        // placed earlier.
        cv::warpPerspective(cv::Mat(symbol.size(), CV_8UC1, cv::Scalar(255)), mask, hm, page.size(), cv::INTER_NEAREST,
                            cv::BORDER_CONSTANT, cv::Scalar(0));
        warped.copyTo(page, mask);
        SymbolTruth truth;
        for (int i = 0; i < 4; ++i)
            truth.corners[static_cast<std::size_t>(i)] = to[i];
        truth.module = static_cast<float>(s.module);
        truth.micro = s.options.find("-M") != std::string::npos;
        out.symbols.push_back(truth);
    }
    const std::string in = dir + "/page.png", blurred = dir + "/blurred.png";
    cv::imwrite(in, page);
    bool ok = false;
    // A radius of 0 lets ImageMagick derive the kernel size from sigma.
    symboltools::run("convert " + in + " -blur 0x" + std::to_string(blurSigma) + " -colorspace Gray -depth 8 " +
                         blurred,
                     &ok);
    out.grey = ok ? cv::imread(blurred, cv::IMREAD_GRAYSCALE) : cv::Mat();
    // Both images are in memory or have been given up by now, so the files can go.
    symboltools::removeTempDir(dir);
    if (!out.grey.empty())
        cv::threshold(out.grey, out.binary, 127, 255, cv::THRESH_BINARY_INV);
    return out;
}

}  // namespace qrpages
