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

// The linear symbols the end-to-end tests read: zint's type and data, the
// kit's text (null: zint's own text) and format, and what peers call them.
struct LinearCase {
    int type;
    std::uint64_t format;
    const char* data;
    const char* text;
    std::uint64_t reported;
    const char* zxing;         // ZXingReader's format name, null when it has none
    const char* zbar;          // zbarimg's symbology name, null when it has none
    bool addOn = false;        // compared with zbar's main and add-on symbols
    bool allElements = true;   // the fragment decoder reports every element's width
};

inline const std::vector<LinearCase>& LinearCases()
{
    static const std::vector<LinearCase> cases = {
        {8, BF_CODE_39, "CODE39", "CODE39", BF_CODE_39, "Code39", "CODE-39"},
        {9, BF_CODE_39_EXTENDED, "Code39+x", "Code39+x", BF_CODE_39_EXTENDED, nullptr, nullptr},
        {129, BF_CODE_32, "12345670", nullptr, BF_CODE_32, nullptr, nullptr},
        {25, BF_CODE_93, "CODE93", "CODE93", BF_CODE_93, "Code93", "CODE-93"},
        {20, BF_CODE_128, "Scan 128", "Scan 128", BF_CODE_128, "Code128", "CODE-128"},
        {20, BF_CODE_128, "1234567890", "1234567890", BF_CODE_128, "Code128", "CODE-128"},
        {60, BF_CODE_128, "Scan-60", "Scan-60", BF_CODE_128, "Code128", "CODE-128"},
        {16, BF_CODE_128, "[01]09501101530003", "{GS}0109501101530003", BF_CODE_128, "Code128", "CODE-128"},
        {18, BF_CODABAR, "A12345B", "12345", BF_CODABAR, "Codabar", "Codabar"},
        // Code 11 reports two of its start pattern's five widths.
        {1, BF_CODE_11, "123-45", "123-4552", BF_CODE_11, nullptr, nullptr, false, false},
        {3, BF_ITF, "12345678", "12345678", BF_ITF, "ITF", "I2/5"},
        {13, BF_EAN_13, "590123412345", "5901234123457", BF_EAN_13, "EAN-13", "EAN-13"},
        {13, BF_EAN_8, "9638507", "96385074", BF_EAN_8, "EAN-8", "EAN-8"},
        {34, BF_UPC_A, "01234567890", "012345678905", BF_UPC_A, "UPC-A", "UPC-A"},
        {37, BF_UPC_E, "0123456", "01234565", BF_UPC_E, "UPC-E", "UPC-E"},
        {13, BF_EAN_13, "590123412345+12", "5901234123457-12", BF_TWO_DIGIT_ADD_ON, nullptr, "EAN-13", true},
        {13, BF_EAN_13, "590123412345+12345", "5901234123457-12345", BF_FIVE_DIGIT_ADD_ON, nullptr, "EAN-13", true},
        {34, BF_UPC_A, "01234567890+12", "012345678905-12", BF_TWO_DIGIT_ADD_ON, nullptr, "UPC-A", true},
        {34, BF_UPC_A, "01234567890+54321", "012345678905-54321", BF_FIVE_DIGIT_ADD_ON, nullptr, "UPC-A", true},
    };
    return cases;
}

// The fragment decoder family a case is read with, as the driver sets it up:
// Code 32 by the Code 39 decoder.
inline std::uint64_t DecoderFormat(const LinearCase& c)
{
    return c.format == BF_CODE_32 ? std::uint64_t{BF_CODE_39} : c.format;
}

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

// The result's corners lie within tolerance of the bar region's (given
// top-left first; a reversed read lists them from bottom-right); y is
// compared only when asked.
inline void ExpectCornersNear(const zxing::Result& result, const std::vector<VTPoint_<int>>& bars, float tolerance,
                              bool compareY = true)
{
    const auto& points = result.getResultPoints();
    ASSERT_EQ(points.size(), 4u);
    const int k0 = result.getOndDReverse() ? 2 : 0;
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int>& expected = bars[static_cast<size_t>((k + k0) % 4)];
        EXPECT_NEAR(points[static_cast<size_t>(k)]->getX(), expected.x, tolerance) << k;
        if (compareY) {
            EXPECT_NEAR(points[static_cast<size_t>(k)]->getY(), expected.y, tolerance) << k;
        }
    }
}

// The text the kit reports for a case.
inline std::string ExpectedText(const std::string& dir, const LinearCase& c)
{
    return c.text != nullptr ? c.text : ZintText(dir, c.type, c.data);
}

}  // namespace onedtest
