/*
 * Checks what a copied code area shares with its source and what it owns. The first test covers
 * the score slots of the format container, where a type without a slot must leave the others
 * untouched. The next two fill a zone, copy it and compare: images held by VTRef must be the same
 * object on both sides, while lists must be separate. The last covers the row and column limits of
 * VTMatrix. The tests share no state, so each one can run alone.
 */
#include <gtest/gtest.h>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST(FormatContainer, SlotsOfLocatedTypes)
{
    // A mask may have more than one bit set: 3 is 1 | 2 and still maps to slot 0.
    EXPECT_EQ(BarcodeFormatContainer::GetIndex(3), 0);
    EXPECT_EQ(BarcodeFormatContainer::GetIndex(LBF_AZTEC), 4);
    EXPECT_EQ(BarcodeFormatContainer::GetIndex(LBF_GS1_DATABAR), 5);
    EXPECT_EQ(BarcodeFormatContainer::GetIndex(1024), -1);
    BarcodeFormatContainer container(LBF_QR_CODE);
    // GetIndex gives -1 for 1024, so this score must be dropped before it is used as an array
    // index. The loop below checks that no other slot took the 55.
    container.SetFormatScore(1024, 55);
    EXPECT_EQ(container.GetFormatScore(1024), 0);
    for (std::int8_t score : container.formatScores)
        EXPECT_EQ(score, 0);
    container.SetFormatScore(LBF_QR_CODE, 90);
    // Goes through operator= on an existing object rather than the copy constructor, so both the
    // type and the scores must be carried there too.
    BarcodeFormatContainer assigned;
    assigned = container;
    EXPECT_EQ(assigned.locatedType, LBF_QR_CODE);
    EXPECT_EQ(assigned.GetFormatScore(LBF_QR_CODE), 90);
}

// A copy shares the image it was located on and owns every list.
TEST(CodeAreaCopy, SharesImagesAndOwnsLists)
{
    // VTMatrix takes rows before columns, while KJQ_CodeArea takes width before height: both
    // describe an image 30 wide and 20 high.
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
    // Kept only to compare addresses; it holds no reference, so after the two resets below the
    // copy alone keeps the matrix alive.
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

    // Changing the lists of a second copy must not reach the first: second holds {4, 7, 9} while
    // copy still holds {4, 7}.
    KJQ_CodeArea second(copy);
    second.blockIds.push_back(9);
    second.postalBarPoints.clear();
    EXPECT_EQ(copy.blockIds, (std::vector<int>{4, 7}));
    EXPECT_EQ(copy.postalBarPoints.size(), 1u);
    EXPECT_EQ(second.locatedImage.get(), copy.locatedImage.get());
}

// The detail records are copied member by member: each member, set away
// from its initial value, comes through a zone's copy.
TEST(CodeAreaCopy, DetailRecordsKeepEveryMember)
{
    KJQ_CodeArea zone(30, 20);
    // oneD, and maxi and marks further down, are references into the zone, so every write lands
    // there before the copy is taken.
    OneDBarcodeInfo& oneD = zone.oneDInfo;
    oneD.level = 1;
    oneD.value1 = 5;
    oneD.value2 = 6;
    // Only the second element is changed, which tests the list's length and its contents together.
    oneD.formats.resize(2);
    oneD.formats[1].format = 8;
    oneD.flag1 = false;
    oneD.flag2 = true;
    oneD.decodedRows = {{1, 2}, {3}};
    oneD.values = {7};
    oneD.pointPairs = {{VTPoint_<int>(1, 2), VTPoint_<int>(3, 4)}};
    oneD.value3 = 9;
    oneD.flag3 = true;
    oneD.score = -4;
    MaxiCodeInfo& maxi = zone.maxiCodeInfo;
    maxi.point1 = VTPoint_<int>(11, 12);
    maxi.size = 2.5f;
    maxi.value1 = 13;
    maxi.value2 = 14;
    for (int k = 0; k < 4; ++k)
        maxi.corners[k] = VTPoint_<int>(k, 10 * k);
    maxi.point2 = VTPoint_<int>(15, 16);
    maxi.scale = 3;
    maxi.transform = MakeRef<VTMatrix>(3, 3, CV_64FC1, 0, false);
    // Bit 40 lies outside 32 bits, so a copy through a narrower integer would turn the value into
    // 0.
    maxi.value64 = 1ULL << 40;
    MarkMatrixBarcodeInfo& marks = zone.markMatrixInfo;
    // Gives the sixteen int members the distinct values 40 to 55, so that two members swapped in
    // the copy would show up as well as one left out.
    int* const sizes[] = {&marks.roundId,       &marks.markSizeA,     &marks.markSizeB,    &marks.markWidthMin,
                          &marks.markWidthMax,  &marks.markHeightMin, &marks.markHeightMax, &marks.pitchAngle,
                          &marks.pitchAngleB,   &marks.modulePitchA,  &marks.modulePitchB, &marks.latticeScore,
                          &marks.sideInMarks,   &marks.outsidePercent, &marks.foundWithoutErosion,
                          &marks.morphKernelSize};
    for (int k = 0; k < 16; ++k)
        *sizes[k] = 40 + k;
    marks.markCentres = {VTPoint_<int>(5, 6)};
    for (int k = 0; k < 4; ++k)
        marks.areaVertices[k] = VTPoint_<int>(20 + k, 30 + k);
    marks.sourceImage = MakeRef<VTMatrix>(2, 2, CV_8UC1, 0, true);
    for (int k = 0; k < 8; ++k)
        marks.sideLines[k] = static_cast<std::uint8_t>(k + 1);
    marks.isDotCodeCandidate = true;
    zone.oneDValues1 = {1};
    zone.oneDValues2 = {2, 3};
    zone.postalBarStates = {4};

    const KJQ_CodeArea copy(zone);
    const OneDBarcodeInfo& oneDCopy = copy.oneDInfo;
    EXPECT_EQ(oneDCopy.level, 1);
    EXPECT_EQ(oneDCopy.value1, 5);
    EXPECT_EQ(oneDCopy.value2, 6);
    ASSERT_EQ(oneDCopy.formats.size(), 2u);
    EXPECT_EQ(oneDCopy.formats[1].format, 8u);
    EXPECT_FALSE(oneDCopy.flag1);
    EXPECT_TRUE(oneDCopy.flag2);
    EXPECT_EQ(oneDCopy.decodedRows, oneD.decodedRows);
    EXPECT_EQ(oneDCopy.values, oneD.values);
    EXPECT_EQ(oneDCopy.pointPairs, oneD.pointPairs);
    EXPECT_EQ(oneDCopy.value3, 9);
    EXPECT_TRUE(oneDCopy.flag3);
    EXPECT_EQ(oneDCopy.score, -4);
    const MaxiCodeInfo& maxiCopy = copy.maxiCodeInfo;
    EXPECT_EQ(maxiCopy.point1, maxi.point1);
    EXPECT_EQ(maxiCopy.size, 2.5f);
    EXPECT_EQ(maxiCopy.value1, 13);
    EXPECT_EQ(maxiCopy.value2, 14);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(maxiCopy.corners[k], maxi.corners[k]) << k;
    EXPECT_EQ(maxiCopy.point2, maxi.point2);
    EXPECT_EQ(maxiCopy.scale, 3);
    // Comparing pointers, not contents: the copy refers to the same matrix, as it does for
    // sourceImage below.
    EXPECT_EQ(maxiCopy.transform.get(), maxi.transform.get());
    EXPECT_EQ(maxiCopy.value64, 1ULL << 40);
    const MarkMatrixBarcodeInfo& marksCopy = copy.markMatrixInfo;
    // Must list the members in the same order as sizes above, since index k stands for the value
    // 40 + k in both.
    const int* const copiedSizes[] = {
        &marksCopy.roundId,       &marksCopy.markSizeA,      &marksCopy.markSizeB,     &marksCopy.markWidthMin,
        &marksCopy.markWidthMax,  &marksCopy.markHeightMin,  &marksCopy.markHeightMax, &marksCopy.pitchAngle,
        &marksCopy.pitchAngleB,   &marksCopy.modulePitchA,   &marksCopy.modulePitchB,  &marksCopy.latticeScore,
        &marksCopy.sideInMarks,   &marksCopy.outsidePercent, &marksCopy.foundWithoutErosion,
        &marksCopy.morphKernelSize};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(*copiedSizes[k], 40 + k) << k;
    EXPECT_EQ(marksCopy.markCentres, marks.markCentres);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(marksCopy.areaVertices[k], marks.areaVertices[k]) << k;
    EXPECT_EQ(marksCopy.sourceImage.get(), marks.sourceImage.get());
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(marksCopy.sideLines[k], k + 1) << k;
    EXPECT_TRUE(marksCopy.isDotCodeCandidate);
    EXPECT_EQ(copy.oneDValues1, zone.oneDValues1);
    EXPECT_EQ(copy.oneDValues2, zone.oneDValues2);
    EXPECT_EQ(copy.postalBarStates, zone.postalBarStates);
}

// Pins the limits from both sides: 99999 columns pass and 100000 fail, and a matrix with zero rows
// fails however many columns it has.
TEST(MatrixSize, ValidColumnsAndRows)
{
    EXPECT_TRUE(VTMatrix(1, 1, CV_8UC1, 0, true).IsValidColsRows());
    EXPECT_TRUE(VTMatrix(2, 99999, CV_8UC1, 0, true).IsValidColsRows());
    EXPECT_FALSE(VTMatrix(0, 10, CV_8UC1, 0, true).IsValidColsRows());
    EXPECT_FALSE(VTMatrix(1, 100000, CV_8UC1, 0, true).IsValidColsRows());
}

}  // namespace
