#pragma once

// Upright grey crops of zint's linear symbols, resized to any module width
// and blurred or noised by ImageMagick, for the deblurring stages.

#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "ZintLinearSymbols.h"
#include "falvex/VTMatrix.h"
#include "oned/OneD_Debluring.h"
#include "ostrune/VTRef.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"

namespace onedtest {

struct GreyRow {
    veltrosan::VTRef<veltrosan::VTMatrix> grey;
    std::vector<int> moduleRuns;  // bar, space, bar, ... in modules
    double firstBarColumn = 0.0;  // left edge of the first bar
    double lastBarColumn = 0.0;   // right edge of the last bar
};

struct GreyRowOptions {
    double pixelsPerModule = 3.0;
    double blurModules = 0.0;  // Gaussian sigma in modules, 0 none
    double noise = 0.0;        // ImageMagick attenuation of Gaussian noise, 0 none
    int quietModules = 4;
    bool text = false;  // zint's human-readable text below the bars
    int height = 20;    // bar height in zint rows (one module each)
    std::string magick; // further ImageMagick options after the resize
};

// zint renders at ten pixels a module; a box-filtered resize gives any
// module width, fractional ones included.
inline GreyRow RenderGreyRow(const std::string& dir, int barcodeType, const std::string& data,
                             const GreyRowOptions& o)
{
    using symboltools::shellQuote;
    GreyRow row;
    const std::string dump =
        symboltools::runChecked("zint -b " + std::to_string(barcodeType) + " --notext --dump -d " + shellQuote(data));
    row.moduleRuns = ModuleRunsFromDump(dump);
    int leadingSpace = 0;
    // A symbol that opens with a space (DataBar) is cut at its first bar.
    while (!row.moduleRuns.empty() && row.moduleRuns.size() % 2 == 0) {
        leadingSpace += row.moduleRuns.front();
        row.moduleRuns.erase(row.moduleRuns.begin());
    }
    if (row.moduleRuns.empty())
        return row;
    const std::string raw = dir + "/grey_raw.png";
    const std::string out = dir + "/grey.png";
    if (!symboltools::run("zint -b " + std::to_string(barcodeType) + (o.text ? "" : " --notext") +
                          " --noquietzones --height=" + std::to_string(o.height) + " --scale=5 -o " +
                          shellQuote(raw) + " -d " + shellQuote(data))
             .empty())
        return row;
    cv::Mat rendered = cv::imread(raw, cv::IMREAD_GRAYSCALE);
    if (rendered.empty())
        return row;
    // The rendering spans leading space, bars and any trailing space.
    const int quietPixels = o.quietModules * 10 - leadingSpace * 10;
    const double scale = o.pixelsPerModule / 10.0;
    const int width = static_cast<int>((rendered.cols + 2 * o.quietModules * 10 - 2 * leadingSpace * 10) * scale + 0.5);
    const int height = static_cast<int>(rendered.rows * scale + 0.5);
    char geometry[64];
    snprintf(geometry, sizeof geometry, "%dx%d!", width, height);
    std::string filters;
    if (o.blurModules > 0.0) {
        char blur[64];
        snprintf(blur, sizeof blur, " -blur 0x%.3f", o.blurModules * o.pixelsPerModule);
        filters += blur;
    }
    if (o.noise > 0.0) {
        char noise[64];
        snprintf(noise, sizeof noise, " -seed 5 -attenuate %.3f +noise Gaussian", o.noise);
        filters += noise;
    }
    bool ok = false;
    symboltools::run("convert " + shellQuote(raw) + " -colorspace Gray -bordercolor white -border " +
                         std::to_string(quietPixels) + "x0 -filter Box -resize " + geometry + " " + o.magick +
                         filters + " -depth 8 " + shellQuote(out),
                     &ok);
    if (!ok)
        return row;
    cv::Mat grey = cv::imread(out, cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        return row;
    row.grey = veltrosan::MakeRef<veltrosan::VTMatrix>(grey);
    // zint draws every bar from the top row; text may widen the margins.
    int first = -1;
    int last = -1;
    for (int x = 0; x < rendered.cols; ++x)
        if (rendered.at<unsigned char>(0, x) < 128) {
            last = x;
            if (first < 0)
                first = x;
        }
    row.firstBarColumn = (quietPixels + first) * scale;
    row.lastBarColumn = (quietPixels + last + 1) * scale;
    return row;
}

// Renders each row into a directory of its own below the test's scratch dir.
class DeblurRowTest : public symboltools::ScratchDirTest {
protected:
    GreyRow Render(int type, const std::string& data, const GreyRowOptions& options)
    {
        const std::string dir = m_dir + "/" + std::to_string(m_next++);
        symboltools::run("mkdir -p " + symboltools::shellQuote(dir));
        return RenderGreyRow(dir, type, data, options);
    }

    int m_next = 0;
};

// The segments without the closing sentinel.
inline int RealSegments(const veltrosan::kjq::OneD_Debluring& d)
{
    return d.segments.empty() ? 0 : static_cast<int>(d.segments.size()) - 1;
}

}  // namespace onedtest
