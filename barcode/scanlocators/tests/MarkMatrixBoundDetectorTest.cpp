#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "api/KJQModuleLoader.h"
#include "falvex/VTContourImg.h"
#include "localization/tests/TurnedZintPage.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/KJQStatisticLocatorBasedOnMarkMatrix.h"
#include "scanlocators/tests/MarkMatrixTestPages.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace markmatrix_test;

namespace {

// Shoelace sum: positive for a clockwise quadrilateral with y downwards.
double ClockwiseArea(const VTPoint_<int>* v)
{
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += static_cast<double>(v[i].x) * v[(i + 1) % 4].y - static_cast<double>(v[(i + 1) % 4].x) * v[i].y;
    return sum / 2;
}

struct RelocationCase {
    std::string options;
    TargetCodeType type;
    int moduleSize;
    double degrees;
    double blur;
    bool reversed;  // hand the corners over counter-clockwise
};

void PrintTo(const RelocationCase& c, std::ostream* os)
{
    *os << c.options << ", " << c.moduleSize << " px, " << c.degrees << " deg, blur " << c.blur << (c.reversed ? ", reversed" : "");
}

class Relocation : public ::testing::TestWithParam<RelocationCase> {};

TEST_P(Relocation, CornersComeBackOnTheMarks)
{
    const RelocationCase& c = GetParam();
    const Page page = MakePage(c.options, c.moduleSize, c.degrees, c.blur);
    ASSERT_FALSE(page.grey.empty()) << "zint or convert failed";
    VTRef<KJQ_CodeArea> zone = LocatedZone(page, c.type);
    ASSERT_TRUE(zone) << "the locator found no zone on the symbol";
    MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
    // Spoil the locator's corners: half a module outwards on every side.
    SpoilCorners(info, c.moduleSize / 2);
    if (c.reversed)
        std::swap(info.areaVertices[1], info.areaVertices[3]);

    VTRef<VTMatrix> binary = MakeRef<VTMatrix>(page.binary);
    VTRef<VTMatrix> grey = MakeRef<VTMatrix>(page.grey);
    KJQMarkMatrixBoundDetector detector(binary, grey, nullptr, zone, nullptr);
    detector.isDotCode = c.type == TCT_DOTCODE;
    detector.GetInitialModuleSize();
    bool changed = true;
    float contrast = -1.0f;
    int extremes[2] = {-1, -1};
    detector.RelocateInitialBoundary(changed, contrast, extremes);

    EXPECT_GT(ClockwiseArea(info.areaVertices), 0.0);
    const double pitch = std::max(info.modulePitchA, info.modulePitchB);
    for (const cv::Point2f& corner : page.corners)
        EXPECT_LE(NearestVertex(info.areaVertices, corner), 1.5 * pitch)
            << "corner (" << corner.x << "," << corner.y << ")";
    // A dot pattern has contrast and many extremes in both directions.
    EXPECT_GT(contrast, 20.0f);
    EXPECT_GE(std::min(extremes[0], extremes[1]), 5);
    EXPECT_GT(detector.meanMarkLevel, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, Relocation,
    ::testing::Values(RelocationCase{"-b 115", TCT_DOTCODE, 10, 0, 0, false},
                      RelocationCase{"-b 115", TCT_DOTCODE, 10, 15, 1.2, false},
                      RelocationCase{"-b 115", TCT_DOTCODE, 6, 0, 0, true},
                      RelocationCase{"-b 71 --dotty", TCT_DPM_MATRIX, 10, 15, 1.0, false}));

// Both image arguments have one type; relocation reads the second, so a
// swapped order would read the blank binary image and find nothing.
TEST(MarkMatrixBoundDetector, RelocationReadsTheGreyImage)
{
    const Page page = MakePage("-b 115", 10, 0, 0);
    ASSERT_FALSE(page.grey.empty());
    VTRef<KJQ_CodeArea> zone = LocatedZone(page, TCT_DOTCODE);
    ASSERT_TRUE(zone);
    VTRef<VTMatrix> blank = MakeRef<VTMatrix>(cv::Mat(page.grey.size(), CV_8UC1, cv::Scalar(255)));
    VTRef<VTMatrix> grey = MakeRef<VTMatrix>(page.grey);
    KJQMarkMatrixBoundDetector detector(blank, grey, nullptr, zone, nullptr);
    EXPECT_EQ(blank.get(), detector.binaryImage.get());
    EXPECT_EQ(grey.get(), detector.grayImage.get());
    detector.isDotCode = true;
    bool changed = false;
    float contrast = 0.0f;
    int extremes[2] = {0, 0};
    detector.RelocateInitialBoundary(changed, contrast, extremes);
    EXPECT_GT(contrast, 20.0f);
}

// No marks, or one lone edge (a single peak of the differences, whose trimmed
// mean is taken over nothing): the extent is the whole crop and every number
// stays finite.
TEST(MarkMatrixBoundDetector, CropsWithoutAPatternRelocateToTheWholeCrop)
{
    cv::Mat edge(200, 300, CV_8UC1, cv::Scalar(40));
    edge.colRange(100, 300).setTo(220);
    const cv::Mat pages[] = {cv::Mat(200, 300, CV_8UC1, cv::Scalar(255)), edge};
    for (const cv::Mat& page : pages) {
        VTRef<VTMatrix> image = MakeRef<VTMatrix>(page);
        VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(300, 200);
        MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
        info.modulePitchA = info.modulePitchB = 8;
        info.markSizeA = info.markSizeB = 5;
        const VTPoint_<int> box[4] = {{50, 40}, {150, 40}, {150, 120}, {50, 120}};
        std::copy(box, box + 4, info.areaVertices);
        KJQMarkMatrixBoundDetector detector(image, image, nullptr, zone, nullptr);
        detector.isDotCode = true;
        bool changed = true;
        float contrast = -1.0f;
        int extremes[2] = {-1, -1};
        detector.RelocateInitialBoundary(changed, contrast, extremes);
        EXPECT_TRUE(std::isfinite(contrast));
        EXPECT_TRUE(std::isfinite(detector.meanMarkLevel));
        EXPECT_FALSE(changed);
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(std::hypot(info.areaVertices[i].x - box[i].x, info.areaVertices[i].y - box[i].y), 3.0) << i;
    }
}

TEST(MarkMatrixBoundDetector, InitialModuleSizeFollowsThePitchDirection)
{
    struct Case {
        int pitchA, pitchB, pitchAngle;
        VTPoint_<int> v1;  // side 0 runs from (100, 100) to v1
        int sides02, sides13;
    } cases[] = {
        {12, 9, 0, {200, 100}, 9, 12},    // side 0 along pitch A
        {12, 9, 90, {200, 100}, 12, 9},   // side 0 across it
        {20, 9, 0, {200, 100}, 9, 9},     // pitches too far apart: the smaller one
        {12, 9, 2, {200, 100}, 9, 12},    // within two degrees
    };
    for (const Case& c : cases) {
        VTRef<VTMatrix> image = MakeRef<VTMatrix>(cv::Mat(10, 10, CV_8UC1, cv::Scalar(0)));
        VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(10, 10);
        MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
        info.modulePitchA = c.pitchA;
        info.modulePitchB = c.pitchB;
        info.pitchAngle = c.pitchAngle;
        info.areaVertices[0] = {100, 100};
        info.areaVertices[1] = c.v1;
        KJQMarkMatrixBoundDetector detector(image, image, nullptr, zone, nullptr);
        detector.GetInitialModuleSize();
        EXPECT_EQ(c.sides02, detector.moduleSize[0]) << c.pitchA << "/" << c.pitchB << " at " << c.pitchAngle;
        EXPECT_EQ(c.sides02, detector.moduleSize[1]);
        EXPECT_EQ(c.sides13, detector.moduleSize[2]);
        EXPECT_EQ(c.sides13, detector.moduleSize[3]);
    }
}

TEST(MarkMatrixBoundDetector, ScalingMovesTheZoneIntoTheCrop)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(cv::Mat(40, 60, CV_8UC1, cv::Scalar(7)));
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(60, 40);
    MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
    info.modulePitchA = 5;
    info.modulePitchB = 7;
    info.markSizeA = 3;
    info.markSizeB = 4;
    info.areaVertices[0] = {13, 21};
    info.markCentres = {{15, 22}};
    KJQMarkMatrixBoundDetector detector(image, image, nullptr, zone, nullptr);
    detector.ScaleImgAndInfos(2.0f, VTPoint_<int>(10, 20));
    EXPECT_EQ(detector.binaryImage.get(), detector.grayImage.get());
    EXPECT_EQ(120, detector.grayImage->GetMat().cols);
    EXPECT_EQ(80, detector.grayImage->GetMat().rows);
    EXPECT_EQ(40, image->GetMat().rows);  // the caller's image is left alone
    EXPECT_EQ(VTPoint_<int>(6, 2), info.areaVertices[0]);
    EXPECT_EQ(VTPoint_<int>(10, 4), info.markCentres[0]);
    EXPECT_EQ(10, info.modulePitchA);
    EXPECT_EQ(14, info.modulePitchB);
    EXPECT_EQ(6, info.markSizeA);
    EXPECT_EQ(8, info.markSizeB);
}

// Candidate lines move as one: the tilted ones keep their offsets to the
// first line whatever rounding the first one's move had.
TEST(MarkMatrixBoundaryLines, TranslatedCandidatesKeepTheirShape)
{
    const VT_LineSegmentEnhanced side(VTPoint_<int>(20, 30), VTPoint_<int>(95, 41));
    std::vector<LineSegmentInfos> lines;
    FindAllLineSegmentInLimitedAngleRange(side, 5, lines);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(side.startPoint, lines[0].startPoint);
    EXPECT_EQ(side.endPoint, lines[0].endPoint);
    const int middleX = side.CalcMiddlePointCoord().x, middleY = side.CalcMiddlePointCoord().y;
    const size_t reach = (lines.size() - 1) / 2;
    for (size_t i = 1; i < lines.size(); ++i) {
        // Every variant turns about the middle, within the angle asked for.
        EXPECT_NEAR(middleX, lines[i].CalcMiddlePointCoord().x, 1) << i;
        EXPECT_NEAR(middleY, lines[i].CalcMiddlePointCoord().y, 1) << i;
        EXPECT_LE(side.CalcAngleBetweenLines(lines[i], VAD_180), 6) << i;
    }
    // The two tilt directions differ.
    EXPECT_NE(lines[reach].endPoint, lines[2 * reach].endPoint);
    std::vector<LineSegmentInfos> none;
    FindAllLineSegmentInLimitedAngleRange(side, 0, none);
    ASSERT_EQ(1u, none.size());

    std::vector<LineSegmentInfos> moved(lines);
    TranslateLines(moved, LSTD_RIGHT_NORMAL, 7);
    const int dx = moved[0].startPoint.x - lines[0].startPoint.x, dy = moved[0].startPoint.y - lines[0].startPoint.y;
    EXPECT_GT(dx * dx + dy * dy, 36);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(VTPoint_<int>(lines[i].startPoint.x + dx, lines[i].startPoint.y + dy), moved[i].startPoint) << i;
        EXPECT_EQ(VTPoint_<int>(lines[i].endPoint.x + dx, lines[i].endPoint.y + dy), moved[i].endPoint) << i;
        // Direction 1 moved them to the right: the old middle is on the left now.
        EXPECT_EQ(3, moved[i].CalcPointPositionStatus(lines[i].CalcMiddlePointCoord(), 1)) << i;
    }
}

TEST(MarkMatrixBoundaryLines, PointsNearTheSideKeepTheirRow)
{
    // Side from left to right along y = 100: direction 1 (its right normal)
    // points to larger y.
    const VT_LineSegmentEnhanced side(VTPoint_<int>(0, 100), VTPoint_<int>(200, 100));
    // The same side run backwards has its inner side above.
    const VT_LineSegmentEnhanced reversed(VTPoint_<int>(200, 100), VTPoint_<int>(0, 100));
    struct Case {
        const char* name;
        const VT_LineSegmentEnhanced& line;
        std::vector<VTPoint_<int>> points;
        std::vector<VTPoint_<int>> expected;
    } cases[] = {
        {"few points in input order", side, {{50, 104}, {10, 90}, {30, 108}}, {{50, 104}, {30, 108}}},
        {"outside and too far are left out", side, {{50, 90}, {60, 130}}, {}},
        {"the largest row wins, farthest first", side,
         {{10, 103}, {40, 108}, {70, 108}, {100, 109}, {130, 108}, {160, 103}},
         {{100, 109}, {40, 108}, {70, 108}, {130, 108}}},
        {"inner side above: far points stay out", reversed, {{50, 96}, {60, 60}, {70, 104}}, {{50, 96}}},
    };
    for (const Case& c : cases) {
        std::vector<VTPoint_<int>> found = {{-1, -1}};
        FindPointsNearBounary(c.points, c.line, 10.0f, found);
        EXPECT_EQ(c.expected, found) << c.name;
    }
}

// Two flat halves, bright above y = 50 and dark from it on: a line running
// to the right at y = 50 has the bright (outer) side above.
struct HalvesCase {
    const char* name;
    bool dotCode;
    int lineY;
    float outer, inner;  // expected darkest-share means
    float byDepth;       // expected outer mean at depth 1, -1 for none
};

TEST(MarkMatrixSideStatistics, MeansBesideALine)
{
    cv::Mat halves(100, 120, CV_8UC1, cv::Scalar(200));
    halves.rowRange(50, 100).setTo(50);
    const HalvesCase cases[] = {
        {"plain", false, 50, 200.0f, 50.0f, 200.0f},
        {"inverted for DotCode", true, 50, 55.0f, 205.0f, 55.0f},
        {"first row: the outer side is off the image", false, 0, 0.0f, 0.0f, -1.0f},
    };
    for (const HalvesCase& c : cases) {
        VTRef<VTMatrix> image = MakeRef<VTMatrix>(halves);
        VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(120, 100);
        KJQMarkMatrixBoundDetector detector(image, image, nullptr, zone, nullptr);
        detector.isDotCode = c.dotCode;
        const VT_LineSegmentEnhanced line(VTPoint_<int>(10, c.lineY), VTPoint_<int>(110, c.lineY));
        std::vector<VTPoint_<int>> pixels;
        const float ratios[2] = {0.5f, 1.0f};
        float outer[2] = {-9, -9}, inner[2] = {-9, -9};
        std::vector<float> outerByDepth = {7.0f}, innerByDepth;
        detector.CalcMeanValOfTwoSidesOfLine(line, pixels, 3, ratios, outer, inner, outerByDepth, innerByDepth);
        EXPECT_FALSE(pixels.empty()) << c.name;
        EXPECT_FLOAT_EQ(c.outer, outer[0]) << c.name;
        EXPECT_FLOAT_EQ(c.outer, outer[1]) << c.name;
        EXPECT_FLOAT_EQ(c.inner, inner[0]) << c.name;
        ASSERT_EQ(3u, outerByDepth.size()) << c.name;
        ASSERT_EQ(3u, innerByDepth.size()) << c.name;
        EXPECT_FLOAT_EQ(c.byDepth, outerByDepth[0]) << c.name;

        float simpleOuter = -9, simpleInner = -9;
        detector.CalcMeanValOfTwoSidesOfLineSimple(line, pixels, 3, 1.0f, simpleOuter, simpleInner);
        // Never inverted.
        EXPECT_FLOAT_EQ(c.lineY == 0 ? 0.0f : 200.0f, simpleOuter) << c.name;
        EXPECT_FLOAT_EQ(c.lineY == 0 ? 0.0f : 50.0f, simpleInner) << c.name;
        EXPECT_FLOAT_EQ(c.lineY == 0 ? 0.0f : 150.0f, detector.CalcGradientOfTwoSidesOfLine(line, pixels, 3, 0.1f, true))
            << c.name;
        // A share that keeps no pixel gives 0.
        EXPECT_FLOAT_EQ(0.0f, detector.CalcGradientOfTwoSidesOfLine(line, pixels, 3, 0.001f, true)) << c.name;
    }
}

// A row of square marks, a solid bar and single-pixel specks, each crossed
// by a horizontal line; marks are dark (0) on 255.
TEST(MarkMatrixSideStatistics, BinaryBoundaryScore)
{
    cv::Mat binary(120, 220, CV_8UC1, cv::Scalar(255));
    for (int x = 10; x < 210; x += 10)
        binary(cv::Rect(x, 17, 8, 6)).setTo(0);   // nearly touching marks of 8 at pitch 10 across y = 20
    binary(cv::Rect(10, 57, 200, 6)).setTo(0);    // solid bar across y = 60
    for (int x = 10; x < 210; x += 4)
        binary.at<unsigned char>(100, x) = 0;     // specks along y = 100
    for (int x = 10; x < 210; x += 10)
        binary(cv::Rect(x, 77, 5, 6)).setTo(0);   // marks of 5 are short runs on this length
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(binary);
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(220, 120);
    KJQMarkMatrixBoundDetector detector(image, image, nullptr, zone, nullptr);
    struct Case {
        const char* name;
        int y;
        bool boundary;
    } cases[] = {{"row of marks", 20, true},
                 {"solid bar", 60, false},
                 {"specks", 100, false},
                 {"blank", 40, false},
                 {"small marks", 80, false}};
    for (const Case& c : cases) {
        LineSegmentInfos line(VTPoint_<int>(5, c.y), VTPoint_<int>(214, c.y));
        EXPECT_EQ(c.boundary, detector.CalcScoreOfBoundaryInBinImg(line, true, {}, 10, false)) << c.name;
    }
    // Mark centres on the line raise the score, centres off it lower it.
    LineSegmentInfos on(VTPoint_<int>(5, 20), VTPoint_<int>(214, 20)), off(on);
    detector.CalcScoreOfBoundaryInBinImg(on, true, {{12, 20}, {22, 20}, {32, 20}}, 10, false);
    detector.CalcScoreOfBoundaryInBinImg(off, true, {{12, 40}, {22, 40}, {32, 40}}, 10, false);
    EXPECT_GT(on.score, off.score + 9.0f);
    EXPECT_NEAR(10.0f * 160 / 210, on.markRatioScore, 0.1f);  // the share of mark pixels
}

// A row of round dark marks at pitch 10 along y = 40 and one lone mark at
// (100, 80), on grey and on binary pages.
TEST(MarkMatrixSideStatistics, LinesOverCodeMarks)
{
    cv::Mat grey(120, 220, CV_8UC1, cv::Scalar(230));
    for (int x = 10; x < 210; x += 10)
        cv::circle(grey, cv::Point(x, 40), 3, cv::Scalar(30), cv::FILLED);
    cv::circle(grey, cv::Point(100, 80), 3, cv::Scalar(30), cv::FILLED);
    cv::Mat binary;
    cv::threshold(grey, binary, 127, 255, cv::THRESH_BINARY);
    struct Case {
        const char* name;
        int y;
        bool inCode;
    } cases[] = {{"row of marks", 40, true}, {"blank", 100, false}, {"one mark", 80, false}};
    for (bool useGray : {false, true})
        for (const Case& c : cases) {
            VTRef<VTMatrix> bin = MakeRef<VTMatrix>(binary);
            VTRef<VTMatrix> gray = MakeRef<VTMatrix>(grey);
            VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(220, 120);
            KJQMarkMatrixBoundDetector detector(bin, gray, nullptr, zone, nullptr);
            detector.markSize = 7.0f;
            const VT_LineSegmentEnhanced line(VTPoint_<int>(5, c.y), VTPoint_<int>(205, c.y));
            std::vector<int> positions;
            EXPECT_EQ(c.inCode, detector.IsBoundaryInCodeArea(line, useGray, 40.0f, 10, 10, positions))
                << c.name << (useGray ? " in grey" : " in binary");
            if (useGray && c.inCode) {
                EXPECT_GE(positions.size(), 3u) << "regular waves along the row";
            }
        }
}

// The grey score along the row of marks, beside it and over blank paper;
// mark centres off the line cost score.
TEST(MarkMatrixSideStatistics, GreyBoundaryScore)
{
    cv::Mat grey(120, 220, CV_8UC1, cv::Scalar(230));
    for (int x = 10; x < 210; x += 10)
        cv::circle(grey, cv::Point(x, 40), 3, cv::Scalar(30), cv::FILLED);
    VTRef<VTMatrix> gray = MakeRef<VTMatrix>(grey);
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(220, 120);
    KJQMarkMatrixBoundDetector detector(gray, gray, nullptr, zone, nullptr);
    detector.markSize = 7.0f;
    const LineSegmentInfos side(VTPoint_<int>(5, 40), VTPoint_<int>(205, 40));
    std::vector<VTPoint_<int>> onRow, offRow;
    for (int x = 10; x < 60; x += 10) {
        onRow.emplace_back(x, 40);
        offRow.emplace_back(x, 46);
    }
    LineSegmentInfos row(side), blank(VTPoint_<int>(5, 90), VTPoint_<int>(205, 90));
    ASSERT_TRUE(detector.CalcScoreOfBoundaryInGrayImg(row, onRow, 40.0f, side, 10, 0, 0, 0, true, 10.0f, false));
    EXPECT_GE(row.peakCount, 15);
    EXPECT_GT(row.peakValleyStep, 100.0f);
    // Means of the darkest and brightest shares of the smoothed profile.
    EXPECT_LT(row.lowLevel, 80.0f);
    EXPECT_GT(row.highLevel, 150.0f);
    LineSegmentInfos farRow(side);
    ASSERT_TRUE(detector.CalcScoreOfBoundaryInGrayImg(farRow, offRow, 40.0f, side, 10, 0, 0, 0, true, 10.0f, false));
    EXPECT_GT(row.score, farRow.score + 5.0f);
    EXPECT_FALSE(detector.CalcScoreOfBoundaryInGrayImg(blank, onRow, 40.0f, side, 10, 0, 0, 0, true, 10.0f, false));
    // DotCode lines without extremes are still scored, at half weight for
    // a short spread.
    detector.isDotCode = true;
    LineSegmentInfos dotBlank(blank);
    EXPECT_TRUE(detector.CalcScoreOfBoundaryInGrayImg(dotBlank, {}, 40.0f, side, 10, 0, 0, 0, true, 10.0f, false));
    EXPECT_EQ(0, dotBlank.peakCount);
    EXPECT_TRUE(std::isfinite(dotBlank.score));
}

}  // namespace
