/*
 * Checks the calculations beneath the line and contour stages directly on small synthetic images,
 * and the hash ids of the stage nodes. The margin tests follow the data in order: scale level,
 * block means, then the black-and-white image of empty and occupied blocks. Further tests cover
 * the block index of contours and the one-time tracing and extraction of a contour image. The last
 * ones build parameter trees without running them and compare node ids.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/DP_ProcessLineSet.h"
#include "falvex/DataProcessHashIds.h"
#include "falvex/PN_LineSegments.h"
#include "falvex/VTSpatialIndexOfContours.h"
#include "falvex/VT_CommonTaskObject.h"
#include "falvex/VT_ImageParameter.h"

using namespace veltrosan;

namespace {

// Marks the matrix as binary without thresholding it, so callers must pass pixels that are already
// 0 or 255.
VTRef<VTMatrix> Binary(const cv::Mat& pixels)
{
    VTRef<VTMatrix> image(new VTMatrix(pixels));
    image->SetBinaryImage(true);
    image->UpdateMatInfo();
    return image;
}

TEST(MarginScale, InitialLevelFromTheLongerSide)
{
    const struct {
        int rows, cols, level;
    } cases[] = {{100, 124, 0}, {100, 250, 1}, {400, 500, 2}, {624, 100, 2}, {625, 100, 3},
                 {800, 1000, 3}, {100, 1125, 4}, {3000, 2000, 5}};
    // The rows agree with this rule: divide the longer side by 125 in whole numbers and take the
    // smallest level whose power of two reaches the quotient. 624 gives 4 and level 2, 625 gives 5
    // and level 3, 1000 gives 8 and still level 3, 1125 gives 9 and level 4. Either side may be
    // the longer one.
    for (const auto& c : cases) {
        VTMatrix image(c.rows, c.cols, CV_8UC1, 0, true);
        EXPECT_EQ(DP_ProcessLineSet::GetInitialScaleLevel(&image, 125), c.level) << c.rows << "x" << c.cols;
    }
    EXPECT_EQ(DP_ProcessLineSet::GetInitialScaleLevel(nullptr, 125), 0);
}

TEST(MarginScale, ScaledImageHoldsBlockMeans)
{
    cv::Mat gray(9, 10, CV_8UC1);
    for (int y = 0; y < gray.rows; ++y)
        for (int x = 0; x < gray.cols; ++x)
            gray.at<unsigned char>(y, x) = static_cast<unsigned char>(10 * x + y);
    // The largest value is 10 * 9 + 8 = 98, so no pixel overflows its byte and the means can be
    // worked out by hand.
    VTMatrix source(gray);
    VTRef<VTMatrix> scaled = DP_ProcessLineSet::GetScaledImg(&source, 2);
    ASSERT_TRUE(scaled);
    // Incomplete blocks are dropped: row 8 and columns 8 and 9 do not appear in the scaled image.
    ASSERT_EQ(scaled->rows(), 2);  // 9 >> 2
    ASSERT_EQ(scaled->cols(), 2);  // 10 >> 2
    // Block (1, 1) covers x 4..7, y 4..7: mean 10 * 5.5 + 5.5, truncated.
    EXPECT_EQ(scaled->GetMat().at<unsigned char>(1, 1), 60);
    // Columns and rows 0..3 have the mean 10 * 1.5 + 1.5 = 16.5, truncated to 16.
    EXPECT_EQ(scaled->GetMat().at<unsigned char>(0, 0), 16);

    // A target reaching past the source: only the pixels inside count.
    VTMatrix wide(3, 3, CV_8UC1, 0, true);
    // This call takes the block side in pixels, 4, while GetScaledImg takes the shift, 2. Dividing
    // by the full 16 pixels instead of those inside would darken the border blocks.
    DP_ProcessLineSet::FillScaledGrayImgValue(&source, &wide, 4);
    EXPECT_EQ(wide.GetMat().at<unsigned char>(2, 0), 23);  // row 8 only, x 0..3
    EXPECT_EQ(wide.GetMat().at<unsigned char>(0, 2), 86);  // x 8..9, y 0..3
    EXPECT_FALSE(DP_ProcessLineSet::GetScaledImg(nullptr, 2));
}

TEST(SpaceBasedImage, EmptyBlocksBecomeWhite)
{
    cv::Mat pixels(256, 256, CV_8UC1, cv::Scalar(0));
    cv::rectangle(pixels, cv::Rect(64, 64, 128, 128), cv::Scalar(255), cv::FILLED);
    VTRef<ContourptsAndHierarchySet> set(new ContourptsAndHierarchySet(Binary(pixels).get()));
    VTRef<VTMatrix> space = DP_ProcessLineSet::GetSpaceBasedBinImg(set, 3);
    ASSERT_TRUE(space);
    ASSERT_EQ(space->rows(), 32);
    ASSERT_EQ(space->cols(), 32);
    // The meaning of the values flips: ink is 255 in the source, but here an occupied block is 0
    // and an empty one 255.
    EXPECT_TRUE(space->IsBinaryImage());
    const cv::Mat& m = space->GetMat();
    EXPECT_EQ(m.at<unsigned char>(2, 2), 255);    // empty page
    EXPECT_EQ(m.at<unsigned char>(8, 12), 0);     // on the square's edge: holds its contour
    EXPECT_EQ(m.at<unsigned char>(15, 15), 0);    // inside: no contour, but all ink
    EXPECT_EQ(m.at<unsigned char>(31, 31), 255);
    // The square covers pixels 64 to 191, which are blocks 8 to 23 in each direction, so 16 * 16
    // blocks are black and 1024 - 256 = 768 are white.
    EXPECT_EQ(cv::countNonZero(m), 32 * 32 - 16 * 16);

    // The positions are block numbers, and pixels of 255 count as black. Block 8 starts at pixel 8
    // * 8 = 64, inside the square. Block 40 would start at pixel 320, beyond the 256-pixel image,
    // and gives 0 instead of reading outside.
    EXPECT_FLOAT_EQ(DP_ProcessLineSet::GetBlackPixelRatioInSpatialBlock(set->GetBinImg(), 8, 8, 3), 1.0);
    EXPECT_FLOAT_EQ(DP_ProcessLineSet::GetBlackPixelRatioInSpatialBlock(set->GetBinImg(), 40, 40, 3), 0.0);
}

// A page without contours gives no image at all, not an all-white one, and a null set is treated
// alike.
TEST(SpaceBasedImage, NothingWithoutContours)
{
    VTRef<ContourptsAndHierarchySet> blank(
        new ContourptsAndHierarchySet(Binary(cv::Mat(200, 300, CV_8UC1, cv::Scalar(0))).get()));
    EXPECT_FALSE(DP_ProcessLineSet::GetSpaceBasedBinImg(blank, 3));
    EXPECT_FALSE(DP_ProcessLineSet::GetSpaceBasedBinImg(VTRef<ContourptsAndHierarchySet>(), 3));
}

TEST(ContourSpatialIndex, ContourListedOncePerBlock)
{
    VTSpatialIndexOfContours index(64, 64, SIBS_16);
    // Leaves block (0, 0) for (1, 0) and comes back, twice.
    index.InsertContourToSpatialIndex({{1, 1}, {20, 1}, {2, 2}, {21, 2}, {3, 3}, {-5, 3}}, 4);
    // With 16-pixel blocks, (40, 40) falls into row 2, column 2, and (20, 3) into row 0, column 1,
    // where 7 is listed after 4. The last two grid indices are row, then column.
    index.InsertContourToSpatialIndex({{40, 40}, {41, 40}, {20, 3}}, 7);
    ContoursInfoForSpatialIndex*** grid = index.GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid[0][0][0].ids, std::vector<int>({4}));
    EXPECT_EQ(grid[0][0][1].ids, std::vector<int>({4, 7}));
    EXPECT_EQ(grid[0][2][2].ids, std::vector<int>({7}));
    EXPECT_TRUE(grid[0][3][3].ids.empty());

    // A width of zero leaves the index without a grid, and inserting must then do nothing.
    VTSpatialIndexOfContours empty(0, 64, SIBS_16);
    empty.InsertContourToSpatialIndex({{1, 1}}, 1);
    EXPECT_EQ(empty.GetGrid(), nullptr);
}

TEST(ContourImage, TracesOnceAndExtractsOnce)
{
    cv::Mat pixels(120, 160, CV_8UC1, cv::Scalar(0));
    cv::rectangle(pixels, cv::Rect(20, 20, 100, 60), cv::Scalar(255), cv::FILLED);
    VTRef<VTContourImg> image(new VTContourImg(Binary(pixels)));
    EXPECT_EQ(image->GetBinImgWidth(), 160);
    EXPECT_EQ(image->GetBinImgHeight(), 120);
    const auto* first = &image->GetContourSet(true);
    EXPECT_EQ(first->size(), 1u);
    // The same address shows that the second call returned the stored set and did not trace again.
    EXPECT_EQ(&image->GetContourSet(true), first);

    image->ExtractContourLineSet(true, -1, LEM_GENERAL, nullptr, nullptr, 1);
    const size_t lines = image->GetLineSet()->values().size();
    EXPECT_GE(lines, 4u);  // the rectangle's sides
    image->ExtractContourLineSet(true, -1, LEM_GENERAL, nullptr, nullptr, 1);
    // An unchanged count shows that the second extraction added no duplicates.
    EXPECT_EQ(image->GetLineSet()->values().size(), lines);

    VTContourImg none(0);
    none.ExtractContourLineSet(true, -1, LEM_GENERAL, nullptr, nullptr, 1);  // no line set: nothing
    EXPECT_FALSE(none.GetImgLineSet());
    EXPECT_EQ(none.GetBinImg(), nullptr);
}

TEST(StageNodeIds, ContourModeHashes)
{
    // The value 2 is neither of the two modes used below; it gets a fixed text instead of a
    // computed hash.
    ContourExtractModeStruct odd{2, ""};
    EXPECT_EQ(CalcHashValueOfMode(odd), "BKDR_0");
    ContourExtractModeStruct common{CEM_COMMON, ""};
    EXPECT_EQ(CalcHashValueOfMode(common), GenerateHashId(std::string("[CEM_Common]")));
    ContourExtractModeStruct skip{CEM_SKIP, ""};
    EXPECT_NE(CalcHashValueOfMode(skip), CalcHashValueOfMode(common));
}

// The common part-2 tree puts a text-zone and a text-removed binary node
// below every texture-removed binary node; thread count and format mask
// leave every id unchanged.
TEST(StageNodeIds, Part2TreeEndsWithTextStages)
{
    VT_ImageParameter parameter;
    parameter.GetColourConversionModes() = {VTLX_ColourConversionModeStruct()};
    parameter.GetGrayscaleTransformationModes() = {VTLX_GrayscaleTransformationModeStruct(GTM_ORIGINAL)};
    VTLX_GrayscaleEnhancementModeStruct enhancement;
    enhancement.mode = GEM_GENERAL;
    parameter.GetGrayscaleEnhancementModes() = {enhancement};
    VTLX_BinarizationModeStruct twin;
    twin.mode = BM_LOCAL_BLOCK;
    twin.thresholdCompensation = -10000;

    // Each call makes a new tree from the same parameter object, so the trees differ in nothing
    // but the three arguments.
    auto build = [&](int threads, unsigned long long mask, bool erase) {
        VTRef<VTParameterTree> tree = BuildPart2TreeBeforeBinNodes(parameter, "roi", "task", ST_BARCODE_LOCALIZATION);
        AddBinNodesFromImageParameter(parameter, tree.get(), {twin}, threads, erase, mask);
        return tree;
    };
    VTRef<VTParameterTree> tree = build(4, 0x3ULL, true);
    ASSERT_TRUE(tree);
    const auto& textureBinaries = tree->GetNodesFromMap(IRUT_TEXTURE_REMOVED_BINARY_IMAGE);
    // One colour mode, one transformation and one enhancement give a single enhanced node; the two
    // nodes here come from the one binarization mode, which is expanded into two.
    ASSERT_EQ(textureBinaries.size(), 2u);
    for (ParameterNodeBase* node : textureBinaries) {
        ASSERT_EQ(node->GetChildren().size(), 1u);
        ParameterNodeBase* zones = node->GetChildren()[0];
        EXPECT_EQ(zones->GetNodeStageType(), IRUT_TEXT_ZONES);
        ASSERT_EQ(zones->GetChildren().size(), 1u);
        auto* textRemoved = dynamic_cast<PN_TextRemovedBinaryImage*>(zones->GetChildren()[0]);
        ASSERT_NE(textRemoved, nullptr);
        EXPECT_TRUE(textRemoved->IsEraseTextZone());
        EXPECT_TRUE(textRemoved->GetChildren().empty());
    }

    VTRef<VTParameterTree> plain = build(1, 0, true);
    VTRef<VTParameterTree> kept = build(1, 0, false);
    // Nodes are matched by position, which works because both trees are built in the same order.
    // The trees differ in thread count and format mask at once.
    for (IntermediateResultUnitType stage : {IRUT_TEXT_ZONES, IRUT_TEXT_REMOVED_BINARY_IMAGE}) {
        const auto& a = tree->GetNodesFromMap(stage);
        const auto& b = plain->GetNodesFromMap(stage);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i]->GetSectionUUID(), b[i]->GetSectionUUID());
    }
    // Erasing text zones changes the resulting image, so unlike the thread count it has to be part
    // of the id.
    EXPECT_NE(kept->GetNodesFromMap(IRUT_TEXT_REMOVED_BINARY_IMAGE)[0]->GetSectionUUID(),
              plain->GetNodesFromMap(IRUT_TEXT_REMOVED_BINARY_IMAGE)[0]->GetSectionUUID());
}

}  // namespace
