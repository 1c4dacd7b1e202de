#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "falvex/ContourptsAndHierarchySet.h"
#include "text/tests/ContoursAsOpenCv.h"

using namespace veltrosan;

namespace {

VTRef<ContourptsAndHierarchySet> MakeSet(const cv::Mat& binary)
{
    VTRef<VTMatrix> image(new VTMatrix(binary));
    return VTRef<ContourptsAndHierarchySet>(new ContourptsAndHierarchySet(image.get()));
}

// Index of the contour whose bounding box has the given width.
int ContourOfWidth(ContourptsAndHierarchySet& set, int width)
{
    auto& contours = set.GetContourSet(true);
    for (size_t i = 0; i < contours.size(); ++i) {
        const VTRect_<int> box(contours[i]);
        if (box.width == width)
            return static_cast<int>(i);
    }
    return -1;
}

// size points in a small box of the image, side by side - 1 pixels, so
// that many share a coordinate, a sum or a difference, and some repeat (in
// the smallest boxes, every point many times).
std::vector<VTPoint_<int>> CrowdedPoints(int size, unsigned seed, int side)
{
    cv::RNG rng(seed);
    std::vector<VTPoint_<int>> points;
    for (int k = 0; k < size; ++k)
        points.emplace_back(rng.uniform(50, 50 + side), rng.uniform(30, 30 + side - 1));
    return points;
}

}  // namespace

// A filled square with a square hole holding a filled diamond, which has a hole too.
TEST(ContourSet, NestedFigureGivesLevelsByDepth)
{
    cv::Mat img(200, 200, CV_8UC1, cv::Scalar(0));
    cv::rectangle(img, cv::Rect(20, 20, 160, 160), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(40, 40, 120, 120), cv::Scalar(0), cv::FILLED);
    const std::vector<cv::Point> diamond{{100, 50}, {150, 100}, {100, 150}, {50, 100}};
    cv::fillConvexPoly(img, diamond, cv::Scalar(255));
    cv::circle(img, cv::Point(100, 100), 10, cv::Scalar(0), cv::FILLED);
    auto set = MakeSet(img);

    EXPECT_TRUE(set->GetContourInfoSet().empty());  // not traced yet
    auto& contours = set->GetContourSet(true);
    ASSERT_EQ(contours.size(), 4u);
    auto& infos = set->GetContourInfoSet();
    ASSERT_EQ(infos.size(), 4u);

    const int outer = ContourOfWidth(*set, 160);
    const int hole = ContourOfWidth(*set, 122);  // the hole's boundary runs on the ring's inner pixels
    const int rhombus = ContourOfWidth(*set, 101);
    ASSERT_GE(outer, 0);
    ASSERT_GE(hole, 0);
    ASSERT_GE(rhombus, 0);
    int innerHole = 0;
    while (innerHole == outer || innerHole == hole || innerHole == rhombus)
        ++innerHole;

    // Asking the deepest first fills the whole chain.
    set->GetContourLevelIdx(innerHole);
    EXPECT_EQ(infos[innerHole].levelIdx, 3);
    EXPECT_EQ(infos[rhombus].levelIdx, 2);
    EXPECT_EQ(infos[hole].levelIdx, 1);
    EXPECT_EQ(infos[outer].levelIdx, 0);

    // The axis-parallel square is craggy: its vertices are the corner pixels,
    // clockwise from the top left.
    set->GetContourQuadVertices(outer);
    const ContourInfo& sq = infos[outer];
    EXPECT_TRUE(sq.quadReady);
    EXPECT_TRUE(sq.quadFromCorners);
    const int expected[4][2] = {{20, 20}, {179, 20}, {179, 179}, {20, 179}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(sq.quadVertices[k].x, expected[k][0]) << k;
        EXPECT_EQ(sq.quadVertices[k].y, expected[k][1]) << k;
        const auto& p = contours[outer][sq.quadVertices[k].pointIdx];
        EXPECT_EQ(p.x, sq.quadVertices[k].x);
        EXPECT_EQ(p.y, sq.quadVertices[k].y);
    }
    EXPECT_EQ(sq.boundBox.width, 160);

    // The diamond is not: its vertices are its extremes and its sides are measured.
    set->GetContourQuadVertices(rhombus);
    const ContourInfo& dm = infos[rhombus];
    EXPECT_FALSE(dm.quadFromCorners);
    EXPECT_EQ(dm.quadVertices[0].x, 50);
    EXPECT_EQ(dm.quadVertices[0].y, 100);
    EXPECT_EQ(dm.quadVertices[1].y, 50);
    EXPECT_EQ(dm.quadVertices[2].x, 150);
    EXPECT_EQ(dm.quadVertices[3].y, 150);
    EXPECT_NEAR(dm.sideLengths[0], 50 * std::sqrt(2.0) + 1, 1.5);
    float shortSide = 0, longSide = 0;
    ContourInfo copy = dm;
    CalculateShortAndLongOppositeSides(copy, shortSide, longSide);
    EXPECT_NEAR(shortSide, longSide, 1.0);

    const basic_structures::CContour* shells = nullptr;
    const basic_structures::CVector4* tree = nullptr;
    int count = 0;
    EXPECT_EQ(set->OutputContours(&count, &shells, &tree), 0);
    ASSERT_EQ(count, 4);
    // The shell records are packed: read their fields by value.
    const int shellCount = shells[outer].pointsCount;
    const VTPoint_<int>* shellPoints = shells[outer].points;
    EXPECT_EQ(shellCount, static_cast<int>(contours[outer].size()));
    EXPECT_EQ(shellPoints, contours[outer].data());  // shared, not copied
    const int parent = tree[hole][3];
    EXPECT_EQ(parent, outer);
}

// Six nested squares, ink and paper in turn: whichever contour is asked
// first, and whatever is already known above it, each contour ends up one
// deeper than the one around it.
TEST(ContourSet, LevelsDoNotDependOnTheOrderTheyAreAskedIn)
{
    cv::Mat img(260, 260, CV_8UC1, cv::Scalar(0));
    for (int k = 0; k < 6; ++k)
        cv::rectangle(img, cv::Rect(10 + 20 * k, 10 + 20 * k, 240 - 40 * k, 240 - 40 * k),
                      cv::Scalar(k % 2 == 0 ? 255 : 0), cv::FILLED);
    struct Case {
        const char* name;
        std::vector<int> order;  // depths asked, in turn
    };
    const Case cases[] = {
        {"deepest first", {5}},
        {"outermost first", {0, 5}},
        {"a middle one first", {2, 5}},
        {"two apart first", {1, 3, 5}},
        {"top down", {0, 1, 2, 3, 4, 5}},
        {"a shallow one after a deep one", {4, 1}},
    };
    for (const Case& c : cases) {
        auto set = MakeSet(img);
        const auto& contours = set->GetContourSet(true);
        ASSERT_EQ(contours.size(), 6u) << c.name;
        const auto& hierarchy = set->GetContourHierarchySet();
        auto& infos = set->GetContourInfoSet();
        // Depth by walking the parents, independently of the set's own walk.
        std::vector<int> byDepth(6, -1);
        for (int i = 0; i < 6; ++i) {
            int depth = 0;
            for (int p = hierarchy[i][3]; p >= 0; p = hierarchy[p][3])
                ++depth;
            ASSERT_LT(depth, 6) << c.name;
            byDepth[depth] = i;
        }
        for (int depth : c.order)
            set->GetContourLevelIdx(byDepth[depth]);
        const int deepestAsked = *std::max_element(c.order.begin(), c.order.end());
        for (int depth = 0; depth < 6; ++depth) {
            const int level = infos[byDepth[depth]].levelIdx;
            if (depth <= deepestAsked)
                EXPECT_EQ(level, depth) << c.name << " depth " << depth;
            else
                EXPECT_EQ(level, -1) << c.name << " depth " << depth << " was never asked";
        }
    }
}

TEST(ContourSet, VerdictForcesTheVertexChoiceAndThinBoxesAreCraggy)
{
    cv::Mat img(100, 160, CV_8UC1, cv::Scalar(0));
    cv::rectangle(img, cv::Rect(30, 20, 100, 50), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(10, 90, 140, 5), cv::Scalar(255), cv::FILLED);
    auto set = MakeSet(img);
    auto& contours = set->GetContourSet(true);
    ASSERT_EQ(contours.size(), 2u);
    const int rect = ContourOfWidth(*set, 100);
    const int bar = ContourOfWidth(*set, 140);

    ContourInfo forced;
    bool notCraggy = false;
    set->GetContourQuadVerticesByPointSet(contours[rect], forced, rect, false, &notCraggy);
    EXPECT_FALSE(forced.quadFromCorners);
    EXPECT_GT(forced.sideLengths[0], 0);

    ContourInfo thin;
    set->GetContourQuadVerticesByPointSet(contours[bar], thin, -1, true, nullptr);
    EXPECT_TRUE(thin.quadFromCorners);  // 5 / 140 is below 0.1
    EXPECT_LT(thin.sideLengths[0], 0);  // not measured

    // A computed record is kept.
    const int before = thin.quadVertices[0].x;
    thin.sideStraightness[0] = 1;
    set->GetContourQuadVerticesByPointSet(contours[rect], thin, rect, true, nullptr);
    EXPECT_EQ(thin.quadVertices[0].x, before);
    EXPECT_EQ(thin.sideStraightness[0], 1);
}

// Corner vertices are the first points nearest the image corners, for
// traced contours, for point lists with ties and for points off the image.
TEST(ContourSet, CornerVerticesAreTheFirstPointsNearestTheImageCorners)
{
    cv::Mat img(100, 160, CV_8UC1, cv::Scalar(0));
    const cv::Point diamond[] = {{80, 5}, {150, 50}, {80, 95}, {10, 50}};
    cv::fillConvexPoly(img, diamond, 4, cv::Scalar(255));
    auto set = MakeSet(img);
    auto& contours = set->GetContourSet(true);
    ASSERT_EQ(contours.size(), 1u);
    std::vector<std::vector<VTPoint_<int>>> lists = {
        contours[0],
        {{5, 5}, {6, 4}, {4, 6}, {150, 10}, {151, 11}, {150, 90}, {149, 91}, {10, 90}, {9, 89}},
        {{-5, 20}, {40, -3}, {170, 40}, {60, 120}, {20, 20}, {150, 95}},
    };
    for (int size : {16, 21, 64, 203})
        for (int side : {4, 12})
            lists.push_back(CrowdedPoints(size, static_cast<unsigned>(size), side));
    for (size_t l = 0; l < lists.size(); ++l) {
        const std::vector<VTPoint_<int>>& points = lists[l];
        const VTPoint_<int> corners[4] = {{0, 0}, {159, 0}, {159, 99}, {0, 99}};
        int nearest[4];
        for (int c = 0; c < 4; ++c) {
            int best = -1;
            for (size_t k = 0; k < points.size(); ++k) {
                const int d = std::abs(points[k].x - corners[c].x) + std::abs(points[k].y - corners[c].y);
                if (best < 0 || d < best) {
                    best = d;
                    nearest[c] = static_cast<int>(k);
                }
            }
        }
        const bool turn = points[static_cast<size_t>(nearest[0])].x > points[static_cast<size_t>(nearest[3])].x;
        ContourInfo info;
        bool craggy = true;
        set->GetContourQuadVerticesByPointSet(points, info, -1, true, &craggy);
        ASSERT_TRUE(info.quadFromCorners) << l;
        for (int k = 0; k < 4; ++k) {
            const int expected = nearest[turn ? (k + 3) % 4 : k];
            EXPECT_EQ(info.quadVertices[k].x, points[static_cast<size_t>(expected)].x) << l << " " << k;
            EXPECT_EQ(info.quadVertices[k].y, points[static_cast<size_t>(expected)].y) << l << " " << k;
        }
    }
}

// The vertices of a smooth contour are the ends of its extreme lines (its
// smallest x, smallest y, largest x, largest y in turn), each the first
// point at that end; the box holds the points.
TEST(ContourSet, EdgeVerticesAreTheFirstPointsAtTheEndsOfTheExtremeLines)
{
    auto set = MakeSet(cv::Mat(100, 160, CV_8UC1, cv::Scalar(0)));
    for (int size : {3, 15, 16, 17, 31, 64, 203})
        for (unsigned seed = 1; seed <= 4; ++seed) {
            const int side = seed % 2 == 0 ? 4 : 12;
            const std::vector<VTPoint_<int>> points =
                CrowdedPoints(size, seed * 1000 + static_cast<unsigned>(size), side);
            ContourInfo info;
            bool craggy = false;
            set->GetContourQuadVerticesByPointSet(points, info, -1, true, &craggy);
            ASSERT_FALSE(info.quadFromCorners);
            int lo[2] = {1 << 30, 1 << 30}, hi[2] = {-(1 << 30), -(1 << 30)};
            for (const VTPoint_<int>& p : points) {
                lo[0] = std::min(lo[0], p.x);
                lo[1] = std::min(lo[1], p.y);
                hi[0] = std::max(hi[0], p.x);
                hi[1] = std::max(hi[1], p.y);
            }
            EXPECT_EQ(info.boundBox.x, lo[0]);
            EXPECT_EQ(info.boundBox.y, lo[1]);
            EXPECT_EQ(info.boundBox.width, hi[0] - lo[0] + 1);
            EXPECT_EQ(info.boundBox.height, hi[1] - lo[1] + 1);
            for (int k = 0; k < 4; ++k) {
                // Vertex k lies on x = lo[0], y = lo[1], x = hi[0], y = hi[1].
                const int axis = k % 2;
                const int line = k < 2 ? lo[axis] : hi[axis];
                int low = 1 << 30, high = -(1 << 30);
                for (const VTPoint_<int>& p : points)
                    if ((axis == 0 ? p.x : p.y) == line) {
                        low = std::min(low, axis == 0 ? p.y : p.x);
                        high = std::max(high, axis == 0 ? p.y : p.x);
                    }
                const ContourVertex& v = info.quadVertices[k];
                const int along = axis == 0 ? v.x : v.y;
                const int other = axis == 0 ? v.y : v.x;
                EXPECT_EQ(along, line) << size << " " << seed << " " << k;
                EXPECT_TRUE(other == low || other == high) << size << " " << seed << " " << k;
                const auto first = std::find(points.begin(), points.end(), VTPoint_<int>(v.x, v.y));
                EXPECT_EQ(v.pointIdx, first - points.begin()) << size << " " << seed << " " << k;
            }
        }
}

TEST(ContourSet, ChildTraversalListsDirectChildrenOnce)
{
    cv::Mat img(100, 200, CV_8UC1, cv::Scalar(0));
    cv::rectangle(img, cv::Rect(5, 5, 190, 90), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(20, 20, 30, 30), cv::Scalar(0), cv::FILLED);
    cv::rectangle(img, cv::Rect(80, 20, 60, 60), cv::Scalar(0), cv::FILLED);
    auto set = MakeSet(img);
    auto& contours = set->GetContourSet(true);
    auto& infos = set->GetContourInfoSet();
    const int outer = ContourOfWidth(*set, 190);
    ASSERT_GE(outer, 0);
    TraverseChildContour(infos, outer, contours, set->GetContourHierarchySet(), 10);
    EXPECT_EQ(infos[outer].childCount, 2);
    const int big = ContourOfWidth(*set, 62);
    EXPECT_EQ(infos[outer].largestChild, big);
    EXPECT_EQ(infos[outer].childPointSum,
              static_cast<int>(contours[infos[outer].children[0]].size() + contours[infos[outer].children[1]].size()));

    const int child = infos[outer].children[0];
    TraverseChildContour(infos, child, contours, set->GetContourHierarchySet(), 1);
    EXPECT_EQ(infos[child].childCount, 0);
    EXPECT_EQ(infos[child].childPointSum, 0);
    EXPECT_EQ(infos[child].pointsWithChildren, -1);
}

// Sets made one after another on a thread trace into the lists of the sets
// gone before: their contours, more or fewer and longer or shorter than the
// new ones, must leave nothing behind.
TEST(ContourSet, SetsTracedAfterOthersGiveTheContoursOfTheirOwnImage)
{
    cv::RNG rng(61);
    const struct {
        int rows;
        int cols;
        int percent;
    } images[] = {{120, 140, 40}, {30, 20, 60}, {160, 90, 25}, {160, 90, 25}, {5, 7, 100},
                  {200, 180, 55}, {1, 1, 0},    {64, 64, 50},  {90, 150, 10}, {40, 300, 70}};
    for (const auto& i : images) {
        const std::string name =
            std::to_string(i.rows) + "x" + std::to_string(i.cols) + " at " + std::to_string(i.percent) + "%";
        const cv::Mat image = ContourNoise(rng, i.rows, i.cols, i.percent);
        VTRef<ContourptsAndHierarchySet> set = MakeSet(image);
        const auto& contours = set->GetContourSet(true);
        ExpectContoursAsOpenCv(image, contours, set->GetContourHierarchySet(), name);
        // The same pixels again: the thread's last tracing is given back, into kept lists too.
        VTRef<ContourptsAndHierarchySet> again = MakeSet(image.clone());
        ExpectContoursAsOpenCv(image, again->GetContourSet(true), again->GetContourHierarchySet(), name + " again");
    }
}
