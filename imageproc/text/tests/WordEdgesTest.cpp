/*
 * Tests the steps that find the mean line and base line of a text row. Rectangles sorted from left
 * to right are split into words at wide gaps, then each gets a class and a top and bottom point,
 * and two curves are fitted through the points. Class 4 is unclassified, 1 a short letter, 0 a
 * tall letter standing on the base line and 2 a descender hanging from the mean line. The word
 * entries point at the caller's rectangles, which must therefore outlive them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/VTTextDetection.h"
#include "testsupport/TempDir.h"

using namespace veltrosan;

namespace {

using Words = std::vector<std::vector<RectTopBottomEdgeStruct>>;

// The pointers hold only while the vector is not resized, so callers fill it completely first.
std::vector<VTRect_<int>*> Pointers(std::vector<VTRect_<int>>& rects)
{
    std::vector<VTRect_<int>*> out;
    for (VTRect_<int>& r : rects)
        out.push_back(&r);
    return out;
}

VTRef<VT_PolynomialCurve> Flat(int y)
{
    return MakeRef<VT_PolynomialCurve>(std::vector<VTPoint_<int>>{{0, y}, {400, y}, {800, y}}, 1);
}

TEST(WordEdges, SegmentRectsByWords)
{
    // The gap from 8 to 20 is 12, above the limit of 10, and starts a new word; the gap from 28 to
    // 29 is 1 and does not.
    std::vector<VTRect_<int>> rects = {{0, 0, 8, 10}, {20, 0, 8, 10}, {29, 0, 8, 10}};
    std::vector<VTRect_<int>*> ptrs = Pointers(rects);
    Words words;
    VTTextDetection::SegmentRectsByWords(ptrs, words, 10);
    ASSERT_EQ(words.size(), 2u);
    ASSERT_EQ(words[0].size(), 1u);
    ASSERT_EQ(words[1].size(), 2u);
    EXPECT_EQ(words[1][0].rect, &rects[1]);
    EXPECT_EQ(words[1][1].rect, &rects[2]);
    for (const auto& word : words)
        for (const RectTopBottomEdgeStruct& e : word) {
            EXPECT_EQ(e.topValid, 0);
            EXPECT_EQ(e.bottomValid, 0);
            EXPECT_EQ(e.edgeClass, 4);
            EXPECT_EQ(e.auxValue, INT_MIN);
        }
    std::vector<VTRect_<int>*> none;
    VTTextDetection::SegmentRectsByWords(none, words, 10);
    // An empty input leaves the earlier words in place instead of clearing them.
    EXPECT_EQ(words.size(), 2u);
}

TEST(WordEdges, SupplementEdgePoints)
{
    VTRect_<int> a(5, 5, 10, 13), b(20, 5, 10, 13), c(40, 0, 10, 18);
    std::vector<RectTopBottomEdgeStruct> word(3);
    word[0].rect = &a;
    word[1].rect = &b;
    word[2].rect = &c;
    // The first rectangle knows only its top, the second only its bottom and the third neither.
    word[0].topValid = 1;
    word[0].topPoint = VTPoint_<int>(10, 5);
    word[1].bottomValid = 1;
    word[1].bottomPoint = VTPoint_<int>(25, 17);
    VTTextDetection::SupplementEdgePointsOfWord(word, 0);
    EXPECT_EQ(word[0].bottomValid, 0);
    VTTextDetection::SupplementEdgePointsOfWord(word, -1);  // no complete rectangle to measure
    EXPECT_EQ(word[0].bottomValid, 0);
    // The argument is the distance between the edge points, one less than the height of 13: 5 + 12
    // = 17 downwards and 17 - 12 = 5 upwards.
    VTTextDetection::SupplementEdgePointsOfWord(word, 12);
    EXPECT_EQ(word[0].bottomValid, 1);
    EXPECT_EQ(word[0].bottomPoint, VTPoint_<int>(10, 17));
    EXPECT_EQ(word[1].topValid, 1);
    EXPECT_EQ(word[1].topPoint, VTPoint_<int>(25, 5));
    EXPECT_EQ(word[0].edgeClass, 4);
    // The mean height of the complete rectangles less one.
    word[2].topValid = 1;
    word[2].topPoint = VTPoint_<int>(45, 0);
    // The first two rectangles are now complete and 13 high, so the distance is 12. The third gets
    // its bottom at 0 + 12, although its own last row is 17.
    VTTextDetection::SupplementEdgePointsOfWord(word, -1);
    EXPECT_EQ(word[2].bottomPoint, VTPoint_<int>(45, 12));
}

TEST(WordEdgesFilter, WithoutReferenceHeight)
{
    // One group: short letters, both edges on the lines.
    std::vector<VTRect_<int>> rects = {{0, 10, 10, 20}, {14, 10, 10, 20}, {28, 11, 10, 20}};
    std::vector<RectTopBottomEdgeStruct> word(3);
    for (size_t i = 0; i < 3; ++i)
        word[i].rect = &rects[i];
    VTTextDetection::FilterRectEdgesOfWord(word, 0, 3, 3, 100, false);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(word[i].topValid, 1);
        EXPECT_EQ(word[i].bottomValid, 1);
        EXPECT_EQ(word[i].edgeClass, 1);
        // Points sit at half the width, on the letter's own edges: the third letter lies one pixel
        // lower and keeps 11 and 30 instead of moving to its neighbours' 10 and 29.
        EXPECT_EQ(word[i].topPoint, VTPoint_<int>(rects[i].x + 5, rects[i].y));
        EXPECT_EQ(word[i].bottomPoint, VTPoint_<int>(rects[i].x + 5, rects[i].y + 19));
    }

    // A short letter beside a tall one sharing its bottom, and one beside a
    // descender sharing its top.
    std::vector<VTRect_<int>> mixed = {{0, 10, 10, 20}, {14, 0, 10, 30}, {28, 10, 10, 20}, {42, 10, 10, 30}};
    std::vector<RectTopBottomEdgeStruct> w(4);
    for (size_t i = 0; i < 4; ++i)
        w[i].rect = &mixed[i];
    // The bottoms are 29, 29, 29 and 39 and the tops 10, 0, 10 and 10, so the second letter shares
    // only its bottom with the short ones and the fourth only its top.
    VTTextDetection::FilterRectEdgesOfWord(w, 0, 3, 3, 100, false);
    EXPECT_EQ(w[0].edgeClass, 1);
    EXPECT_EQ(w[1].edgeClass, 0);
    EXPECT_EQ(w[1].bottomValid, 1);
    EXPECT_EQ(w[2].edgeClass, 1);
    EXPECT_EQ(w[3].edgeClass, 2);
    EXPECT_EQ(w[3].topValid, 1);
    // Completed by the short letters' height: the tall letter's mean-line point.
    EXPECT_EQ(w[1].topValid, 1);
    EXPECT_EQ(w[1].topPoint, VTPoint_<int>(19, 29 - 19));
}

TEST(WordEdgesFilter, WithReferenceHeight)
{
    // Short, tall (ascender), short, descender, short at reference height 20.
    std::vector<VTRect_<int>> rects = {
        {0, 10, 10, 20}, {14, 0, 10, 30}, {28, 10, 10, 20}, {42, 10, 10, 30}, {56, 10, 10, 20}};
    std::vector<RectTopBottomEdgeStruct> word(rects.size());
    for (size_t i = 0; i < rects.size(); ++i)
        word[i].rect = &rects[i];
    VTTextDetection::FilterRectEdgesOfWord(word, 20, 3, 3, 15, false);
    EXPECT_EQ(word[0].edgeClass, 1);
    EXPECT_EQ(word[1].edgeClass, 0);  // bottom on the base line
    EXPECT_EQ(word[2].edgeClass, 1);
    EXPECT_EQ(word[3].edgeClass, 2);  // top on the mean line
    // A lone last letter whose top, not bottom, meets the letter before it
    // may be a different letter: it is passed over.
    EXPECT_EQ(word[4].edgeClass, 4);
    // Its bottom is 29 against the descender's 39; only the tops agree, at 10.
    EXPECT_EQ(word[4].topValid, 0);
    for (size_t i = 0; i < 4; ++i) {
        const RectTopBottomEdgeStruct& e = word[i];
        ASSERT_EQ(e.topValid, 1);
        ASSERT_EQ(e.bottomValid, 1);
        // This holds for the tall letter and the descender too: the missing point is set 19 from
        // the valid one, not on the rectangle's own edge at 0 or 39.
        EXPECT_EQ(e.topPoint.y, 10);
        EXPECT_EQ(e.bottomPoint.y, 29);
    }
}

TEST(WordEdgesFilter, UnclassifiableRowKeepsCurves)
{
    std::vector<VTRect_<int>> rects = {{0, 0, 10, 60}, {14, 0, 10, 60}, {28, 0, 10, 60}};
    std::vector<VTRect_<int>*> ptrs = Pointers(rects);
    Words words;
    // The gaps of 4 are below 30, so all three rectangles form words[0].
    VTTextDetection::SegmentRectsByWords(ptrs, words, 30);
    VTRef<VT_PolynomialCurve> curves[2];
    // Rectangles 60 high do not fit a letter height of 20, so no edge point is found and there is
    // nothing to fit a curve to.
    VTTextDetection::IteralFilterCharEdgeInfo(words, curves, 20, 20, 10, 1, false);
    EXPECT_FALSE(curves[0]);
    EXPECT_FALSE(curves[1]);
    // These heights are far from the rectangles at 0 to 59, and the curves are compared by
    // identity, so a new fit could not pass for the old one.
    const VTRef<VT_PolynomialCurve> upper = Flat(500), lower = Flat(520);
    VTRef<VT_PolynomialCurve> kept[2] = {upper, lower};
    VTTextDetection::IteralFilterCharEdgeInfo(words, kept, 20, 20, 10, 1, false);
    EXPECT_EQ(kept[0], upper);
    EXPECT_EQ(kept[1], lower);
    for (const RectTopBottomEdgeStruct& e : words[0])
        EXPECT_EQ(e.edgeClass, 4);
}

// A rendered line of words: the two curves run along the x-height band.
TEST(WordEdgesFilter, RenderedLineFitsMeanAndBaseLine)
{
    testsupport::TempDir dir("word_edges");
    const std::string png = dir.path() + "/line.png";
    const std::string cmd = "convert -background white -fill black -font DejaVu-Sans -pointsize 40 "
                            "label:'Hexagon moves quickly by the dock' -threshold 50% '" +
                            png + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    cv::Mat gray = cv::imread(png, cv::IMREAD_GRAYSCALE), bin, labels, stats, centroids;
    ASSERT_FALSE(gray.empty());
    cv::threshold(gray, bin, 128, 255, cv::THRESH_BINARY_INV);
    // Label 0 is the background, so the loop below starts at 1.
    const int n = cv::connectedComponentsWithStats(bin, labels, stats, centroids, 8);
    std::vector<VTRect_<int>> rects;
    for (int i = 1; i < n; ++i)
        if (stats.at<int>(i, cv::CC_STAT_AREA) > 20)  // not the dot of an i
            rects.emplace_back(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                               stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    // The labels need not run from left to right, but the split into words measures the gap to the
    // previous rectangle.
    std::sort(rects.begin(), rects.end(), [](const VTRect_<int>& a, const VTRect_<int>& b) { return a.x < b.x; });
    // The "x" of "Hexagon" gives the band to expect.
    const VTRect_<int>* x = nullptr;
    // After sorting, the first two rectangles are the H and the e; the next one clearly lower than
    // the H is the x. The pointer refers into rects, which must not change from here on.
    for (const VTRect_<int>& r : rects)
        if (x == nullptr && r.x > rects[1].x && r.height < rects[0].height * 0.85)
            x = &r;
    ASSERT_NE(x, nullptr);
    std::vector<VTRect_<int>*> ptrs = Pointers(rects);
    Words words;
    VTTextDetection::SegmentRectsByWords(ptrs, words, x->width / 2 + 4);
    // The text has six words, so one missed gap is tolerated.
    EXPECT_GE(words.size(), 5u);
    VTRef<VT_PolynomialCurve> curves[2];
    VTTextDetection::IteralFilterCharEdgeInfo(words, curves, x->height, x->height, x->width, 1, false);
    ASSERT_TRUE(curves[0]);
    ASSERT_TRUE(curves[1]);
    // Both ends and the middle are checked, so a tilted or bent curve would fail even if it were
    // right at the x.
    for (int at : {rects.front().x, (rects.front().x + rects.back().x) / 2, rects.back().x}) {
        EXPECT_NEAR(curves[0]->CalcY(at), x->y, 1.5) << at;
        EXPECT_NEAR(curves[1]->CalcY(at), x->y + x->height - 1, 1.5) << at;
    }
}

}  // namespace
