#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testsupport/TempDir.h"

namespace contour_test {

// Lines of text rendered by ImageMagick at (60, 60) on a white page, with an
// optional symbol pasted at its lower right; binary holds the dark pixels as
// 255. Tesseract's boxes are read from the same page.
struct TextLinesPage {
    testsupport::TempDir dir{"text_lines"};
    cv::Mat gray;    // empty when a tool failed
    cv::Mat binary;
    std::string file;

    // Tesseract's boxes at one level of its tsv output (4 lines, 5 words).
    std::vector<cv::Rect> TesseractBoxes(int level, std::vector<std::string>* words = nullptr) const
    {
        const std::string base = dir.File("ocr");
        // One thread each: ctest runs many pages at once, and tesseract's own
        // threads would only crowd the machine.
        const std::string cmd = "OMP_THREAD_LIMIT=1 tesseract '" + file + "' '" + base + "' --psm 6 tsv >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            return {};
        std::ifstream in(base + ".tsv");
        std::string line;
        std::getline(in, line);
        std::vector<cv::Rect> out;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::vector<std::string> f;
            std::string s;
            while (std::getline(fields, s, '\t'))
                f.push_back(s);
            if (f.size() < 11 || std::stoi(f[0]) != level)
                continue;
            if (level == 5 && (f.size() < 12 || f[11].find_first_not_of(' ') == std::string::npos))
                continue;
            out.emplace_back(std::stoi(f[6]), std::stoi(f[7]), std::stoi(f[8]), std::stoi(f[9]));
            if (words)
                words->push_back(f.size() > 11 ? f[11] : "");
        }
        return out;
    }
};

// symbol: a command writing a PNG to '%s', or empty.
inline void MakeTextLinesPage(TextLinesPage& page, const std::string& font, int points,
                              const std::vector<std::string>& lines, const std::string& symbol = "",
                              int width = 1280, int height = 960)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\\n" : "") + lines[i];
    const std::string sym = page.dir.File("symbol.png");
    page.file = page.dir.File("page.png");
    std::string paste;
    if (!symbol.empty()) {
        std::string make = symbol;
        make.replace(make.find("%s"), 2, "'" + sym + "'");
        if (std::system((make + " >/dev/null 2>&1").c_str()) != 0)
            return;
        paste = " '" + sym + "' -gravity southeast -geometry +60+60 -composite";
    }
    const std::string cmd = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                            " xc:white \\( -background white -font " + font + " -pointsize " +
                            std::to_string(points) + " -interline-spacing 12 label:'" + text +
                            "' \\) -geometry +60+60 -composite" + paste + " -colorspace Gray -depth 8 '" +
                            page.file + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return;
    page.gray = cv::imread(page.file, cv::IMREAD_GRAYSCALE);
    if (!page.gray.empty())
        cv::threshold(page.gray, page.binary, 128, 255, cv::THRESH_BINARY_INV);
}

// Area of the intersection over the union of two convex polygons.
inline double PolygonIoU(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b)
{
    std::vector<cv::Point2f> inter;
    const double i = cv::intersectConvexConvex(a, b, inter, true);
    const double u = cv::contourArea(a) + cv::contourArea(b) - i;
    return u > 0 ? i / u : 0.0;
}

inline std::vector<cv::Point2f> RectPolygon(const cv::Rect& r)
{
    return {{float(r.x), float(r.y)},
            {float(r.x + r.width), float(r.y)},
            {float(r.x + r.width), float(r.y + r.height)},
            {float(r.x), float(r.y + r.height)}};
}

}  // namespace contour_test
