/*
 * Draws the test pictures with command-line tools and composes them in memory. The symbol and text
 * makers each build a shell command ending in an output option, and one shared function appends
 * the quoted file path, runs it and reads the file back as gray. The results can be pasted onto a
 * noisy light page and thresholded to the form in which dark is 255. StatisticsPage runs this
 * whole path once in its constructor and keeps the page with the rectangles of what was placed on
 * it.
 */
#pragma once

// Symbols and pages for the localization tests: made by the Debian
// generators, pasted onto pages and binarized the kit's way (255 = dark).

#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testsupport/ShellTools.h"

namespace loctest {

// A grayscale picture made by command into dir/name.png; empty on failure.
inline cv::Mat MadePicture(const std::string& dir, const std::string& name, const std::string& command)
{
    // The path is appended as the last argument, so command has to end with the option that takes
    // the output file.
    const std::string path = dir + "/" + name + ".png";
    bool ok = false;
    symboltools::run(command + " " + symboltools::shellQuote(path), &ok);
    if (!ok)
        return cv::Mat();
    return cv::imread(path, cv::IMREAD_GRAYSCALE);
}

inline cv::Mat Zint(const std::string& dir, const std::string& name, int barcode, const std::string& data,
                    const std::string& options = "--scale 2")
{
    return MadePicture(dir, name,
                       "zint -b " + std::to_string(barcode) + " " + options + " -d " + symboltools::shellQuote(data) +
                           " -o");
}

// The data goes through printf %s, so percent signs and backslashes in it stay literal. The
// appended path lands behind the -o of dmtxwrite, the last command of the pipe.
inline cv::Mat DataMatrix(const std::string& dir, const std::string& name, const std::string& data, int module = 6)
{
    return MadePicture(dir, name,
                       "printf %s " + symboltools::shellQuote(data) + " | dmtxwrite -d " + std::to_string(module) +
                           " -m 2 -o");
}

// A paragraph of DejaVu Sans text.
inline cv::Mat TextParagraph(const std::string& dir, const std::string& name, int pointSize = 22)
{
    return MadePicture(dir, name,
                       "convert -size 520x -background white -fill black -font DejaVu-Sans -pointsize " +
                           std::to_string(pointSize) +
                           " caption:" +
                           symboltools::shellQuote("The quick brown fox jumps over the lazy dog. Pack my box with "
                                                   "five dozen liquor jugs. Sphinx of black quartz, judge my vow.") +
                           " -depth 8 -type Grayscale");
}

// A light page with some gray noise, 8-bit gray.
inline cv::Mat TexturedPage(int width, int height, unsigned seed)
{
    // The upper bound of the uniform fill is exclusive, so levels run from 200 to 244, and the
    // blur averages within that range. The page thus stays above the 128 of Binarized and turns to
    // 0 there. A given seed repeats the same page.
    cv::Mat page(height, width, CV_8UC1);
    cv::RNG rng(seed);
    rng.fill(page, cv::RNG::UNIFORM, 200, 245);
    cv::GaussianBlur(page, page, cv::Size(5, 5), 0);
    return page;
}

// The picture must fit on the page at that point, as OpenCV rejects a region that reaches outside
// it.
inline cv::Rect Paste(cv::Mat& page, const cv::Mat& picture, cv::Point at)
{
    const cv::Rect r(at, picture.size());
    picture.copyTo(page(r));
    return r;
}

// 255 where the picture is dark.
inline cv::Mat Binarized(const cv::Mat& gray)
{
    cv::Mat binary;
    // Level 128 still counts as dark and becomes 255; 129 becomes 0.
    cv::threshold(gray, binary, 128, 255, cv::THRESH_BINARY_INV);
    return binary;
}

// Zint and dmtxwrite symbols and a text paragraph on a 1920x1080 page.
struct StatisticsPage {
    explicit StatisticsPage(const std::string& dir)
    {
        // If a picture could not be made, the constructor returns early and page stays empty,
        // which is how a caller can tell. names and placed may then hold the symbols pasted before
        // the failure.
        struct Symbol {
            const char* name;
            cv::Mat picture;
            cv::Point at;
        } symbols[] = {
            {"code128", loctest::Zint(dir, "c128", 20, "STRIGON-0042", "--scale 2 --height 50"), {120, 120}},
            {"qr", loctest::Zint(dir, "qr", 58, "https://example.org/statistics", "--scale 4"), {1400, 140}},
            {"datamatrix", loctest::DataMatrix(dir, "dm", "Statistics mode 0123456789"), {160, 640}},
            {"pdf417", loctest::Zint(dir, "pdf", 55, "Statistics mode PDF417"), {1200, 700}},
        };
        const cv::Mat text = loctest::TextParagraph(dir, "text", 20);
        cv::Mat gray = loctest::TexturedPage(1920, 1080, 3);
        for (const Symbol& s : symbols) {
            if (s.picture.empty() || text.empty())
                return;
            names.push_back(s.name);
            placed.push_back(loctest::Paste(gray, s.picture, s.at));
        }
        textRect = loctest::Paste(gray, text, {700, 420});
        cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
    }

    cv::Mat page;
    // Runs parallel to placed: names[i] belongs to placed[i]. The pointers are to string literals,
    // so they outlive the constructor's local table.
    std::vector<const char*> names;
    std::vector<cv::Rect> placed;
    cv::Rect textRect;
};


}  // namespace loctest
