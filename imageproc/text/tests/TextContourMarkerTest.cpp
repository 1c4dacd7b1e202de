#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "falvex/ContourSizeStatistics.h"
#include "falvex/VTTextContourMarker.h"

using namespace veltrosan;

namespace {

// count filled 10x20 glyph boxes; the first one has a hole holding a dot.
VTRef<ContourptsAndHierarchySet> Glyphs(int count)
{
    cv::Mat img(800, 800, CV_8UC1, cv::Scalar(0));
    for (int g = 0; g < count; ++g)
        cv::rectangle(img, cv::Rect(10 + (g % 25) * 30, 10 + (g / 25) * 40, 10, 20), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(12, 14, 6, 12), cv::Scalar(0), cv::FILLED);
    img.at<unsigned char>(20, 15) = 255;
    VTRef<VTMatrix> image(new VTMatrix(img));
    return VTRef<ContourptsAndHierarchySet>(new ContourptsAndHierarchySet(image.get()));
}

ContourInfo Box(int w, int h)
{
    ContourInfo info;
    info.boundBox = VTRect_<int>(0, 0, w, h);
    return info;
}

}  // namespace

// Below 128 candidates nothing is marked; at 128 identical glyphs all are,
// with the direct children of a marked glyph but not its grandchildren.
TEST(TextContourMarker, MarksDominantSizesFromOneHundredTwentyEight)
{
    for (int count : {127, 128}) {
        SCOPED_TRACE(count);
        VTRef<ContourptsAndHierarchySet> set = Glyphs(count);
        VTTextContourMarker marker(0);
        marker.MarkSuspectTextContours(set, 1);
        auto& infos = set->GetContourInfoSet();
        auto& hierarchy = set->GetContourHierarchySet();
        int marked = 0;
        for (size_t i = 0; i < infos.size(); ++i) {
            if (hierarchy[i][3] < 0)
                marked += infos[i].suspectTextMark ? 1 : 0;
            else if (hierarchy[hierarchy[i][3]][3] < 0)
                EXPECT_EQ(infos[i].suspectTextMark, count == 128) << "child";
            else
                EXPECT_FALSE(infos[i].suspectTextMark) << "grandchild";
        }
        EXPECT_EQ(marked, count == 128 ? 128 : 0);
    }
}

TEST(ContourSizeStatistics, PeaksOfHighRuns)
{
    int atStart[] = {9, 8, 1, 0, 0, 0};
    int dst[6];
    std::vector<int> peaks;
    StatisticPeakValues(atStart, dst, 6, peaks, 0);
    EXPECT_TRUE(peaks.empty());  // the only high run peaks at index 0

    int zeros[5] = {0, 0, 0, 0, 0};
    int peak = 77;
    StatisticPeakValue(zeros, dst, 5, peak, 1);
    EXPECT_EQ(peak, 77);
    int ramp[5] = {1, 2, 3, 4, 5};
    StatisticPeakValue(ramp, dst, 5, peak, 1);
    EXPECT_EQ(peak, 4);  // sums 5, 6, 9, 12, 13

    // The peak is the size itself: a lone spike smoothed with radius 2 is a
    // plateau of five equal sums, and a small cluster beside a large one
    // pulls the highest sum away from the large one.
    struct Case {
        std::vector<int> hist;
        int peak;
    } cases[] = {{{0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0}, 7}, {{0, 0, 0, 0, 0, 115, 0, 0, 0, 4, 0, 0}, 5}};
    for (Case& c : cases) {
        std::vector<int> smoothed(c.hist.size());
        StatisticPeakValue(c.hist.data(), smoothed.data(), 12, peak, 2);
        EXPECT_EQ(peak, c.peak);
        peaks.clear();
        StatisticPeakValues(c.hist.data(), smoothed.data(), 12, peaks, 2);
        EXPECT_EQ(peaks, std::vector<int>{c.peak});
    }
}

// Uniformity codes for band shares F_W and F_H.
TEST(ContourSizeStatistics, CountAllContourCodes)
{
    struct Case {
        int widthsIn, heightsIn;  // of 20 contours, in the bands of widths 10 and heights 20
        bool preferBoth;
        int code;
    } cases[] = {{14, 13, true, 3}, {14, 13, false, 3}, {18, 14, false, 1}, {10, 18, false, 2}, {8, 8, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.widthsIn) + "/" + std::to_string(c.heightsIn));
        std::vector<ContourInfo> records;
        std::vector<int> ids;
        for (int k = 0; k < 20; ++k) {
            records.push_back(Box(k < c.widthsIn ? 10 : 40, k < c.heightsIn ? 20 : 55));
            ids.push_back(k);
        }
        records.push_back(Box(500, 500));  // outside the range: counts only in N
        ids.push_back(20);
        int wp = 0, hp = 0;
        // N is 21: shares 14/21 = 0.67 and 13/21 = 0.62; with 8 in the small
        // bands the larger sizes win with 12/21 = 0.57 each, both above 0.5.
        EXPECT_EQ(CountAllContour(records, ids, wp, hp, 60, 0, true, c.preferBoth), c.code);
        EXPECT_EQ(wp, c.widthsIn >= 10 ? 10 : 40);  // on equal shares the first peak
    }
    std::vector<ContourInfo> none;
    int wp = -1, hp = -1;
    EXPECT_EQ(CountAllContour(none, {}, wp, hp, 60, 2, true, true), 0);
    EXPECT_EQ(wp, -1);
}
