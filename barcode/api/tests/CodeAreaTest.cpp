/*
 * Exercises the code area record: its text, its format container, its geometry and, above all,
 * WarpPerspective, which maps a zone and its detail records through a 3x3 matrix. The plain tests
 * build zones by hand and check exact numbers, including the extremes of float and int. The tests
 * on real symbols draw a QR or Aztec code with command line tools, warp the picture with
 * ImageMagick and warp the zone with a homography from the same corner pairs. The mapped zone must
 * then agree with what is found on the warped picture.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrixDIB.h"
#include "falvex/VTTransform.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"
#include "twod/detector/FinderPatternFinder.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using symboltools::run;
using symboltools::shellQuote;

// Sets the corners in the order the tests rely on: top left, top right, bottom right, bottom left.
// The far corners are at left + size and top + size, so (10, 20) with size 30 ends at (40, 50) and
// each side measures exactly 30.
void SetSquare(KJQ_CodeArea& zone, int left, int top, int size)
{
    const VTPoint_<int> v[4] = {{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}};
    zone.SetVertices(v);
}

// The record's text is printf's "%.2f" of the module size, roundings and
// large values included, as logs and region ids have always read it.
TEST(CodeArea, TextPrintsTheModuleSizeAsPrintfDoes)
{
    // Includes values that a hand-written rounding easily gets wrong: 2.675f is stored just below
    // 2.675 and prints as 2.67, -0.004f prints as -0.00 with its sign, and 1e20f needs 21 digits
    // before the point.
    const float sizes[] = {-1.0f, 0.0f,   -0.0f,     0.125f, 0.375f, 2.005f, 2.675f, 3.999f, 1234.567f,
                           1e20f, -0.004f, -0.25f,   4.0f,   3.5f,   12.75f, 0.05f,  -1e7f,  16777216.0f};
    for (float size : sizes) {
        KJQ_CodeArea zone(200, 100);
        SetSquare(zone, -3, 20, 30);
        zone.moduleSize = size;
        zone.formatContainer.locatedType = LBF_ONED | LBF_GS1_DATABAR;
        char expected[160];
        std::snprintf(expected, sizeof(expected), "(-3,20) (27,20) (27,50) (-3,50), %.2f, format %d", size,
                      LBF_ONED | LBF_GS1_DATABAR);
        EXPECT_EQ(expected, zone.toString()) << size;
    }
}

TEST(CodeArea, RecordBasics)
{
    KJQ_CodeArea zone(200, 100);
    SetSquare(zone, 10, 20, 30);
    // Also fixes the defaults of a new zone: a module size of -1 and a located type of 0.
    EXPECT_EQ("(10,20) (40,20) (40,50) (10,50), -1.00, format 0", zone.toString());
    EXPECT_EQ(30, zone.GetLongestBorderLength());
    EXPECT_TRUE(zone.IsVerticesInImage());

    // Copies share references and keep their own counts.
    zone.formatContainer.locatedType = LBF_QR_CODE;
    zone.formatContainer.SetFormatScore(LBF_QR_CODE, 77);
    zone.moduleSize = 3.5f;
    zone.postalBarStates = {1, 2, 3};
    VTRef<KJQ_CodeArea> clone = zone.Clone();
    // The reference count belongs to the object, so the clone starts with a single owner whatever
    // the source had.
    EXPECT_EQ(1, clone->GetReferenceCount());
    EXPECT_EQ(zone.toString(), clone->toString());
    EXPECT_EQ(77, clone->formatContainer.GetFormatScore(LBF_QR_CODE));
    VTRef<KJQ_CodeArea> held = MakeRef<KJQ_CodeArea>(1, 1);
    // A second owner brings the count to 2 before the copy. Were CopyTo to overwrite the count
    // along with the fields, the object would be released too early or not at all.
    VTRef<KJQ_CodeArea> second = held;
    zone.CopyTo(held.get());
    EXPECT_EQ(2, held->GetReferenceCount());
    EXPECT_EQ(200, held->imageWidth);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), held->postalBarStates);

    // Scores live in slots; a kind without a slot scores 0 and stays 0.
    BarcodeFormatContainer container(0x1FFFF);
    EXPECT_EQ(0xFFF, container.locatedType);
    container.SetFormatScore(LBF_ONED_UNCONFIRMED, 50);
    EXPECT_EQ(0, container.GetFormatScore(LBF_ONED_UNCONFIRMED));
    container.SetFormatScore(LBF_DOTCODE, 9);
    EXPECT_EQ(9, container.formatScores[10]);
    // The bit 0x400 has no slot of its own, but together with bit 0x1 it maps to slot 0. The mixed
    // mask 0x6 matches no slot and gives -1.
    EXPECT_EQ(0, BarcodeFormatContainer::GetIndex(0x401));
    EXPECT_EQ(-1, BarcodeFormatContainer::GetIndex(0x6));
}

TEST(CodeArea, SimilarFormatsAndColours)
{
    // One mask with the answers expected from the three predicates. The rows show that a predicate
    // does not simply look for one matching bit: 0x108 counts as similar to QR, yet adding bit 0x1
    // to make 0x109 ends that, and 0x82 satisfies two predicates at once.
    struct Case {
        int type;
        bool oneD, pdf417, qr;
    } const cases[] = {
        {0x8, false, false, true},   {0x100, false, false, true}, {0x108, false, false, true},
        {0x109, false, false, false}, {0x401, true, false, false}, {0x400, false, false, false},
        {0x21, true, false, false},  {0x82, true, true, false},   {0x84, false, false, false},
    };
    for (const Case& c : cases) {
        const BarcodeFormatContainer container(c.type);
        EXPECT_EQ(c.oneD, IsSimilar1DBarcodeFormat(container)) << std::hex << c.type;
        EXPECT_EQ(c.pdf417, IsSimilarPDF417BarcodeFormat(container)) << std::hex << c.type;
        EXPECT_EQ(c.qr, IsSimilarQRBarcodeFormat(container)) << std::hex << c.type;
    }
    // The colour comes back through the three reference arguments. A single type and a mixed mask
    // are both tried, with one channel checked for each.
    int r = 0, g = 0, b = 0;
    GetCodeAreaColor(BarcodeFormatContainer(LBF_QR_CODE), r, g, b);
    EXPECT_EQ(255, b);
    GetCodeAreaColor(BarcodeFormatContainer(0x9), r, g, b);
    EXPECT_EQ(177, r);
}

// In a 100 x 80 image the last pixel is (99, 79). Corners on the border are pulled one pixel
// inwards, x from 0 to 1 and from 99 to 98 and y from 79 to 78, while the coordinate 5, already
// inside, stays as it is.
TEST(CodeArea, EdgeIntersectionsStayInsideTheImage)
{
    KJQ_CodeArea zone(100, 80);
    const VTPoint_<int> v[4] = {{0, 5}, {99, 5}, {99, 79}, {0, 79}};
    zone.SetVertices(v);
    zone.CalcIntersectionsOfEdges();
    EXPECT_EQ(1, zone.GetVertex(0).x);
    EXPECT_EQ(98, zone.GetVertex(1).x);
    EXPECT_EQ(78, zone.GetVertex(2).y);
    EXPECT_EQ(5, zone.GetVertex(1).y);
}

TEST(CodeArea, PerspectiveNeedAndIdentityWarp)
{
    KJQ_CodeArea zone(400, 400);
    zone.formatContainer.locatedType = LBF_DATAMATRIX;
    zone.moduleSize = 4;
    SetSquare(zone, 50, 50, 100);
    EXPECT_FALSE(zone.NeedToDoPersPective());

    // One side collapsed to a point: far from square, and no division by zero.
    const VTPoint_<int> collapsed[4] = {{50, 50}, {150, 60}, {150, 60}, {40, 150}};
    zone.SetVertices(collapsed);
    EXPECT_TRUE(zone.NeedToDoPersPective());
    // The same collapsed shape now gives the opposite answer: the located type takes part in the
    // decision, not the corners alone.
    zone.formatContainer.locatedType = LBF_GS1_DATABAR;
    EXPECT_FALSE(zone.NeedToDoPersPective());

    SetSquare(zone, 50, 50, 100);
    zone.formatContainer.locatedType = LBF_DATAMATRIX;
    // Set on one side only, to show that the sizes in the side records go through the warp
    // together with the zone's own module size.
    zone.sideModules[0].width = 2.0f;
    VTRef<VTMatrix> identity = VTTransform::GetIdentityMatrix();
    VTRef<KJQ_CodeArea> same = zone.WarpPerspective(identity.get());
    ASSERT_TRUE(same);
    EXPECT_FLOAT_EQ(4.0f, same->moduleSize);
    EXPECT_FLOAT_EQ(2.0f, same->sideModules[0].width);
    EXPECT_EQ(1, same->orientation);
    EXPECT_EQ(0, same->angle);
    // Moved corners take the sizes by the perimeters' ratio.
    VTRef<VTMatrix> doubled = VTTransform::GetIdentityMatrix();
    // Doubling both axes takes the perimeter from 400 to 800, a ratio of 2, so the module size
    // goes from 4 to 8 and the side width from 2 to 4.
    VTTransform::AddScaleTimeToOperateMat(doubled.get(), 2.0, 2.0);
    VTRef<KJQ_CodeArea> larger = zone.WarpPerspective(doubled.get());
    ASSERT_TRUE(larger);
    EXPECT_FLOAT_EQ(8.0f, larger->moduleSize);
    EXPECT_FLOAT_EQ(4.0f, larger->sideModules[0].width);
    // A matrix that is not 3x3, or none at all, gives an empty reference, so callers have to test
    // the result before using it.
    VTMatrix notSquare(2, 3, CV_64FC1, 0, true);
    EXPECT_FALSE(zone.WarpPerspective(&notSquare));
    EXPECT_FALSE(zone.WarpPerspective(nullptr));
}

// Near a perspective's horizon the weight is tiny and the corners of an
// area land far out: within reach the area is carried, beyond it there is
// no warped copy rather than corners whose sums overflow.
TEST(CodeArea, WarpStopsShortOfTheHorizon)
{
    KJQ_CodeArea zone(400, 400);
    zone.moduleSize = 4;
    SetSquare(zone, 50, 50, 100);
    // The weight is 2e-7 everywhere, so the corner (150, 150) lands at 150 / 2e-7 = 7.5e8. Floats
    // of that size are 64 apart, hence the wide tolerance of 256 below.
    VTMatrix nearer(cv::Mat((cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, 0, 0, 2e-7)));
    VTRef<KJQ_CodeArea> far = zone.WarpPerspective(&nearer);
    ASSERT_TRUE(far);
    EXPECT_NEAR(far->GetVertex(2).x, 7.5e8, 256);
    EXPECT_NEAR(far->GetVertex(2).y, 7.5e8, 256);
    // Now the corner would land at 150 / 1.25e-7 = 1.2e9. That still fits an int, but the sum of
    // two such coordinates, 2.4e9, does not.
    VTMatrix nearest(cv::Mat((cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, 0, 0, 1.25e-7)));
    EXPECT_FALSE(zone.WarpPerspective(&nearest));
}

// Compares the stored bits instead of the values: with == a positive and a negative zero would
// pass as equal, and a NaN would differ even from itself. Copying with memcpy avoids reading a
// float through an integer pointer.
bool SameBits(float a, float b)
{
    std::uint32_t u = 0, w = 0;
    std::memcpy(&u, &a, sizeof(u));
    std::memcpy(&w, &b, sizeof(w));
    return u == w;
}

// The identity keeps a zone's points where they are; the float identity
// takes the general mapping, which rounds ints past 2^24 through float,
// turns non-finite floats into 0 and negative zeros into positive ones.
TEST(CodeArea, IdentityWarpKeepsPointsAsTheGeneralMappingCarriesThem)
{
    // This is 33554435, a number no float can hold: between 2^25 and 2^26 floats are 4 apart, so a
    // trip through float gives 33554436. Likewise (1 << 24) + 1 comes back as 1 << 24.
    const int far = (1 << 25) + 3;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One input for both warps. The corner moves a vertex of the zone itself, the point goes into
    // the int records, and the centre values feed the float records, where NaN, infinities and a
    // negative zero can occur.
    struct Case {
        int locatedType;
        VTPoint_<int> corner;  // replaces vertex 2
        VTPoint_<int> point;   // every int point inside
        float centreX, centreY;
    };
    const Case cases[] = {
        {LBF_QR_CODE, {150, 150}, {60, 70}, 12.5f, 80.25f},
        {LBF_QR_CODE, {far, 150}, {-far, far}, nan, -0.0f},
        {LBF_MICRO_QR, {150, -far}, {(1 << 24) + 1, 3}, inf, 1e30f},
        {LBF_MICRO_QR, {150, 150}, {1 << 24, -(1 << 24)}, -inf, 0.0f},
        {LBF_AZTEC, {150, 150}, {far, 5}, 70.0f, 70.0f},
        {LBF_AZTEC, {far, far}, {9, 9}, -3.0e7f, 70.0f},
        {LBF_POSTALCODE, {150, 150}, {-far, 7}, 0.0f, 0.0f},
        {LBF_GS1_DATABAR | LBF_ONED, {150, far}, {far, -far}, 0.0f, 0.0f},
        {LBF_PDF417, {150, 150}, {far + 1, 11}, 0.0f, 0.0f},
        {LBF_DATAMATRIX, {-far, 150}, {4, far}, 0.0f, 0.0f},
    };
    VTRef<VTMatrix> identity = VTTransform::GetIdentityMatrix();
    VTMatrix general(cv::Mat(cv::Mat::eye(3, 3, CV_32FC1)));
    for (const Case& c : cases) {
        // Names the failing case, which the many checks in the loop would not do by themselves.
        SCOPED_TRACE(testing::Message() << c.locatedType << " " << c.corner.x << "," << c.corner.y << " "
                                        << c.point.x << "," << c.point.y << " " << c.centreX << "," << c.centreY);
        KJQ_CodeArea zone(400, 400);
        SetSquare(zone, 50, 50, 100);
        VTPoint_<int> v[4];
        // Reads the square back so that only vertex 2 is replaced and the other three stay
        // ordinary.
        zone.GetVertices(v, 4);
        v[2] = c.corner;
        zone.SetVertices(v);
        zone.formatContainer.locatedType = c.locatedType;
        zone.moduleSize = 3;
        zone.oneDReferencePoint = c.point;
        zone.postalBarPoints.assign(3, c.point);
        zone.dataBarInfo.upperRowPattern.startPoint = c.point;
        zone.dataBarInfo.lowerRowPattern.endPoint = c.point;
        zone.aztecCentre[0] = c.centreX;
        // The cast already rounds: a y of 33554435 is stored as 33554436 before either warp sees
        // it.
        zone.aztecCentre[1] = static_cast<float>(c.point.y);
        std::fill(zone.aztecCorners, zone.aztecCorners + 4, c.point);
        // The records of every symbology are filled in each case, whatever the located type, since
        // the comparison below covers them all.
        for (QRLocationPattern& pattern : zone.qrFinderPatterns) {
            pattern.moduleSize = 2;
            pattern.centerX = c.centreX;
            pattern.centerY = c.centreY;
            std::fill(pattern.vertices, pattern.vertices + 4, c.point);
        }
        for (QRTimingPatternInfo& timing : zone.qrTimingPatterns) {
            timing.score = 1;
            timing.startPoint = c.point;
            timing.endPoint = c.point;
        }
        zone.pdf417Info.hasStartPattern = zone.pdf417Info.hasStopPattern = true;
        std::fill(zone.pdf417Info.startLine, zone.pdf417Info.startLine + 2, c.point);
        std::fill(zone.pdf417Info.stopLine, zone.pdf417Info.stopLine + 2, c.point);
        zone.markMatrixInfo.roundId = 0;
        zone.markMatrixInfo.markCentres.assign(2, c.point);
        std::fill(zone.markMatrixInfo.areaVertices, zone.markMatrixInfo.areaVertices + 4, c.point);

        // The two matrices hold the same values, so the zones must agree in full; any difference
        // comes from the path taken through the warp.
        VTRef<KJQ_CodeArea> kept = zone.WarpPerspective(identity.get());
        VTRef<KJQ_CodeArea> mapped = zone.WarpPerspective(&general);
        ASSERT_TRUE(kept && mapped);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(mapped->GetVertex(k), kept->GetVertex(k)) << k;
        EXPECT_EQ(mapped->angle, kept->angle);
        EXPECT_EQ(mapped->orientation, kept->orientation);
        EXPECT_TRUE(SameBits(mapped->moduleSize, kept->moduleSize));
        EXPECT_EQ(mapped->oneDReferencePoint, kept->oneDReferencePoint);
        EXPECT_EQ(mapped->postalBarPoints, kept->postalBarPoints);
        EXPECT_EQ(mapped->dataBarInfo.upperRowPattern.startPoint, kept->dataBarInfo.upperRowPattern.startPoint);
        EXPECT_EQ(mapped->dataBarInfo.lowerRowPattern.endPoint, kept->dataBarInfo.lowerRowPattern.endPoint);
        // Compared bit for bit, because the sign of a zero is part of what must match.
        EXPECT_TRUE(SameBits(mapped->aztecCentre[0], kept->aztecCentre[0]));
        EXPECT_TRUE(SameBits(mapped->aztecCentre[1], kept->aztecCentre[1]));
        EXPECT_TRUE(SameBits(mapped->aztecModuleSize, kept->aztecModuleSize));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(mapped->aztecCorners[k], kept->aztecCorners[k]) << k;
            const QRLocationPattern& a = mapped->qrFinderPatterns[k];
            const QRLocationPattern& b = kept->qrFinderPatterns[k];
            EXPECT_TRUE(SameBits(a.centerX, b.centerX)) << k;
            EXPECT_TRUE(SameBits(a.centerY, b.centerY)) << k;
            EXPECT_TRUE(SameBits(a.moduleSize, b.moduleSize)) << k;
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(a.vertices[j], b.vertices[j]) << k << " " << j;
            EXPECT_EQ(mapped->markMatrixInfo.areaVertices[k], kept->markMatrixInfo.areaVertices[k]) << k;
        }
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(mapped->qrTimingPatterns[k].startPoint, kept->qrTimingPatterns[k].startPoint) << k;
            EXPECT_EQ(mapped->qrTimingPatterns[k].endPoint, kept->qrTimingPatterns[k].endPoint) << k;
        }
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(mapped->pdf417Info.startLine[k], kept->pdf417Info.startLine[k]) << k;
            EXPECT_EQ(mapped->pdf417Info.stopLine[k], kept->pdf417Info.stopLine[k]) << k;
        }
        EXPECT_EQ(mapped->markMatrixInfo.markCentres, kept->markMatrixInfo.markCentres);
        EXPECT_EQ(mapped->markMatrixInfo.markSizeA, kept->markMatrixInfo.markSizeA);
    }
}

// Dark modules as 255, as the finder reads them.
VTRef<VTMatrix> ReadBinary(const std::string& path)
{
    int code = 0;
    VTRef<VTMatrix> gray(ReadVTMatrixFromFile(path.c_str(), code, 0));
    if (!gray)
        return gray;
    if (gray->GetMat().channels() != 1)
        cv::cvtColor(gray->GetMat(), gray->GetMat(), cv::COLOR_BGR2GRAY);
    cv::threshold(gray->GetMat(), gray->GetMat(), 128, 255, cv::THRESH_BINARY_INV);
    return gray;
}

// Provides the scratch directory m_dir for the pictures. These tests run qrencode, zint and
// ImageMagick's convert, and stop at the first command that reports failure.
class CodeAreaOnRealSymbols : public symboltools::ScratchDirTest {};

// A zone with the finder patterns the finder reports on an upright QR code,
// mapped with the homography ImageMagick warped the picture with, lands on
// the patterns the finder reports on the warped picture.
TEST_F(CodeAreaOnRealSymbols, WarpedZoneFollowsTheWarpedQRCode)
{
    const std::string upright = m_dir + "/up.png";
    const std::string warped = m_dir + "/warped.png";
    // Version 3 (29 modules) at 4 px, a 4-module margin and 40 px more.
    bool ok = false;
    run("qrencode -v 3 -s 4 -m 4 -o " + shellQuote(upright + ".raw.png") + " 'WARPED ZONE 123'", &ok);
    ASSERT_TRUE(ok);
    run("convert " + shellQuote(upright + ".raw.png") + " -bordercolor white -border 40 " + shellQuote(upright), &ok);
    ASSERT_TRUE(ok);
    // The symbol's outer corners: 40 px of border plus 4 modules of 4 px put the first at 56, and
    // 29 modules of 4 px put the opposite one at 56 + 116 = 172.
    const VTPoint_<int> from[4] = {{56, 56}, {172, 56}, {172, 172}, {56, 172}};
    const VTPoint_<int> to[4] = {{66, 50}, {186, 70}, {170, 196}, {48, 160}};
    // Builds the control points as source and target pairs, starting with "56,56 66,50". The
    // source and target arrays must therefore list the corners in the same order.
    std::string pairs;
    for (int k = 0; k < 4; ++k)
        pairs += std::to_string(from[k].x) + "," + std::to_string(from[k].y) + " " + std::to_string(to[k].x) + "," +
                 std::to_string(to[k].y) + " ";
    // The virtual pixels are white so that areas pulled in from outside the picture do not turn
    // into dark modules after the inversion.
    run("convert " + shellQuote(upright) + " -virtual-pixel white -distort Perspective " + shellQuote(pairs) + " " +
            shellQuote(warped),
        &ok);
    ASSERT_TRUE(ok);
    VTRef<VTMatrix> up = ReadBinary(upright);
    VTRef<VTMatrix> down = ReadBinary(warped);
    ASSERT_TRUE(up && down);

    KJQ_CodeArea zone(up->cols(), up->rows());
    zone.SetVertices(from);
    zone.formatContainer.locatedType = LBF_QR_CODE;
    zone.moduleSize = 4;
    VTRef<zxing::qrcode::FinderPatternInfo> found = zxing::qrcode::FinderPatternFinder(up, false).findEx(&zone, nullptr);
    ASSERT_TRUE(found);
    // Ordered like the zone's vertices. A QR code has no finder pattern at the bottom right, so
    // entry 2 stays empty and the loop skips it.
    const VTRef<zxing::qrcode::FinderPattern> patterns[4] = {found->getTopLeft(), found->getTopRight(), nullptr,
                                                             found->getBottomLeft()};
    for (int k = 0; k < 4; ++k) {
        if (!patterns[k])
            continue;
        zone.qrFinderPatterns[k].centerX = patterns[k]->getX();
        zone.qrFinderPatterns[k].centerY = patterns[k]->getY();
        zone.qrFinderPatterns[k].moduleSize = patterns[k]->getEstimatedModuleSize();
    }
    EXPECT_FALSE(zone.NeedToDoPersPective());

    // Made from the same corner pairs that convert received, which is what makes the mapped zone
    // comparable with the warped picture.
    VTRef<VTMatrix> homography = VTTransform::GetPerspectiveTransform(from, to, 4);
    ASSERT_TRUE(homography);
    VTRef<KJQ_CodeArea> mapped = zone.WarpPerspective(homography.get());
    ASSERT_TRUE(mapped);
    EXPECT_TRUE(mapped->NeedToDoPersPective());
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(to[k].x, mapped->GetVertex(k).x, 1) << k;
    // The expected module size follows the perimeters: the source measures 464 and the target
    // about 487.3, so 4 px becomes about 4.20 px.
    double perimeter = 0, sourcePerimeter = 0;
    for (int k = 0; k < 4; ++k) {
        perimeter += std::hypot(to[(k + 1) % 4].x - to[k].x, to[(k + 1) % 4].y - to[k].y);
        sourcePerimeter += std::hypot(from[(k + 1) % 4].x - from[k].x, from[(k + 1) % 4].y - from[k].y);
    }
    EXPECT_NEAR(4 * perimeter / sourcePerimeter, mapped->moduleSize, 1e-3);

    // Works on a copy, because mapped must keep its carried patterns for the comparison at the
    // end.
    KJQ_CodeArea search = *mapped;
    for (QRLocationPattern& pattern : search.qrFinderPatterns)
        pattern.moduleSize = -1;  // let the finder search for itself
    // The zone's image size has to be that of the picture now being searched.
    search.imageWidth = down->cols();
    search.imageHeight = down->rows();
    VTRef<zxing::qrcode::FinderPatternInfo> again =
        zxing::qrcode::FinderPatternFinder(down, false).findEx(&search, nullptr);
    ASSERT_TRUE(again);
    const VTRef<zxing::qrcode::FinderPattern> seen[4] = {again->getTopLeft(), again->getTopRight(), nullptr,
                                                         again->getBottomLeft()};
    for (int k = 0; k < 4; ++k) {
        if (!seen[k])
            continue;
        EXPECT_NEAR(seen[k]->getX(), mapped->qrFinderPatterns[k].centerX, 1.0) << k;
        EXPECT_NEAR(seen[k]->getY(), mapped->qrFinderPatterns[k].centerY, 1.0) << k;
        EXPECT_NEAR(seen[k]->getEstimatedModuleSize(), mapped->qrFinderPatterns[k].moduleSize, 0.6) << k;
    }
}

// The Aztec centre and corners travel with the zone as the picture does:
// the mapped centre lands on the bull's eye's middle square of a zint
// Aztec code that ImageMagick warped with the same corner pairs.
TEST_F(CodeAreaOnRealSymbols, WarpedZoneCarriesTheAztecCentreAndCorners)
{
    const std::string upright = m_dir + "/aztec.png";
    const std::string warped = m_dir + "/aztec-warped.png";
    bool ok = false;
    // A compact 15x15 symbol at 4 px a module, 40 px of white around it.
    run("zint -b 92 --scale=2 -d 'AZTEC ZONE' -o " + shellQuote(upright + ".raw.png"), &ok);
    ASSERT_TRUE(ok);
    run("convert " + shellQuote(upright + ".raw.png") + " -bordercolor white -border 40 " + shellQuote(upright), &ok);
    ASSERT_TRUE(ok);
    // Here 15 modules of 4 px make a side of 60, from 40 to 100, and with the border on both sides
    // the picture is 140 px wide.
    const VTPoint_<int> corners[4] = {{40, 40}, {100, 40}, {100, 100}, {40, 100}};
    const VTPoint_<int> to[4] = {{50, 35}, {115, 50}, {105, 118}, {38, 100}};
    std::string pairs;
    for (int k = 0; k < 4; ++k)
        pairs += std::to_string(corners[k].x) + "," + std::to_string(corners[k].y) + " " + std::to_string(to[k].x) +
                 "," + std::to_string(to[k].y) + " ";
    run("convert " + shellQuote(upright) + " -virtual-pixel white -distort Perspective " + shellQuote(pairs) + " " +
            shellQuote(warped),
        &ok);
    ASSERT_TRUE(ok);
    VTRef<VTMatrix> down = ReadBinary(warped);
    ASSERT_TRUE(down);

    KJQ_CodeArea zone(140, 140);
    zone.formatContainer.locatedType = LBF_AZTEC;
    zone.SetVertices(corners);
    zone.aztecCentre[0] = 70;  // the middle of module (7, 7)
    zone.aztecCentre[1] = 70;
    zone.aztecModuleSize = 4;
    zone.moduleSize = 4;
    // The same points as the vertices, so both can be checked against the same targets.
    std::copy(corners, corners + 4, zone.aztecCorners);
    VTRef<VTMatrix> homography = VTTransform::GetPerspectiveTransform(corners, to, 4);
    VTRef<KJQ_CodeArea> mapped = zone.WarpPerspective(homography.get());
    ASSERT_TRUE(mapped);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(to[k].x, mapped->aztecCorners[k].x, 1) << k;
        EXPECT_NEAR(to[k].y, mapped->aztecCorners[k].y, 1) << k;
    }
    // The dark middle square of the bull's eye on the warped picture.
    cv::Mat labels, stats, centroids;
    // Label 0 is the background, here the light pixels. Connectivity 4 keeps dark regions apart
    // when they touch only at a corner.
    cv::connectedComponentsWithStats(down->GetMat(), labels, stats, centroids, 4);
    const int cx = static_cast<int>(mapped->aztecCentre[0]);
    const int cy = static_cast<int>(mapped->aztecCentre[1]);
    // Matrix access takes the row first, so y comes before x.
    const int label = labels.at<int>(cy, cx);
    ASSERT_GT(label, 0) << "the mapped centre is not on a dark module";
    // A module of about 4 px covers some 16 pixels, while the nearest dark ring has 16 modules and
    // so about 256 pixels. A limit of 60 tells them apart.
    EXPECT_LT(stats.at<int>(label, cv::CC_STAT_AREA), 60);  // one module, not a ring
    // Centroids count from pixel centres and the zone from pixel edges: the upright middle module
    // covers pixels 68 to 71, whose mean is 69.5, while the zone says 70.
    EXPECT_NEAR(centroids.at<double>(label, 0) + 0.5, mapped->aztecCentre[0], 1.0);
    EXPECT_NEAR(centroids.at<double>(label, 1) + 0.5, mapped->aztecCentre[1], 1.0);
    // Both module sizes scale by the same side ratio.
    EXPECT_GT(mapped->moduleSize, 4.0f);
    // Both sizes started at 4, so an equal ratio leaves them equal.
    EXPECT_FLOAT_EQ(mapped->moduleSize, mapped->aztecModuleSize);
}

}  // namespace
