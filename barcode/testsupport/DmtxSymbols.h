#pragma once

// DataMatrix module grids (dmtxwrite's preview, or drawn by a test) rendered
// as the classifiers and locators see them: dark modules 255 on 0, with a quiet zone,
// turned about the symbol's centre, and the zone on the symbol's corners.

#include <algorithm>
#include <cmath>
#include <string>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "ostrune/VTQuad.h"
#include "testsupport/DmtxPreview.h"
#include "testsupport/ShellTools.h"

namespace symboltools {


// dmtxwrite's symbol of a size such as "10x10" or "8x18" (rows x columns);
// empty when the tool failed.
inline Grid dmtxGrid(const std::string& size, const std::string& data = "DM")
{
    const std::string preview = symboltools::runChecked("printf %s " + symboltools::shellQuote(data) +
                                                        " | dmtxwrite -p -s " + size);
    return symboltools::parseDmtxPreview(preview);
}

struct TurnedSymbol {
    cv::Mat image;                  // 255 dark
    veltrosan::VTPoint_<int> zone[4];  // clockwise from the image's upper left
    int lLeft = -1;                 // the zone sides on the symbol's left and bottom edges (its L)
    int lBottom = -1;
    veltrosan::VTPoint_<int> lCorner;  // where the two legs meet
    float moduleSize = 0.0f;
};

// The grid at module pixels a module, turned by degrees (clockwise on the
// image), on a canvas with a quiet zone of three modules or more.
inline TurnedSymbol renderTurned(const Grid& grid, int module, double degrees)
{
    TurnedSymbol out;
    out.moduleSize = static_cast<float>(module);
    const int rows = static_cast<int>(grid.size());
    const int cols = rows ? static_cast<int>(grid[0].size()) : 0;
    const int w = cols * module, h = rows * module;
    const int side = static_cast<int>(std::ceil(std::hypot(w, h))) + 2 * std::max(3 * module, 12);
    cv::Mat canvas(side, side, CV_8UC1, cv::Scalar(0));
    const int x0 = (side - w) / 2, y0 = (side - h) / 2;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
                canvas(cv::Rect(x0 + c * module, y0 + r * module, module, module)).setTo(255);
    const cv::Point2f centre(static_cast<float>(side - 1) / 2.0f, static_cast<float>(side - 1) / 2.0f);
    // OpenCV turns counter-clockwise for positive angles.
    const cv::Mat m = cv::getRotationMatrix2D(centre, -degrees, 1.0);
    cv::warpAffine(canvas, out.image, m, canvas.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::threshold(out.image, out.image, 127, 255, cv::THRESH_BINARY);

    auto map = [&m](double x, double y) {
        return cv::Point2d(m.at<double>(0, 0) * x + m.at<double>(0, 1) * y + m.at<double>(0, 2),
                           m.at<double>(1, 0) * x + m.at<double>(1, 1) * y + m.at<double>(1, 2));
    };
    // Centres of the corner pixels, symbol's top-left clockwise.
    const cv::Point2d corners[4] = {map(x0, y0), map(x0 + w - 1, y0), map(x0 + w - 1, y0 + h - 1),
                                    map(x0, y0 + h - 1)};
    veltrosan::VTPoint_<int> points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = veltrosan::VTPoint_<int>(static_cast<int>(std::lround(corners[i].x)),
                                             static_cast<int>(std::lround(corners[i].y)));
    veltrosan::VT_Quad::SetVerticesToClockWise(points, -1);
    std::copy(points, points + 4, out.zone);
    auto nearestSide = [&out](const cv::Point2d& p) {
        int best = 0;
        double bestDistance = 1e18;
        for (int s = 0; s < 4; ++s) {
            const double mx = 0.5 * (out.zone[s].x + out.zone[(s + 1) % 4].x);
            const double my = 0.5 * (out.zone[s].y + out.zone[(s + 1) % 4].y);
            const double d = std::hypot(mx - p.x, my - p.y);
            if (d < bestDistance) {
                best = s;
                bestDistance = d;
            }
        }
        return best;
    };
    out.lCorner = veltrosan::VTPoint_<int>(static_cast<int>(std::lround(corners[3].x)),
                                           static_cast<int>(std::lround(corners[3].y)));
    out.lLeft = nearestSide((corners[0] + corners[3]) * 0.5);
    out.lBottom = nearestSide((corners[3] + corners[2]) * 0.5);
    return out;
}

// A grid with the finder L on the left and bottom and timing on the top and
// right; the inside follows a fixed pseudo-random pattern.
inline Grid drawnDataMatrix(int rows, int cols, unsigned seed = 7u)
{
    Grid grid(static_cast<std::size_t>(rows), std::vector<bool>(static_cast<std::size_t>(cols), false));
    unsigned state = seed;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            state = state * 1103515245u + 12345u;
            grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = ((state >> 16) & 1u) != 0;
        }
    for (int c = 0; c < cols; ++c) {
        grid[static_cast<std::size_t>(rows - 1)][static_cast<std::size_t>(c)] = true;
        grid[0][static_cast<std::size_t>(c)] = c % 2 == 0;
    }
    for (int r = 0; r < rows; ++r) {
        grid[static_cast<std::size_t>(r)][0] = true;
        grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(cols - 1)] = (rows - 1 - r) % 2 == 0;
    }
    return grid;
}

inline veltrosan::kjq::KJQ_CodeArea zoneOn(const TurnedSymbol& symbol, int formats)
{
    veltrosan::kjq::KJQ_CodeArea zone(symbol.image.cols, symbol.image.rows);
    zone.SetVertices(symbol.zone);
    zone.formatContainer.locatedType = formats;
    return zone;
}

}  // namespace symboltools
