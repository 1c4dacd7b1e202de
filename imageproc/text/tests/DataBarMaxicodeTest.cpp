/*
 * Draws small binary images with known shapes and checks what the DataBar and Maxicode contour
 * classifiers say about them. ImageOf wraps the drawing, and Widest traces it and fills the
 * contour records that the classifiers are then handed together with the contours and hierarchy.
 * Verdicts come back in two ways, as return values or output arguments and as bits set in a
 * record's typeFlags, so the tests hold the records by reference or fetch them again after the
 * call.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "falvex/KJQDataBarContourClassifier.h"
#include "falvex/KJQMaxicodeContourClassifier.h"
#include "falvex/VTContourImg.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

VTRef<VTContourImg> ImageOf(const cv::Mat& binary)
{
    return VTRef<VTContourImg>(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(binary))));
}

// The outermost contour (level 0) with the widest box, quad computed.
int Widest(VTContourImg& img)
{
    // Both are references into the image, so what the calls below compute for contour i shows up
    // in infos[i].
    auto& contours = img.GetContourSet(true);
    auto& infos = img.GetContourInfoSet();
    int best = -1, width = 0;
    for (size_t i = 0; i < contours.size(); ++i) {
        img.GetContourQuadVertices(static_cast<int>(i));
        img.GetContourLevelIdx(static_cast<int>(i));
        ContourInfoCalcSideLengths(infos[i]);
        // The comparison is strict: of equally wide boxes the lowest index wins, and an image
        // without contours gives -1.
        if (infos[i].boundBox.width > width) {
            width = infos[i].boundBox.width;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

TEST(DataBarClassifier, PartPointSet)
{
    VTRef<VTContourImg> img(new VTContourImg(0));
    KJQDataBarContourClassifier dataBar(img.get());
    std::vector<VTPoint_<int>> points;
    for (int k = 0; k < 10; ++k)
        points.emplace_back(k, 0);
    std::vector<VTPoint_<int>> part;
    // The stretch starts at index 5 and ends at index 2, both included. As 5 lies after 2 it runs
    // over the end of the list: 5 to 9, then 0 to 2, eight points.
    ASSERT_TRUE(dataBar.GetPartPointSet(points, part, 2, 5, false));
    const int expected[] = {5, 6, 7, 8, 9, 0, 1, 2};
    ASSERT_EQ(part.size(), 8u);
    for (size_t k = 0; k < part.size(); ++k)
        EXPECT_EQ(part[k].x, expected[k]);
    // A straight stretch never turns away from its chord.
    std::vector<VTPoint_<int>> line;
    // Integer division makes a staircase of slope one third, which stays within a pixel of the
    // straight line between its ends.
    for (int k = 0; k < 200; ++k)
        line.emplace_back(k, k / 3);
    // The eight points of the first call must go, or the check for an empty part would see them.
    part.clear();
    EXPECT_FALSE(dataBar.GetPartPointSet(line, part, 199, 0, true));
    EXPECT_TRUE(part.empty());
}

TEST(DataBarClassifier, CleanRectangleIsNoBlock)
{
    cv::Mat bin(200, 300, CV_8UC1, cv::Scalar(0));
    cv::rectangle(bin, cv::Rect(20, 40, 240, 60), cv::Scalar(255), cv::FILLED);
    VTRef<VTContourImg> img = ImageOf(bin);
    const int i = Widest(*img);
    int side = -1, angle = 0;
    KJQDataBarContourClassifier(img.get())
        .VerifyDataBarBlock(img->GetContourInfoSet(), i, img->GetContourSet(true), img->GetContourHierarchySet(),
                            side, angle, nullptr, nullptr, VTRef<VTMatrix>());
    EXPECT_FALSE(img->GetContourInfoSet()[i].typeFlags & CTF_DATABAR_BLOCK);
}

// Three concentric rings give three rings and the outermost radius; a
// square is no ring.
TEST(MaxicodeClassifier, ConcentricRings)
{
    cv::Mat bin(400, 400, CV_8UC1, cv::Scalar(0));
    for (int radius : {120, 80, 40})
        cv::circle(bin, cv::Point(200, 200), radius, cv::Scalar(255), 14);
    cv::rectangle(bin, cv::Rect(10, 10, 60, 60), cv::Scalar(255), cv::FILLED);
    VTRef<VTContourImg> img = ImageOf(bin);
    // Besides finding the outer ring, this fills levelIdx and boundBox for every contour, which
    // the searches below rely on.
    const int outer = Widest(*img);
    auto& infos = img->GetContourInfoSet();
    auto& contours = img->GetContourSet(true);
    KJQMaxicodeContourClassifier maxicode(img.get());
    // Start from the middle ring's outer boundary: both directions are walked.
    int middle = -1;
    // A radius of 80 drawn 14 thick reaches out to about 87, so the box is about 174 wide. Level 2
    // is right because the outer ring's two boundaries take levels 0 and 1.
    for (size_t i = 0; i < contours.size(); ++i)
        if (infos[i].levelIdx == 2 && std::abs(infos[i].boundBox.width - 174) <= 3)
            middle = static_cast<int>(i);
    ASSERT_GE(middle, 0);
    VTPoint_<int> centre;
    int score = 0, ring = -1, rings = 0;
    const float radius = maxicode.VerifyMaxicodeCircleBlock(infos, middle, contours, img->GetContourHierarchySet(), 0,
                                                            centre, score, ring, rings);
    EXPECT_GE(rings, 3);
    EXPECT_EQ(ring, outer);
    // The outer ring's radius of 120 plus half its thickness of 14.
    EXPECT_NEAR(radius, 127, 6);
    EXPECT_NEAR(centre.x, 200, 3);
    EXPECT_TRUE(infos[outer].typeFlags & CTF_MAXICODE_RING);

    // The square lies outside the rings, and its side of 60 matches no ring boundary's width.
    int square = -1;
    for (size_t i = 0; i < contours.size(); ++i)
        if (infos[i].boundBox.width == 60)
            square = static_cast<int>(i);
    ASSERT_GE(square, 0);
    EXPECT_EQ(maxicode.VerifyMaxicodeCircleBlock(infos, square, contours, img->GetContourHierarchySet(), 0, centre,
                                                 score, ring, rings),
              -1);
}

TEST(MaxicodeClassifier, IntegrateKeepsTheLongerOfNestedBlocks)
{
    cv::Mat bin(200, 200, CV_8UC1, cv::Scalar(0));
    cv::circle(bin, cv::Point(100, 100), 60, cv::Scalar(255), 10);
    VTRef<VTContourImg> img = ImageOf(bin);
    const int outer = Widest(*img);
    // The second block has length 120 in the first round and 140 in the second, against 120 for
    // the first block. Both name the same contour, so only the centre tells which one survived.
    for (int longer : {0, 1}) {
        std::vector<CodeConnBlock> blocks(2);
        blocks[0].contourIdx = outer;
        blocks[0].center = {100, 100};
        blocks[0].length = 120;
        blocks[1].contourIdx = outer;
        blocks[1].center = {101, 99};
        blocks[1].length = longer ? 140 : 120;
        KJQMaxicodeContourClassifier(img.get())
            .IntegrateMaxicodeCircleBlocks(img->GetContourInfoSet(), img->GetContourSet(true),
                                           img->GetContourHierarchySet(), blocks);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].center.x, 101);  // equal lengths: the first is erased
    }
}

TEST(MaxicodeClassifier, CrescentScanLines)
{
    cv::Mat bin(200, 200, CV_8UC1, cv::Scalar(0));
    cv::circle(bin, cv::Point(100, 100), 60, cv::Scalar(255), cv::FILLED);
    cv::circle(bin, cv::Point(100, 100), 50, cv::Scalar(0), cv::FILLED);
    VTRef<VTContourImg> img = ImageOf(bin);
    const int outer = Widest(*img);
    auto& infos = img->GetContourInfoSet();
    // The outer boundary alone crosses each scan line twice: six walls.
    const float walls = KJQMaxicodeContourClassifier(img.get())
                            .VerifyMaxicodeCrescentBlock(infos[outer], img->GetContourSet(true)[outer]);
    EXPECT_LT(walls, -50);
    EXPECT_TRUE(infos[outer].typeFlags & CTF_MAXICODE_RING);
}
