#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Pdf417SampleImages.h"
#include "sampling/KJQ_PDF417_ModuleSampler.h"
#include "twod/pdf417/PDF417Common.h"

using namespace pdf417sampling;
using veltrosan::VTMatrix;
using veltrosan::VTRef;
using veltrosan::kjq::KJQ_PDF417_ModuleSampler;
using zxing::pdf417::PDF417Common;

namespace {

struct Reading {
    bool read = false;
    int value = -1;
    int pattern = -1;
    int width = 0;
    int bucket = -1;
};

Reading fastSample(const KJQ_PDF417_ModuleSampler& sampler, const VTMatrix& image, bool leftToRight, int start,
                   int row, int codewordWidth)
{
    Reading r;
    r.read = sampler.GetCodewordValueByFastSample(image, 0, image.cols(), leftToRight, start, row, codewordWidth,
                                                  codewordWidth, r.value, r.pattern, r.width, r.bucket);
    return r;
}

// zint draws every module as `pixels` whole pixels, so the pattern of a
// codeword is what the centres of its seventeen modules show.
int patternAt(const VTMatrix& image, int left, int row, int pixels)
{
    const std::uint8_t* line = image.GetMat().ptr<std::uint8_t>(row);
    int bits = 0;
    for (int m = 0; m < 17; ++m)
        bits = bits << 1 | (line[left + m * pixels + pixels / 2] != 0 ? 1 : 0);
    return bits;
}

// Every codeword between the start and the stop pattern, on every image row
// of the symbol, read from both sides: one pixel a module and pixel by pixel.
TEST(Pdf417FastSample, ReadsEveryCodewordOfZintSymbolsBothWays)
{
    struct Case {
        int columns;
        int level;
        int pixels;
        std::string data;
    };
    const Case cases[] = {
        {1, 0, 2, "A"},
        {3, 2, 3, "FAST SAMPLING OF THREE COLUMNS"},
        {8, 4, 2, "0123456789012345678901234567890123456789"},
        {12, 5, 4, std::string(60, 'q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns at " + std::to_string(c.pixels) + " px");
        const VTRef<VTMatrix> image = symbolImage(
            "-b 55 --cols=" + std::to_string(c.columns) + " --secure=" + std::to_string(c.level), c.data, c.pixels, "");
        ASSERT_TRUE(image);
        const VTMatrix& img = *image;
        // The start pattern's wide bar is the leftmost dark column.
        int left = -1;
        int top = -1;
        int bottom = -1;
        for (int x = 0; x < img.cols() && left < 0; ++x)
            for (int y = 0; y < img.rows(); ++y)
                if (img.GetMat().at<std::uint8_t>(y, x) != 0) {
                    left = x;
                    break;
                }
        ASSERT_GE(left, 0);
        for (int y = 0; y < img.rows(); ++y)
            if (img.GetMat().at<std::uint8_t>(y, left) != 0) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        KJQ_PDF417_ModuleSampler sampler(nullptr);
        sampler.moduleWidth = static_cast<float>(c.pixels);
        const int width = 17 * c.pixels;
        int checked = 0;
        for (int row = top; row <= bottom; ++row) {
            // Indicator, data and indicator codewords follow the start pattern.
            for (int k = 1; k <= c.columns + 2; ++k) {
                SCOPED_TRACE("row " + std::to_string(row) + ", codeword " + std::to_string(k));
                const int start = left + k * width;
                const int truth = patternAt(img, start, row, c.pixels);
                const std::pair<int, int> expected = PDF417Common::getCodeword(truth);
                ASSERT_GE(expected.first, 0) << "zint drew no symbol character";
                const int bucket = PDF417Common::getCodewordBucketNumber(truth);
                for (bool leftToRight : {true, false}) {
                    const Reading r = fastSample(sampler, img, leftToRight, leftToRight ? start : start + width, row,
                                                 width);
                    ASSERT_TRUE(r.read) << (leftToRight ? "left to right" : "right to left");
                    EXPECT_EQ(r.pattern, truth);
                    EXPECT_EQ(r.value, expected.first);
                    EXPECT_EQ(r.bucket, bucket);
                    // Read leftwards, the start column itself is counted in.
                    EXPECT_EQ(r.width, leftToRight ? width : width + 1);
                }
                // Counted pixel by pixel, the runs are the pattern's widths.
                const std::vector<int> modules = PDF417Common::getBitCountForCodeword(truth);
                for (bool leftToRight : {true, false}) {
                    int counts[8];
                    int counted = 0;
                    ASSERT_TRUE(KJQ_PDF417_ModuleSampler::countModules(
                        img, 0, img.cols(), leftToRight, leftToRight ? start : start + width - 1, row, counts, counted))
                        << (leftToRight ? "left to right" : "right to left");
                    for (int e = 0; e < 8; ++e)
                        EXPECT_EQ(counts[e], c.pixels * modules[static_cast<std::size_t>(leftToRight ? e : 7 - e)]);
                    EXPECT_EQ(counted, width);
                }
                ++checked;
            }
        }
        EXPECT_GT(checked, 0);
    }
}

TEST(Pdf417FastSample, RefusesWhatIsNoCodeword)
{
    const VTRef<VTMatrix> image = symbolImage("-b 55 --cols=4 --secure=2", "REFUSALS", 2, "");
    ASSERT_TRUE(image);
    const VTMatrix& img = *image;
    const int row = img.rows() / 2;
    KJQ_PDF417_ModuleSampler sampler(nullptr);
    sampler.moduleWidth = 2.0f;
    // The quiet zone has no bar to start with, the start pattern is no
    // symbol character, and a sample past either edge is outside.
    int left = 0;
    while (left < img.cols() && img.GetMat().at<std::uint8_t>(row, left) == 0)
        ++left;
    ASSERT_LT(left, img.cols());
    EXPECT_FALSE(fastSample(sampler, img, true, 0, row, 34).read);
    EXPECT_FALSE(fastSample(sampler, img, true, left, row, 34).read);
    EXPECT_FALSE(fastSample(sampler, img, true, img.cols() - 33, row, 34).read);
    EXPECT_FALSE(fastSample(sampler, img, false, 31, row, 34).read);
    EXPECT_FALSE(fastSample(sampler, img, true, left + 34, -1, 34).read);
    EXPECT_FALSE(fastSample(sampler, img, true, left + 34, img.rows(), 34).read);
}

}  // namespace
