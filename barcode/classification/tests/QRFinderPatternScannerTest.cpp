/*
 * Tests how QR finder patterns are found, from runs on a single probe line up to whole rendered
 * symbols. Painted rows are read by a probe line and cut into slices, slices that agree in line,
 * centre and width gather into groups, and a group is then confirmed by probing beside it. Slices
 * refer to their line, and groups to their members, by index, so a list handed to a group must
 * keep the order it was built with. Positions are ten-thousandths of a line, while pattern lengths
 * are pixels. The constraint line test needs no image, only integer geometry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "classification/ConstraintLines.h"
#include "classification/QRCodeClassifier.h"
#include "FirstFitSliceGroups.h"
#include "TurnedSymbolCrops.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace classificationtest;
using Scanner = QRCodeClassifier::FinderPatternScanner;
using Slice = Scanner::PotentialQRCodeFinderPatternSlice;
using Group = Scanner::PotentialQRCodeFinderPatternSliceGroup;

// Paints alternating runs, dark (255) first, along row y from x.
void PaintRow(VTMatrix& image, int y, int x, const std::vector<int>& runs)
{
    bool dark = true;
    for (int length : runs) {
        // x carries on from run to run, and light runs are written as 0 too. The caller must keep
        // x plus the sum of the runs within the image width.
        for (int i = 0; i < length; ++i)
            image.GetMat().at<unsigned char>(y, x++) = dark ? 255 : 0;
        dark = !dark;
    }
}

VT_BinaryImageProbeLine ProbeRow(const VTMatrix& image, int y, int x0, int x1)
{
    // Both end points belong to the line: x0 = 20 and x1 = 99 give 80 pixels.
    VT_BinaryImageProbeLine::ParameterObject parameters(&image, VTPoint_<int>(x0, y), VTPoint_<int>(x1, y));
    // Dark modules are stored as 255, so the colour asked for the first segment is white.
    parameters.firstSegmentColor = VBC_WHITE;
    return VT_BinaryImageProbeLine(parameters, 0);
}

TEST(QRFinderSlices, RunWindowsAreJudgedByTheirProportions)
{
    struct Case {
        const char* name;
        std::vector<int> runs;
        std::vector<int> statuses;  // of the slices found, in order
        // May be shorter than statuses; slices beyond its end have no score checked, as in the
        // equal-runs case.
        std::vector<int> scores;
    } cases[] = {
        {"exact", {2, 2, 7, 2, 2}, {0}, {92}},
        {"one-pixel modules", {1, 1, 3, 1, 1}, {0}, {100}},
        {"merged outer pairs", {2, 10, 24, 10, 2}, {1}, {45}},
        {"split centre", {6, 6, 7, 4, 7, 6, 6}, {2}, {60}},
        {"four runs", {3, 3, 9, 3}, {}, {}},
        // Equal runs: the first is not shorter than the third, so only the
        // split-centre test runs.
        {"first run as wide as the third", {3, 3, 3, 3, 3, 3, 3}, {2, 2, 2}, {}},
    };
    for (const Case& c : cases) {
        VTMatrix image(5, 120, 0, 0, true);
        PaintRow(image, 2, 10, c.runs);
        // For the exact case the runs add up to 15, so end is 25 and the probe line stops at x =
        // 24, the last dark pixel.
        int end = 10;
        for (int length : c.runs)
            end += length;
        // The line ends with the last run painted.
        Scanner::Slices slices;
        const bool found =
            Scanner::IdentifyQRCodeFinderPatternSlice(ProbeRow(image, 2, 0, end - 1), 3, true, 500, slices);
        EXPECT_EQ(found, !c.statuses.empty()) << c.name;
        // Stops the test on a wrong count, because the loop below indexes statuses by slice.
        ASSERT_EQ(slices.size(), c.statuses.size()) << c.name;
        for (size_t k = 0; k < slices.size(); ++k) {
            EXPECT_EQ(slices[k].status, c.statuses[k]) << c.name << " " << k;
            if (k < c.scores.size()) {
                EXPECT_EQ(slices[k].score, c.scores[k]) << c.name << " " << k;
            }
            // The line index and position are not measured from the image; they are the 3 and 500
            // passed in above.
            EXPECT_EQ(slices[k].lineIndex, 3);
            EXPECT_EQ(slices[k].linePosition, 500);
        }
    }
}

TEST(QRFinderSlices, PositionsAreTenThousandthsOfTheLine)
{
    VTMatrix image(5, 100, 0, 0, true);
    PaintRow(image, 2, 20, {2, 2, 6, 2, 2});
    Scanner::Slices slices;
    // The line starts at its first dark pixel, x = 20, and is 80 pixels long.
    ASSERT_TRUE(Scanner::IdentifyQRCodeFinderPatternSlice(ProbeRow(image, 2, 20, 99), 0, true, 0, slices));
    ASSERT_EQ(slices.size(), 1u);
    EXPECT_EQ(slices[0].patternLength, 14);
    EXPECT_EQ(slices[0].startPosition, 0);
    // The runs add up to 14 pixels, so the centre lies 7 pixels into the 80: 7 / 80 of 10000 is
    // 875.
    EXPECT_EQ(slices[0].centerPosition, 14 * 5000 / 80);
    EXPECT_EQ(slices[0].segments.size(), 5u);
    EXPECT_EQ(slices[0].firstSegment, 0);
    // One past the last segment of the pattern, which covers segments 0 to 4; the light rest of
    // the line is not counted.
    EXPECT_EQ(slices[0].endSegment, 5);
}

// One exact primary slice of seven 4-pixel modules on row y of line index i.
Slice PrimarySlice(const VTMatrix& image, int y, int index, int linePosition)
{
    // The index and position given are only labels and need not match y. The module size follows
    // from the row painted, and the image must be at least 200 pixels wide.
    Scanner::Slices slices;
    Scanner::IdentifyQRCodeFinderPatternSlice(ProbeRow(image, y, 0, 199), index, true, linePosition, slices);
    // at() throws if the row gave no slice, so a failed search cannot pass on an undefined one.
    return slices.at(0);
}

TEST(QRFinderGroups, MembersJoinByLineCentreAndWidth)
{
    VTMatrix image(10, 200, 0, 0, true);
    PaintRow(image, 2, 10, {4, 4, 12, 4, 4});
    // The pattern is 28 pixels long over seven modules, which gives the group its mean module size
    // of 4.
    Scanner::Slices slices{PrimarySlice(image, 2, 0, 1000)};
    Group group(slices, 0);
    EXPECT_FLOAT_EQ(group.meanModuleSize, 4.0f);

    // Lengths 200 x 200: the centre may move 2 * 10000 * 4 / 200 = 400, the
    // line 800 from the outermost members.
    auto primary = [&](int lineIndex, int linePosition, int centreShift, int length) {
        // Copying the probed slice keeps the fields that are not set here as the search filled
        // them.
        Slice s = slices[0];
        s.lineIndex = lineIndex;
        s.linePosition = linePosition;
        s.centerPosition += centreShift;
        s.patternLength = length;
        return s;
    };
    // Each refused slice breaks one rule while the others hold, two of them by a single step: a
    // centre shift of 401 against 400, and a line at 1801, which is 801 from the member at 1000,
    // against 800.
    struct Case {
        const char* name;
        Slice slice;
        bool joins;
    } cases[] = {
        {"next line", primary(1, 1300, 100, 28), true},
        {"same line as the last member", primary(0, 1300, 0, 28), false},
        {"centre too far", primary(1, 1300, 401, 28), false},
        {"too wide", primary(1, 1300, 0, 28 + 9), false},
        {"line too far", primary(1, 1801, 0, 28), false},
    };
    for (const Case& c : cases) {
        // The group holds its member as index 0, so the candidate must come second, after the same
        // slice the group was built from.
        Scanner::Slices list{slices[0], c.slice};
        EXPECT_EQ(group.IsSameGroup(list, 1, 200, 200), c.joins) << c.name;
    }

    // Cross windows confirm only between 3.5 and 14 group modules wide, with
    // the middle near the outer primary lines.
    auto cross = [&](int length, int centre) {
        // On a cross line the roles swap: its centre is compared with the primary lines'
        // positions, so 1000 here lies right on the member's line.
        Slice s = slices[0];
        s.isPrimary = false;
        s.lineIndex = 7;
        s.patternLength = length;
        s.centerPosition = centre;
        return s;
    };
    // With modules of 4 pixels the limits are 3.5 * 4 = 14 and 14 * 4 = 56, both still accepted.
    for (int length : {13, 14, 56, 57}) {
        Scanner::Slices list{slices[0], cross(length, 1000)};
        EXPECT_EQ(group.IsSameGroup(list, 1, 200, 200), length >= 14 && length <= 56) << length;
    }
    // The width of 28 is acceptable, so distance alone refuses this one: 28 * 20000 / 1400 = 400,
    // and the centre lies 401 from the primary line.
    Scanner::Slices far{slices[0], cross(28, 1000 + 28 * 20000 / (200 * 7) + 1)};
    EXPECT_FALSE(group.IsSameGroup(far, 1, 200, 200));
}

TEST(QRFinderGroups, AddingKeepsMembersInLineOrderAndSortingIsStable)
{
    VTMatrix image(10, 200, 0, 0, true);
    PaintRow(image, 2, 10, {4, 4, 12, 4, 4});
    PaintRow(image, 5, 10, {5, 5, 15, 5, 5});
    Scanner::Slices slices{PrimarySlice(image, 2, 0, 3000), PrimarySlice(image, 5, 1, 2000)};
    Group group(slices, 0);
    group.AddMember(slices, 1);
    // Slice 1 has the higher line index but the lower position, 2000 against 3000, and comes
    // first: members are ordered by position.
    EXPECT_EQ(group.primaryMembers, (std::vector<int>{1, 0}));
    EXPECT_EQ(group.firstLinePosition, 2000);
    // Two patterns of seven modules each, 63 pixels over 14 modules, give 4.5.
    EXPECT_FLOAT_EQ(group.meanModuleSize, (28.0f + 35.0f) / 14.0f);

    // Two lone slices far apart make two equal groups: they keep their order.
    Scanner::Slices apart{slices[0], slices[0]};
    // A position of 9000 is 6000 away from the first slice, far beyond the 800 allowed for modules
    // of 4 pixels on a length of 200.
    apart[1].lineIndex = 5;
    apart[1].linePosition = 9000;
    Scanner::Groups groups;
    Scanner::GroupPotentialQRCodeFinderPatternSlice(apart, 200, 200, groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].primaryMembers.front(), 0);
    EXPECT_EQ(groups[1].primaryMembers.front(), 1);
    // A lone member scores 0.8 of its mean.
    EXPECT_EQ(groups[0].reliabilityScore, static_cast<int>(static_cast<int>(0.8f * 100 + 0.2f * 100) * 0.8f));
}

// A textured page gives thousands of windows: each still joins the first
// group, in order, that takes it.
TEST(QRFinderGroups, ThousandsOfWindowsJoinTheFirstGroupThatTakesThem)
{
    VTMatrix image(10, 200, 0, 0, true);
    PaintRow(image, 2, 10, {4, 4, 12, 4, 4});
    const Slice base = PrimarySlice(image, 2, 0, 5000);
    // The seed fixes the generator, but the standard leaves the distribution's algorithm to the
    // library, so the drawn values can differ between platforms. The checks therefore compare with
    // a reference and use loose bounds.
    std::mt19937 random(11);
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Scanner::Slices slices;
    for (int i = 0; i < 3000; ++i) {
        Slice s = base;
        // Four slices share each line index, so the rule against joining a group's last line is
        // exercised as well.
        s.lineIndex = i / 4;
        s.linePosition = uniform(4000, 6000);
        s.centerPosition = uniform(4000, 6000);
        s.patternLength = uniform(10, 60);
        // Every thirteenth slice is a cross window, starting with the very first.
        s.isPrimary = i % 13 != 0;
        slices.push_back(s);
    }
    const int lenA = 400, lenB = 300;
    // The reference grouping that the scanner's result must match member for member.
    auto expected = FirstFitSliceGroups<Scanner::Groups>(slices, lenA, lenB);
    for (Group& g : expected)
        g.UpdateReliabilityScore(slices, lenA, lenB);
    // Scores are updated before sorting, and the stable sort leaves equal groups in the order they
    // were created.
    std::stable_sort(expected.begin(), expected.end());
    Scanner::Groups groups;
    Scanner::GroupPotentialQRCodeFinderPatternSlice(slices, lenA, lenB, groups);
    ASSERT_EQ(groups.size(), expected.size());
    int joined = 0;
    for (size_t k = 0; k < groups.size(); ++k) {
        EXPECT_EQ(groups[k].primaryMembers, expected[k].primaryMembers) << k;
        EXPECT_EQ(groups[k].crossMembers, expected[k].crossMembers) << k;
        // Counts the groups with more than one member, primary and cross together.
        joined += groups[k].primaryMembers.size() + groups[k].crossMembers.size() > 1 ? 1 : 0;
    }
    // The page gives both lone windows and groups.
    EXPECT_GT(joined, 100);
    EXPECT_LT(groups.size(), slices.size());
}

TEST(QRFinderGroups, ALoneSliceWithoutNeighboursIsRejectedAfterFourMoreLines)
{
    // A one-pixel-high window: the lines beside it find nothing.
    VTMatrix image(40, 200, 0, 0, true);
    PaintRow(image, 20, 10, {4, 4, 12, 4, 4});
    const VTPoint_<int> corners[4] = {{0, 0}, {199, 0}, {199, 39}, {0, 39}};
    const VT_Quad quad(corners);
    Scanner scanner(&image, quad);
    scanner.probeLines.push_back(ProbeRow(image, 20, 0, 199));
    // Row 20 of a quad spanning rows 0 to 39 lies at 20 * 10000 / 39 = 5128. The line was stored
    // first, so that index 0 in the slice refers to it.
    ASSERT_TRUE(Scanner::IdentifyQRCodeFinderPatternSlice(scanner.probeLines[0], 0, true, 5128, scanner.slices));
    Group group(scanner.slices, 0);
    QRLocationPattern pattern;
    EXPECT_FALSE(group.CheckIsValidPattern(image, quad, false, scanner.probeLines, scanner.slices, pattern));
    EXPECT_EQ(group.status, QRCodeClassifier::QR_GROUP_REJECTED);
    // The check appends the lines it probes to the scanner's own list: the one stored above plus
    // four.
    EXPECT_EQ(scanner.probeLines.size(), 5u);
    EXPECT_EQ(group.primaryMembers.size(), 1u);
    EXPECT_FLOAT_EQ(pattern.moduleSize, -1.0f);
}

TEST(QRFinderScan, AQuadTwoPixelsHighProbesNothing)
{
    VTMatrix image(20, 200, 0, 0, true);
    // The row holds a well-proportioned pattern inside the quad, so the refusal comes from the
    // quad's height and not from a lack of dark runs.
    PaintRow(image, 1, 0, {4, 4, 12, 4, 4});
    const VTPoint_<int> corners[4] = {{0, 0}, {199, 0}, {199, 1}, {0, 1}};
    Scanner scanner(&image, VT_Quad(corners));
    QRLocationPattern pattern;
    EXPECT_FALSE(scanner.ScanForQRCodeFinderPattern(5, false, pattern));
    EXPECT_TRUE(scanner.probeLines.empty());
}

TEST(QRConstraintLines, LinesAreMovedThenLaidOnTheConstraints)
{
    const VT_LineSegment left(VTPoint_<int>(0, 0), VTPoint_<int>(0, 100));
    const VT_LineSegment right(VTPoint_<int>(50, 0), VTPoint_<int>(60, 100));
    VT_LineSegmentEnhanced line(VTPoint_<int>(10, 10), VTPoint_<int>(40, 10));
    TranslateLineWithinTwoConstraintLines(line, left, right, LSTD_RIGHT_NORMAL, 10);
    // Heading right with y pointing down, the right normal is downwards, so y goes from 10 to 20.
    // The ends then slide onto the constraints: x = 0 on the left, and 50 + 20 / 10 = 52 on the
    // slanting right one.
    EXPECT_EQ(line.startPoint, VTPoint_<int>(0, 20));
    EXPECT_EQ(line.endPoint, VTPoint_<int>(52, 20));

    // Parallel to a constraint: the moved ends stay.
    VT_LineSegmentEnhanced along(VTPoint_<int>(5, 10), VTPoint_<int>(5, 40));
    // Only the left constraint is parallel to this line, yet both ends stay where the move put
    // them. Heading down, the right normal points left, so x goes from 5 to 2.
    TranslateLineWithinTwoConstraintLines(along, left, right, LSTD_RIGHT_NORMAL, 3);
    EXPECT_EQ(along.startPoint, VTPoint_<int>(2, 10));
    EXPECT_EQ(along.endPoint, VTPoint_<int>(2, 40));

    // Turned about its end: the start moves across by the distance.
    VT_LineSegmentEnhanced turned(VTPoint_<int>(0, 50), VTPoint_<int>(55, 50));
    // The end already lies on the right constraint, where x = 50 + 50 / 10 = 55 at y = 50, so it
    // stays, while the start slides along the left one.
    RotateLineWithinTwoConstraintLines(turned, left, right, true, LSPA_END_POINT, 5);
    EXPECT_EQ(turned.startPoint, VTPoint_<int>(0, 55));
    EXPECT_EQ(turned.endPoint, VTPoint_<int>(55, 50));
}

// The third finder pattern of qrencode symbols, from the corner the zone has
// none for.
class QRFinderScanOnSymbols : public testing::TestWithParam<int> {};

TEST_P(QRFinderScanOnSymbols, TheMissingPatternIsFound)
{
    const int version = GetParam();
    for (int moduleSize : {3, 4, 6}) {
        for (double degrees : {0.0, 15.0, 30.0}) {
            // Three-pixel modules turned by 30 degrees break the runs too much
            // for half-module accuracy.
            if (moduleSize == 3 && degrees == 30.0)
                continue;
            const TurnedCrop crop = renderTurned("qrencode", "-l L -v " + std::to_string(version),
                                                 "QRCLS " + std::to_string(version), moduleSize, degrees);
            // A missing tool fails the test rather than skipping it.
            ASSERT_TRUE(crop.ok()) << "qrencode or ImageMagick missing";
            const std::string where = "version " + std::to_string(version) + ", " + std::to_string(moduleSize) +
                                      " px, " + std::to_string(static_cast<int>(degrees)) + " degrees";
            // A QR symbol has 17 + 4 * version modules a side; a crop of another size would put
            // the expected centres below in the wrong place.
            ASSERT_EQ(crop.modules, 17 + 4 * version) << where;
            const VTMatrix image(crop.binary);
            const auto zone = crop.zone(LBF_QR_CODE);
            // Search each pattern's corner in turn: 0 top-left, 1 top-right,
            // 3 bottom-left.
            for (int corner : {0, 1, 3}) {
                // The quad is numbered from the corner being searched, which is why the same inner
                // vertex, 2, is expected for all three. The fourth corner of a QR symbol has no
                // finder pattern.
                Scanner scanner(&image, VT_Quad(*zone, static_cast<VT_Quad_Vertex_Index>(corner)));
                QRLocationPattern pattern;
                ASSERT_TRUE(scanner.ScanForQRCodeFinderPattern(5, false, pattern)) << where << ", corner " << corner;
                // A finder pattern is seven modules wide, so its centre lies 3.5 modules from the
                // symbol's edges; in version 1, with 21 modules, the far one is at 17.5.
                const double u = corner == 1 ? crop.modules - 3.5 : 3.5;
                const double v = corner == 3 ? crop.modules - 3.5 : 3.5;
                const cv::Point2f expected = crop.modulePoint(u, v);
                // The tolerance grows with the module: 1.5 pixels at 3 pixels a module, 3 pixels
                // at 6.
                EXPECT_LE(std::hypot(pattern.centerX - expected.x, pattern.centerY - expected.y), moduleSize / 2.0)
                    << where << ", corner " << corner;
                EXPECT_NEAR(pattern.moduleSize, moduleSize, 0.1 * moduleSize) << where << ", corner " << corner;
                EXPECT_EQ(pattern.innerVertexIndex, 2);
                EXPECT_GT(pattern.score, 50) << where;
            }
        }
    }
}

// These versions have sides of 21, 33, 45 and 57 modules. Version 1 has no alignment pattern, and
// version information appears from version 7 on.
INSTANTIATE_TEST_SUITE_P(Versions, QRFinderScanOnSymbols, testing::Values(1, 4, 7, 10));

}  // namespace
