#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ostrune/VTHashAlgorithm.h"
#include "ostrune/VTQuad.h"

using namespace veltrosan;

namespace {

using Pt = VTPoint_<int>;
using Points = std::vector<Pt>;

VT_Quad Quad(Pt a, Pt b, Pt c, Pt d)
{
    const Pt points[4] = {a, b, c, d};
    return VT_Quad(points);
}

VT_Quad Square(int x, int y, int side)
{
    return Quad({x, y}, {x + side, y}, {x + side, y + side}, {x, y + side});
}

Points Vertices(const VT_Quad& q)
{
    return Points(q.GetVertices(), q.GetVertices() + 4);
}

std::set<std::pair<int, int>> AsSet(const Points& points)
{
    std::set<std::pair<int, int>> s;
    for (const Pt& p : points)
        s.emplace(p.x, p.y);
    return s;
}

std::string Hash(const std::string& text)
{
    return VTHashAlgorithm::Generate_BKDRHash(text.data(), static_cast<unsigned>(text.size()));
}

TEST(BKDRHash, KnownInputs)
{
    EXPECT_EQ(Hash("abc"), "BKDR_96354");  // (97 * 31 + 98) * 31 + 99
    EXPECT_EQ(Hash(""), "BKDR_0");
    EXPECT_EQ(VTHashAlgorithm::Generate_BKDRHash(nullptr, 0), "BKDR_0");
    // Bytes are signed: 0xFF adds -1, and the result keeps 31 bits.
    EXPECT_EQ(Hash("\xff"), "BKDR_2147483647");
    EXPECT_EQ(Hash("\x01\xff"), "BKDR_30");
}

TEST(BKDRHash, LongInputsAreSampled)
{
    // Up to 32767 bytes every byte counts.
    std::vector<unsigned char> small(32767, 1);
    const std::string before = VTHashAlgorithm::Generate_BKDRHash(small.data(), 32767);
    small[32765] = 2;
    EXPECT_NE(VTHashAlgorithm::Generate_BKDRHash(small.data(), 32767), before);

    // 65536 bytes: step 3, only positions 0, 3, 6, ... are read.
    std::vector<unsigned char> large(65536, 7);
    const std::string base = VTHashAlgorithm::Generate_BKDRHash(large.data(), 65536);
    large[1] = 200;
    large[65534] = 9;
    EXPECT_EQ(VTHashAlgorithm::Generate_BKDRHash(large.data(), 65536), base);
    large[65535] = 9;
    EXPECT_NE(VTHashAlgorithm::Generate_BKDRHash(large.data(), 65536), base);
}

// The hash of lengths around the sampling steps and the rounds of four
// against hash * 31 + v taken one sample at a time.
TEST(BKDRHash, MatchesOneSampleAtATime)
{
    std::vector<unsigned char> bytes(200003);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<unsigned char>((k * 2654435761u) >> 13);
    std::vector<unsigned> lengths{32767u, 32768u, 32769u, 65535u, 65536u, 98304u, 200003u};
    // Every length of the first blocks of 16 bytes and their rests.
    for (unsigned length = 1; length <= 50; ++length)
        lengths.push_back(length);
    for (unsigned length : lengths) {
        const unsigned step = length / 32768 + 1;
        uint32_t hash = 0;
        for (unsigned position = 0; position < length; position += step)
            hash = hash * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[position])));
        EXPECT_EQ(VTHashAlgorithm::Generate_BKDRHash(bytes.data(), length),
                  "BKDR_" + std::to_string(hash & 0x7FFFFFFFu))
            << length;
    }
}

// A whole text's hash run on from any start of it, at splits inside and at
// the ends of the rounds of four, up to the longest text read whole.
TEST(BKDRHash, RunsOnFromAStart)
{
    std::vector<unsigned char> bytes(VTHashAlgorithm::kWholeTextLength - 1);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<unsigned char>((k * 2246822519u) >> 11);
    for (unsigned length : {0u, 1u, 5u, 8u, 15u, 16u, 17u, 41u, 32767u}) {
        for (unsigned split : {0u, 1u, 3u, 4u, 7u, 9u, length / 2, length}) {
            if (split > length)
                continue;
            const uint32_t start = VTHashAlgorithm::RunBKDRHash(0, bytes.data(), split);
            const uint32_t whole = VTHashAlgorithm::RunBKDRHash(start, bytes.data() + split, length - split);
            EXPECT_EQ(VTHashAlgorithm::BKDRHashText(whole), VTHashAlgorithm::Generate_BKDRHash(bytes.data(), length))
                << length << " split at " << split;
        }
    }
    EXPECT_EQ(VTHashAlgorithm::RunBKDRHash(12345u, nullptr, 0), 12345u);
}

// An id's decimal text at every length and at both sides of each power of
// ten; the sign bit is not part of it.
TEST(BKDRHash, IdTextIsTheDecimalHash)
{
    std::vector<uint32_t> hashes{0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x80000009u};
    for (uint32_t power = 1, k = 0; k < 10; ++k, power *= 10) {
        for (uint32_t near : {power - 1, power, power + 1, 2 * power})
            hashes.push_back(near);
    }
    for (uint32_t k = 0, value = 12345u; k < 200; ++k, value = value * 2654435761u + 7u)
        hashes.push_back(value);
    for (uint32_t hash : hashes)
        EXPECT_EQ(VTHashAlgorithm::BKDRHashText(hash), "BKDR_" + std::to_string(hash & 0x7FFFFFFFu)) << hash;
}

// A numbered id is the hash's text, the separator and the number, at the
// longest hash texts and numbers too.
TEST(BKDRHash, NumberedTextFollowsTheHashText)
{
    for (uint32_t hash : {0u, 7u, 99999999u, 1000000000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        for (int number : {0, 1, 9, 10, 12, 99, 100, -1, -10, std::numeric_limits<int>::max(),
                           std::numeric_limits<int>::min()}) {
            for (char separator : {'-', '+'})
                EXPECT_EQ(VTHashAlgorithm::BKDRHashText(hash, separator, number),
                          VTHashAlgorithm::BKDRHashText(hash) + separator + std::to_string(number))
                    << hash << separator << number;
        }
        const std::vector<std::string> tails{"", "-1", "-2147483648", std::string(23, '+'), std::string(40, '-')};
        for (const std::string& tail : tails)
            EXPECT_EQ(VTHashAlgorithm::BKDRHashText(hash, tail), VTHashAlgorithm::BKDRHashText(hash) + tail)
                << hash << tail;
    }
}

TEST(Quad, SquareGeometry)
{
    VT_Quad square = Square(0, 0, 10);
    EXPECT_TRUE(square.IsClockwise());
    EXPECT_TRUE(square.IsConvex());
    const int* angles = square.GetInteriorAngles();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(angles[i], 90);
    EXPECT_EQ(square.GetArea(), 98);  // diagonal 14, two triangles of 49
    EXPECT_EQ(square.toString(), "(0,0) (10,0) (10,10) (0,10)");
    // Signs and wide values keep their full text.
    EXPECT_EQ(Quad({-5, -1000000000}, {1000000000, 0}, {-1, -1}, {123456, 7}).toString(),
              "(-5,-1000000000) (1000000000,0) (-1,-1) (123456,7)");
    EXPECT_EQ(square.GetCentralPoint(), Pt(5, 5));
    EXPECT_FLOAT_EQ(square.GetOrientationLength(), 10.0f);
    EXPECT_FLOAT_EQ(square.GetVerticalLength(), 10.0f);

    square.CalcHashID();
    EXPECT_TRUE(square.HasHashId());
    EXPECT_EQ(square.GetHashIdText(), Hash("(0,0) (10,0) (10,10) (0,10)"));

    VT_Quad reversed = Quad({0, 10}, {10, 10}, {10, 0}, {0, 0});
    EXPECT_FALSE(reversed.IsClockwise());
    EXPECT_TRUE(reversed.IsConvex());
    const Pt centre(5, 5);
    EXPECT_FALSE(reversed.IsPointInQuadrilateral(&centre));
    EXPECT_TRUE(square.IsPointInQuadrilateral(&centre));

    VT_Quad repeated = Quad({0, 0}, {10, 0}, {10, 0}, {0, 10});
    EXPECT_FALSE(repeated.IsConvex());
    EXPECT_FALSE(repeated.IsClockwise());

    VT_Quad concave = Quad({0, 0}, {20, 0}, {5, 5}, {0, 20});
    EXPECT_FALSE(concave.IsConvex());
    EXPECT_FALSE(concave.IsClockwise());
}

TEST(Quad, LargeQuadrilateralsKeepTheirArea)
{
    // Side, then the true area's relative tolerance (Heron on rounded sides).
    const struct {
        int side;
        double tolerance;
    } cases[] = {{1000, 1e-3}, {40000, 1e-4}, {46000, 1e-4}};
    for (const auto& c : cases) {
        const double exact = static_cast<double>(c.side) * c.side;
        EXPECT_NEAR(Square(-c.side / 2, 7, c.side).GetArea(), exact, exact * c.tolerance) << c.side;
    }
    // 3.6e9 does not fit the int result: it stays the largest int instead of wrapping negative.
    EXPECT_EQ(Square(0, 0, 60000).GetArea(), 2147483647);
    EXPECT_EQ(Square(-500000, -500000, 1000000).GetArea(), 2147483647);
    // A thin sliver of a huge quadrilateral is still measured, not zero or negative.
    const int sliver = Quad({0, 0}, {200000, 0}, {200000, 10}, {0, 10}).GetArea();
    EXPECT_NEAR(sliver, 2000000, 2000000 * 0.05);
}

TEST(Quad, PointPositionCodes)
{
    const VT_Quad square = Square(0, 0, 10);
    const struct {
        Pt p;
        int tolerance;
        int code;
    } cases[] = {
        {{5, 5}, 1, 4}, {{5, 0}, 1, 0},  {{10, 5}, 1, 1}, {{5, 10}, 1, 2}, {{0, 5}, 1, 3},
        {{15, 5}, 1, 5}, {{10, 0}, 1, 0}, {{12, 0}, 1, 5}, {{5, -3}, 1, 5}, {{5, 1}, 2, 0},
        {{10, 0}, 2, 5},  // with a wider tolerance an edge's end is not on it
    };
    for (const auto& c : cases)
        EXPECT_EQ(square.CalcPointPositionRelation(c.p, c.tolerance), c.code)
            << c.p.x << "," << c.p.y << " tolerance " << c.tolerance;
}

TEST(Quad, ExpandTranslateAndReorder)
{
    VT_Quad grown = Square(0, 0, 10);
    EXPECT_EQ(grown.GetArea(), 98);
    grown.ExpandQuad(1);
    EXPECT_EQ(Vertices(grown), (Points{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}));
    EXPECT_EQ(grown.GetArea(), 122);  // recomputed: sides 12, diagonal 17, s 20, sqrt(3840) = 61 twice
    VT_Quad wide = Square(0, 0, 10);
    wide.ExpandQuad(2, 1);
    EXPECT_EQ(Vertices(wide), (Points{{-2, -1}, {12, -1}, {12, 11}, {-2, 11}}));
    VT_Quad shrunk = Square(0, 0, 10);
    shrunk.ExpandQuad(-2);
    EXPECT_EQ(Vertices(shrunk), (Points{{2, 2}, {8, 2}, {8, 8}, {2, 8}}));

    VT_Quad moved = Square(0, 0, 10);
    moved.TranslateEdge(VQEI_EDGE_0, VQETD_INWARD, 3);
    moved.CalcIntersectionsOfEdges();
    EXPECT_EQ(Vertices(moved), (Points{{0, 3}, {10, 3}, {10, 10}, {0, 10}}));
    VT_Quad reversed = Quad({0, 10}, {10, 10}, {10, 0}, {0, 0});
    reversed.TranslateEdge(VQEI_EDGE_0, VQETD_INWARD, 3);
    reversed.InitQuad();
    EXPECT_EQ(Vertices(reversed), (Points{{0, 7}, {10, 7}, {10, 0}, {0, 0}}));

    VT_Quad order = Square(0, 0, 10);
    order.ReorderVertices(VQVI_VERTEX_2);
    EXPECT_EQ(Vertices(order), (Points{{10, 10}, {0, 10}, {0, 0}, {10, 0}}));
    EXPECT_EQ(order.GetEdge(0).startPoint, Pt(10, 10));
    EXPECT_EQ(order.GetEdge(0).CalcAngle(), 180);
    order.ReorderVertices(VQVI_VERTEX_0);
    EXPECT_EQ(Vertices(order), (Points{{10, 10}, {0, 10}, {0, 0}, {10, 0}}));

    const VT_Quad turned(Square(0, 0, 10), VQVI_VERTEX_1);
    EXPECT_EQ(Vertices(turned), (Points{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_EQ(turned.GetEdge(0).endPoint, Pt(10, 10));
}

TEST(Quad, RotatedEdgeTurnsAboutTheFixedEndAndMeetsTheNeighbours)
{
    // A trapezoid: the turned edge 0 must be cut by the slanted sides, not
    // just keep the turned end points.
    const VT_Quad quad = Quad({0, 0}, {20, 0}, {16, 10}, {4, 10});
    struct Case {
        bool positive;
        VT_LS_Point_Alignment alignment;
        Pt start, end;
    } cases[] = {
        {false, LSPA_START_POINT, {0, 0}, {19, 2}},   // the end goes inside and onto edge 1
        {true, LSPA_END_POINT, {1, 2}, {20, 0}},      // the start goes inside and onto edge 3
        {true, LSPA_MIDDLE_POINT, {1, 2}, {21, -2}},  // both ends move and both are cut
    };
    for (const Case& c : cases) {
        VT_LineSegment out;
        quad.GetRotatedEdge(VQEI_EDGE_0, c.positive, c.alignment, 2, out);
        EXPECT_EQ(out.startPoint, c.start) << c.alignment;
        EXPECT_EQ(out.endPoint, c.end) << c.alignment;
    }
    // The quadrilateral itself is not changed.
    EXPECT_EQ(Vertices(quad), (Points{{0, 0}, {20, 0}, {16, 10}, {4, 10}}));
}

TEST(Quad, FromEdgesAndCopies)
{
    const VT_LineSegmentEnhanced edges[4] = {
        {{-5, 0}, {20, 0}}, {{10, -5}, {10, 20}}, {{20, 10}, {-5, 10}}, {{0, 20}, {0, -5}}};
    VT_Quad fromEdges(edges);
    EXPECT_EQ(Vertices(fromEdges), (Points{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_TRUE(fromEdges.IsClockwise());
    EXPECT_EQ(fromEdges.GetEdge(1).startPoint, Pt(10, 0));

    VT_Quad original = Square(0, 0, 10);
    original.CalcHashID();
    VT_Quad copy(original);
    EXPECT_FALSE(copy.HasHashId());
    EXPECT_EQ(copy.toString(), original.toString());
    VT_Quad other = Square(5, 5, 3);
    other.CalcHashID();
    const std::string otherId = other.GetHashIdText();
    other = original;
    EXPECT_EQ(other.toString(), original.toString());
    EXPECT_EQ(other.GetHashIdText(), otherId);  // an assigned quadrilateral keeps its id
}

TEST(Quad, OverlapCases)
{
    const VT_Quad a = Square(0, 0, 10);
    EXPECT_TRUE(a.IsOverlapWithOtherQuad(Square(10, 10, 10), 0.0f));  // a shared corner
    EXPECT_TRUE(a.IsOverlapWithOtherQuad(Square(2, 2, 3), 0.0f));     // inside
    EXPECT_TRUE(Square(2, 2, 3).IsOverlapWithOtherQuad(a, 0.0f));     // around
    const VT_Quad apart = Square(15, 0, 10);
    EXPECT_FALSE(a.IsOverlapWithOtherQuad(apart, 0.0f));
    EXPECT_TRUE(a.IsOverlapWithOtherQuad(apart, 0.5f));
    // Crossing bars: no vertex of either lies in the other, the centres do.
    const VT_Quad bar1 = Quad({0, 4}, {20, 4}, {20, 6}, {0, 6});
    const VT_Quad bar2 = Quad({9, -5}, {11, -5}, {11, 15}, {9, 15});
    EXPECT_TRUE(bar1.IsOverlapWithOtherQuad(bar2, 0.0f));
}

TEST(Quad, GetAllPixelsFillsTheArea)
{
    Points pixels;
    EXPECT_EQ(Square(0, 0, 10).GetAllPixels(pixels, VPM_CONNECTED_LINE, 0, -1, -1), 11);
    ASSERT_EQ(pixels.size(), 121u);
    std::set<std::pair<int, int>> square;
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x <= 10; ++x)
            square.emplace(x, y);
    EXPECT_EQ(AsSet(pixels), square);

    // |x - 5| + |y - 5| <= 5.
    Points diamondPixels;
    const VT_Quad diamond = Quad({5, 0}, {10, 5}, {5, 10}, {0, 5});
    EXPECT_EQ(diamond.GetAllPixels(diamondPixels, VPM_CONNECTED_LINE, 0, -1, -1), 11);
    std::set<std::pair<int, int>> expected;
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x <= 10; ++x)
            if (std::abs(x - 5) + std::abs(y - 5) <= 5)
                expected.emplace(x, y);
    EXPECT_EQ(diamondPixels.size(), expected.size());
    EXPECT_EQ(AsSet(diamondPixels), expected);

    // Clipped to a 10 x 10 image.
    Points clipped;
    EXPECT_EQ(Square(-5, -5, 10).GetAllPixels(clipped, VPM_CONNECTED_LINE, 0, 10, 10), 6);
    EXPECT_EQ(clipped.size(), 36u);
    for (const Pt& p : clipped) {
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
    }

    // A grid reduced by 2: every other pixel of the square, six by six.
    Points coarse;
    EXPECT_EQ(Square(0, 0, 10).GetAllPixels(coarse, VPM_CONNECTED_LINE, 1, -1, -1), 6);
    std::set<std::pair<int, int>> halves;
    for (int y = 0; y <= 5; ++y)
        for (int x = 0; x <= 5; ++x)
            halves.emplace(x, y);
    EXPECT_EQ(AsSet(coarse), halves);

    Points none;
    EXPECT_EQ(Square(20, 20, 5).GetAllPixels(none, VPM_CONNECTED_LINE, 0, 10, 10), 0);
    EXPECT_TRUE(none.empty());
    Points dot = {{1, 1}};
    EXPECT_EQ(Quad({6, 4}, {6, 4}, {6, 4}, {6, 4}).GetAllPixels(dot, VPM_CONNECTED_LINE, 1, -1, -1), 1);
    EXPECT_EQ(dot, (Points{{1, 1}, {3, 2}}));  // appended after what was there
}

TEST(Quad, GetAllPixelsCoversEveryInnerPoint)
{
    const VT_Quad quads[] = {
        Quad({20, 2}, {38, 20}, {20, 38}, {2, 20}),   // diamond
        Quad({3, 10}, {30, 4}, {36, 25}, {8, 33}),    // rotated rectangle-ish
        Quad({10, 5}, {25, 5}, {40, 30}, {0, 30}),    // trapezoid
        Quad({5, 5}, {45, 8}, {44, 12}, {4, 10}),     // thin and wide: scanned by columns
    };
    for (const VT_Quad& quad : quads) {
        SCOPED_TRACE(quad.toString());
        ASSERT_TRUE(quad.IsClockwise());
        for (int shift : {0, 1, 2}) {
            Points pixels;
            EXPECT_GT(quad.GetAllPixels(pixels, VPM_CONNECTED_LINE, shift, 48, 40), 0);
            const auto covered = AsSet(pixels);
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 48; ++x) {
                    const Pt p(x, y);
                    if (quad.IsPointInQuadrilateral(&p)) {
                        EXPECT_TRUE(covered.count({x >> shift, y >> shift}) > 0) << x << "," << y << " shift " << shift;
                    }
                }
            }
            for (const Pt& p : pixels) {
                EXPECT_GE(p.x, 0);
                EXPECT_GE(p.y, 0);
                EXPECT_LE(p.x, 47 >> shift);
                EXPECT_LE(p.y, 39 >> shift);
            }
        }
    }
}

TEST(Quad, ClockwiseOrdering)
{
    const struct {
        Points in;
        int first;
        Points out;
    } cases[] = {
        {{{10, 10}, {0, 0}, {10, 0}, {0, 10}}, -1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
    };
    for (const auto& c : cases) {
        Points points = c.in;
        VT_Quad::SetVerticesToClockWise(points.data(), c.first);
        EXPECT_EQ(points, c.out);
        EXPECT_TRUE(IsPointsClockWise(points.data()));
    }
    const Pt tie[4] = {{5, 0}, {0, 5}, {9, 9}, {2, 3}};
    EXPECT_EQ(VT_Quad::CalcLeftUpPtIndex(tie), 0);
}

TEST(Quad, PointFromRelativeCoordCornersCentreAndRounding)
{
    const Pt square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    VT_Quad quad(square);
    struct Case {
        float u;
        float v;
        Pt expected;
    };
    const Case cases[] = {{0.5f, 0.5f, {5, 5}}, {1.0f, 0.0f, {10, 0}}, {-0.25f, 0.0f, {-3, 0}}, {1.0f, 1.0f, {10, 10}}};
    for (const Case& c : cases) {
        Pt p;
        quad.CalcPointFromRelativeCoord(c.u, c.v, p);
        EXPECT_EQ(p, c.expected) << c.u << "," << c.v;
    }
}

}  // namespace
