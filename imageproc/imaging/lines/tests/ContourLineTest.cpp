/*
 * Exercises contour lines, polynomial curves and the line fitting and clipping helpers on small
 * synthetic contours whose answers can be worked out by hand. A contour here is mostly a list of
 * points (x, f(x)), so a contour index and an x coordinate are the same number. Line objects are
 * built from two end points, their indexes and the contour's point count, then asked for lengths,
 * directions or straightness. The fitting tests pass points or a ready fit to the clipper and
 * compare the ends with the image's borders. The last test guards how lines behave when a vector
 * holding them reallocates.
 */
#include <gtest/gtest.h>

#include "falvex/VT_ContourLine.h"
#include "falvex/VTFitLine.h"
#include "falvex/VTLineSegmentAlgorithm.h"
#include "falvex/VT_PolynomialCurve.h"

using namespace veltrosan;

namespace {

// Contour of points (x, f(x)) for x = 0 .. n-1.
template <typename F>
std::vector<VTPoint_<int>> Stretch(int n, F f)
{
    // The point at index x has that same x, so flat[39] is the point (39, 10) and can be paired
    // directly with contour index 39 when a line is built.
    std::vector<VTPoint_<int>> points;
    for (int x = 0; x < n; ++x)
        points.emplace_back(x, f(x));
    return points;
}

}  // namespace

TEST(ContourLine, IndexesWrapRoundTheContour)
{
    // Indexes 95 to 99 and 0 to 4 make five points each, so the length is 10 although the end
    // index is smaller than the start.
    VT_ContourLine line(VTPoint_<int>(0, 0), VTPoint_<int>(9, 0), 95, 4, 100);
    EXPECT_EQ(line.GetContourPixLength(), 10);
    EXPECT_EQ(line.GetStartEndIndexsOfContour(LSPA_MIDDLE_POINT), -1);
    int a = 0, b = 0;
    // The outward step leads away from the line along the contour: back from the start, on from
    // the end. It holds for a wrapping line too, since it does not come from comparing the two
    // indexes.
    line.GetStartEndContourIndexOutDir(a, b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, 1);
    line.SetStartEndContourIds(3, 4);
    // A swap must exchange points, indexes and contour ids together and still remember which way
    // the line runs. Walking forward from 4 to 95 would count 92 points, so the length staying 10
    // shows that the direction was kept.
    line.SwapVertices();
    EXPECT_EQ(line.GetStartIndexOfContour(), 4);
    EXPECT_EQ(line.GetStartContourId(), 4);
    EXPECT_EQ(line.startPoint.x, 9);
    EXPECT_EQ(line.GetContourPixLength(), 10);
}

TEST(ContourLine, StraightnessTests)
{
    // Two points: nothing between the ends to sample.
    const auto flat = Stretch(40, [](int) { return 10; });
    VT_ContourLine pair(flat[0], flat[1], 0, 1, 40);
    EXPECT_TRUE(pair.IsAliasingStrLine(flat, -1, false, true));
    EXPECT_EQ(pair.GetDeviationStats()[1], 0);

    VT_ContourLine straight(flat[0], flat[39], 0, 39, 40);
    EXPECT_TRUE(straight.IsStraightLine(flat, -1, -1, true, false, true));

    // Bulging two pixels to one side while the other stays on the line: a curve.
    auto bulge = Stretch(40, [](int x) { return x > 12 && x < 28 ? 12 : 10; });
    // Points 13 to 27 lie at y 12 while both ends lie at y 10, so the deviation is 2 on one side
    // and 0 on the other. The two calls below differ in their last argument alone, which decides
    // whether such a one-sided bulge is refused.
    VT_ContourLine curve(bulge[0], bulge[39], 0, 39, 40);
    EXPECT_FALSE(curve.IsAliasingStrLine(bulge, 3, false, true));
    EXPECT_TRUE(curve.IsAliasingStrLine(bulge, 3, false, false));
    EXPECT_EQ(curve.GetDeviationStats()[1], 2);

    // Short lines get no deviation allowance.
    const auto jag = Stretch(5, [](int x) { return x == 2 ? 1 : 0; });
    VT_ContourLine tiny(jag[0], jag[4], 0, 4, 5);
    EXPECT_FALSE(tiny.IsAliasingStrLine(jag, -1, false, false));

    // Length tolerance only.
    VT_ContourLine approx(flat[0], flat[29], 0, 39, 40);  // 40 points for a 30-pixel line
    // The accepted line has 40 contour points for 30 pixels, an excess of 10. The next has 40 for
    // 19, an excess of 21, and fails with the same arguments.
    EXPECT_TRUE(approx.IsApproximateStrLine(flat, 10, 1, true));
    VT_ContourLine far(flat[0], flat[18], 0, 39, 40);  // 21 more points than pixels
    EXPECT_FALSE(far.IsApproximateStrLine(flat, 10, 1, true));
}

TEST(ContourLine, PolynomialCurves)
{
    // Integer division cuts the heights to whole pixels, so the fit can't match the parabola
    // exactly. The exact curve has the second derivative 2/25, or 0.08, and the tolerances leave
    // room for the rounding.
    const auto parabola = Stretch(50, [](int x) { return (x - 25) * (x - 25) / 25; });
    VT_PolynomialCurve curve(parabola, 2);
    EXPECT_EQ(curve.GetOrder(), 2);
    EXPECT_EQ(curve.startPoint.x, 0);
    EXPECT_EQ(curve.endPoint.x, 49);
    EXPECT_NEAR(curve.CalcY(25), 0.0f, 1.0f);
    EXPECT_NEAR(curve.CalcSecondDerivative(10), 2.0f / 25, 0.01f);

    const auto line = Stretch(100, [](int x) { return 20 + x / 4; });
    VT_PolynomialCurve lower(line, 1);
    VT_PolynomialCurve upper(lower);
    upper.TranslateOnDirectionY(-7);
    // The distance is signed, the other curve minus this one: moving the copy by -7 in y gives -7,
    // not 7.
    EXPECT_EQ(lower.CalcDistanceToAnothrCurve(upper), -7);

    const std::vector<VTPoint_<int>> steep{{0, 0}, {1, 50}, {2, 100}};
    // Points rising 50 pixels per step are refused as a curve over x. Order -1 marks the refusal,
    // and CalcY then answers the largest float, so a caller should look at the order before using
    // a height.
    VT_PolynomialCurve invalid(steep, 1);
    EXPECT_EQ(invalid.GetOrder(), -1);
    EXPECT_EQ(invalid.CalcY(3), 3.4028235e38f);

    VT_PolynomialCurve apart(Stretch(20, [](int) { return 5; }), 1);
    VT_PolynomialCurve later(apart);
    // Just the end points change and the coefficients stay equal, so the curves would be 0 apart
    // if compared. The -1 comes from the x ranges, 0 to 19 and 50 to 60, having nothing in common.
    later.startPoint.x = 50;
    later.endPoint.x = 60;
    EXPECT_EQ(apart.CalcDistanceToAnothrCurve(later), -1);
}

TEST(ContourLine, FitLineClipsToTheImage)
{
    const auto row = Stretch(30, [](int) { return 7; });
    VT_LineSegmentEnhanced seg;
    VTLineSegmentAlgorithm::FitLine(seg, row, 100, 50);
    EXPECT_EQ(seg.startPoint.x, 0);
    EXPECT_EQ(seg.startPoint.y, 7);
    EXPECT_EQ(seg.endPoint.x, 99);
    EXPECT_EQ(seg.endPoint.y, 7);

    // The line y = 2x reaches the last row, 49, at x = 24.5, well before the right border. Either
    // rounding of that x is accepted.
    const auto diagonal = Stretch(30, [](int x) { return 2 * x; });
    VTLineSegmentAlgorithm::FitLine(seg, diagonal, 100, 50);
    EXPECT_EQ(seg.endPoint.y, 49);  // leaves through the bottom
    EXPECT_NEAR(seg.endPoint.x, 24, 1);
}

TEST(LineSegmentAlgorithm, LinesThatMissTheImageClipToItsNearestRow)
{
    struct Case {
        // Direction x and y, then a point on the line, in the order VTFitLine::FitLine fills its
        // result.
        double line[4];
        VTPoint_<int> start, end;
    };
    const Case cases[] = {
        {{1, 0, 30, -12}, {0, 0}, {99, 0}},    // level, above
        {{1, 0, 30, 75}, {0, 49}, {99, 49}},   // level, below
        {{-1, 0, 30, 50}, {0, 49}, {99, 49}},  // level, pointing left, on the row past the last
    };
    for (const Case& c : cases) {
        VT_LineSegmentEnhanced seg;
        VTLineSegmentAlgorithm::ClipLine(seg, c.line, 100, 50);
        EXPECT_EQ(seg.startPoint, c.start) << c.line[3];
        EXPECT_EQ(seg.endPoint, c.end) << c.line[3];
    }
    // Nearly level and far off: the ends are far outside but finite.
    const double shallow[4] = {1, 1e-12, 30, -12};
    // The line climbs 1e-12 rows per pixel from y = -12, so it meets row 0 about 1.2e13 pixels to
    // the right, more than a 32-bit int holds. The check therefore asks for a large x and not for
    // an exact one.
    VT_LineSegmentEnhanced seg;
    VTLineSegmentAlgorithm::ClipLine(seg, shallow, 100, 50);
    EXPECT_EQ(seg.startPoint.y, 0);
    EXPECT_GT(seg.startPoint.x, 1000000);
}

TEST(LineSegmentAlgorithm, TwoPointFitMovedByWholePixelsClipsAsTheMovedPoints)
{
    // Border searches fit a start line once and move the fit: lines across
    // the whole image, tilted up to 5 degrees, moved up to 80 pixels past
    // the image edge so that many leave through the sides.
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{272, 264}, Size{378, 376}, Size{101, 517}}) {
        // The clipper gets w and h as its image size, so its last column is w - 1 and its last row
        // h - 1, which is where the unshifted lines end.
        const int w = size.width - 1;
        const int h = size.height - 1;
        for (bool horizontal : {true, false}) {
            for (int rise : {-23, -9, -4, -1, 0, 1, 3, 8, 17, 26}) {
                for (int at : {0, 40, 131}) {
                    VTPoint_<int> ends[2];
                    if (horizontal)
                        ends[0] = VTPoint_<int>(0, at), ends[1] = VTPoint_<int>(w - 1, at + rise);
                    else
                        ends[0] = VTPoint_<int>(at, 0), ends[1] = VTPoint_<int>(at + rise, h - 1);
                    double fit[4];
                    // Fitted once per line, outside the offset loop, because the loop tests
                    // whether this single fit can stand in for a new fit at each offset.
                    ASSERT_TRUE(VTFitLine::FitLine({ends[0], ends[1]}, fit, 6, 0, 0.01, 0.01));
                    for (int offset = -80; offset <= 460; offset += 3) {
                        // Lines move across their own run: level ones in y, upright ones in x.
                        const int dx = horizontal ? 0 : offset;
                        const int dy = horizontal ? offset : 0;
                        const std::vector<VTPoint_<int>> shifted = {VTPoint_<int>(ends[0].x + dx, ends[0].y + dy),
                                                                    VTPoint_<int>(ends[1].x + dx, ends[1].y + dy)};
                        VT_LineSegmentEnhanced refitted;
                        VTLineSegmentAlgorithm::FitLine(refitted, shifted, w, h);
                        // A shift leaves the direction as it is, so the offset goes into the point
                        // alone. The ends must then agree to the pixel, rounding included.
                        const double moved[4] = {fit[0], fit[1], fit[2] + dx, fit[3] + dy};
                        VT_LineSegmentEnhanced clipped;
                        VTLineSegmentAlgorithm::ClipLine(clipped, moved, w, h);
                        ASSERT_EQ(clipped.startPoint, refitted.startPoint)
                            << size.width << "x" << size.height << " " << horizontal << " " << rise << " " << at << " "
                            << offset;
                        ASSERT_EQ(clipped.endPoint, refitted.endPoint)
                            << size.width << "x" << size.height << " " << horizontal << " " << rise << " " << at << " "
                            << offset;
                    }
                }
            }
        }
    }
}

// Lines kept in a growing vector are moved, not copied: each keeps its piece
// list where it was, and every field it had.
TEST(ContourLine, LinesInAGrowingVectorKeepTheirPieces)
{
    // No space is reserved, so the vector reallocates several times on its way to 40 lines.
    // std::vector moves copyable elements then only if their move constructor is noexcept;
    // otherwise it copies them, and the piece lists would get new buffers.
    std::vector<VT_ContourLine> lines;
    std::vector<const VT_ContourLine::ContourPiece*> pieces;
    for (int k = 0; k < 40; ++k) {
        lines.emplace_back(VTPoint_<int>(k, 0), VTPoint_<int>(k + 9, 3), k, k + 9, 100);
        // Taken anew in each round, since the next emplace_back may reallocate and leave this
        // reference dangling.
        VT_ContourLine& line = lines.back();
        line.GetContourPieces().assign(2, {k, k + 9, 10, k % 7});
        // Different divisors tell the two ids apart: for k = 5 they are 5 and 0, so a move that
        // mixed them up would show.
        line.SetStartEndContourIds(k % 7, k % 5);
        line.SetFarthestPositive(k + 2, k % 3);
        line.SetEdgePtDir(static_cast<unsigned char>(k));
        const unsigned char stats[4] = {static_cast<unsigned char>(k), 1, 2, 3};
        line.SetDeviationStats(stats);
        pieces.push_back(line.GetContourPieces().data());
    }
    for (int k = 0; k < 40; ++k) {
        const VT_ContourLine& line = lines[static_cast<size_t>(k)];
        EXPECT_EQ(line.GetContourPieces().data(), pieces[static_cast<size_t>(k)]) << k;
        ASSERT_EQ(line.GetContourPieces().size(), 2u) << k;
        EXPECT_EQ(line.GetContourPieces()[1], (VT_ContourLine::ContourPiece{k, k + 9, 10, k % 7})) << k;
        EXPECT_EQ(line.startPoint.x, k) << k;
        EXPECT_EQ(line.endPoint.y, 3) << k;
        EXPECT_EQ(line.GetStartIndexOfContour(), k) << k;
        EXPECT_EQ(line.GetContourPixLength(), 10) << k;
        EXPECT_EQ(line.GetStartContourId(), k % 7) << k;
        EXPECT_EQ(line.GetEndContourId(), k % 5) << k;
        EXPECT_EQ(line.GetFarthestPositiveIndex(), k + 2) << k;
        EXPECT_EQ(line.GetFarthestPositiveContour(), k % 3) << k;
        EXPECT_EQ(line.GetEdgePtDir(), k) << k;
        EXPECT_EQ(line.GetDeviationStats()[0], k) << k;
        EXPECT_EQ(line.GetDeviationStats()[3], 3) << k;
        int a = 0, b = 0;
        line.GetStartEndContourIndexOutDir(a, b);
        EXPECT_EQ(a, -1) << k;
        EXPECT_EQ(b, 1) << k;
    }
}
