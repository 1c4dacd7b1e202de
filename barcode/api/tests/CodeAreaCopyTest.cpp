#include <gtest/gtest.h>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST(FormatContainer, SlotsOfLocatedTypes)
{
    EXPECT_EQ(BarcodeFormatContainer::GetIndex(3), 0);
    EXPECT_EQ(BarcodeFormatContainer::GetIndex(LBF_AZTEC), 4);
    EXPECT_EQ(BarcodeFormatContainer::GetIndex(LBF_GS1_DATABAR), 5);
    EXPECT_EQ(BarcodeFormatContainer::GetIndex(1024), -1);
    BarcodeFormatContainer container(LBF_QR_CODE);
    container.SetFormatScore(1024, 55);
    EXPECT_EQ(container.GetFormatScore(1024), 0);
    for (std::int8_t score : container.formatScores)
        EXPECT_EQ(score, 0);
    container.SetFormatScore(LBF_QR_CODE, 90);
    BarcodeFormatContainer assigned;
    assigned = container;
    EXPECT_EQ(assigned.locatedType, LBF_QR_CODE);
    EXPECT_EQ(assigned.GetFormatScore(LBF_QR_CODE), 90);
}

// A copy shares the image it was located on and owns every list.
TEST(CodeAreaCopy, SharesImagesAndOwnsLists)
{
    VTRef<VTMatrix> located = MakeRef<VTMatrix>(20, 30, CV_8UC1, 0, true);
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(30, 20);
    zone->locatedImage = located;
    zone->blockIds = {4, 7};
    zone->postalBarPoints = {VTPoint_<int>(1, 2)};
    zone->barAxis = 2;
    zone->assemblyScore = 61;
    zone->polarityFlag = 32;
    zone->postalCodeCharacter = 2;
    zone->isBoundFound = true;
    KJQ_CodeArea copy(*zone);
    const VTMatrix* image = located.get();
    located = VTRef<VTMatrix>();
    zone = VTRef<KJQ_CodeArea>();  // the source goes; the image stays with the copy
    ASSERT_EQ(copy.locatedImage.get(), image);
    EXPECT_EQ(copy.locatedImage->cols(), 30);
    EXPECT_EQ(copy.barAxis, 2);
    EXPECT_EQ(copy.assemblyScore, 61);
    EXPECT_EQ(copy.polarityFlag, 32);
    EXPECT_EQ(copy.postalCodeCharacter, 2);
    EXPECT_TRUE(copy.isBoundFound);

    KJQ_CodeArea second(copy);
    second.blockIds.push_back(9);
    second.postalBarPoints.clear();
    EXPECT_EQ(copy.blockIds, (std::vector<int>{4, 7}));
    EXPECT_EQ(copy.postalBarPoints.size(), 1u);
    EXPECT_EQ(second.locatedImage.get(), copy.locatedImage.get());
}

TEST(MatrixSize, ValidColumnsAndRows)
{
    EXPECT_TRUE(VTMatrix(1, 1, CV_8UC1, 0, true).IsValidColsRows());
    EXPECT_TRUE(VTMatrix(2, 99999, CV_8UC1, 0, true).IsValidColsRows());
    EXPECT_FALSE(VTMatrix(0, 10, CV_8UC1, 0, true).IsValidColsRows());
    EXPECT_FALSE(VTMatrix(1, 100000, CV_8UC1, 0, true).IsValidColsRows());
}

}  // namespace
