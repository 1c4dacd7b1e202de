/*
 * Makes binary test images with dark as 255 and light as 0: real symbols drawn by the qrencode
 * tool and turned, or finder patterns painted on a blank canvas. A symbol goes through a PNG in a
 * scratch directory, is rotated and thresholded, and is returned with its transform, which
 * modulePoint uses to map module positions into the turned image. A failed step returns early with
 * no image set, so callers must test for it first.
 */
#include "QrTestImages.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testsupport/ShellTools.h"

namespace qrtest {

namespace {

const std::string& TempDirectory()
{
    static const symboltools::ScratchDir dir(testing::TempDir(), "qrdetect");
    return dir.path;
}

}  // namespace

cv::Point2f RotatedSymbol::modulePoint(float moduleX, float moduleY) const
{
    // Pixel index coordinates have pixel centres at integers.
    const double x = (marginModules + moduleX) * pixelsPerModule - 0.5;
    // With margin 4 and 4 pixels per module, module 3.5 lies at 7.5 x 4 - 0.5 = 29.5 before
    // turning.
    const double y = (marginModules + moduleY) * pixelsPerModule - 0.5;
    const double rx = transform.at<double>(0, 0) * x + transform.at<double>(0, 1) * y + transform.at<double>(0, 2);
    const double ry = transform.at<double>(1, 0) * x + transform.at<double>(1, 1) * y + transform.at<double>(1, 2);
    // The half pixel taken off for the transform is put back, so results count from pixel edges.
    return cv::Point2f(static_cast<float>(rx + 0.5), static_cast<float>(ry + 0.5));
}

RotatedSymbol MakeSymbol(int version, double degrees, const std::string& text, bool micro, const SymbolStyle& style)
{
    RotatedSymbol symbol;
    symbol.pixelsPerModule = style.pixelsPerModule;
    symbol.marginModules = style.marginModules;
    const std::string dir = TempDirectory();
    if (dir.empty())
        return symbol;
    const std::string level(1, micro ? 'L' : style.level);
    const std::string file = dir + (micro ? "/m" : "/v") + std::to_string(version) + "-" + level + "-" +
                             std::to_string(style.marginModules) + "-" + std::to_string(style.pixelsPerModule) + ".png";
    const std::string command = "qrencode -s " + std::to_string(style.pixelsPerModule) + " -m " +
                                std::to_string(style.marginModules) + (micro ? " -M" : "") + " -l " + level + " -v " +
                                std::to_string(version) + " -o " + symboltools::shellQuote(file) + " " +
                                symboltools::shellQuote(text);
    bool ok = false;
    symboltools::run(command, &ok);
    if (!ok)
        return symbol;
    cv::Mat grey = cv::imread(file, cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        return symbol;
    // Read back from the image, because qrencode takes the version as a minimum and may draw a
    // larger one. 148 pixels at 4 per module with margin 4 give 37 - 8 = 29 modules, which is
    // version 3.
    symbol.dimension = grey.cols / style.pixelsPerModule - 2 * style.marginModules;
    symbol.version = micro ? (symbol.dimension - 9) / 2 : (symbol.dimension - 17) / 4;

    // Turn about the centre onto a canvas large enough for the whole image.
    const cv::Point2f centre((grey.cols - 1) / 2.0f, (grey.rows - 1) / 2.0f);
    cv::Mat transform = cv::getRotationMatrix2D(centre, degrees, 1.0);
    const cv::Rect2f box = cv::RotatedRect(centre, grey.size(), static_cast<float>(degrees)).boundingRect2f();
    const cv::Size canvas(static_cast<int>(std::ceil(box.width)), static_cast<int>(std::ceil(box.height)));
    // Moves the turned centre to the middle of the larger canvas; without this, corners could be
    // cut off.
    transform.at<double>(0, 2) += (canvas.width - 1) / 2.0 - centre.x;
    transform.at<double>(1, 2) += (canvas.height - 1) / 2.0 - centre.y;
    cv::Mat turned;
    cv::warpAffine(grey, turned, transform, canvas,
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    cv::Mat binary;
    cv::threshold(turned, binary, 127, 255, cv::THRESH_BINARY_INV);
    symbol.image = veltrosan::MakeRef<veltrosan::VTMatrix>(binary);
    symbol.transform = transform;
    return symbol;
}

veltrosan::VTRef<veltrosan::VTMatrix> BlankImage(int width, int height)
{
    // Rows come first here, so height goes before width.
    return veltrosan::MakeRef<veltrosan::VTMatrix>(height, width, 0, 0, true);
}

void PaintFinder(veltrosan::VTMatrix& image, int x, int y, int module)
{
    cv::Mat& m = image.GetMat();
    // The order matters, since each square is painted over the last. With x = 20 and module 4 the
    // dark square covers columns 20..47, the light one 24..43 and the core 28..39.
    cv::rectangle(m, cv::Rect(x, y, 7 * module, 7 * module), cv::Scalar(255), cv::FILLED);
    cv::rectangle(m, cv::Rect(x + module, y + module, 5 * module, 5 * module), cv::Scalar(0), cv::FILLED);
    cv::rectangle(m, cv::Rect(x + 2 * module, y + 2 * module, 3 * module, 3 * module), cv::Scalar(255), cv::FILLED);
}

}  // namespace qrtest
