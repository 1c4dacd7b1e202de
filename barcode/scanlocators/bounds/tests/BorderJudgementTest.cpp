#include <gtest/gtest.h>

#include "scanlocators/bounds/BdAdjusterBase.h"

#include "BoundTestSupport.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A dark square [40, 79] x [40, 79] on a 200 x 200 image, its zone and bound
// record.
class DarkSquare : public ::testing::Test {
protected:
    static const VTPoint_<int>* Vertices()
    {
        static const VTPoint_<int> v[4] = {{40, 40}, {79, 40}, {79, 79}, {40, 79}};
        return v;
    }

    DarkSquare() : square(boundtest::squareImage(200, 200, 40, 40, 79, 79), Vertices(), LBF_QR_CODE, -1.0f) {}

    // Side k's edge moved by shift pixels outward (negative: inward).
    BdProbeLineWithNeighbour SideLine(int k, int shift)
    {
        VT_LineSegmentEnhanced edge = square.zone->GetEdge(k);
        const SearchDirection dir = square.bounds->searchDirs[k];
        const int d = (dir == SD_DOWN || dir == SD_RIGHT) ? shift : -shift;
        VTPoint_<int> a = edge.startPoint, b = edge.endPoint;
        if (dir == SD_UP || dir == SD_DOWN) {
            a.y += d;
            b.y += d;
        } else {
            a.x += d;
            b.x += d;
        }
        return BdProbeLineWithNeighbour(a, b, dir, 2, &square.image, 1);
    }

    boundtest::JudgedZone square;
    VTRef<BdAdjusterBase>& adjuster = square.adjuster;
};

TEST_F(DarkSquare, EachSideIsAConfidentBorder)
{
    for (int k = 0; k < 4; ++k) {
        BdProbeLineWithNeighbour line = SideLine(k, 0);
        int score = 0;
        EXPECT_TRUE(adjuster->JudgeBorderConf(line, k, &score)) << "side " << k;
        EXPECT_EQ(line.boundInfo.status, 1) << "side " << k;
        EXPECT_EQ(line.boundInfo.rotateHint, 0) << "side " << k;
        EXPECT_EQ(line.boundInfo.pixScore, 200) << "side " << k;
        EXPECT_EQ(line.boundInfo.featureScore, 0) << "side " << k;
        EXPECT_EQ(score, 200) << "side " << k;
    }
}

TEST_F(DarkSquare, LinesInsideSeeContentOutsideLinesOutsideSeeNothing)
{
    for (int k = 0; k < 4; ++k) {
        BdProbeLineWithNeighbour inside = SideLine(k, -4);
        EXPECT_FALSE(adjuster->JudgeBorderConf(inside, k, nullptr)) << "side " << k;
        EXPECT_EQ(inside.boundInfo.status, 2) << "side " << k;
        BdProbeLineWithNeighbour outside = SideLine(k, 4);
        EXPECT_FALSE(adjuster->JudgeBorderConf(outside, k, nullptr)) << "side " << k;
        EXPECT_EQ(outside.boundInfo.status, 3) << "side " << k;
    }
}

TEST_F(DarkSquare, OuterContentOnOneHalfGivesARotationHint)
{
    // Six ink pixels at the start of the outer row above side 0, whose
    // halves hold 20 samples each.
    cv::Mat m = square.image.GetMat();
    cv::line(m, cv::Point(40, 39), cv::Point(45, 39), cv::Scalar(255));
    BdProbeLineWithNeighbour line = SideLine(0, 0);
    EXPECT_FALSE(adjuster->JudgeBorderConf(line, 0, nullptr));
    EXPECT_FLOAT_EQ(line.ProbeLineInfo(1).ratioFirstHalf, 0.3f);
    EXPECT_FLOAT_EQ(line.ProbeLineInfo(1).ratioSecondHalf, 0.0f);
    EXPECT_EQ(line.boundInfo.status, 1);
    EXPECT_EQ(line.boundInfo.rotateHint, 1);

    // The same on the second half of side 2 (which runs right to left).
    cv::line(m, cv::Point(40, 80), cv::Point(45, 80), cv::Scalar(255));
    BdProbeLineWithNeighbour bottom = SideLine(2, 0);
    EXPECT_FALSE(adjuster->JudgeBorderConf(bottom, 2, nullptr));
    EXPECT_EQ(bottom.boundInfo.rotateHint, -1);
}

TEST_F(DarkSquare, UnevenContentInsideIsAHintButStillABorder)
{
    // The rows just inside side 0 carry sparse data over their second half,
    // or nothing. Sparse data asks for a try at turning the line, yet with
    // the outside clean the line is a confident border; an empty half means
    // the line leaves the code there.
    struct Case {
        const char* name;
        int period;  // of the ink columns on the second half; 0 none
        bool confident;
    } cases[] = {{"sparse data", 3, true}, {"empty half", 0, false}};
    for (const Case& c : cases) {
        cv::Mat m = boundtest::squareImage(200, 200, 40, 40, 79, 79).GetMat().clone();
        m(cv::Rect(60, 40, 20, 6)).setTo(0);
        for (int x = 60; c.period > 0 && x < 80; x += c.period)
            m(cv::Rect(x, 40, 1, 6)).setTo(255);
        square.SetImage(VTMatrix(m));
        BdProbeLineWithNeighbour line = SideLine(0, 0);
        EXPECT_EQ(adjuster->JudgeBorderConf(line, 0, nullptr), c.confident) << c.name;
        EXPECT_EQ(line.boundInfo.status, 1) << c.name;
        EXPECT_EQ(line.boundInfo.rotateHint, 1) << c.name;
    }
}

TEST_F(DarkSquare, ThinLineWithEmptyInsideNeedsContentOnItself)
{
    // A frame of 1-pixel lines: the inner line of the top side is empty.
    cv::Mat m(200, 200, CV_8UC1, cv::Scalar(0));
    struct Case {
        float moduleSize;
        int inkPixels;  // of the 40 on the line
        int status;
    };
    const Case cases[] = {{2.0f, 40, 1}, {2.0f, 17, 1}, {2.0f, 16, 3}, {3.0f, 33, 1}, {3.0f, 32, 3}};
    for (const Case& c : cases) {
        square.zone->moduleSize = c.moduleSize;
        m.setTo(0);
        cv::rectangle(m, cv::Point(40, 40), cv::Point(79, 79), cv::Scalar(255), 1);
        if (c.inkPixels < 40)
            cv::line(m, cv::Point(40 + c.inkPixels, 40), cv::Point(79, 40), cv::Scalar(0));
        square.SetImage(VTMatrix(m));
        BdProbeLineWithNeighbour line = SideLine(0, 0);
        adjuster->CalLineBoundStatus(line, 0);
        EXPECT_EQ(line.boundInfo.status, c.status) << c.moduleSize << " " << c.inkPixels;
    }
}

TEST_F(DarkSquare, TextureOutsideIsNotTakenForContent)
{
    // Fine stripes (period 2) outside the top side over 12 rows, code of
    // wide runs inside: the outer lines change far more often than the inner.
    cv::Mat m(200, 200, CV_8UC1, cv::Scalar(0));
    for (int x = 40; x < 120; x += 8)
        cv::rectangle(m, cv::Point(x, 60), cv::Point(x + 3, 140), cv::Scalar(255), cv::FILLED);
    for (int y = 20; y < 60; ++y)
        for (int x = 40 + (y % 2); x < 120; x += 2)
            m.at<unsigned char>(y, x) = 255;
    square.SetImage(VTMatrix(m));
    BdProbeLineWithNeighbour line(VTPoint_<int>(40, 60), VTPoint_<int>(119, 60), SD_UP, 2, &square.image, 1);
    EXPECT_TRUE(adjuster->IsBoundaryLineOnTexture(line));
    // A plain code edge is not texture.
    BdProbeLineWithNeighbour plain(VTPoint_<int>(40, 140), VTPoint_<int>(119, 140), SD_DOWN, 2, &square.image, 1);
    EXPECT_FALSE(adjuster->IsBoundaryLineOnTexture(plain));
}

TEST(BorderJudgement, TextureWithoutOuterRunsIsFalse)
{
    // Every outer texture line lies off the image: none of them is probed.
    const VTMatrix image = boundtest::squareImage(60, 60, 0, 0, 59, 59);
    AreaBoundsInfo bounds(VT_LineSegmentEnhanced(VTPoint_<int>(0, 0), VTPoint_<int>(59, 0)), SD_UP);
    VTRef<BdAdjusterBase> adjuster(new BdAdjusterBase(&bounds, &image));
    BdProbeLineWithNeighbour line(VTPoint_<int>(0, 0), VTPoint_<int>(59, 0), SD_UP, 2, &image, 1);
    EXPECT_FALSE(adjuster->IsBoundaryLineOnTexture(line));
}

TEST(BorderJudgement, OneLineRecordJudgesItsSide)
{
    // The PDF417 deblurring builds a record on one line: no zone, no module size.
    const VTMatrix image = boundtest::squareImage(100, 100, 10, 30, 89, 99);
    AreaBoundsInfo bounds(VT_LineSegmentEnhanced(VTPoint_<int>(10, 30), VTPoint_<int>(89, 30)), SD_UP);
    VTRef<BdAdjusterBase> adjuster(new BdAdjusterBase(&bounds, &image));
    BdProbeLineWithNeighbour line(bounds.GetEdges()[0], bounds.searchDirs[0], 2, &image, 1);
    EXPECT_TRUE(adjuster->JudgeBorderConf(line, 0, nullptr));
    EXPECT_EQ(line.boundInfo.pixScore, 200);
}

TEST(BorderJudgement, OutsideContentBalanceByThirds)
{
    struct Case {
        int from, to;  // ink positions [from, to) of the 60-sample outer line
        bool balanced;
        int count;
    };
    const Case cases[] = {
        {0, 60, true, 3},   // full
        {0, 0, false, 0},   // empty
        {0, 10, false, 1},  // one third only, middle share 0
        {0, 30, true, 2},   // two thirds hold content
        {15, 45, true, 1},
    };
    for (const Case& c : cases) {
        cv::Mat m(100, 100, CV_8UC1, cv::Scalar(0));
        if (c.to > c.from)
            cv::line(m, cv::Point(20 + c.from, 49), cv::Point(20 + c.to - 1, 49), cv::Scalar(255));
        const VTMatrix image(m);
        AreaBoundsInfo bounds(VT_LineSegmentEnhanced(VTPoint_<int>(20, 50), VTPoint_<int>(79, 50)), SD_UP);
        VTRef<BdAdjusterBase> adjuster(new BdAdjusterBase(&bounds, &image));
        BdProbeLineWithNeighbour line(VTPoint_<int>(20, 50), VTPoint_<int>(79, 50), SD_UP, 2, &image, 1);
        line.ProbeLine(1);
        int count = 0;
        EXPECT_EQ(adjuster->IsLineOutsideContentBalance(line, 1, count), c.balanced) << c.from << ".." << c.to;
        EXPECT_EQ(count, c.count) << c.from << ".." << c.to;
    }
}

TEST(BorderJudgement, QROrMicroQROnly)
{
    EXPECT_TRUE(IsQRorMicroQRBarcodeFormat(BarcodeFormatContainer(LBF_QR_CODE)));
    EXPECT_TRUE(IsQRorMicroQRBarcodeFormat(BarcodeFormatContainer(LBF_QR_CODE | LBF_MICRO_QR)));
    EXPECT_FALSE(IsQRorMicroQRBarcodeFormat(BarcodeFormatContainer(LBF_QR_CODE | LBF_DATAMATRIX)));
    EXPECT_FALSE(IsQRorMicroQRBarcodeFormat(BarcodeFormatContainer(0)));
}

}  // namespace
