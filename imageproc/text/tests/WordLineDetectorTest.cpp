/*
 * Draws small binary images, either a page of text with a barcode or filled and outlined
 * rectangles, and checks which contours the word and line detectors keep. Each test wraps a bitmap
 * as a contour image, runs a detector on it and reads back indices into that image's contour
 * records. Those indices mean nothing for another image. Expected counts follow from the number of
 * shapes drawn, so moving or adding a shape changes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "TextPage.h"
#include "falvex/VTTextDetection_Line.h"

using namespace veltrosan;

namespace {

VTRef<VTContourImg> ContourImage(const cv::Mat& binary)
{
    return VTRef<VTContourImg>(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(binary))));
}

// Index of the outer contour whose box is the given rectangle within 2 px
// (a drawn outline is thicker than one pixel), -1 if none.
int ContourWithBox(VTContourImg* img, const cv::Rect& r)
{
    std::vector<ContourInfo>& records = img->GetContourInfoSet();
    for (size_t i = 0; i < records.size(); ++i) {
        const VTRect_<int>& b = records[i].boundBox;
        // A drawn outline yields a contour on its outside and one around its hole with nearly the
        // same box. The even level picks the outside one, which the 2 px tolerance alone could
        // not.
        if (records[i].levelIdx % 2 == 0 && std::abs(b.x - r.x) <= 2 && std::abs(b.y - r.y) <= 2 &&
            std::abs(b.width - r.width) <= 2 && std::abs(b.height - r.height) <= 2)
            return static_cast<int>(i);
    }
    return -1;
}

bool Contains(const std::vector<int>& list, int id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Text beside a Code 128 symbol: the text is found, the bars are not.
TEST(WordLineDetector, TextWithoutTheBarsOfABarcode)
{
    const contour_test::TextPage page =
        contour_test::MakeTextPage("DejaVu-Sans", 28, 0, "SEVEN BOXES OF 42 RED APPLES\\nWAIT FOR THE NEXT TRAIN");
    ASSERT_FALSE(page.binary.empty());
    VTRef<VTContourImg> img = ContourImage(page.binary);
    VTTextZoneExtractParam param;
    param.detectionLevel = 5;
    VTTextDetection_Line line(img, &param);
    line.ExtractAllRowRects();
    const std::vector<int>& text = line.GetTextContourIdxSet();
    // The two lines hold 23 + 19 = 42 letters and digits, so the bounds allow seven lost or eight
    // extra contours.
    EXPECT_GE(text.size(), 35u);
    EXPECT_LE(text.size(), 50u);
    std::vector<ContourInfo>& records = img->GetContourInfoSet();
    for (int id : text) {
        const VTRect_<int>& b = records[static_cast<size_t>(id)].boundBox;
        EXPECT_LT(b.y, 480) << "a bar of the symbol at " << b.x << "," << b.y;  // the symbol sits at the bottom
        EXPECT_LE(b.height, page.capHeight + 2);
    }
    EXPECT_EQ(img->GetErrorCode(), 0);
}

TEST(WordLineDetector, HeightRangeAndTimeOut)
{
    cv::Mat bin = cv::Mat::zeros(200, 400, CV_8U);
    // Six boxes 20 high and, below, four boxes 50 high, all with gaps so that no two merge into
    // one contour.
    for (int k = 0; k < 6; ++k)
        cv::rectangle(bin, cv::Rect(20 + k * 30, 20, 14, 20), 255, cv::FILLED);
    for (int k = 0; k < 4; ++k)
        cv::rectangle(bin, cv::Rect(20 + k * 60, 100, 30, 50), 255, cv::FILLED);
    VTRef<VTContourImg> img = ContourImage(bin);
    VTTextDetection_Word word(img, nullptr);
    // Height 20 lies within 10 to 30 and height 50 does not, which leaves six.
    int range[2] = {10, 30};
    std::vector<int> out;
    word.ClassifyCharContours(range, 9, out);
    EXPECT_EQ(out.size(), 6u);
    int open[2] = {-1, 30};  // one bound below 1: no range
    word.ClassifyCharContours(open, 9, out);
    // All 6 + 4 boxes count now. The result is 10 and not 16, so the call must replace what the
    // first one left in the list.
    EXPECT_EQ(out.size(), 10u);

    // The same drawing gave ten contours above, so an empty list here can only come from the time
    // limit of 0.
    VTRef<VTContourImg> late = ContourImage(bin);
    late->SetTimeOutVal(0);
    VTTextDetection_Word timed(late, nullptr);
    std::vector<int> none;
    timed.ClassifyCharContours(open, 9, none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(late->GetErrorCode(), -10026);
}

TEST(WordLineDetector, FramesAroundTextAreRemoved)
{
    cv::Mat bin = cv::Mat::zeros(300, 600, CV_8U);
    const cv::Rect row(20, 20, 200, 60), scattered(300, 20, 200, 200);
    cv::rectangle(bin, row, 255, 2);
    cv::rectangle(bin, scattered, 255, 2);
    // The boxes in the first frame share y 35, while those in the second step down through 40, 90
    // and 140. Only the first frame surrounds something like a line of text.
    for (int k = 0; k < 3; ++k) {
        cv::rectangle(bin, cv::Rect(40 + k * 40, 35, 20, 30), 255, cv::FILLED);
        cv::rectangle(bin, cv::Rect(320 + k * 50, 40 + k * 50, 20, 30), 255, cv::FILLED);
    }
    VTRef<VTContourImg> img = ContourImage(bin);
    VTTextDetection_Word word(img, nullptr);
    int range[2] = {-1, -1};
    std::vector<int> list;
    word.ClassifyCharContours(range, 9, list);
    const int rowFrame = ContourWithBox(img.get(), row), scatteredFrame = ContourWithBox(img.get(), scattered);
    ASSERT_GE(rowFrame, 0);
    ASSERT_GE(scatteredFrame, 0);
    ASSERT_TRUE(Contains(list, rowFrame));
    ASSERT_TRUE(Contains(list, scatteredFrame));
    word.FilterNestContours(list);
    EXPECT_FALSE(Contains(list, rowFrame));
    EXPECT_TRUE(Contains(list, scatteredFrame));
    // Six filled boxes and the scattered frame; no contour of a frame's hole may remain either.
    EXPECT_EQ(list.size(), 7u);

    // The same scattered frame spanning most of the image goes.
    cv::Mat wide = cv::Mat::zeros(300, 600, CV_8U);
    // The boxes step down by the same 50 px as before and the frame is again 200 high, but it
    // covers 500 of 600 columns instead of 200.
    const cv::Rect span(20, 20, 500, 200);
    cv::rectangle(wide, span, 255, 2);
    for (int k = 0; k < 3; ++k)
        cv::rectangle(wide, cv::Rect(60 + k * 120, 40 + k * 50, 20, 30), 255, cv::FILLED);
    VTRef<VTContourImg> wideImg = ContourImage(wide);
    VTTextDetection_Word wideWord(wideImg, nullptr);
    std::vector<int> wideList;
    wideWord.ClassifyCharContours(range, 9, wideList);
    const int spanFrame = ContourWithBox(wideImg.get(), span);
    ASSERT_TRUE(Contains(wideList, spanFrame));
    wideWord.FilterNestContours(wideList);
    EXPECT_FALSE(Contains(wideList, spanFrame));
    EXPECT_EQ(wideList.size(), 3u);

    std::vector<VTRect_<int>> ys = {{0, 10, 1, 1}, {0, 12, 1, 1}, {0, 14, 1, 1}};
    // The mean is 12, so the squares are 4 + 0 + 4 and are divided by 3, not by 2. An empty list
    // gives 0 instead of a division by zero.
    EXPECT_NEAR(CalcRectVarianceY(ys), 8.0 / 3.0, 1e-9);
    EXPECT_EQ(CalcRectVarianceY({}), 0.0);
}

// Many candidates of one size: an odd one out is dropped, but only from 128 on.
TEST(WordLineDetector, SizePeakFilterNeedsManyContours)
{
    // With the odd square the totals are 127 and 128, one on each side of the threshold.
    for (int squares : {126, 127}) {
        cv::Mat bin = cv::Mat::zeros(600, 800, CV_8U);
        for (int k = 0; k < squares; ++k)
            cv::rectangle(bin, cv::Rect(10 + (k % 25) * 30, 10 + (k / 25) * 30, 12, 12), 255, cv::FILLED);
        const cv::Rect odd(300, 400, 40, 40);
        cv::rectangle(bin, odd, 255, cv::FILLED);
        VTRef<VTContourImg> img = ContourImage(bin);
        VTTextZoneExtractParam param;
        param.detectionLevel = 7;
        VTTextDetection_Word word(img, &param);
        word.JustMarkSuspectTextContours();
        const int oddId = ContourWithBox(img.get(), odd);
        ASSERT_GE(oddId, 0);
        EXPECT_EQ(Contains(word.GetTextContourIdxSet(), oddId), squares + 1 < 128) << squares;
        // Both rounds expect 127 entries, 126 + 1 and 127 + 0, so the size alone could not show
        // whether the odd square was dropped.
        EXPECT_EQ(word.GetTextContourIdxSet().size(), static_cast<size_t>(squares) + (squares + 1 < 128 ? 1 : 0));
    }
}

}  // namespace
