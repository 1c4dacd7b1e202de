#pragma once

// A zint linear symbol on a white page, turned, warped, blurred or noisy by
// ImageMagick, with its zone from the known corners. Tests that use it link
// opencv_imgcodecs.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTMatrix.h"
#include "testsupport/ShellTools.h"
#include "twod/common/Result.h"

namespace lineartest {

struct Condition {
    const char* name;
    double degrees = 0;
    bool warped = false;
    bool blurred = false;
    bool noisy = false;
};

const Condition kConditions[] = {
    {"upright"}, {"turned 5", 5}, {"turned 30", 30}, {"turned 90", 90}, {"turned 180", 180},
    {"warped", 0, true}, {"blurred", 0, false, true}, {"noisy", 0, false, false, true},
};

constexpr int kBorder = 60;
constexpr double kPixelsPerModule = 3.0;

struct Symbol {
    int zintType;
    const char* data;
    std::uint64_t format;  // DataBar formats get a DataBar zone
    const char* zintExtra = "";
};

struct Page {
    std::string file;
    veltrosan::VTRef<veltrosan::VTMatrix> grey;
    veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea> zone;
};

// The symbol's corners as ImageMagick's -rotate moves them: about the
// centre, onto the enlarged canvas.
inline std::vector<cv::Point2d> Turned(const std::vector<cv::Point2d>& corners, cv::Size before, cv::Size after,
                                       double degrees)
{
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    std::vector<cv::Point2d> out;
    for (const cv::Point2d& p : corners) {
        const double dx = p.x - before.width / 2.0, dy = p.y - before.height / 2.0;
        out.emplace_back(c * dx - s * dy + after.width / 2.0, s * dx + c * dy + after.height / 2.0);
    }
    return out;
}

// page.png in dir; an empty page when a tool failed.
inline Page MakePage(const std::string& dir, const Symbol& symbolCase, const Condition& cond)
{
    using namespace veltrosan;
    using namespace veltrosan::kjq;
    using symboltools::run;
    using symboltools::shellQuote;
    Page page;
    const std::string raw = dir + "/raw.png";
    char scale[16];
    std::snprintf(scale, sizeof scale, "%g", kPixelsPerModule / 2.0);
    if (!run("zint -b " + std::to_string(symbolCase.zintType) + " --notext --height=40 --scale=" + scale + " " +
             symbolCase.zintExtra + " -o " + shellQuote(raw) + " -d " + shellQuote(symbolCase.data))
             .empty())
        return page;
    const cv::Mat symbol = cv::imread(raw, cv::IMREAD_GRAYSCALE);
    if (symbol.empty())
        return page;
    const cv::Size framed(symbol.cols + 2 * kBorder, symbol.rows + 2 * kBorder);
    std::vector<cv::Point2d> corners = {{double(kBorder), double(kBorder)},
                                        {double(kBorder + symbol.cols), double(kBorder)},
                                        {double(kBorder + symbol.cols), double(kBorder + symbol.rows)},
                                        {double(kBorder), double(kBorder + symbol.rows)}};
    std::string steps = "-bordercolor white -border " + std::to_string(kBorder);
    if (cond.warped) {
        // The right side shrinks by a tenth of the height towards the middle.
        const double d = 0.1 * symbol.rows;
        std::vector<cv::Point2d> moved = corners;
        moved[1].y += d;
        moved[2].y -= d;
        std::string points;
        for (int i = 0; i < 4; ++i)
            points += std::to_string(corners[i].x) + "," + std::to_string(corners[i].y) + " " +
                      std::to_string(moved[i].x) + "," + std::to_string(moved[i].y) + " ";
        steps += " -virtual-pixel white -distort Perspective " + shellQuote(points);
        corners = moved;
    }
    if (cond.blurred)
        steps += " -blur 0x" + std::to_string(0.6 * kPixelsPerModule);
    if (cond.noisy)
        steps += " -seed 17 -attenuate 0.4 +noise Gaussian";  // seeded: a failure reproduces
    if (cond.degrees != 0)
        steps += " -background white -rotate " + std::to_string(cond.degrees);
    page.file = dir + "/page.png";
    if (!run("convert " + shellQuote(raw) + " -colorspace Gray " + steps + " " + shellQuote(page.file)).empty())
        return page;
    const cv::Mat grey = cv::imread(page.file, cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        return page;
    if (cond.degrees != 0)
        corners = Turned(corners, framed, grey.size(), cond.degrees);
    page.grey = MakeRef<VTMatrix>(grey);
    KJQ_CodeArea area(grey.cols, grey.rows);
    VTPoint_<int> v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = VTPoint_<int>(static_cast<int>(std::lround(corners[i].x)), static_cast<int>(std::lround(corners[i].y)));
    area.SetVertices(v);
    area.imageWidth = grey.cols;
    area.imageHeight = grey.rows;
    area.moduleSize = static_cast<float>(kPixelsPerModule);
    area.angle = area.GetOrientationAngle();
    area.formatContainer.locatedType = (symbolCase.format & BF_GS1_DATABAR) ? LBF_GS1_DATABAR : LBF_ONED;
    page.zone = area.Clone();
    return page;
}

// Whether result reads text. A pharmacode has no reading direction of its
// own: read from its other end, the text is in its candidate.
inline bool ReadsAs(const zxing::Result& result, const std::string& text)
{
    if (result.getText() == text)
        return true;
    if (result.getBarcodeFormat() != veltrosan::BF_PHARMACODE_ONE_TRACK)
        return false;
    for (const veltrosan::VTRef<zxing::Result>& other : result.getCandidateResults())
        if (other && other->getText() == text)
            return true;
    return false;
}

}  // namespace lineartest
