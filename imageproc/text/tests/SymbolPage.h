#pragma once

#include <cstdlib>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testsupport/TempDir.h"

namespace contour_test {

// A symbol made by a command line tool, turned by ImageMagick and pasted on a
// white 1280x960 page; binary holds the dark pixels as 255.
struct SymbolPage {
    cv::Mat binary;  // empty when a tool failed
    cv::Rect symbol;  // where the turned symbol lies on the page
};

// make writes the symbol to the file given as its last word ('%s').
inline SymbolPage MakeSymbolPage(const std::string& make, int angle, const std::string& extra = "")
{
    testsupport::TempDir dir("symbol_page");
    const std::string symbol = dir.File("symbol.png"), turned = dir.File("turned.png"), page = dir.File("page.png");
    std::string command = make;
    const size_t at = command.find("%s");
    command.replace(at, 2, "'" + symbol + "'");
    SymbolPage out;
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        return out;
    const std::string turn = "convert '" + symbol + "' -bordercolor white -border 12 " + extra +
                             " -background white -rotate " + std::to_string(angle) + " '" + turned + "'";
    if (std::system((turn + " >/dev/null 2>&1").c_str()) != 0)
        return out;
    const cv::Mat turnedImage = cv::imread(turned, cv::IMREAD_GRAYSCALE);
    if (turnedImage.empty() || turnedImage.cols > 1200 || turnedImage.rows > 900)
        return out;
    const int x = (1280 - turnedImage.cols) / 2 - 37, y = (960 - turnedImage.rows) / 2 + 23;
    const std::string paste = "convert -size 1280x960 xc:white '" + turned + "' -geometry +" + std::to_string(x) +
                              "+" + std::to_string(y) + " -composite -colorspace Gray '" + page + "'";
    if (std::system((paste + " >/dev/null 2>&1").c_str()) != 0)
        return out;
    const cv::Mat gray = cv::imread(page, cv::IMREAD_GRAYSCALE);
    if (gray.empty())
        return out;
    cv::threshold(gray, out.binary, 128, 255, cv::THRESH_BINARY_INV);
    out.symbol = cv::Rect(x, y, turnedImage.cols, turnedImage.rows);
    return out;
}

}  // namespace contour_test
