#pragma once

// A zint symbol made once for a benchmark: its grey image after the given
// ImageMagick steps, and that image binarised as the decoders get it.
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VT_ImageProcess.h"
#include "testsupport/ShellTools.h"

namespace onedbench {

struct Zone {
    cv::Mat grey;
    veltrosan::VTRef<veltrosan::VTMatrix> binary;
};

// A grey image binarised as the decoders get it.
inline veltrosan::VTRef<veltrosan::VTMatrix> Binarised(const cv::Mat& grey)
{
    veltrosan::VTMatrix source(grey);
    auto binary = veltrosan::MakeRef<veltrosan::VTMatrix>();
    veltrosan::VT_ImageProcess::BinarizeImage(&source, binary.get(), 0, 0, 10, 0, 0, 0, nullptr, nullptr);
    return binary;
}

// zintArgs go before "-o FILE", convertArgs between the input and output
// files of convert.
inline Zone MakeZintZone(const std::string& zintArgs, const std::string& convertArgs)
{
    Zone z;
    const std::string dir = symboltools::makeTempDir();
    const std::string raw = dir + "/raw.png", out = dir + "/zone.png";
    symboltools::run("zint " + zintArgs + " -o " + symboltools::shellQuote(raw));
    symboltools::run("convert " + symboltools::shellQuote(raw) + " " + convertArgs + " " + symboltools::shellQuote(out));
    z.grey = cv::imread(out, cv::IMREAD_GRAYSCALE);
    symboltools::removeTempDir(dir);
    if (!z.grey.empty())
        z.binary = Binarised(z.grey);
    return z;
}

// An upright code area over the whole binarised zone.
inline veltrosan::kjq::KJQ_CodeArea WholeZoneArea(const Zone& zone, float moduleSize)
{
    const int w = zone.binary->cols(), h = zone.binary->rows();
    veltrosan::kjq::KJQ_CodeArea area(w, h);
    const veltrosan::VTPoint_<int> corners[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    area.SetVertices(corners);
    area.moduleSize = moduleSize;
    area.angle = 0;
    return area;
}

}  // namespace onedbench
