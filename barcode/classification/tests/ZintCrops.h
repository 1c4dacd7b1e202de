#pragma once

// Symbols rendered by zint at test time, bordered, optionally turned, and
// binarised with bars at 255 as the classifiers see them.

#include <algorithm>
#include <climits>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "api/KJQ_CodeArea.h"
#include "testsupport/ShellTools.h"

namespace classificationtest {

using veltrosan::VTPoint_;

struct BinaryCrop {
    cv::Mat image;  // 0 light, 255 dark
    VTPoint_<int> corners[4];  // bounding box of the dark pixels, clockwise from the top left
    bool ok = false;
};

// The bounding box of the dark pixels as a clockwise quadrilateral.
inline void boundDarkPixels(BinaryCrop& crop)
{
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = 0; y < crop.image.rows; ++y)
        for (int x = 0; x < crop.image.cols; ++x)
            if (crop.image.at<unsigned char>(y, x) == 255) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    crop.ok = x1 >= 0;
    crop.corners[0] = VTPoint_<int>(x0, y0);
    crop.corners[1] = VTPoint_<int>(x1, y0);
    crop.corners[2] = VTPoint_<int>(x1, y1);
    crop.corners[3] = VTPoint_<int>(x0, y1);
}

// zint's symbol with a 12-pixel light border; convertArgs go before the
// binarisation (for example "-rotate 90").
inline BinaryCrop renderZint(const std::string& dir, const std::string& zintArgs, const std::string& data,
                             const std::string& convertArgs = std::string(), const std::string& name = "symbol")
{
    using symboltools::shellQuote;
    BinaryCrop crop;
    const std::string raw = dir + "/" + name + ".png";
    const std::string binary = dir + "/" + name + "_bin.png";
    bool ok = false;
    symboltools::run("zint " + zintArgs + " --data=" + shellQuote(data) + " -o " + shellQuote(raw), &ok);
    if (!ok)
        return crop;
    symboltools::run("convert " + shellQuote(raw) + " -bordercolor white -border 12 " + convertArgs +
                         " -colorspace Gray -threshold 50% -negate " + shellQuote(binary),
                     &ok);
    if (!ok)
        return crop;
    crop.image = cv::imread(binary, cv::IMREAD_GRAYSCALE);
    if (crop.image.empty())
        return crop;
    boundDarkPixels(crop);
    return crop;
}

// A zone over the whole crop's dark pixels with the given candidate formats.
inline veltrosan::VTRef<veltrosan::kjq::KJQ_CodeArea> zoneOver(const BinaryCrop& crop, int formats)
{
    auto zone = veltrosan::MakeRef<veltrosan::kjq::KJQ_CodeArea>(crop.image.cols, crop.image.rows);
    zone->SetVertices(crop.corners);
    zone->formatContainer.locatedType = formats;
    return zone;
}

}  // namespace classificationtest
