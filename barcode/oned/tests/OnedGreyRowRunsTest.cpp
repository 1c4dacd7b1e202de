// A binary row's runs measured again on the grey image they were thresholded
// from: edges a local binarisation moved go back, whichever way the row is
// read and whether the binary image lies on the grey one or is mapped there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "falvex/VTTransform.h"
#include "oned/GreyRowsAlongBinary.h"
#include "oned/OnedGreyRowRuns.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

namespace {

constexpr int kMargin = 20;
constexpr int kModule = 3;

// UPC-E 09572833: guard, six digits of the L and G sets, end guard.
const std::vector<int> kUpcE = {1, 1, 1, 2, 1, 1, 3, 1, 3, 2, 1, 1, 3, 1, 2, 2, 1,
                                2, 2, 1, 2, 1, 3, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1};

// Five rows of the symbol at scale pixels a module unit between white
// margins, blurred by 0.8 module unit.
cv::Mat BlurredRows(int scale)
{
    const int module = kModule * scale;
    const int width = 2 * kMargin * scale + module * std::accumulate(kUpcE.begin(), kUpcE.end(), 0);
    cv::Mat rows(5, width, CV_8UC1, cv::Scalar(255));
    int x = kMargin * scale;
    for (size_t i = 0; i < kUpcE.size(); ++i) {
        const int w = module * kUpcE[i];
        if (i % 2 == 0)
            rows.colRange(x, x + w).setTo(0);
        x += w;
    }
    cv::GaussianBlur(rows, rows, cv::Size(0, 0), 0.8 * scale);
    return rows;
}

// The runs of row y, widths from the left, as the row decoder cuts them
// reading rightwards or leftwards; the first run from the left a space
// unless barFirst.
std::vector<SegmentInfo> RowRuns(const std::vector<int>& widths, int y, bool rightwards, bool barFirst = false)
{
    const int n = static_cast<int>(widths.size());
    const int last = std::accumulate(widths.begin(), widths.end(), 0) - 1;
    std::vector<SegmentInfo> runs;
    int left = 0;
    for (int k = 0; k < n; ++k) {
        SegmentInfo run;
        run.length = widths[static_cast<size_t>(k)];
        const int right = left + run.length - 1;
        run.startPosition = rightwards ? left : last - right;
        run.endPosition = run.startPosition + run.length - 1;
        run.startPixel = VTPoint_<int>(rightwards ? left : right, y);
        run.endPixel = VTPoint_<int>(rightwards ? right : left, y);
        run.color = (k % 2 == 0) == barFirst ? 255 : 0;
        runs.push_back(run);
        left = right + 1;
    }
    if (!rightwards)
        std::reverse(runs.begin(), runs.end());
    for (size_t i = 0; i < runs.size(); ++i)
        runs[i].index = static_cast<int>(i);
    return runs;
}

// The widths from the left of runs that tile one row from position 0.
std::vector<int> WidthsFromLeft(const std::vector<SegmentInfo>& runs, int y)
{
    std::vector<int> widths;
    int next = 0;
    for (const SegmentInfo& run : runs) {
        EXPECT_EQ(next, run.startPosition);
        EXPECT_EQ(run.startPosition + run.length - 1, run.endPosition);
        EXPECT_EQ(y, run.startPixel.y);
        next += run.length;
        widths.push_back(run.length);
    }
    if (!runs.empty() && runs.front().startPixel.x > runs.back().startPixel.x)
        std::reverse(widths.begin(), widths.end());
    return widths;
}

TEST(OnedGreyRowRuns, EdgesTheBinarisationMovedGoBack)
{
    const struct {
        const char* name;
        bool rightwards;
        int scale;  // binary pixels a grey pixel
    } cases[] = {
        {"rightwards", true, 1},
        {"leftwards", false, 1},
        {"binary image twice the grey one", true, 2},
        {"leftwards, twice the grey one", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VTMatrix gray(BlurredRows(1));
        const int cols = gray.cols() * c.scale;
        // The true runs, quiet zones included, at the binary image's scale.
        std::vector<int> truth{kMargin * c.scale};
        for (int m : kUpcE)
            truth.push_back(m * kModule * c.scale);
        truth.push_back(cols - std::accumulate(truth.begin(), truth.end(), 0));
        // As a local threshold cut them: the first bar one pixel early, a
        // narrow space beside wide bars two pixels wider.
        std::vector<int> cut = truth;
        cut[0] -= 1;
        cut[1] += 1;
        cut[7] -= 1;
        cut[8] += 2;
        cut[9] -= 1;
        ASSERT_EQ(cols, std::accumulate(cut.begin(), cut.end(), 0));

        VTRef<VTMatrix> toGray = VTTransform::GetIdentityMatrix();
        VTTransform::AddScaleTimeToOperateMat(toGray.get(), 1.0 / c.scale, 1.0 / c.scale);
        std::vector<SegmentInfo> runs = RowRuns(cut, 2 * c.scale, c.rightwards);
        ASSERT_TRUE(MeasureRowRunsOnGrey(gray, c.scale == 1 ? nullptr : toGray.get(), cols, runs));
        const std::vector<int> measured = WidthsFromLeft(runs, 2 * c.scale);
        ASSERT_EQ(truth.size(), measured.size());
        // Sampled between the grey pixels, a mapped edge may land one pixel off.
        const int slack = c.scale - 1;
        for (size_t k = 0; k < truth.size(); ++k)
            EXPECT_LE(std::abs(truth[k] - measured[k]), slack) << "run " << k;
    }
}

TEST(OnedGreyRowRuns, RowsItCannotMeasureAreLeftAsTheyWere)
{
    const VTMatrix gray(BlurredRows(1));
    std::vector<int> upc{kMargin};
    for (int m : kUpcE)
        upc.push_back(m * kModule);
    upc.push_back(gray.cols() - std::accumulate(upc.begin(), upc.end(), 0));
    std::vector<int> barFirst(upc.begin() + 1, upc.end());
    barFirst.back() += upc.front();
    std::vector<int> barLast(upc.begin(), upc.end() - 1);
    barLast.front() += upc.back();
    VTRef<VTMatrix> away = VTTransform::GetIdentityMatrix();
    VTTransform::AddScaleTimeToOperateMat(away.get(), 3.0, 3.0);
    const struct {
        const char* name;
        std::vector<int> widths;
        bool barFirst;
        int y;
        const VTMatrix* toGray;
        int cols;
        bool rightwards;
    } cases[] = {
        {"no quiet zone before the first bar", barFirst, true, 2, nullptr, gray.cols(), true},
        {"no quiet zone before the first bar, read leftwards", barFirst, true, 2, nullptr, gray.cols(), false},
        {"no quiet zone after the last bar", barLast, false, 2, nullptr, gray.cols(), true},
        {"no quiet zone after the last bar, read leftwards", barLast, false, 2, nullptr, gray.cols(), false},
        {"a row beyond the grey image", upc, false, 7, nullptr, gray.cols(), true},
        {"a binary image of another size", upc, false, 2, nullptr, gray.cols() + 1, true},
        {"mapped outside the grey image", upc, false, 2, away.get(), gray.cols(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SegmentInfo> runs = RowRuns(c.widths, c.y, c.rightwards, c.barFirst);
        const std::vector<SegmentInfo> before = runs;
        EXPECT_FALSE(MeasureRowRunsOnGrey(gray, c.toGray, c.cols, runs));
        ASSERT_EQ(before.size(), runs.size());
        for (size_t k = 0; k < runs.size(); ++k) {
            EXPECT_EQ(before[k].length, runs[k].length);
            EXPECT_EQ(before[k].startPixel.x, runs[k].startPixel.x);
        }
    }
}

// Rows mapped once and kept give every later row of the same images the runs
// a fresh mapping gives; another transform or binary width is mapped anew.
TEST(OnedGreyRowRuns, KeptGreyRowsMeasureAsFreshOnes)
{
    const VTMatrix gray(BlurredRows(1));
    const auto scaled = [](double s) {
        VTRef<VTMatrix> t = VTTransform::GetIdentityMatrix();
        VTTransform::AddScaleTimeToOperateMat(t.get(), 1.0 / s, 1.0 / s);
        return t;
    };
    const VTRef<VTMatrix> twice = scaled(2.0), thrice = scaled(3.0), away = scaled(1.0 / 3.0);
    const struct {
        const char* name;
        const VTMatrix* toGray;
        int scale;  // binary pixels a grey pixel
        int y;
        bool rightwards;
        bool measured;
    } steps[] = {
        {"first row", twice.get(), 2, 4, true, true},
        {"the same row read leftwards", twice.get(), 2, 4, false, true},
        {"another row", twice.get(), 2, 7, true, true},
        {"the first row again", twice.get(), 2, 4, true, true},
        {"a wider binary image", thrice.get(), 3, 4, true, true},
        {"mapped outside the grey image", away.get(), 2, 4, true, false},
        {"back to the first transform", twice.get(), 2, 4, false, true},
    };
    GreyRowsAlongBinary kept;
    for (const auto& c : steps) {
        SCOPED_TRACE(c.name);
        const int cols = gray.cols() * c.scale;
        // Runs cut a pixel off the true edges, so that measuring moves them.
        std::vector<int> cut{kMargin * c.scale - 1};
        for (int m : kUpcE)
            cut.push_back(m * kModule * c.scale);
        cut[1] += 1;
        cut.push_back(cols - std::accumulate(cut.begin(), cut.end(), 0));
        std::vector<SegmentInfo> fresh = RowRuns(cut, c.y, c.rightwards);
        std::vector<SegmentInfo> reused = fresh;
        EXPECT_EQ(c.measured, MeasureRowRunsOnGrey(gray, c.toGray, cols, fresh));
        EXPECT_EQ(c.measured, MeasureRowRunsOnGrey(gray, c.toGray, cols, reused, &kept));
        ASSERT_EQ(fresh.size(), reused.size());
        for (size_t k = 0; k < fresh.size(); ++k) {
            EXPECT_EQ(fresh[k].length, reused[k].length) << "run " << k;
            EXPECT_EQ(fresh[k].startPosition, reused[k].startPosition) << "run " << k;
            EXPECT_EQ(fresh[k].startPixel.x, reused[k].startPixel.x) << "run " << k;
            EXPECT_EQ(fresh[k].endPixel.x, reused[k].endPixel.x) << "run " << k;
        }
    }
}

// A row measured once is not taken as measured when measured again: its
// grey pixels may have changed in place since, the same runs then crossing
// edges a pixel further on, as a fresh image of those pixels shows them.
TEST(OnedGreyRowRuns, GreyChangedInPlaceMeasuresAfresh)
{
    for (const bool rightwards : {true, false}) {
        SCOPED_TRACE(rightwards ? "rightwards" : "leftwards");
        VTMatrix gray(BlurredRows(1));
        const int cols = gray.cols();
        std::vector<int> cut{kMargin - 1};
        for (int m : kUpcE)
            cut.push_back(m * kModule);
        cut[1] += 1;
        cut.push_back(cols - std::accumulate(cut.begin(), cut.end(), 0));
        const std::vector<SegmentInfo> asCut = RowRuns(cut, 2, rightwards);

        std::vector<SegmentInfo> before = asCut;
        ASSERT_TRUE(MeasureRowRunsOnGrey(gray, nullptr, cols, before));
        // The symbol moved a pixel to the right, in the same buffer.
        cv::Mat moved(gray.rows(), cols, CV_8UC1, cv::Scalar(255));
        gray.GetMat().colRange(0, cols - 1).copyTo(moved.colRange(1, cols));
        const unsigned char* const buffer = gray.GetMat().data;
        cv::Mat inPlace = gray.GetMat();
        moved.copyTo(inPlace);
        ASSERT_EQ(buffer, gray.GetMat().data);
        std::vector<SegmentInfo> after = asCut;
        ASSERT_TRUE(MeasureRowRunsOnGrey(gray, nullptr, cols, after));
        const VTMatrix fresh(moved.clone());
        std::vector<SegmentInfo> expected = asCut;
        ASSERT_TRUE(MeasureRowRunsOnGrey(fresh, nullptr, cols, expected));

        EXPECT_NE(WidthsFromLeft(before, 2), WidthsFromLeft(expected, 2));
        ASSERT_EQ(expected.size(), after.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(expected[k].length, after[k].length) << "run " << k;
            EXPECT_EQ(expected[k].startPixel.x, after[k].startPixel.x) << "run " << k;
            EXPECT_EQ(expected[k].endPixel.x, after[k].endPixel.x) << "run " << k;
        }
    }
}

// Another row set's mapping of a row is taken only while the grey pixels
// the row was sampled from are as they were: changed in place, in the same
// buffer, the row is mapped afresh, as a fresh image of those pixels maps it.
TEST(OnedGreyRowRuns, GreyRowsOfAnotherRowSetFollowTheGreyPixels)
{
    VTRef<VTMatrix> twice = VTTransform::GetIdentityMatrix();
    VTTransform::AddScaleTimeToOperateMat(twice.get(), 0.5, 0.5);
    // Binary row 4 samples between grey rows 1 and 2.
    constexpr int kRow = 4;
    const struct {
        const char* name;
        void (*change)(cv::Mat& grey);
    } cases[] = {
        {"the symbol moved a pixel",
         [](cv::Mat& grey) {
             cv::Mat moved(grey.size(), CV_8UC1, cv::Scalar(255));
             grey.colRange(0, grey.cols - 1).copyTo(moved.colRange(1, grey.cols));
             moved.copyTo(grey);
         }},
        {"one pixel of the lower grey row sampled",
         [](cv::Mat& grey) { grey.at<unsigned char>(2, kMargin + 1) ^= 0x80; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VTMatrix gray(BlurredRows(1));
        const int cols = 2 * gray.cols();
        GreyRowsAlongBinary first;
        const VTMatrix* mapped = first.Row(gray.GetMat(), *twice, cols, kRow);
        ASSERT_NE(nullptr, mapped);
        const cv::Mat before = mapped->GetMat().clone();

        const unsigned char* const buffer = gray.GetMat().data;
        c.change(gray.GetMat());
        ASSERT_EQ(buffer, gray.GetMat().data);
        GreyRowsAlongBinary second;
        const VTMatrix* again = second.Row(gray.GetMat(), *twice, cols, kRow);
        ASSERT_NE(nullptr, again);
        GreyRowsAlongBinary fresh;
        const cv::Mat copy = gray.GetMat().clone();
        const VTMatrix* expected = fresh.Row(copy, *twice, cols, kRow);
        ASSERT_NE(nullptr, expected);

        EXPECT_GT(cv::norm(before, expected->GetMat(), cv::NORM_INF), 0.0);
        EXPECT_EQ(0.0, cv::norm(again->GetMat(), expected->GetMat(), cv::NORM_INF));
    }
}

}  // namespace
