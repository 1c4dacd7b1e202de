/*
 * Checks the bookkeeping of VTContourImg around a binary image: the grid index over candidate
 * contours, the state after a rotation or a reset, and the box of a contour without points. The
 * images are drawn by hand, so the expected cells, sizes and counts follow from the coordinates.
 * The contour index is built from the list that GetOutContourIdxSet returns by reference, so that
 * list has to be filled before CreateContourSpatialIndex is called.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "falvex/VTContourImg.h"

using namespace veltrosan;

namespace {

VTRef<VTContourImg> ImageOf(const cv::Mat& binary)
{
    return VTRef<VTContourImg>(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(binary))));
}

}  // namespace

// Cells hold positions in the candidate list, once per 64-pixel cell even
// when the contour leaves a cell and comes back.
TEST(ContourImg, SpatialIndexHoldsCandidatePositionsOncePerCell)
{
    cv::Mat img(256, 256, CV_8UC1, cv::Scalar(0));
    for (int k = 0; k < 4; ++k)
        cv::rectangle(img, cv::Rect(4 + k * 10, 4, 4, 4), cv::Scalar(255), cv::FILLED);
    // A U shape inside cell (1, 1) and (2, 1) whose outline crosses x = 128 four times.
    cv::rectangle(img, cv::Rect(100, 70, 60, 10), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(100, 70, 10, 50), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(150, 70, 10, 50), cv::Scalar(255), cv::FILLED);
    // This block lies between the legs without touching the U, so it is a contour of its own that
    // also straddles x = 128.
    cv::rectangle(img, cv::Rect(120, 90, 20, 10), cv::Scalar(255), cv::FILLED);
    VTRef<VTContourImg> contourImg = ImageOf(img);
    auto& contours = contourImg->GetContourSet(true);
    contourImg->GetContourInfoSet();
    int u = -1;
    for (size_t i = 0; i < contours.size(); ++i)
        if (VTRect_<int>(contours[i].data(), static_cast<int>(contours[i].size())).width == 60)
            u = static_cast<int>(i);
    ASSERT_GE(u, 0);
    std::vector<int>& list = contourImg->GetOutContourIdxSet();
    for (int i = 0; i < static_cast<int>(contours.size()); ++i)
        if (i != u)
            list.push_back(i);
    // Six contours exist, so five are already listed and begin() + 3 is valid. From here on the
    // number 3 means a place in this list, whatever index the U has among the contours.
    list.insert(list.begin() + 3, u);  // the U at position 3
    contourImg->CreateContourSpatialIndex();
    ASSERT_TRUE(contourImg->GetAlreadyInsertContoursToSpatialIndex());
    VTSpatialIndexOfContours& index = *contourImg->GetSpatialIndexOfContours();
    // The U covers x 100 to 159 and y 70 to 119: with 64-pixel cells that is row 1, columns 1 and
    // 2.
    for (int col : {1, 2}) {
        std::vector<int> ids;
        index.GetContourSetInBlock(0, 1, col, ids);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 3), 1) << "column " << col;
    }
    std::vector<int> corner;
    index.GetContourSetInBlock(0, 0, 0, corner);
    // The four small squares end at x = 37 and y = 7, so all of them fall into the first cell.
    EXPECT_EQ(corner.size(), 4u);
    EXPECT_EQ(std::count(corner.begin(), corner.end(), 3), 0);
}

TEST(ContourImg, ResetsRotationAndIndexes)
{
    cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
    cv::rectangle(img, cv::Rect(100, 100, 50, 20), cv::Scalar(255), cv::FILLED);
    VTRef<VTContourImg> contourImg = ImageOf(img);
    contourImg->GetSpatialIndexOfPolygons();
    contourImg->RotateBinaryImg(90);
    EXPECT_EQ(contourImg->GetBinImgWidth(), 480);
    EXPECT_EQ(contourImg->GetBinImgHeight(), 640);
    // Contour positions from before the turn would not fit the turned pixels, so neither the
    // contours nor their index may be present now.
    EXPECT_FALSE(contourImg->GetContourptsAndHierarchySet());
    EXPECT_FALSE(contourImg->GetSpatialIndexOfContours());
    ASSERT_NE(contourImg->GetBinImgInvertedRotateMatrix(), nullptr);

    // The two images differ in width alone, so the width is what moves the minimum from 30 to 40.
    for (int width : {1200, 800}) {
        VTRef<VTContourImg> wide = ImageOf(cv::Mat(100, width, CV_8UC1, cv::Scalar(0)));
        wide->ResetContourInfo();
        EXPECT_EQ(wide->GetMinimalDataMatrixSize(), width == 1200 ? 40 : 30);
    }

    VTRef<VTContourImg> lines = ImageOf(img);
    VTRef<VTSpatialIndexOfLines>& index = lines->GetSpatialIndexOfLines(SIBS_64);
    ASSERT_TRUE(index);
    // Level 0 has 40 columns over the 640-pixel width, so its cells are 16 pixels wide although
    // SIBS_64 was passed.
    EXPECT_EQ(index->GetLevelColsByLevel(0), 640 / 16);
}

TEST(ContourImg, BoundBoxOfAContourWithoutPoints)
{
    VTRef<VTContourImg> contourImg = ImageOf(cv::Mat(50, 50, CV_8UC1, cv::Scalar(0)));
    auto& contours = contourImg->GetContourSet(true);
    // The black image has no contours, so an empty one is added by hand. Its hierarchy entry is
    // added too, to keep both lists the same length before the info records are requested.
    contours.emplace_back();
    contourImg->GetContourHierarchySet().emplace_back(-1, -1, -1, -1);
    auto& infos = contourImg->GetContourInfoSet();
    ASSERT_EQ(infos.size(), 1u);
    contourImg->CalcContourBoundBox(0);
    EXPECT_EQ(infos[0].boundBox.x, -1);
    EXPECT_EQ(infos[0].boundBox.width, -1);
}
