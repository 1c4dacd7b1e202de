// Micro QR symbols of two to three pixels a module: the bound detection
// called them QR Codes, so that no Micro QR reader ever saw them, or the
// sampling grid ended a pixel short of the symbol's far sides. Default
// settings. With Micro QR alone asked for, a finder pattern of 15 pixels or
// less was taken for the whole zone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct Case {
    const char* text;
    const char* qrencode;  // the version, level and pixels a module
    int border;
    const char* steps;
};

class SmallMicroQRTaskRun : public MadePageTaskRun {
protected:
    // The case's symbol made by qrencode, on a white border, after the
    // ImageMagick steps, reads as its text under each of the templates.
    void ExpectReadsText(const Case& c, const std::vector<std::string>& tasks)
    {
        SCOPED_TRACE(std::string(c.text) + c.steps);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "micro",
            std::string("qrencode -M -m 2 ") + c.qrencode + " -o - -- " + symboltools::shellQuote(c.text) +
                " | convert png:- -colorspace gray -bordercolor white -border " + std::to_string(c.border) +
                c.steps + " -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        for (const std::string& task : tasks)
            EXPECT_EQ(std::vector<std::string>{c.text}, ReadGreyPage(gray, task)) << task;
    }
};

constexpr const char* kDefaultTask = R"({"Name": "t"})";

TEST_F(SmallMicroQRTaskRun, SmallMicroQRReadsAsMicroQR)
{
    const Case cases[] = {
        // Blur takes about a pixel off the finder pattern: the zone looked a
        // little too large for it.
        {"WRCnh", "-v 4 -l M -s 3", 8, " -resize 75.7%"},
        {"9", "-v 4 -l M -s 4", 10, " -resize 39.9%"},
        {"awd0", "-v 4 -l Q -s 6", 15, " -resize 30.7%"},
        {"z4v2w6o", "-v 4 -l Q -s 2", 8, " -resize 76.9%"},
        // Data and timing modules next to the finder pattern looked like a
        // second one.
        {"f57", "-v 4 -l Q -s 6", 15, " -resize 38.9%"},
        {"Td", "-v 4 -l Q -s 4", 10, " -resize 48.5%"},
        {"yP", "-v 3 -l L -s 2", 8, " +level 44.3%,61.6%"},
        {"nmy7", "-v 4 -l Q -s 2", 8, " +level 39.6%,54.1%"},
        {"OZDFU", "-v 4 -l M -s 2", 8, " -quality 16 jpg:- | convert jpg:-"},
        // The grid spanned the located box's corner pixels instead of their
        // outline: half a module off at the far sides.
        {"24318", "-v 1 -l L -s 4", 8, " -resize 43.6%"},
        {"6062", "-v 1 -l L -s 6", 11, " -resize 31.1%"},
        {"96", "-v 1 -l L -s 4", 8, " -gaussian-blur 0x1.86"},
        {"AC3E", "-v 2 -l L -s 6", 12, " -resize 27.4%"},
        {"R1", "-v 3 -l L -s 3", 8, " -resize 61.3%"},
        {"Doh", "-v 4 -l M -s 5", 13, " -resize 39.3%"},
        // Blur grew the dark modules by a pixel: the box's pixels fit best.
        {"277", "-v 1 -l L -s 3", 8, " -gaussian-blur 0x1.53"},
    };
    for (const Case& c : cases)
        ExpectReadsText(c, {kDefaultTask});
}

// Asking for Micro QR alone never reads less than the default formats.
TEST_F(SmallMicroQRTaskRun, MicroQRAloneReadsWhatTheDefaultReads)
{
    // Finder patterns of 15 pixels or less, and upright symbols whose zone
    // came out a pixel off level.
    const Case cases[] = {
        {"9", "-v 4 -l M -s 4", 10, " -resize 39.9%"},
        {"z4v2w6o", "-v 4 -l Q -s 2", 8, " -resize 76.9%"},
        {"30", "-v 4 -l M -s 3", 12, " -resize 51.2%"},
        {"NM", "-v 4 -l L -s 3", 12, " -resize 52.2%"},
        {"nrvex8", "-v 4 -l L -s 2", 8, " -resize 68.5%"},
        {"sU3", "-v 2 -l M -s 4", 16, " -resize 39.9%"},
        {"TSFP9", "-v 4 -l M -s 3", 12, " -resize 54.3%"},
        {"kYf", "-v 4 -l M -s 4", 16, " -resize 39.0%"},
        {"ryo4Q", "-v 4 -l M -s 5", 20, " -resize 27.9%"},
        // The crop was turned by the zone's slant.
        {"6062", "-v 1 -l L -s 6", 11, " -resize 31.1%"},
        {"277", "-v 1 -l L -s 3", 8, " -gaussian-blur 0x1.53"},
    };
    for (const Case& c : cases)
        ExpectReadsText(c, {kDefaultTask, R"({"Name": "t", "BarcodeFormatIds": ["BF_MICRO_QR"]})"});
}

}  // namespace
