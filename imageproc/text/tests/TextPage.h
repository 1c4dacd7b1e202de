#pragma once

#include <cstdlib>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testsupport/TempDir.h"

namespace contour_test {

// Text rendered by ImageMagick, turned and pasted on a white 1280x960 page
// beside a Code 128 symbol; binary holds the dark pixels as 255.
struct TextPage {
    cv::Mat binary;  // empty when a tool failed
    int xHeight = 0;  // of an upright "x" in the same font and size
    int capHeight = 0;  // of an upright "H"
};

inline int GlyphHeight(const std::string& font, int points, const char* glyph)
{
    testsupport::TempDir dir("glyph");
    const std::string out = dir.File("h.txt");
    const std::string cmd = "convert -background white -font " + font + " -pointsize " + std::to_string(points) +
                            " label:" + glyph + " -threshold 50% -trim -format %h info: > '" + out + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        return 0;
    FILE* f = std::fopen(out.c_str(), "r");
    int h = 0;
    if (f) {
        if (std::fscanf(f, "%d", &h) != 1)
            h = 0;
        std::fclose(f);
    }
    return h;
}

inline TextPage MakeTextPage(const std::string& font, int points, int angle, const std::string& text)
{
    testsupport::TempDir dir("text_page");
    const std::string bar = dir.File("bar.png"), page = dir.File("page.png");
    TextPage out;
    if (std::system(("zint -b 20 --scale 2 --height 40 --notext -d 'TEXT-1234' -o '" + bar + "' >/dev/null 2>&1")
                        .c_str()) != 0)
        return out;
    const std::string cmd = "convert -size 1280x960 xc:white \\( -background white -font " + font + " -pointsize " +
                            std::to_string(points) + " label:'" + text + "' -rotate " + std::to_string(angle) +
                            " \\) -geometry +60+60 -composite '" + bar +
                            "' -gravity southeast -geometry +40+40 -composite -colorspace Gray '" + page +
                            "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return out;
    const cv::Mat gray = cv::imread(page, cv::IMREAD_GRAYSCALE);
    if (gray.empty())
        return out;
    cv::threshold(gray, out.binary, 128, 255, cv::THRESH_BINARY_INV);
    out.xHeight = GlyphHeight(font, points, "x");
    out.capHeight = GlyphHeight(font, points, "H");
    return out;
}

}  // namespace contour_test
