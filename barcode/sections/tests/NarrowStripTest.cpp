#include <gtest/gtest.h>

#include "BarcodeTaskRunFixture.h"
#include "LocalizationImages.h"

// Linear symbols cut to a strip a few modules high, the whole image, read
// upright and turned a quarter: the turned strip must read as the upright
// one does. DataBar Expanded symbols a few modules tall, the whole image,
// read too, upright and upside down.

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class NarrowStrip : public BarcodeTaskRun {
protected:
    std::vector<std::string> Read(const cv::Mat& gray, const std::string& mode, const std::string& format)
    {
        cv::Mat page;
        cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
        if (!Init(R"({"Name": "t", "LocalizationModes": [{"Mode": ")" + mode + R"("}], "BarcodeFormatIds": [")" +
                  format + R"("]})"))
            return {};
        EXPECT_EQ(0, Run(page));
        return DecodedTexts();
    }
};

TEST_F(NarrowStrip, TurnedStripsReadAsUprightOnes)
{
    const struct {
        const char* mode;
        int barcode;
        const char* format;
        const char* data;
        const char* options;
        int rows;  // the strip's height, pixels
    } cases[] = {
        // Pixel statistics: the image is one region, judged on its rows.
        {"LM_STATISTICS", 3, "BF_ITF", "0000091897", "--scale 1.5 --height 30 --notext", 10},
        // Fewer rows than a wide bar has pixels: the binarization's window.
        {"LM_STATISTICS", 3, "BF_ITF", "0000091897", "--scale 1.5 --height 30 --notext", 8},
        {"LM_STATISTICS", 3, "BF_ITF", "0000091897", "--scale 2 --height 30 --notext", 16},
        {"LM_STATISTICS", 20, "BF_CODE_128", "STRIP-0042", "--scale 1 --height 30 --notext", 12},
        {"LM_STATISTICS", 8, "BF_CODE_39", "STRIP39", "--scale 1.5 --height 30 --notext", 14},
    };
    for (const auto& c : cases) {
        const cv::Mat symbol = loctest::Zint(m_dir, "strip", c.barcode, c.data, c.options);
        ASSERT_FALSE(symbol.empty()) << "zint failed";
        const cv::Mat upright = symbol.rowRange((symbol.rows - c.rows) / 2, (symbol.rows + c.rows) / 2).clone();
        cv::Mat turned;
        cv::rotate(upright, turned, cv::ROTATE_90_CLOCKWISE);
        for (const cv::Mat* strip : {&upright, const_cast<const cv::Mat*>(&turned)}) {
            SCOPED_TRACE(std::string(c.mode) + " " + c.data + " " + std::to_string(strip->cols) + "x" +
                         std::to_string(strip->rows));
            EXPECT_EQ(std::vector<std::string>{c.data}, Read(*strip, c.mode, c.format));
        }
    }
}

// DataBar Expanded symbols four or five modules tall filling the image from
// its top row to its bottom one: the zones found on them must be typed
// DataBar and reach both ends of the symbol.
TEST_F(NarrowStrip, ShortDataBarExpandedSymbolsFillingTheImageRead)
{
    const struct {
        const char* mode;
        const char* data;
        const char* text;
        const char* options;
    } cases[] = {
        {"LM_LINES", "[01]00000000000000", "0100000000000000", "--scale 1.5 --height 4 --notext"},
        {"LM_LINES", "[01]12345678901231[10]ABC", "011234567890123110ABC", "--scale 1.5 --height 4 --notext"},
        {"LM_LINES", "[01]00000000000000", "0100000000000000", "--scale 1.5 --height 5 --notext"},
        {"LM_LINES", "[01]12345678901231[10]ABC", "011234567890123110ABC", "--scale 1.5 --height 5 --notext"},
        {"LM_STATISTICS", "[01]00000000000000", "0100000000000000", "--scale 1.5 --height 4 --notext"},
        {"LM_STATISTICS", "[01]00000000000000", "0100000000000000", "--scale 2 --height 4 --notext"},
    };
    for (const auto& c : cases) {
        const cv::Mat symbol = loctest::Zint(m_dir, "short", 31, c.data, c.options);
        ASSERT_FALSE(symbol.empty()) << "zint failed";
        // Upside down the symbol reads right to left, on the decoder's
        // reversed pass.
        cv::Mat turned;
        cv::rotate(symbol, turned, cv::ROTATE_180);
        for (const cv::Mat* image : {&symbol, const_cast<const cv::Mat*>(&turned)}) {
            SCOPED_TRACE(std::string(c.mode) + " " + c.data + " " + c.options +
                         (image == &turned ? " upside down" : " upright"));
            EXPECT_EQ(std::vector<std::string>{c.text}, Read(*image, c.mode, "BF_GS1_DATABAR_EXPANDED"));
        }
    }
}

}  // namespace
