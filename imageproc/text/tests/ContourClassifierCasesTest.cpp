#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "falvex/BarcodeFormats.h"
#include "falvex/KJQ1DContourClassifier.h"
#include "falvex/KJQContourClassifier.h"
#include "falvex/KJQQRContourClassifier.h"
#include "falvex/KJQTableContourClassifier.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTTextDetectionModuleLoader.h"
#include "text/ClassifierGeometry.h"

using namespace veltrosan;

namespace {

VTRef<VTContourImg> ImageOf(const cv::Mat& binary)
{
    return VTRef<VTContourImg>(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(binary))));
}

// Index of the contour whose box is w x h (first one), quad and level computed.
int ContourOfBox(VTContourImg& img, int w, int h)
{
    auto& contours = img.GetContourSet(true);
    auto& infos = img.GetContourInfoSet();
    for (size_t i = 0; i < contours.size(); ++i) {
        const VTRect_<int> box(contours[i].data(), static_cast<int>(contours[i].size()));
        if (box.width == w && box.height == h) {
            img.GetContourLevelIdx(static_cast<int>(i));
            img.GetContourQuadVertices(static_cast<int>(i));
            ContourInfoCalcSideLengths(infos[i]);
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A dark square frame of side `side` at (x, y) whose one hole holds `blobs`
// small dark squares.
void DrawFrameWithBlobs(cv::Mat& img, int x, int y, int side, int blobs)
{
    cv::rectangle(img, cv::Rect(x, y, side, side), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(x + 10, y + 10, side - 20, side - 20), cv::Scalar(0), cv::FILLED);
    const int perRow = (side - 40) / 14;
    for (int b = 0; b < blobs; ++b)
        cv::rectangle(img, cv::Rect(x + 20 + (b % perRow) * 14, y + 20 + (b / perRow) * 14, 6, 6), cv::Scalar(255),
                      cv::FILLED);
}

}  // namespace

// A finder ring of the ideal 7:5:3 module ratios scores the maximum.
TEST(ContourClassifierCases, IdealQRFinderScoresHundred)
{
    cv::Mat img(200, 200, CV_8UC1, cv::Scalar(0));
    cv::rectangle(img, cv::Rect(40, 40, 70, 70), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(50, 50, 50, 50), cv::Scalar(0), cv::FILLED);
    cv::rectangle(img, cv::Rect(60, 60, 30, 30), cv::Scalar(255), cv::FILLED);
    VTRef<VTContourImg> contourImg = ImageOf(img);
    const int ring = ContourOfBox(*contourImg, 70, 70);
    ASSERT_GE(ring, 0);
    KJQQRContourClassifier qr(contourImg.get());
    auto& infos = contourImg->GetContourInfoSet();
    EXPECT_EQ(qr.VerifyQRBlock(infos, ring, contourImg->GetContourSet(true), contourImg->GetContourHierarchySet(), 0),
              100);
    EXPECT_TRUE(infos[ring].typeFlags & CTF_QR_RING);
    // The once-bit makes a second call a no-op.
    EXPECT_EQ(qr.VerifyQRBlock(infos, ring, contourImg->GetContourSet(true), contourImg->GetContourHierarchySet(), 0),
              0);
}

// Table verdicts: 31 grandchildren make a table in a 1000x1000 image, 30 do
// not, and a 600x2000 image never has one.
TEST(ContourClassifierCases, TableNeedsMoreThanThirtyGrandchildrenAndALargeImage)
{
    struct Case {
        int rows, cols, blobs;
        bool table;
    } cases[] = {{1000, 1000, 31, true}, {1000, 1000, 30, false}, {2000, 600, 31, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " " + std::to_string(c.blobs));
        cv::Mat img(c.rows, c.cols, CV_8UC1, cv::Scalar(0));
        DrawFrameWithBlobs(img, 20, 20, 560, c.blobs);
        VTRef<VTContourImg> contourImg = ImageOf(img);
        const int frame = ContourOfBox(*contourImg, 560, 560);
        ASSERT_GE(frame, 0);
        auto& infos = contourImg->GetContourInfoSet();
        KJQTableContourClassifier table(contourImg.get());
        table.VerifyTableBlock(infos, frame, contourImg->GetContourSet(true), contourImg->GetContourHierarchySet());
        EXPECT_EQ((infos[frame].typeFlags & CTF_TABLE) != 0, c.table);
    }
}

// The grandchild budget: a first child with 40 children at budget 31 counts
// 31 grandchildren and stops; neither that cut list nor the untouched later
// child is cached as complete.
TEST(ContourClassifierCases, GrandchildBudgetNeverCachesACutList)
{
    cv::Mat img(700, 1300, CV_8UC1, cv::Scalar(0));
    cv::rectangle(img, cv::Rect(10, 10, 1280, 680), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(20, 20, 620, 660), cv::Scalar(0), cv::FILLED);
    cv::rectangle(img, cv::Rect(660, 20, 620, 660), cv::Scalar(0), cv::FILLED);
    for (int b = 0; b < 40; ++b)
        cv::rectangle(img, cv::Rect(40 + (b % 10) * 50, 40 + (b / 10) * 50, 8, 8), cv::Scalar(255), cv::FILLED);
    for (int b = 0; b < 5; ++b)
        cv::rectangle(img, cv::Rect(700 + b * 50, 40, 8, 8), cv::Scalar(255), cv::FILLED);
    VTRef<VTContourImg> contourImg = ImageOf(img);
    const int outer = ContourOfBox(*contourImg, 1280, 680);
    ASSERT_GE(outer, 0);
    auto& infos = contourImg->GetContourInfoSet();
    auto& contours = contourImg->GetContourSet(true);
    auto& hierarchy = contourImg->GetContourHierarchySet();
    KJQTableContourClassifier classifier(contourImg.get());
    classifier.TraverseGrandchildernContour(infos, outer, contours, hierarchy, 31);
    ASSERT_EQ(infos[outer].childCount, 2);
    const int first = infos[outer].children[0], second = infos[outer].children[1];
    const int crowded = contours[first].size() > contours[second].size() ? first : second;
    const int sparse = crowded == first ? second : first;
    const bool crowdedFirst = crowded == first;
    if (crowdedFirst) {
        EXPECT_EQ(infos[outer].grandchildCount, 31);
        EXPECT_EQ(infos[sparse].childCount, -1);  // the budget stopped before it
    } else {
        EXPECT_EQ(infos[outer].grandchildCount, 5 + 26);
    }
    EXPECT_EQ(infos[crowded].childCount, -1);  // cut short, so not kept
    for (int child : {crowded, sparse}) {
        TraverseChildContour(infos, child, contours, hierarchy, INT_MAX);
        EXPECT_EQ(infos[child].childCount, child == crowded ? 40 : 5);
    }
    // Children area trusts the lists it finds: they must be whole.
    classifier.GetChildrenArea(infos, crowded, nullptr);
    EXPECT_EQ(infos[crowded].childrenArea, 40 * 8 * 8);
}

// Bars: a square is never one; a thin child-free rectangle is; a short,
// 12-point bar is a short bar only.
TEST(ContourClassifierCases, OneDimensionalVerdicts)
{
    struct Case {
        cv::Rect rect;
        uint32_t expected;
    } cases[] = {{{20, 20, 60, 60}, 0}, {{20, 20, 10, 100}, CTF_ONED_BAR}, {{20, 20, 2, 6}, CTF_SHORT_BAR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.width) + "x" + std::to_string(c.rect.height));
        cv::Mat img(200, 200, CV_8UC1, cv::Scalar(0));
        cv::rectangle(img, c.rect, cv::Scalar(255), cv::FILLED);
        VTRef<VTContourImg> contourImg = ImageOf(img);
        const int bar = ContourOfBox(*contourImg, c.rect.width, c.rect.height);
        ASSERT_GE(bar, 0);
        auto& infos = contourImg->GetContourInfoSet();
        auto& contours = contourImg->GetContourSet(true);
        auto& hierarchy = contourImg->GetContourHierarchySet();
        KJQTableContourClassifier(contourImg.get()).VerifyTableBlock(infos, bar, contours, hierarchy);
        KJQ1DContourClassifier(contourImg.get()).VerifyOneDBlock(infos, bar, contours, hierarchy, nullptr);
        EXPECT_EQ(infos[bar].typeFlags & (CTF_ONED_BAR | CTF_SHORT_BAR), c.expected);
    }
}

// Without requested formats only the table, size bits and characters result.
TEST(ContourClassifierCases, NoFormatsGiveNoBlocks)
{
    cv::Mat img(300, 300, CV_8UC1, cv::Scalar(0));
    cv::rectangle(img, cv::Rect(40, 40, 70, 70), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(50, 50, 50, 50), cv::Scalar(0), cv::FILLED);
    cv::rectangle(img, cv::Rect(60, 60, 30, 30), cv::Scalar(255), cv::FILLED);
    for (int b = 0; b < 8; ++b)
        cv::rectangle(img, cv::Rect(150 + b * 16, 200, 4, 60), cv::Scalar(255), cv::FILLED);
    for (uint64_t formats : {uint64_t(BF_ALL), uint64_t(0)}) {
        VTRef<VTContourImg> contourImg = ImageOf(img);
        contourImg->SetOptionBarcodeFormat(formats);
        contourImg->ClassifyContours();
        const size_t blocks = contourImg->GetQRConnBlockSet().size() + contourImg->GetOnedPdf417ConnBlockSet().size();
        if (formats)
            EXPECT_GE(blocks, 9u);  // the finder and the eight bars
        else
            EXPECT_EQ(blocks, 0u);
        EXPECT_FALSE(contourImg->GetCharConnBlockIdxSet().empty() && formats == 0);
    }
}

// Colour mode 0 looks at holes (odd levels) only: of a QR finder and bars
// drawn dark on light, only the light bars inside a dark frame are found.
TEST(ContourClassifierCases, ColourModeZeroExaminesHolesOnly)
{
    cv::Mat img(300, 400, CV_8UC1, cv::Scalar(0));
    cv::rectangle(img, cv::Rect(40, 40, 70, 70), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(50, 50, 50, 50), cv::Scalar(0), cv::FILLED);
    cv::rectangle(img, cv::Rect(60, 60, 30, 30), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(150, 150, 200, 120), cv::Scalar(255), cv::FILLED);
    for (int b = 0; b < 6; ++b)
        cv::rectangle(img, cv::Rect(170 + b * 25, 170, 5, 80), cv::Scalar(0), cv::FILLED);
    for (int mode : {1, 0, 0x20}) {
        SCOPED_TRACE(mode);
        VTRef<VTContourImg> contourImg = ImageOf(img);
        contourImg->SetOptionBarcodeFormat(BF_ALL);
        contourImg->SetBarcodeColourModeMixValue(mode);
        contourImg->ClassifyContours();
        EXPECT_EQ(contourImg->GetQRConnBlockSet().size(), mode == 1 ? 1u : 0u);
        size_t holes = 0;
        for (const CodeConnBlock& b : contourImg->GetOnedPdf417ConnBlockSet())
            holes += b.outerBoundary ? 0 : 1;
        EXPECT_EQ(holes, mode == 1 ? 0u : 6u);
    }
}

// Postal formats let contours below the small-contour size in only down to
// max(8, 1.5 % of the smaller side): a 12-point bar counts in a 600-pixel
// image, not in a 2000-pixel one.
TEST(ContourClassifierCases, SmallContoursOnlyForPostalFormats)
{
    struct Case {
        int side;
        uint64_t formats;
        bool listed;
    } cases[] = {{600, BF_POSTALCODE, true}, {600, BF_CODE_128, false}, {2000, BF_POSTALCODE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.formats));
        cv::Mat img(c.side, c.side, CV_8UC1, cv::Scalar(0));
        cv::rectangle(img, cv::Rect(100, 100, 2, 6), cv::Scalar(255), cv::FILLED);  // 12 boundary points
        VTRef<VTContourImg> contourImg = ImageOf(img);
        contourImg->SetOptionBarcodeFormat(c.formats);
        contourImg->ClassifyContours();
        EXPECT_EQ(contourImg->GetPostalCodeShortestBlockSet().size(), c.listed ? 1u : 0u);
        EXPECT_TRUE(contourImg->GetOutContourIdxSet().empty());  // small contours are no candidates
    }
}

// DataMatrix limits follow the dominant character size only above 200
// character contours.
TEST(ContourClassifierCases, DataMatrixLimitsTunedAboveTwoHundredCharacters)
{
    for (int count : {200, 201}) {
        SCOPED_TRACE(count);
        cv::Mat img(600, 600, CV_8UC1, cv::Scalar(0));
        for (int b = 0; b < count; ++b)
            cv::rectangle(img, cv::Rect(10 + (b % 20) * 28, 10 + (b / 20) * 28, 14, 10), cv::Scalar(255), cv::FILLED);
        VTRef<VTContourImg> contourImg = ImageOf(img);
        contourImg->SetOptionBarcodeFormat(0);
        contourImg->ClassifyContours();
        ASSERT_EQ(contourImg->GetCharConnBlockIdxSet().size(), static_cast<size_t>(count));
        // Both sizes uniform; the peaks are the sizes themselves, 14 and 10:
        // 4 x (14 + 10) points, sides of 24.
        EXPECT_EQ(contourImg->GetMinimalDataMatrixSize(), count > 200 ? 96 : 30);
        EXPECT_EQ(contourImg->GetSmallDatamatrixWidthOrHeight(), count > 200 ? 24 : 0);
    }
}

// The classification runs once however many threads ask at the same time,
// and again after ResetContourInfo.
TEST(ContourClassifierCases, ClassificationRunsOncePerReset)
{
    cv::Mat img(200, 400, CV_8UC1, cv::Scalar(0));
    for (int b = 0; b < 8; ++b)
        cv::rectangle(img, cv::Rect(20 + b * 16, 40, 4, 60), cv::Scalar(255), cv::FILLED);
    VTRef<VTContourImg> contourImg = ImageOf(img);
    contourImg->SetOptionBarcodeFormat(BF_CODE_128);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] { contourImg->ClassifyContours(); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(contourImg->GetOnedPdf417ConnBlockSet().size(), 8u);
    contourImg->ClassifyContours();
    EXPECT_EQ(contourImg->GetOnedPdf417ConnBlockSet().size(), 8u);
    contourImg->ResetContourInfo();
    EXPECT_TRUE(contourImg->GetOnedPdf417ConnBlockSet().empty());
    EXPECT_EQ(contourImg->GetMinimalDataMatrixSize(), 30);  // 400 wide
    contourImg->ClassifyContours();
    EXPECT_TRUE(contourImg->GetAlreadyClassifyContours());
}

// The entry table is filled when the library is loaded, before any text
// filter exists, so the classification does not depend on what ran before.
TEST(ContourClassifierCases, TextDetectionTableFilledFromTheStart)
{
    auto& loader = kjq::VTTextDetectionModuleLoader::GetInstance();
    EXPECT_TRUE(loader.IsLoaded());
    VTRef<VTContourImg> contourImg(new VTContourImg(0));
    VTRef<VTObjectBase> detection;
    loader.KJQ_InitTextDetection(detection, contourImg.get());
    ASSERT_TRUE(detection);
    EXPECT_EQ(loader.KJQ_TextDetection_GetPeakCharLenght(detection), -1);
    loader.KJQ_TextDetection_PretreatmentCharContour(detection);
    EXPECT_EQ(loader.KJQ_TextDetection_GetPeakCharLenght(detection), -1);
    EXPECT_NE(loader.KJQ_TextDetection_GetCharIdxSet(detection), nullptr);
    loader.Init();
    EXPECT_NE(loader.KJQ_TextDetection_GetCharIdxSet(detection), nullptr);
    ContourInfo record;  // a one-pixel quadrilateral: judged, and not sticky
    loader.KJQ_TextDetection_VerifyStickyText(detection, record);
    EXPECT_EQ(record.stickyTextDir, 0);
}

// A DataBar block whose bars run along an image axis takes the distance as
// its length instead of dividing by sin 0.
TEST(ContourClassifierCases, DataBarLengthAtAngleZero)
{
    using classifier_geometry::DataBarBlockLength;
    EXPECT_EQ(DataBarBlockLength(-120.0, 0), 120);
    EXPECT_EQ(DataBarBlockLength(120.0, 90), 120);
    EXPECT_EQ(DataBarBlockLength(100.0, 30), 200);
    EXPECT_DOUBLE_EQ(kjq::distancePointToLine({0, 0}, {10, 0}, {3, -4}), 4.0);
    EXPECT_DOUBLE_EQ(kjq::distancePointToLine({5, 5}, {5, 5}, {3, -4}), 0.0);
}
