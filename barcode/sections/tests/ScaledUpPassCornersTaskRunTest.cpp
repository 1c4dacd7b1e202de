// Symbols read by the grey-equalization pass, which may scale the zone's
// image up and read in its own: the results' corners once kept that scale
// and reached past the page.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class ScaledUpPassCorners : public MadePageTaskRun {
protected:
    // One barcode read, a corner of it within 6 pixels of each drawn corner.
    void ExpectOneBarcodeOn(const std::vector<cv::Point2f>& drawn)
    {
        int barcodes = 0;
        for (int k = 0; k < output->GetResultCount(); ++k) {
            const auto* barcode = dynamic_cast<DecodeBarcodeObject*>(output->GetTaskResult(k)->GetRegion().get());
            if (!barcode)
                continue;
            ++barcodes;
            const VT_Quad& quad = barcode->GetRegionQuad();
            for (const cv::Point2f& corner : drawn) {
                double nearest = 1e9;
                for (int m = 0; m < 4; ++m)
                    nearest = std::min(nearest, std::hypot(static_cast<double>(quad.GetVertex(m).x - corner.x),
                                                           static_cast<double>(quad.GetVertex(m).y - corner.y)));
                EXPECT_LT(nearest, 6.0) << corner;
            }
        }
        EXPECT_EQ(1, barcodes);
    }
};

// A DataBar Stacked symbol on a grey page seen at a slant, default settings.
TEST_F(ScaledUpPassCorners, SlantedDataBarStackedLiesOnItsSymbol)
{
    // zint draws the 150x39 symbol at (86, 173); the distortion moves the
    // page's corners from 'from' to 'to'.
    const std::vector<cv::Point2f> from = {{0, 0}, {332, 0}, {332, 326}, {0, 326}};
    const std::vector<cv::Point2f> to = {{38.5f, 37.2f}, {293.5f, 37.2f}, {332, 288.8f}, {0, 288.8f}};
    const cv::Mat gray = loctest::MadePicture(
        m_dir, "page",
        "zint --quietzones --scale 1.5 --bg C8C8C8 -b 79 -d 2490903629900 --direct --filetype=png | convert -size"
        " 332x326 'xc:rgb(213,213,213)' png:- -geometry +86+173 -composite -colorspace gray -background"
        " 'rgb(213,213,213)' -virtual-pixel background -distort Perspective"
        " '0,0 38.5,37.2 332,0 293.5,37.2 332,326 332,288.8 0,326 0,288.8' -depth 8 -type Grayscale");
    ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
    EXPECT_EQ(std::vector<std::string>{"24909036299009"}, ReadGreyPage(gray, R"({"Name": "t"})"));

    std::vector<cv::Point2f> drawn;
    cv::perspectiveTransform(std::vector<cv::Point2f>{{86, 173}, {236, 173}, {236, 212}, {86, 212}}, drawn,
                             cv::getPerspectiveTransform(from, to));
    ExpectOneBarcodeOn(drawn);
}

// Blurred linear symbols at 2 pixels a module, read by that pass alone: it
// scales the zone up by 6 / module size.
TEST_F(ScaledUpPassCorners, BlurredLinearSymbolsLieOnTheirBars)
{
    const struct {
        int zintType;
        const char* data;
        const char* text;
        float x0, x1;  // the bars' columns; their rows are 30 to 130
    } symbols[] = {
        {8, "CODE39KIT", "CODE39KIT", 40, 324},
        {13, "590123412345", "5901234123457", 62, 252},
    };
    for (const auto& s : symbols) {
        SCOPED_TRACE(s.text);
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            "zint -b " + std::to_string(s.zintType) + " --scale 1 -d " + s.data +
                " --direct --filetype=png | convert png:- -colorspace gray -bordercolor white -border 40x30"
                " -blur 0x1.0 -depth 8 -type Grayscale");
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        EXPECT_EQ(std::vector<std::string>{s.text},
                  ReadGreyPage(gray, R"({"Name": "t", "DeblurModes": [{"Mode": "DM_GRAY_EQUALIZATION"}]})"));
        ExpectOneBarcodeOn({{s.x0, 30}, {s.x1, 30}, {s.x1, 130}, {s.x0, 130}});
    }
}

}  // namespace
