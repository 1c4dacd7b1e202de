#pragma once

// Helpers of the end-to-end tests of linear results: expected texts, bar
// regions and module rows from zint's own output, and the decode call.

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "oned/tests/ScanZoneFixture.h"

namespace onedtest {

using namespace veltrosan;
using namespace veltrosan::kjq;

// The human-readable text zint prints under a symbol.
inline std::string ZintText(const std::string& dir, int type, const std::string& data)
{
    const std::string svg = dir + "/text.svg";
    symboltools::runChecked("zint -b " + std::to_string(type) + " -o " + symboltools::shellQuote(svg) + " -d " +
                            symboltools::shellQuote(data));
    std::ifstream in(svg);
    std::string line;
    bool inText = false;
    while (std::getline(in, line)) {
        if (line.find("<text") != std::string::npos) {
            inText = true;
            continue;
        }
        if (inText && line.find('>') == std::string::npos) {
            const size_t first = line.find_first_not_of(" \t");
            return first == std::string::npos ? std::string() : line.substr(first);
        }
    }
    return std::string();
}

// Corners of the bar region of a binary image (bars 255): the rows that
// cross every bar (EAN/UPC guards reach further down), or with allRows every
// row with a bar, from the first bar to the last. Top-left, top-right,
// bottom-right, bottom-left.
inline std::vector<VTPoint_<int>> BarBox(const VTMatrix& binary, bool allRows = false)
{
    const cv::Mat& m = binary.GetMat();
    std::vector<int> bars(static_cast<size_t>(m.rows), 0);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            if (m.at<unsigned char>(y, x) == 255 && (x == 0 || m.at<unsigned char>(y, x - 1) != 255))
                ++bars[static_cast<size_t>(y)];
    const int most = *std::max_element(bars.begin(), bars.end());
    int left = m.cols, right = -1, top = m.rows, bottom = -1;
    for (int y = 0; y < m.rows; ++y) {
        if (bars[static_cast<size_t>(y)] != most && !(allRows && bars[static_cast<size_t>(y)] > 0))
            continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        for (int x = 0; x < m.cols; ++x)
            if (m.at<unsigned char>(y, x) == 255) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// Run lengths of row 0 of a module row, starting with a set run.
inline std::vector<int> RowRuns(const zxing::BitMatrix& row)
{
    std::vector<int> runs;
    for (int x = 0; x < static_cast<int>(row.getWidth()); ++x) {
        const bool bar = row.get(x, 0);
        if (x == 0 ? !bar : bar != row.get(x - 1, 0))
            runs.push_back(0);
        if (x == 0 && bar)
            runs.push_back(0);
        ++runs.back();
    }
    return runs;
}

// Two-width symbologies are reported at the nominal wide width (3), which
// zint draws narrower: compare them as narrow and wide.
inline std::vector<int> WidthClasses(std::vector<int> runs, std::uint64_t format)
{
    if (format & (BF_CODE_39 | BF_CODE_39_EXTENDED | BF_CODE_32 | BF_CODABAR | BF_CODE_11))
        for (int& r : runs)
            r = r > 1 ? 2 : 1;
    return runs;
}

inline VTRef<zxing::Result> DecodeZone(onedtest::ScanZone& zone)
{
    int modes[2] = {0, 1};
    return zone.decoder->Decode(nullptr, modes, 1.0f);
}

// A format specification of EAN-13 and UPC-A with add-ons on or off.
inline std::unique_ptr<veltrosan::KJQ_BarcodeFormatSpecification> AddOnSpecification(bool enabled)
{
    Json::Value json;
    json["Name"] = "eanupc";
    json["BarcodeFormatIds"].append("BF_EAN_13");
    json["BarcodeFormatIds"].append("BF_UPC_A");
    json["EnableAddOnCode"] = enabled ? 1 : 0;
    auto spec = std::make_unique<veltrosan::KJQ_BarcodeFormatSpecification>();
    std::string error;
    EXPECT_EQ(spec->ReadJson(json, error), 0) << error;
    return spec;
}

}  // namespace onedtest
