/*
 * Tests integer line segments: their angles, equations, distances, moves, clipping and
 * intersections, and the pixels they cover. A segment keeps derived values such as its angle
 * beside its end points, so several tests change the points and then read those values again. The
 * pixel tests tie three things together: Pixelate and PixelateOver list the points,
 * SampledPixelCount predicts how many there are, and VTLineSteps is the step-by-step walk they are
 * checked against. Coordinates are those of an image, with y growing downward, so angles grow from
 * the x axis toward positive y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTLineSteps.h"

using namespace veltrosan;

namespace {

using Pt = VTPoint_<int>;
using Points = std::vector<Pt>;
// The value CalcX and CalcY return when the line gives no single answer, as for x on a horizontal
// line or y on a vertical one.
constexpr float kNone = VT_LineSegmentEnhanced::kUnsetFloat;

VT_LineSegmentEnhanced Seg(int x1, int y1, int x2, int y2)
{
    return VT_LineSegmentEnhanced(Pt(x1, y1), Pt(x2, y2));
}

TEST(LineSegmentEnhanced, HorizontalAndVerticalBasics)
{
    VT_LineSegmentEnhanced flat = Seg(0, 0, 10, 0);
    EXPECT_EQ(flat.CalcAngle(), 0);
    EXPECT_FLOAT_EQ(flat.GetRealLength(), 10.0f);
    // The pixel length counts both end pixels, so a real length of 10 covers 11 pixels.
    EXPECT_EQ(flat.GetPixelLength(), 11);
    EXPECT_FLOAT_EQ(flat.GetA(), 0.0f);
    EXPECT_FLOAT_EQ(flat.GetB(), 1.0f);
    EXPECT_FLOAT_EQ(flat.GetC(), 0.0f);
    EXPECT_EQ(flat.CalcX(5), kNone);
    EXPECT_FLOAT_EQ(flat.CalcY(3), 0.0f);
    EXPECT_FALSE(flat.GetLineDirectionStatus());

    VT_LineSegmentEnhanced steep = Seg(0, 0, 0, 10);
    EXPECT_EQ(steep.CalcAngle(), 90);
    // A vertical line can't be scaled to b = 1, so it is held as x = 0 with a = 1 and b = 0.
    EXPECT_FLOAT_EQ(steep.GetA(), 1.0f);
    EXPECT_FLOAT_EQ(steep.GetB(), 0.0f);
    EXPECT_FLOAT_EQ(steep.GetC(), 0.0f);
    bool ok = true;
    EXPECT_EQ(steep.CalcY(2, ok), kNone);
    EXPECT_FALSE(ok);
    // The flag is still false from the failed CalcY, so this also requires a successful call to
    // set it to true.
    EXPECT_FLOAT_EQ(steep.CalcX(7, ok), 0.0f);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(steep.GetLineDirectionStatus());

    // y = x / 2 + 3: normalised with b = 1.
    VT_LineSegmentEnhanced sloped = Seg(0, 3, 10, 8);
    EXPECT_FLOAT_EQ(sloped.CalcY(4), 5.0f);
    EXPECT_FLOAT_EQ(sloped.CalcX(8), 10.0f);
    float intercept = 0;
    int angle = 0;
    // The axis argument chooses the intercept. On the y axis it is 3; on the x axis 0 = x / 2 + 3
    // gives -6. The angle is atan(1/2) = 26.57 degrees, rounded to 27.
    sloped.GetLineEquation(intercept, angle, VCA_Y_AXIS);
    EXPECT_FLOAT_EQ(intercept, 3.0f);
    EXPECT_EQ(angle, 27);
    sloped.GetLineEquation(intercept, angle, VCA_X_AXIS);
    EXPECT_FLOAT_EQ(intercept, -6.0f);
}

TEST(LineSegmentEnhanced, AnglesInAndOutsideTheLookupTable)
{
    // Offsets run from one pixel to 300, so that short and long segments must follow the same
    // rounding. For (-5, 9) the angle is 119.05 degrees, giving 119; for (-300, 1) it is 179.8,
    // giving 180. An offset of (0, 0) has no direction and yields 0.
    const struct {
        int dx, dy, angle;
    } cases[] = {{1, 1, 45},     {0, -1, 270},    {-10, 0, 180},  {10, 10, 45},  {0, 0, 0},
                 {100, 100, 45}, {0, -200, 270},  {-300, 1, 180}, {11, -11, 315}, {-5, 9, 119}};
    for (const auto& c : cases) {
        // Starting at (3, 4) rather than the origin shows that the angle depends on the difference
        // of the points alone. The member and the static function must agree.
        EXPECT_EQ(Seg(3, 4, 3 + c.dx, 4 + c.dy).CalcAngle(), c.angle) << c.dx << "," << c.dy;
        EXPECT_EQ(VT_LineSegmentEnhanced::DirectionAngle(Pt(3, 4), Pt(3 + c.dx, 4 + c.dy)), c.angle)
            << c.dx << "," << c.dy;
    }
}

TEST(LineSegmentEnhanced, ConstructionFromAngleKeepsCachedValues)
{
    VT_LineSegmentEnhanced down(Pt(2, 3), 90, 10);
    EXPECT_EQ(down.endPoint, Pt(2, 13));
    EXPECT_EQ(down.CalcAngle(), 90);

    // Cached 30 degrees; the rounded end point alone would say 45.
    VT_LineSegmentEnhanced shortOne(Pt(0, 0), 30, 1);
    // The exact end is (0.87, 0.5), which rounds to (1, 1). Recomputing the angle from the points
    // would lose the 30 degrees asked for, so the given angle is kept.
    EXPECT_EQ(shortOne.endPoint, Pt(1, 1));
    EXPECT_EQ(shortOne.CalcAngle(), 30);
    // Swapping turns the kept angle by 180, from 30 to 210, without going back to the points. Init
    // drops it, and the angle then comes from (1, 1) to (0, 0), which is 225.
    shortOne.SwapVertices();
    EXPECT_EQ(shortOne.CalcAngle(), 210);
    EXPECT_EQ(shortOne.startPoint, Pt(1, 1));
    shortOne.Init();
    EXPECT_EQ(shortOne.CalcAngle(), 225);
}

TEST(LineSegmentEnhanced, PointClassification)
{
    VT_LineSegmentEnhanced s = Seg(0, 0, 10, 0);
    // Status 1 is the side toward positive y for this eastward segment, 3 the other side, and 0
    // means closer than the tolerance. The point (5, 2) is 2 away, so a tolerance of 3 puts it on
    // the line.
    EXPECT_EQ(s.CalcPointPositionStatus(Pt(5, 5), 1), 1);
    EXPECT_EQ(s.CalcPointPositionStatus(Pt(5, -5), 1), 3);
    EXPECT_EQ(s.CalcPointPositionStatus(Pt(5, 0), 1), 0);
    EXPECT_EQ(s.CalcPointPositionStatus(Pt(5, 2), 3), 0);
    EXPECT_EQ(s.CalcPointStatusOnLineEquation(Pt(5, 0)), 0);
    // The normalised equation of (0,0)->(10,0) is -y = 0 after dividing by b = -10.
    EXPECT_EQ(s.CalcPointStatusOnLineEquation(Pt(5, 4)), 1);
    EXPECT_EQ(s.CalcPointStatusOnLineEquation(Pt(5, -4)), -1);
    // This distance carries a sign, matching the status of -1 just above; a caller that wants the
    // plain distance has to take the absolute value.
    EXPECT_FLOAT_EQ(s.CalcDistanceToPoint(Pt(5, -4)), -4.0f);

    // A segment shrunk to a point: every point satisfies its equation, and
    // lies at distance 0 from it rather than at 0 / 0.
    const VT_LineSegmentEnhanced point = Seg(7, 3, 7, 3);
    EXPECT_EQ(point.CalcPointStatusOnLineEquation(Pt(20, -9)), 0);
    EXPECT_EQ(point.CalcDistanceToPoint(Pt(20, -9)), 0.0f);
    EXPECT_EQ(point.CalcDistanceToPoint(Pt(7, 3)), 0.0f);
}

// A point is on the line when its distance is below the tolerance: exactly
// at the tolerance it is beside it (a 3-4-5 segment puts whole-number points
// at distance 1), and over seeded segments and points every tolerance agrees
// with the distance measured as |cross| / length.
TEST(LineSegmentEnhanced, PointOnLineBelowTheTolerance)
{
    // The length is 5 and the cross product is 3y - 4x. For (1, 3) it is 5, so the distance is
    // exactly 1 and tolerance 1 leaves the point beside the line, while tolerance 2 takes it in.
    // With tolerance 0 or below no point counts as on the line.
    const VT_LineSegmentEnhanced slanted = Seg(0, 0, 3, 4);
    const struct {
        Pt p;
        int tolerance;
        int status;
    } cases[] = {
        {Pt(1, 3), 1, 1},  {Pt(2, 1), 1, 3}, {Pt(1, 2), 1, 0}, {Pt(1, 3), 2, 0},
        {Pt(4, -3), 5, 3}, {Pt(4, -3), 6, 0}, {Pt(8, -6), 2, 3}, {Pt(1, 2), 0, 1}, {Pt(2, 1), -1, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slanted.CalcPointPositionStatus(c.p, c.tolerance), c.status) << c.p.x << "," << c.p.y;
    // A segment without length has no distance to compare, so the point falls through to status 1
    // even though it isn't on either side.
    EXPECT_EQ(Seg(5, 5, 5, 5).CalcPointPositionStatus(Pt(9, 9), 1), 1);

    // A fixed seed makes a failure repeatable, and unsigned arithmetic lets the multiplication
    // wrap by definition. The lowest 8 bits are dropped because they repeat quickly in this kind
    // of generator. The remainder runs from 0 to 2 * range, so the result lies between -range and
    // range.
    unsigned state = 12345u;
    const auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(2 * range + 1)) - range;
    };
    int near = 0;
    for (int k = 0; k < 20000; ++k) {
        // The small range puts many points close to their segment; the large one exercises bigger
        // products.
        const int range = k % 2 == 0 ? 40 : 3000;
        const VT_LineSegmentEnhanced s = Seg(next(range), next(range), next(range), next(range));
        const Pt p(next(range), next(range));
        const int tolerance = 1 + k % 6;
        const double dx = s.endPoint.x - s.startPoint.x, dy = s.endPoint.y - s.startPoint.y;
        const double cross = (p.y - s.startPoint.y) * dx - (p.x - s.startPoint.x) * dy;
        // Should both end points coincide, this divides 0 by 0. A comparison with NaN is false and
        // the cross product is 0, so the expected status becomes 1, as in the single case above.
        const int expected = tolerance > std::abs(cross) / std::sqrt(dx * dx + dy * dy) ? 0 : (cross < 0 ? 3 : 1);
        near += expected == 0;
        ASSERT_EQ(s.CalcPointPositionStatus(p, tolerance), expected) << k;
    }
    // Guards against a run in which hardly any point fell within the tolerance, which would leave
    // status 0 almost unchecked.
    EXPECT_GT(near, 100);
}

TEST(LineSegmentEnhanced, AnglesBetweenLines)
{
    VT_LineSegmentEnhanced ten(Pt(0, 0), 10, 100);
    VT_LineSegmentEnhanced threeFifty(Pt(0, 0), 350, 100);
    // The full-circle domain gives 350 - 10 = 340. The half-circle domain takes the shorter way
    // round, 360 - 340 = 20, which is already below 90 and so stays the same in the last domain.
    EXPECT_EQ(ten.CalcAngleBetweenLines(threeFifty, VAD_360), 340);
    EXPECT_EQ(ten.CalcAngleBetweenLines(threeFifty, VAD_180), 20);
    EXPECT_EQ(ten.CalcAngleBetweenLines(threeFifty, VAD_90), 20);
    // The plain segment carries no kept angle, so it is worked out from the rounded end (98, -17),
    // which still gives 350.
    const VT_LineSegment plain(threeFifty.startPoint, threeFifty.endPoint);
    EXPECT_EQ(ten.CalcAngleBetweenLines(plain, VAD_180), 20);
    // A domain value outside the known ones gives 0 rather than an angle.
    EXPECT_EQ(ten.CalcAngleBetweenLines(threeFifty, static_cast<VT_Angle_Domain>(45)), 0);

    // Status 0 means parallel within the tolerance, whichever way the other line points: this one
    // runs at about 178 degrees, 2 from the opposite direction. Status 1 means perpendicular
    // within it, here about 89 degrees, and -1 neither, here 45.
    EXPECT_EQ(Seg(0, 0, 100, 0).CalcPositionStatusOfInputLine(Seg(0, 5, -100, 8), 3), 0);
    EXPECT_EQ(Seg(0, 0, 100, 0).CalcPositionStatusOfInputLine(Seg(0, 0, 2, 100), 3), 1);
    EXPECT_EQ(Seg(0, 0, 100, 0).CalcPositionStatusOfInputLine(Seg(0, 0, 100, 100), 3), -1);
}

TEST(LineSegmentEnhanced, TranslationAndRotation)
{
    VT_LineSegmentEnhanced s = Seg(0, 0, 10, 0);
    Pt out;
    // The normals start from the middle (5, 0), whereas forward goes on from the end point and
    // backward from the start point.
    s.CalcTranslatedPoint(LSTD_RIGHT_NORMAL, 4, out);
    EXPECT_EQ(out, Pt(5, 4));  // the right side of an eastward segment is down the image
    s.CalcTranslatedPoint(LSTD_LEFT_NORMAL, 4, out);
    EXPECT_EQ(out, Pt(5, -4));
    s.CalcTranslatedPoint(LSTD_FORWARD, 3, out);
    EXPECT_EQ(out, Pt(13, 0));
    s.CalcTranslatedPoint(LSTD_BACKWARD, 3, out);
    EXPECT_EQ(out, Pt(-3, 0));
    s.CalcTranslatedPoint(LSTD_UP, 3, out);
    EXPECT_EQ(out, Pt(0, 0));

    s.TranslateBasedOnDirection(LSTD_DOWN, 2);
    EXPECT_EQ(s.startPoint, Pt(0, 2));
    EXPECT_FLOAT_EQ(s.CalcY(4), 2.0f);  // the equation followed the move
    // The named anchor lands on the target and the rest follows: the middle goes to (20, 20), so
    // the ends lie 5 to either side.
    s.TranslateToPoint(Pt(20, 20), LSPA_MIDDLE_POINT);
    EXPECT_EQ(s.startPoint, Pt(15, 20));
    EXPECT_EQ(s.endPoint, Pt(25, 20));
    // The given point becomes the new (0, 0), so it is subtracted from both ends.
    s.SetOrigin(Pt(15, 20));
    EXPECT_EQ(s.startPoint, Pt(0, 0));

    // A move of distance 0 changes nothing and returns false, as does a rotation by 0 below; the
    // return value tells whether the segment moved.
    EXPECT_FALSE(s.TranslateBasedOnAngle(0, 0));
    EXPECT_TRUE(s.TranslateBasedOnAngle(90, 5));
    EXPECT_EQ(s.startPoint, Pt(0, 5));

    VT_LineSegmentEnhanced r = Seg(0, 0, 10, 0);
    EXPECT_FLOAT_EQ(r.GetRealLength(), 10.0f);
    EXPECT_FALSE(r.Rotate(LSPA_START_POINT, 0));
    EXPECT_TRUE(r.Rotate(LSPA_START_POINT, 90));
    EXPECT_EQ(r.endPoint, Pt(0, 10));
    EXPECT_EQ(r.CalcAngle(), 90);
    // The pivot is now (0, 5). The start lies at (0, -5) from it, which a quarter turn takes to
    // (5, 0), giving (5, 5); the end goes to the opposite side.
    EXPECT_TRUE(r.Rotate(LSPA_MIDDLE_POINT, 90));
    EXPECT_EQ(r.startPoint, Pt(5, 5));
    EXPECT_EQ(r.endPoint, Pt(-5, 5));
    r.Rotate(Pt(0, 0), 180);
    EXPECT_EQ(r.startPoint, Pt(-5, -5));

    VT_LineSegmentEnhanced tilt = Seg(0, 0, 10, 0);
    // The distance is how far an end shifts across the segment, and the flag picks the direction:
    // true moves the end toward negative y, false toward positive. About the middle both ends move
    // the full 3, in opposite directions.
    tilt.RotateBasedOnDistance(3, true, LSPA_START_POINT);
    EXPECT_EQ(tilt.startPoint, Pt(0, 0));
    EXPECT_EQ(tilt.endPoint, Pt(10, -3));
    tilt = Seg(0, 0, 10, 0);
    tilt.RotateBasedOnDistance(3, false, LSPA_MIDDLE_POINT);
    EXPECT_EQ(tilt.startPoint, Pt(0, -3));
    EXPECT_EQ(tilt.endPoint, Pt(10, 3));
}

TEST(LineSegmentEnhanced, StretchLength)
{
    VT_LineSegmentEnhanced both = Seg(0, 0, 10, 0);
    // With the middle as anchor the 2 pixels are shared, one for each end, so the length grows
    // from 10 to 12. The ratio mode below adds half the length, 5, at the end point, and a
    // negative amount pulls the named end inward.
    both.StretchLength(LSPA_MIDDLE_POINT, 2.0f, LSLTM_PIXELS);
    EXPECT_EQ(both.startPoint, Pt(-1, 0));
    EXPECT_EQ(both.endPoint, Pt(11, 0));
    EXPECT_FLOAT_EQ(both.GetRealLength(), 12.0f);

    VT_LineSegmentEnhanced end = Seg(0, 0, 10, 0);
    end.StretchLength(LSPA_END_POINT, 0.5f, LSLTM_RATIO);
    EXPECT_EQ(end.startPoint, Pt(0, 0));
    EXPECT_EQ(end.endPoint, Pt(15, 0));

    VT_LineSegmentEnhanced shrink = Seg(0, 0, 0, 20);
    shrink.StretchLength(LSPA_START_POINT, -5.0f, LSLTM_PIXELS);
    EXPECT_EQ(shrink.startPoint, Pt(0, 5));
}

TEST(LineSegmentEnhanced, Pixelate)
{
    // A maxCount of -1 means no limit. Connected lines move along one axis at a time, so (0, 0) to
    // (2, 1) needs 4 points, while sampled lines may step diagonally. Step 2 over 3 pixels takes 0
    // and 2 and then adds the end; a limit of 3 cuts the list before the end is reached, and step
    // 0 gives no points.
    const struct {
        Pt from, to;
        VT_Pixelate_Mode mode;
        int step, maxCount;
        Points expected;
    } cases[] = {
        {{0, 0}, {2, 1}, VPM_CONNECTED_LINE, 1, -1, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
        {{0, 0}, {0, 3}, VPM_CONNECTED_LINE, 1, -1, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {{4, 4}, {4, 4}, VPM_CONNECTED_LINE, 1, -1, {{4, 4}}},
        {{2, 2}, {0, 0}, VPM_CONNECTED_LINE, 1, -1, {{2, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}}},
        {{0, 0}, {3, 0}, VPM_SAMPLED_LINE, 1, -1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {{0, 0}, {3, 0}, VPM_SAMPLED_LINE, 2, -1, {{0, 0}, {2, 0}, {3, 0}}},
        {{0, 0}, {3, 3}, VPM_SAMPLED_LINE, 1, -1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {{0, 0}, {6, 0}, VPM_SAMPLED_LINE, 1, 3, {{0, 0}, {1, 0}, {2, 0}}},
        {{0, 0}, {6, 0}, VPM_SAMPLED_LINE, 0, -1, {}},
        {{0, 0}, {4, -2}, VPM_SAMPLED_LINE, 1, -1, {{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, -2}}},
        {{0, 0}, {-1, 3}, VPM_SAMPLED_LINE, 1, -1, {{0, 0}, {0, 1}, {-1, 2}, {-1, 3}}},
    };
    for (const auto& c : cases) {
        Points out;
        VT_LineSegmentEnhanced(c.from, c.to).Pixelate(out, c.mode, c.step, c.maxCount);
        EXPECT_EQ(out, c.expected) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y << " mode "
                                   << c.mode << " step " << c.step;
    }
    // Earlier content stays in front.
    Points out = {{9, 9}};
    Seg(0, 0, 1, 0).Pixelate(out, VPM_CONNECTED_LINE, 1, -1);
    EXPECT_EQ(out, (Points{{9, 9}, {0, 0}, {1, 0}}));
}

// The count stands in for a walk of the line where only the count is needed:
// it must agree with the walk for every direction, length and step, and the
// walk must run from the start to the end.
TEST(LineSegmentEnhanced, SampledPixelCountMatchesTheWalk)
{
    const Pt from(7, -3);
    for (int dx = -23; dx <= 23; ++dx)
        for (int dy = -23; dy <= 23; dy += 2)
            for (int step = 0; step <= 5; ++step) {
                const VT_LineSegmentEnhanced line(from, Pt(from.x + dx, from.y + dy));
                Points out;
                line.Pixelate(out, VPM_SAMPLED_LINE, step, -1);
                ASSERT_EQ(line.SampledPixelCount(step), static_cast<int>(out.size()))
                    << dx << "," << dy << " step " << step;
                // Step 0 yields an empty list, and calling front() or back() on one is undefined.
                if (!out.empty()) {
                    EXPECT_EQ(out.front(), line.startPoint);
                    EXPECT_EQ(out.back(), line.endPoint);
                }
            }
    // Long lines take the step of the bounds stage (one per 256 pixels).
    for (const int length : {255, 256, 511, 512, 1099}) {
        const VT_LineSegmentEnhanced line(Pt(0, 0), Pt(length, length / 3));
        // Shifting by 8 divides by 256, so a pixel length of 300 gives step 2. Lines shorter than
        // 256 pixels keep step 1.
        const int step = (line.GetPixelLength() >> 8) + 1;
        Points out;
        line.Pixelate(out, VPM_SAMPLED_LINE, step, -1);
        EXPECT_EQ(line.SampledPixelCount(step), static_cast<int>(out.size())) << length;
    }
}

// A sampled line holds every step-th pixel of Bresenham's walk and then its
// end, for lines of every octant and of lengths about the multiples of eight
// samples, up to a few hundred pixels, and for the steepest and flattest slopes.
TEST(LineSegmentEnhanced, SampledLinesTakeEveryStepthPixelOfTheWalk)
{
    const Pt from(-40, 25);
    std::vector<Pt> ends;
    for (int length : {7, 8, 15, 16, 17, 23, 24, 25, 64, 333})
        for (int across : {0, 1, length / 7, length / 3, length / 2, length - 1, length})
            for (int octant = 0; octant < 8; ++octant) {
                // The three bits of octant mirror the long axis, mirror the short axis and swap
                // the two. Octant 5, for example, goes length pixels toward negative y and across
                // pixels toward positive x.
                const int a = octant & 1 ? -length : length, b = octant & 2 ? -across : across;
                ends.push_back(octant & 4 ? Pt(from.x + b, from.y + a) : Pt(from.x + a, from.y + b));
            }
    for (int step : {1, 2, 3, 7})
        for (const Pt& to : ends) {
            Points walked;
            VTLineSteps walk(from, to);
            // Steps() counts moves, not points, so the loop has to run up to and including it to
            // reach the end pixel.
            for (int i = 0; i <= walk.Steps(); ++i, walk.Advance())
                if (i % step == 0)
                    walked.push_back(walk.Point());
            // The end is added when the step misses it: over 7 moves with step 3 the walk takes 0,
            // 3 and 6, then the end at 7. The check keeps the end from appearing twice when the
            // step does hit it.
            if (!(walked.back() == to))
                walked.push_back(to);
            const VT_LineSegmentEnhanced line(from, to);
            Points out;
            line.Pixelate(out, VPM_SAMPLED_LINE, step, -1);
            // Five leftover points show that PixelateOver replaces what the list held, unlike
            // Pixelate, which appends.
            Points over(5, Pt(0, 0));
            line.PixelateOver(over, step);
            ASSERT_EQ(out, walked) << to.x << "," << to.y << " step " << step;
            ASSERT_EQ(over, walked) << to.x << "," << to.y << " step " << step;
        }
}

// A walk that carries a row-major offset keeps it on its point at every
// step, for lines of every octant and for strides wider than the lines.
TEST(LineSegmentEnhanced, WalkedOffsetsFollowTheirPoints)
{
    const Pt from(3, 40);
    for (std::ptrdiff_t stride : {1, 64, 1001})
        for (int length : {1, 2, 9, 40, 333})
            for (int across : {0, 1, length / 3, length - 1, length})
                for (int octant = 0; octant < 8; ++octant) {
                    const int a = octant & 1 ? -length : length, b = octant & 2 ? -across : across;
                    const Pt to = octant & 4 ? Pt(from.x + b, from.y + a) : Pt(from.x + a, from.y + b);
                    VTLineSteps plain(from, to), carried(from, to);
                    // The offset is plain arithmetic here and no memory is read through it, so
                    // lines may run into negative coordinates. That is also why it has to be a
                    // signed type.
                    std::ptrdiff_t at = from.y * stride + from.x;
                    for (int i = 0; i <= plain.Steps(); ++i, plain.Advance(), carried.Advance(at, stride)) {
                        const Pt p = plain.Point();
                        ASSERT_EQ(carried.Point(), p) << to.x << "," << to.y << " step " << i;
                        ASSERT_EQ(at, p.y * stride + p.x) << to.x << "," << to.y << " stride " << stride;
                    }
                }
}

// Where a walk says n pixels keep to one row or column, they do, one
// Along() apart (and its runs reach n), and the n - 1 steps after the first
// taken at once leave the walk, point and offset as single steps do; every
// octant, slope and place along the line.
TEST(LineSegmentEnhanced, StraightStepsMatchSingleSteps)
{
    const Pt from(50, 60);
    const std::ptrdiff_t stride = 211;
    for (int length : {7, 16, 40, 150})
        for (int across : {0, 1, 2, length / 9, length / 4, length / 2, length})
            for (int octant = 0; octant < 8; ++octant)
                for (int n : {2, 8, 16}) {
                    const int a = octant & 1 ? -length : length, b = octant & 2 ? -across : across;
                    const Pt to = octant & 4 ? Pt(from.x + b, from.y + a) : Pt(from.x + a, from.y + b);
                    VTLineSteps walk(from, to);
                    // The last pixel of a window of n lies n - 1 steps after its start, so windows
                    // stop where that would pass the end. A line of 7 steps has one window of 8
                    // pixels and none of 16.
                    for (int start = 0; start + n - 1 <= walk.Steps(); ++start) {
                        // Both copies start from the same state; the outer walk itself moves on by
                        // a single step, so the windows overlap and cover each starting place.
                        VTLineSteps single = walk, once = walk;
                        std::ptrdiff_t at = walk.Point().y * stride + walk.Point().x;
                        std::ptrdiff_t singleAt = at, onceAt = at;
                        const std::ptrdiff_t along = walk.Along(stride);
                        bool straight = true;
                        // The offset is checked before the step, so pixel i must lie i * along
                        // from the start. After the loop the single walk has taken n steps, one
                        // more than the window itself needs.
                        for (int i = 0; i < n; ++i, single.Advance(singleAt, stride))
                            straight = straight && singleAt == at + i * along;
                        ASSERT_EQ(walk.Straight(n), straight) << to.x << "," << to.y << " n " << n << " at " << start;
                        // The test goes one way: a straight window requires RunsReach(n), but
                        // RunsReach(n) may hold at places where this window bends.
                        ASSERT_TRUE(!straight || walk.RunsReach(n)) << to.x << "," << to.y << " n " << n;
                        if (straight) {
                            // A straight window vouches for n - 1 steps only. The nth may turn
                            // into the next row or column, so it is taken by the ordinary Advance,
                            // which also brings this copy level with the single walk.
                            once.AdvanceAlong(n - 1, onceAt, stride);
                            once.Advance(onceAt, stride);
                            ASSERT_EQ(once.Point(), single.Point()) << to.x << "," << to.y << " n " << n;
                            ASSERT_EQ(onceAt, singleAt) << to.x << "," << to.y << " n " << n;
                            // The walk goes on alike after them.
                            once.Advance(onceAt, stride);
                            single.Advance(singleAt, stride);
                            ASSERT_EQ(once.Point(), single.Point());
                            ASSERT_EQ(onceAt, singleAt);
                        }
                        walk.Advance();
                    }
                }
}

// A sampled line moved elsewhere has the same points moved alike: the
// probe lines read a moved line through the offsets of the one before.
TEST(LineSegmentEnhanced, MovedSampledLinesKeepTheirShape)
{
    const Pt from(3, 8);
    // The moves go both ways on each axis, and one is purely vertical. Which pixels a line takes
    // must depend on the difference of its ends, not on where it lies.
    const Pt moves[] = {{5, -3}, {-11, 7}, {0, 40}};
    for (int dx = -21; dx <= 21; dx += 2)
        for (int dy = -21; dy <= 21; dy += 3)
            for (int step = 1; step <= 4; ++step) {
                Points here;
                VT_LineSegmentEnhanced(from, Pt(from.x + dx, from.y + dy)).Pixelate(here, VPM_SAMPLED_LINE, step, -1);
                for (const Pt& d : moves) {
                    Points there;
                    VT_LineSegmentEnhanced(Pt(from.x + d.x, from.y + d.y), Pt(from.x + dx + d.x, from.y + dy + d.y))
                        .Pixelate(there, VPM_SAMPLED_LINE, step, -1);
                    // The sizes have to match before the loop indexes one list by the length of
                    // the other.
                    ASSERT_EQ(there.size(), here.size()) << dx << "," << dy << " step " << step;
                    for (size_t i = 0; i < here.size(); ++i)
                        EXPECT_EQ(there[i], Pt(here[i].x + d.x, here[i].y + d.y))
                            << dx << "," << dy << " step " << step << " point " << i;
                }
            }
}

// Written over a list left by other lines, longer, shorter or of the same
// length, the points are those a walk appends to an empty list.
TEST(LineSegmentEnhanced, PixelateOverMatchesTheWalk)
{
    const Pt from(4, 9);
    // These lines have at most 20 points, so the list of 40 must be shortened and the empty one
    // must grow. Step 0 has to clear whatever was there.
    const Points leftovers[] = {{}, Points(3, Pt(-7, -7)), Points(40, Pt(-7, -7))};
    for (int dx = -19; dx <= 19; dx += 3)
        for (int dy = -19; dy <= 19; dy += 4)
            for (int step = 0; step <= 4; ++step)
                for (const Points& before : leftovers) {
                    const VT_LineSegmentEnhanced line(from, Pt(from.x + dx, from.y + dy));
                    Points walked;
                    line.Pixelate(walked, VPM_SAMPLED_LINE, step, -1);
                    Points over = before;
                    line.PixelateOver(over, step);
                    ASSERT_EQ(over, walked) << dx << "," << dy << " step " << step << " over " << before.size();
                    // Relaid with the same line, the list holds the same points.
                    line.PixelateOver(over, step);
                    EXPECT_EQ(over, walked);
                }
}

TEST(LineSegmentEnhanced, BoundsRelativeCoordinatesAndProjection)
{
    // The arguments are a width and a height, so the last pixel inside is (39, 19) and an x of 40
    // is already outside.
    EXPECT_FALSE(Seg(0, 0, 39, 19).IsOutOfBounds(40, 20));
    EXPECT_TRUE(Seg(0, 0, 40, 19).IsOutOfBounds(40, 20));
    EXPECT_TRUE(Seg(-1, 0, 10, 10).IsOutOfBounds(40, 20));

    VT_LineSegmentEnhanced across = Seg(-10, 5, 50, 5);
    // The line is cut where it meets the borders, at x = 0 and x = 39, and keeps its direction.
    across.MakeLineInBounds(40, 20);
    EXPECT_EQ(across.startPoint, Pt(0, 5));
    EXPECT_EQ(across.endPoint, Pt(39, 5));
    VT_LineSegmentEnhanced diagonal = Seg(-10, -10, 30, 30);
    diagonal.MakeLineInBounds(20, 20);
    EXPECT_EQ(diagonal.startPoint, Pt(0, 0));
    EXPECT_EQ(diagonal.endPoint, Pt(19, 19));
    // A vertical line left of the image cannot be followed in: clamped instead.
    VT_LineSegmentEnhanced outside = Seg(-5, -20, -5, 30);
    outside.MakeLineInBounds(10, 10);
    EXPECT_EQ(outside.startPoint, Pt(0, 0));
    EXPECT_EQ(outside.endPoint, Pt(0, 9));

    VT_LineSegmentEnhanced s = Seg(0, 0, 10, 5);
    Pt p;
    s.CalcPointFromRelativeCoord(0.5f, p);
    EXPECT_EQ(p, Pt(5, 3));  // 2.5 rounds away from zero
    // The coordinate is measured along the longer axis and the other one is ignored: 4 / 10 = 0.4
    // whatever y is, and 2 / 8 = 0.25 for the steep segment.
    EXPECT_FLOAT_EQ(s.CalcRelativeCoordFromPoint(Pt(4, 100)), 0.4f);
    EXPECT_FLOAT_EQ(Seg(0, 0, 2, 8).CalcRelativeCoordFromPoint(Pt(100, 2)), 0.25f);
    Seg(0, 0, 10, 0).CalcProjectionPtOfLine(Pt(3, 7), p);
    EXPECT_EQ(p, Pt(3, 0));
    // The foot of the perpendicular is at (0*10 + 10*10) / 200 = 0.5 of the segment, which is (5,
    // 5).
    Seg(0, 0, 10, 10).CalcProjectionPtOfLine(Pt(0, 10), p);
    EXPECT_EQ(p, Pt(5, 5));
    // The sign tells the turning direction, so exchanging the two lines negates the result.
    EXPECT_EQ(Seg(0, 0, 10, 0).CalcVectorCrossProductOfTwoLines(Seg(0, 0, 0, 10)), 100);
    EXPECT_EQ(Seg(0, 0, 0, 10).CalcVectorCrossProductOfTwoLines(Seg(0, 0, 10, 0)), -100);
}

TEST(LineSegmentEnhanced, LongSegmentsProjectAndCompareWithoutOverflow)
{
    // 50000-pixel segments: their squared lengths and cross products exceed an int.
    Pt p;
    // The squared length is 2,500,000,000, above the int limit of 2,147,483,647; in 32 bits it
    // would wrap and put the foot somewhere else.
    Seg(0, 0, 50000, 0).CalcProjectionPtOfLine(Pt(30000, 777), p);
    EXPECT_EQ(p, Pt(30000, 0));
    Seg(0, 0, 50000, 50000).CalcProjectionPtOfLine(Pt(0, 50000), p);
    EXPECT_EQ(p, Pt(25000, 25000));
    Seg(-25000, 40000, 25000, 40000).CalcProjectionPtOfLine(Pt(-20000, -3), p);
    EXPECT_EQ(p, Pt(-20000, 40000));

    const VT_LineSegmentEnhanced longRow = Seg(0, 0, 50000, 0);
    EXPECT_EQ(longRow.CalcPointPositionStatus(Pt(25000, 40000), 1), 1);
    EXPECT_EQ(longRow.CalcPointPositionStatus(Pt(25000, -40000), 1), 3);
    EXPECT_EQ(longRow.CalcPointPositionStatus(Pt(49000, 0), 1), 0);
    // This product would be 2,500,000,000, so its sign alone is checked. The last case, 40000 *
    // 50000, stays below the int limit and is compared exactly.
    EXPECT_GT(longRow.CalcVectorCrossProductOfTwoLines(Seg(0, 0, 0, 50000)), 0);
    EXPECT_LT(Seg(0, 0, 0, 50000).CalcVectorCrossProductOfTwoLines(longRow), 0);
    EXPECT_EQ(Seg(0, 0, 40000, 0).CalcVectorCrossProductOfTwoLines(Seg(0, 0, 0, 50000)), 2000000000);
}

TEST(LineSegmentEnhanced, IntersectionOfTwoLines)
{
    Pt p;
    // A width and height of -1 switch off the check against the image, leaving parallel lines as
    // the reason for a false result.
    EXPECT_TRUE(Seg(0, 0, 10, 10).CalcIntersectionOfTwoLines(Seg(0, 10, 10, 0), p, -1, -1, 0.0f));
    EXPECT_EQ(p, Pt(5, 5));
    EXPECT_FALSE(Seg(0, 0, 10, 0).CalcIntersectionOfTwoLines(Seg(0, 3, 10, 3), p, -1, -1, 0.0f));
    // Lines crossing at (50, 50): outside a 20 x 20 image even with a 10 % margin.
    EXPECT_FALSE(Seg(0, 0, 1, 1).CalcIntersectionOfTwoLines(Seg(50, 0, 50, 1), p, 20, 20, 0.1f));
    // The point is written even though the call returned false, so a caller can't take a changed
    // point as a sign of success.
    EXPECT_EQ(p, Pt(50, 50));
    // A margin of 2.0 adds 40 pixels around the 20 x 20 image, which takes in (50, 50).
    EXPECT_TRUE(Seg(0, 0, 1, 1).CalcIntersectionOfTwoLines(Seg(50, 0, 50, 1), p, 20, 20, 2.0f));
    VTPoint_<float> f;
    // The line y = x / 4 meets x = 1 at 0.25, a fraction that the float overload keeps.
    EXPECT_TRUE(Seg(0, 0, 4, 1).CalcIntersectionOfTwoLines(Seg(1, 0, 1, 5), f, -1, -1, 0.0f));
    EXPECT_FLOAT_EQ(f.x, 1.0f);
    EXPECT_FLOAT_EQ(f.y, 0.25f);

    // The status says which segments contain the crossing point of the two endless lines. The
    // point is reported in these cases even when it lies on neither segment, as with (20, 0).
    const struct {
        VT_LineSegmentEnhanced a, b;
        VT_LS_Intersection_Status status;
        Pt point;
    } cases[] = {
        {Seg(0, 0, 10, 10), Seg(0, 10, 10, 0), LSIS_ON_BOTH, {5, 5}},
        {Seg(0, 0, 10, 0), Seg(5, 3, 5, 10), LSIS_ON_THIS_ONLY, {5, 0}},
        {Seg(0, 0, 10, 0), Seg(20, -5, 20, 5), LSIS_ON_OTHER_ONLY, {20, 0}},
        {Seg(0, 0, 10, 0), Seg(20, 3, 20, 9), LSIS_ON_NEITHER, {20, 0}},
        {Seg(0, 0, 10, 0), Seg(0, 0, 0, 10), LSIS_ON_BOTH, {0, 0}},  // an end point is on the segment
    };
    for (const auto& c : cases) {
        Pt out(-1, -1);
        EXPECT_EQ(c.a.CalcIntersectionOfTwoLinesEnhanced(c.b, out), c.status);
        EXPECT_EQ(out, c.point);
    }
    // Parallel lines have no crossing point and lines that coincide have no single one, so the
    // output keeps its old value. The second pair counts as the same line although the segments
    // don't overlap.
    Pt untouched(7, 7);
    EXPECT_EQ(Seg(0, 0, 10, 0).CalcIntersectionOfTwoLinesEnhanced(Seg(0, 4, 10, 4), untouched), LSIS_PARALLEL);
    EXPECT_EQ(Seg(0, 0, 10, 0).CalcIntersectionOfTwoLinesEnhanced(Seg(20, 0, 30, 0), untouched), LSIS_SAME_LINE);
    EXPECT_EQ(untouched, Pt(7, 7));
}

TEST(LineSegmentEnhanced, CopiesKeepCachesAndPlainBaseSwaps)
{
    VT_LineSegmentEnhanced s(Pt(0, 0), 30, 1);
    VT_LineSegmentEnhanced copy(s);
    // The copy answers 30, not the 45 its rounded end points would give, so the kept angle was
    // copied along with them.
    EXPECT_EQ(copy.CalcAngle(), 30);
    const VT_LineSegment plain(Pt(0, 0), Pt(3, 4));
    VT_LineSegmentEnhanced fromPlain(plain);
    EXPECT_FLOAT_EQ(fromPlain.GetRealLength(), 5.0f);
    VT_LineSegment swapped(Pt(1, 2), Pt(3, 4));
    swapped.SwapVertices();
    Pt both[2];
    // Writes the start and then the end, so the array needs room for two points.
    swapped.GetVertices(both);
    EXPECT_EQ(both[0], Pt(3, 4));
    EXPECT_EQ(both[1], Pt(1, 2));
}

}  // namespace
