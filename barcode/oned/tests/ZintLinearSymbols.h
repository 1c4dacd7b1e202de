#pragma once

// Linear symbols rendered by zint, changed by ImageMagick and binarised the
// way the decoders see them (bars 255), with the module runs zint reports.

#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "falvex/VTMatrix.h"
#include "falvex/VT_ImageProcess.h"
#include "ostrune/VTRef.h"
#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"

namespace onedtest {

struct LinearSymbol {
    veltrosan::VTRef<veltrosan::VTMatrix> binary;
    std::vector<int> moduleRuns;  // bar, space, bar, ... in modules
    int border = 0;               // white pixels added on each side

    // The image row y runs across the symbol's bars, not the border.
    bool CrossedBy(int y) const { return binary && y >= border && y < binary->rows() - border; }
};

// Module runs of zint's dump of a one-row symbol; the padding bits of the
// last byte are dropped (every linear symbol ends with a bar).
inline std::vector<int> ModuleRunsFromDump(const std::string& dump)
{
    const symboltools::Grid grid = symboltools::parseZintDump(dump, symboltools::dumpRowBits(dump));
    if (grid.empty())
        return {};
    std::vector<bool> bits = grid.front();
    while (!bits.empty() && !bits.back())
        bits.pop_back();
    std::vector<int> runs;
    for (size_t i = 0; i < bits.size(); ++i) {
        if (i == 0 || bits[i] != bits[i - 1])
            runs.push_back(0);
        ++runs.back();
    }
    return runs;
}

// Renders symbology barcodeType with data at pixelsPerModule (zint draws
// two pixels per module at scale 1), adds a white border, applies the
// ImageMagick options (e.g. "-rotate 5", "-morphology Erode Rectangle:3x1")
// and binarises with the adaptive binarizer (blocks of blockSize pixels, 0:
// chosen from the image; symbols with wide bars need blocks wider than
// them); zintOptions go to zint (e.g. "--cols=2"). Empty binary on failure.
inline LinearSymbol RenderLinear(const std::string& dir, int barcodeType, const std::string& data,
                                 double pixelsPerModule, const std::string& magickOptions = std::string(),
                                 int border = 20, int height = 60, const std::string& zintOptions = std::string(),
                                 int blockSize = 0)
{
    using symboltools::runChecked;
    using symboltools::shellQuote;
    LinearSymbol symbol;
    symbol.border = border;
    const std::string type = std::to_string(barcodeType) + (zintOptions.empty() ? "" : " " + zintOptions);
    const std::string dump = runChecked("zint -b " + type + " --notext --dump -d " + shellQuote(data));
    symbol.moduleRuns = ModuleRunsFromDump(dump);
    const std::string raw = dir + "/raw.png";
    const std::string out = dir + "/symbol.png";
    char scale[32];
    snprintf(scale, sizeof scale, "%g", pixelsPerModule / 2.0);
    if (symbol.moduleRuns.empty() ||
        !symboltools::run("zint -b " + type + " --notext --height=" + std::to_string(height) +
                          " --scale=" + scale + " -o " + shellQuote(raw) + " -d " + shellQuote(data))
             .empty())
        return symbol;
    bool ok = false;
    symboltools::run("convert " + shellQuote(raw) + " -colorspace Gray -bordercolor white -border " +
                         std::to_string(border) + " " + magickOptions + " " + shellQuote(out),
                     &ok);
    if (!ok)
        return symbol;
    cv::Mat grey = cv::imread(out, cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        return symbol;
    veltrosan::VTMatrix source(grey);
    auto binary = veltrosan::MakeRef<veltrosan::VTMatrix>();
    veltrosan::VT_ImageProcess::BinarizeImage(&source, binary.get(), blockSize, blockSize, 10, 0, 0, 0, nullptr, nullptr);
    if (!binary->empty())
        symbol.binary = binary;
    return symbol;
}

}  // namespace onedtest
