// The deblur decode's upright cut made a band at a time: a zint symbol,
// blurred and turned by ImageMagick, cut through a skewed zone at the
// deblur scales; each band, and the whole cut made a few rows at a time,
// must hold the rows the whole cut has there, in pixels of its own.
#include <gtest/gtest.h>

#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "decode/DeblurBandCut.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class DeblurBandCutTest : public symboltools::ScratchDirTest {
protected:
    cv::Mat TurnedSymbol()
    {
        const std::string raw = m_dir + "/raw.png";
        const std::string out = m_dir + "/turned.png";
        symboltools::run("zint -b 20 --notext --scale=1 -o " + symboltools::shellQuote(raw) + " -d " +
                         symboltools::shellQuote("BAND-0815"));
        bool ok = false;
        symboltools::run("convert " + symboltools::shellQuote(raw) +
                             " -colorspace Gray -bordercolor white -border 30 -blur 0x1.2 -background white"
                             " -rotate 7 -depth 8 " + symboltools::shellQuote(out),
                         &ok);
        return ok ? cv::imread(out, cv::IMREAD_GRAYSCALE) : cv::Mat();
    }
};

struct BandCase {
    int top;
    int height;
    bool equalize;
};

TEST_F(DeblurBandCutTest, BandsHoldTheWholeCutsRows)
{
    const cv::Mat grey = TurnedSymbol();
    ASSERT_FALSE(grey.empty());
    VTMatrix image(grey);
    // A skewed quad inside the page, cut upright at the deblur decode's
    // scales (a module of about 1 px brought to 2 and 4 px).
    const cv::Point2f quad[4] = {{20.0f, 26.0f},
                                 {static_cast<float>(grey.cols) - 24.0f, 31.0f},
                                 {static_cast<float>(grey.cols) - 21.0f, static_cast<float>(grey.rows) - 20.0f},
                                 {23.0f, static_cast<float>(grey.rows) - 29.0f}};
    for (const double scale : {2.0, 4.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const int cols = static_cast<int>(grey.cols * scale), rows = static_cast<int>(grey.rows * scale);
        const cv::Point2f upright[4] = {{6.0f, 6.0f},
                                        {static_cast<float>(cols) - 7.0f, 6.0f},
                                        {static_cast<float>(cols) - 7.0f, static_cast<float>(rows) - 7.0f},
                                        {6.0f, static_cast<float>(rows) - 7.0f}};
        const cv::Mat forward = cv::getPerspectiveTransform(quad, upright);
        DeblurBandCut whole(&image, forward, cols, rows);
        ASSERT_NE(whole.Whole(), nullptr);
        const cv::Mat& all = whole.Whole()->GetMat();
        ASSERT_EQ(all.rows, rows);
        ASSERT_EQ(all.cols, cols);
        const cv::Mat before = all.clone();
        const BandCase kCases[] = {
            {rows / 2 - 15, 30, false},  // the first band of a tall cut
            {rows / 2 - 25, 50, true},   // the equalised band
            {0, 20, false},              // the upper strip's end
            {rows - 20, 20, false},      // the lower strip's end
            {rows - 12, 40, false},      // past the last row: clipped
            {0, rows, false},            // the whole of a low cut
        };
        for (const BandCase& c : kCases) {
            SCOPED_TRACE("rows " + std::to_string(c.top) + " + " + std::to_string(c.height) +
                         (c.equalize ? " equalised" : ""));
            DeblurBandCut bands(&image, forward, cols, rows);
            const VTRef<VTMatrix> band = bands.Band(c.top, c.height, c.equalize);
            const VTRef<VTMatrix> fromWhole = whole.Band(c.top, c.height, c.equalize);
            ASSERT_TRUE(band);
            ASSERT_TRUE(fromWhole);
            const int height = std::min(c.height, rows - c.top);
            cv::Mat expected = all.rowRange(c.top, c.top + height).clone();
            if (c.equalize)
                cv::equalizeHist(expected.clone(), expected);
            ASSERT_EQ(band->rows(), height);
            ASSERT_EQ(band->cols(), cols);
            EXPECT_EQ(cv::norm(band->GetMat(), expected, cv::NORM_INF), 0.0);
            EXPECT_EQ(cv::norm(fromWhole->GetMat(), expected, cv::NORM_INF), 0.0);
            // A band is the caller's to change: the cut it came from keeps its rows.
            cv::bitwise_not(band->GetMat(), band->GetMat());
            cv::bitwise_not(fromWhole->GetMat(), fromWhole->GetMat());
            EXPECT_EQ(cv::norm(all, before, cv::NORM_INF), 0.0);
            EXPECT_EQ(cv::norm(bands.Whole()->GetMat(), before, cv::NORM_INF), 0.0);
        }
        DeblurBandCut none(&image, forward, cols, rows);
        EXPECT_FALSE(none.Band(rows, 10, false));

        // The whole cut made a few rows at a time, as a band or the whole
        // asks for them: each row the one the whole warp has.
        DeblurBandCut lazy(&image, forward, cols, rows);
        const int step = 3;
        ASSERT_NE(lazy.WholeRows(step), nullptr);
        const cv::Mat sampled = lazy.WholeRows(step)->GetMat().clone();
        for (int y = 0; y < rows; y += step)
            ASSERT_EQ(cv::norm(sampled.row(y), all.row(y), cv::NORM_INF), 0.0) << "row " << y;
        const int top = rows / 2 - 8;
        const VTRef<VTMatrix> narrow = lazy.Band(top, 20, false);
        ASSERT_TRUE(narrow);
        EXPECT_EQ(cv::norm(narrow->GetMat(), all.rowRange(top, top + 20), cv::NORM_INF), 0.0);
        EXPECT_EQ(cv::norm(lazy.Whole()->GetMat(), all, cv::NORM_INF), 0.0);
    }
}

}  // namespace
