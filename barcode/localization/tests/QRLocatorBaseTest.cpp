/*
 * Exercises the stage that turns separate finder patterns into symbol zones: measuring a pattern,
 * linking patterns that face each other, and building zones from three, two or one of them. Two
 * fixtures feed it. Assembly measures patterns on a generated symbol page, while LinkFixture
 * writes the measured fields by hand so that linking can be tested without image content. In both,
 * a pattern's position in the vector is its id in the image's polygon index, so the vector's order
 * must not change once patterns are added. The last part compares the search wedge's block list
 * with a brute-force lattice of points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "localization/KJQQRLocatorBase.h"
#include "testsupport/SymbolPage.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

constexpr std::uint64_t kQR = 0x4000000ULL;
constexpr std::uint64_t kMicroQR = 0x40000000ULL;

// An upright qrencode symbol on a page and its finder patterns' outer
// squares, clockwise from the top-left pixel.
struct QRSymbolPage {
    cv::Mat binary;
    // Coordinates are pixels and modules is the symbol's width in modules. The values stay zero,
    // with an empty binary, when no symbol could be made.
    int left = 0, top = 0, module = 0, modules = 0;
    std::vector<VTPoint_<int>> Finder(int column, int row) const
    {
        // e reaches the last pixel inside the finder: with modules of 4 it is 27, so a finder
        // starting at 60 ends at 87.
        const int x = left + column * module, y = top + row * module, e = 7 * module - 1;
        return {{x, y}, {x + e, y}, {x + e, y + e}, {x, y + e}};
    }
    std::vector<VTPoint_<int>> TopLeft() const { return Finder(0, 0); }
    // A finder is seven modules wide, so in a symbol of 21 modules the right one starts at column
    // 14.
    std::vector<VTPoint_<int>> TopRight() const { return Finder(modules - 7, 0); }
    std::vector<VTPoint_<int>> BottomLeft() const { return Finder(0, modules - 7); }
    VTPoint_<int> Corner(int i) const
    {
        const int e = modules * module - 1;
        const VTPoint_<int> c[4] = {{left, top}, {left + e, top}, {left + e, top + e}, {left, top + e}};
        // Corners run clockwise from the top left, the same order as a zone's vertices, so tests
        // can compare them index by index.
        return c[i];
    }
};

QRSymbolPage MakeQRPage(const std::string& data, const std::string& options, int module, int width = 400,
                        int height = 400)
{
    symboltools::SymbolPageRequest request;
    request.tool = "qrencode";
    request.data = data;
    request.options = options;
    request.moduleSize = module;
    request.pageWidth = width;
    request.pageHeight = height;
    request.left = 60;
    request.top = 50;
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    QRSymbolPage out;
    // Callers recognise a failed generation by the empty binary and must assert on it before using
    // the finder positions.
    if (page.page.empty())
        return out;
    out.binary = symboltools::binarize(page.page);
    out.left = request.left;
    out.top = request.top;
    out.module = module;
    // The printed width holds whole modules, so the division recovers the symbol size whatever
    // version the tool chose: 84 pixels at 4 per module give 21.
    out.modules = page.inkSize.width / module;
    return out;
}

AssemblingQRPatternInfo Pattern(const std::vector<VTPoint_<int>>& quad)
{
    AssemblingQRPatternInfo p;
    int sx = 0, sy = 0;
    for (int i = 0; i < 4; ++i) {
        p.vertices[i] = quad[static_cast<std::size_t>(i)];
        sx += quad[static_cast<std::size_t>(i)].x;
        sy += quad[static_cast<std::size_t>(i)].y;
    }
    // Integer division drops the fraction: corners at x = 60 and 87 sum to 294 and give 73.
    p.centre = VTPoint_<int>(sx / 4, sy / 4);
    return p;
}

// A contour image over the page whose polygon index holds the patterns.
struct Assembly {
    // The image is declared before the locator because members are constructed in that order and
    // the locator takes the image's address.
    VTContourImg image;
    KJQQRLocatorBase locator;
    std::vector<AssemblingQRPatternInfo> patterns;
    std::vector<VTRef<KJQ_CodeArea>> zones;

    Assembly(const cv::Mat& binary, std::uint64_t formats)
        : image(MakeRef<VTMatrix>(binary)), locator(&image)
    {
        // Formats are set before patterns are added, because measuring depends on them: with the
        // Micro QR bit alone even the finders of a full QR symbol become type 2.
        image.SetOptionBarcodeFormat(formats);
        // Starts with an empty polygon index, so the ids in it refer only to patterns passed to
        // Add.
        image.GetSpatialIndexOfPolygons()->ClearSpatialIndex();
    }
    void Add(const std::vector<VTPoint_<int>>& quad)
    {
        patterns.push_back(Pattern(quad));
        // Measuring comes before indexing because it sets patternType, which decides whether the
        // pattern is indexed.
        locator.CaclAssemblingQRPatternInfo(patterns.back());
        // Micro patterns stay out of the index, so the neighbour search does not offer them as
        // partners. The others are filed under their position in the vector.
        if (patterns.back().patternType != 2)
            image.GetSpatialIndexOfPolygons()->AddPolygonId(patterns.back().centre,
                                                             static_cast<int>(patterns.size()) - 1);
    }
    void Run(bool judgeWhenMany) { locator.AssembleQRPatterns(patterns, zones, judgeWhenMany); }
};

float Gap(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::hypot(static_cast<float>(a.x - b.x), static_cast<float>(a.y - b.y));
}

// The score expected of a zone built from one pattern: a base of 70 plus up to 15 for each timing
// pattern. The truncation after each addition matters: two scores of 90 give 83.5, cut to 83, then
// 96.5, cut to 96, where a single sum would give 97.
int SingleZoneScore(const AssemblingQRPatternInfo& p)
{
    int score = 70;
    if (p.timingPatterns[0].score > 0)
        score = static_cast<int>(0.15f * p.timingPatterns[0].score + 70);
    if (p.timingPatterns[1].score > 0)
        score = static_cast<int>(score + 0.15f * p.timingPatterns[1].score);
    return score;
}

TEST(QRLocatorBase, MeasuresTheTopLeftFinderOfARealSymbol)
{
    const QRSymbolPage page = MakeQRPage("measure the finder pattern sides", "-l M", 5);
    ASSERT_FALSE(page.binary.empty());
    Assembly run(page.binary, kQR);
    run.Add(page.TopLeft());
    const AssemblingQRPatternInfo& p = run.patterns[0];
    EXPECT_EQ(p.patternType, 1);
    // The code lies right of (side 1) and below (side 2) the pattern; the
    // timing patterns start at the inner corner, vertex 2.
    EXPECT_EQ(p.timingCorner, 2);
    EXPECT_GT(p.timingPatterns[0].score, 69);
    EXPECT_GT(p.timingPatterns[1].score, 69);
    EXPECT_GT(p.directionWeights[1], 50);
    EXPECT_GT(p.directionWeights[2], 50);
    // The top and left sides face away from the symbol, so they must not get a positive weight;
    // linking relies on the sign to tell the sides apart.
    EXPECT_LE(p.directionWeights[0], 0);
    EXPECT_LE(p.directionWeights[3], 0);
    EXPECT_NEAR(p.moduleSize, 5.0f, 1.0f);
    EXPECT_EQ(p.lengthClass, 0);
}

TEST(QRLocatorBase, OneCandidateMakesASinglePatternZone)
{
    const QRSymbolPage page = MakeQRPage("one finder alone", "-l M", 4);
    ASSERT_FALSE(page.binary.empty());
    Assembly run(page.binary, kQR);
    run.Add(page.TopLeft());
    // With no partner to link to, the pattern has to fall through to the single-pattern zone
    // instead of being dropped.
    run.Run(true);
    ASSERT_EQ(run.zones.size(), 1u);
    const KJQ_CodeArea& zone = *run.zones[0];
    EXPECT_TRUE(zone.formatContainer.locatedType & LBF_QR_CODE);
    EXPECT_FALSE(zone.formatContainer.locatedType & LBF_MICRO_QR);
    // The expectation is computed from the timing scores measured in Add, so it holds whatever the
    // printed data does to those scores.
    EXPECT_EQ(zone.formatContainer.GetFormatScore(LBF_QR_CODE), SingleZoneScore(run.patterns[0]));
    EXPECT_GT(zone.formatContainer.GetFormatScore(LBF_QR_CODE), 70);
    // The zone grows from the pattern's outer corner over three pattern widths.
    EXPECT_EQ(zone.GetVertex(0), page.TopLeft()[0]);
    // The side is three times 27 = 81 pixels, so the diagonal to the opposite vertex is about
    // 114.6.
    EXPECT_NEAR(Gap(zone.GetVertex(2), page.TopLeft()[0]), std::sqrt(2.0f) * 3 * (7 * 4 - 1), 2.0f);
    EXPECT_EQ(zone.qrFinderPatterns[0].innerVertexIndex, 2);
    // The flag is set on the caller's own record, which shows that the pattern has been used up
    // and will not give a second zone.
    EXPECT_TRUE(run.patterns[0].assembled);
}

TEST(QRLocatorBase, ThreeFindersMakeOneZoneWithTheTopLeftFirst)
{
    const QRSymbolPage page = MakeQRPage("three finder patterns make one upright zone", "-l M", 4);
    ASSERT_FALSE(page.binary.empty());
    // Listed out of order: the top-left one is found by the assembly.
    Assembly run(page.binary, kQR);
    run.Add(page.BottomLeft());
    run.Add(page.TopRight());
    run.Add(page.TopLeft());
    run.Run(true);
    ASSERT_EQ(run.zones.size(), 1u);
    const KJQ_CodeArea& zone = *run.zones[0];
    EXPECT_EQ(zone.formatContainer.GetFormatScore(LBF_QR_CODE), 100);
    // Slots follow the zone's corners: 0 is the corner finder, 1 the one to its right and 3 the
    // one below. Slot 2 belongs to the corner without a finder, so it is not compared.
    EXPECT_EQ(zone.qrFinderPatterns[0].vertices[0], page.TopLeft()[0]);
    EXPECT_EQ(zone.qrFinderPatterns[1].vertices[0], page.TopRight()[0]);
    EXPECT_EQ(zone.qrFinderPatterns[3].vertices[0], page.BottomLeft()[0]);
    // Corner 2 is included although no finder lies there, which also tests the point where the
    // outer edges of the other two finders meet.
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(Gap(zone.GetVertex(i), page.Corner(i)), 2.0f) << "corner " << i;
    EXPECT_NEAR(zone.moduleSize, 4.0f, 0.8f);
    for (const auto& p : run.patterns)
        EXPECT_TRUE(p.assembled);
}

TEST(QRLocatorBase, TwoLinkedFindersMakeAPairZone)
{
    const QRSymbolPage page = MakeQRPage("two finder patterns and a missing third", "-l M", 4);
    ASSERT_FALSE(page.binary.empty());
    Assembly run(page.binary, kQR);
    run.Add(page.TopLeft());
    run.Add(page.TopRight());
    run.Run(true);
    ASSERT_EQ(run.zones.size(), 1u);
    const KJQ_CodeArea& zone = *run.zones[0];
    // A pair ranks below the 100 of a full triple, so a caller can tell that two corners were
    // estimated.
    EXPECT_EQ(zone.formatContainer.GetFormatScore(LBF_QR_CODE), 90);
    // Square patterns: the missing corners are the connecting side turned by
    // a right angle at its original length.
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(Gap(zone.GetVertex(i), page.Corner(i)), 3.0f) << "corner " << i;
}

// Links left after a refused triple: the bottom-left pattern links up to the
// top-left one, whose last link runs on to the top-right one. The pair zone
// of the first two takes the top-left pattern's corners from its side that
// faces the bottom-left one, not from the side of its last link.
TEST(QRLocatorBase, PairZoneTakesThePartnersSideFacingIt)
{
    const QRSymbolPage page = MakeQRPage("a pair whose partner links on", "-l M", 4);
    ASSERT_FALSE(page.binary.empty());
    Assembly run(page.binary, kQR);
    run.Add(page.BottomLeft());
    run.Add(page.TopLeft());
    run.Add(page.TopRight());
    // Measuring has run already; the links are cleared and then written by hand to reproduce the
    // state in question exactly.
    for (auto& p : run.patterns)
        std::fill(std::begin(p.linkedPatterns), std::end(p.linkedPatterns), -1);
    // Sides: 0 top, 1 right, 2 bottom, 3 left.
    run.patterns[0].linkedPatterns[0] = 1;
    run.patterns[0].matchedDirection = 0;
    // Links are mutual, so each one is written twice on opposite sides: side 0 of the lower
    // pattern with side 2 of the corner one, and side 1 of the corner one with side 3 of the right
    // one.
    run.patterns[1].linkedPatterns[2] = 0;
    run.patterns[1].linkedPatterns[1] = 2;
    run.patterns[1].matchedDirection = 1;
    run.patterns[2].linkedPatterns[3] = 1;
    run.patterns[2].matchedDirection = 3;
    // Called directly, because a full assembly would search for links itself and could replace the
    // ones set above.
    ASSERT_EQ(run.locator.SupplementPatternForType1(run.patterns, run.zones), 1);
    const KJQ_CodeArea& zone = *run.zones[0];
    // Looks for the nearest zone vertex to each symbol corner, since the zone of a vertical pair
    // may start at another corner than the page does.
    for (int c = 0; c < 4; ++c) {
        float nearest = 1e9f;
        for (int i = 0; i < 4; ++i)
            nearest = std::min(nearest, Gap(zone.GetVertex(i), page.Corner(c)));
        EXPECT_LE(nearest, 3.0f) << "symbol corner " << c;
    }
    // Only the first two patterns form the pair; the third must stay free for a zone of its own.
    EXPECT_FALSE(run.patterns[2].assembled);
}

TEST(QRLocatorBase, PairCornersScaleByTheClampedSideRatio)
{
    AssemblingQRPatternInfo a, b;
    // a: a 10 x 20 rectangle with its outer corner at the origin; b at (100, 0).
    const VTPoint_<int> av[4] = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
    const VTPoint_<int> bv[4] = {{90, 0}, {100, 0}, {100, 20}, {90, 20}};
    std::copy(av, av + 4, a.vertices);
    std::copy(bv, bv + 4, b.vertices);
    VTContourImg image(MakeRef<VTMatrix>(cv::Mat(200, 200, CV_8UC1, cv::Scalar(0))));
    KJQQRLocatorBase locator(&image);
    VTPoint_<int> quad[4];
    quad[0] = a.vertices[0];
    quad[1] = b.vertices[1];
    // The corner slots to be filled are 3 and 2 of quad; slots 0 and 1 are the known outer corners
    // the call starts from.
    int order[3] = {1, 3, 2};
    // Right-angled corners keep the ratio 1 whatever the side lengths say.
    locator.SupplementQRCodeByTwoPatterns(a, b, quad, order, 0, 1, false);
    // The connecting side is 100 long, so turning it by a right angle gives (0, 100) and (100,
    // 100). Applying the rectangles' side ratio of 20 / 10 would have put the corners at y = 200.
    EXPECT_EQ(quad[3], VTPoint_<int>(0, 100));
    EXPECT_EQ(quad[2], VTPoint_<int>(100, 100));

    // A sheared pattern: the ratio 2 is clamped to 1.2.
    const VTPoint_<int> sv[4] = {{90, 0}, {100, 0}, {110, 20}, {100, 20}};
    std::copy(sv, sv + 4, b.vertices);
    quad[1] = b.vertices[1];
    locator.SupplementQRCodeByTwoPatterns(a, b, quad, order, 0, 1, false);
    // The connecting side is still 100 long, so a clamped ratio of 1.2 gives 120, where 2 would
    // give 200. Only the distance is checked, because the shear also changes the direction of the
    // side.
    EXPECT_NEAR(Gap(quad[3], quad[0]), 120.0f, 1.5f);
}

TEST(QRLocatorBase, RotThetaTurnsAndScalesAboutTheCentre)
{
    VTPoint_<int> centre(10, 10), point(20, 10), out;
    // With y pointing down, a positive angle turns from +x towards +y, which is clockwise on the
    // screen.
    rotTheta(centre, point, 90, 1.0f, out);
    EXPECT_EQ(out, VTPoint_<int>(10, 20));
    // The scale acts on the offset from the centre, not on the coordinates: 10 + 2 * 10 = 30.
    rotTheta(centre, point, 0, 2.0f, out);
    EXPECT_EQ(out, VTPoint_<int>(30, 10));
    // Coordinates are truncated: 10 + 7.07 gives 17.
    rotTheta(centre, point, 45, 1.0f, out);
    EXPECT_EQ(out, VTPoint_<int>(17, 17));
}

// Hand-made records facing each other along x, away from any image.
struct LinkFixture {
    explicit LinkFixture(int size = 400) : image(MakeRef<VTMatrix>(cv::Mat(size, size, CV_8UC1, cv::Scalar(0)))) {}
    VTContourImg image;
    KJQQRLocatorBase locator{&image};
    std::vector<AssemblingQRPatternInfo> patterns;

    // A 28-pixel square pattern at centre c whose side 1 faces +x and side 3 -x.
    int Add(VTPoint_<int> c)
    {
        // Fills in by hand the fields that linking reads, as measuring a blank image would give no
        // usable values. A pattern added later gets the next id.
        AssemblingQRPatternInfo p;
        const VTPoint_<int> v[4] = {{c.x - 14, c.y - 14}, {c.x + 14, c.y - 14}, {c.x + 14, c.y + 14}, {c.x - 14, c.y + 14}};
        std::copy(v, v + 4, p.vertices);
        p.centre = c;
        // The sizes agree with each other: seven modules of 4 pixels make the side of 28. The
        // distance rule in the tests is expressed in this side length.
        p.area = 28 * 28;
        p.moduleSize = 4;
        p.patternType = 1;
        // Edge i runs from vertex i to the next one, so the numbers match the sides: 0 top, 1
        // right, 2 bottom, 3 left.
        for (int i = 0; i < 4; ++i)
            p.edgeLines[i].SetVertices(v[i], v[(i + 1) % 4]);
        // Each probe starts in the middle of its side and points outwards for 56 pixels. Its
        // direction is what a candidate's position is compared with.
        p.sideProbes[1].SetVertices({c.x + 14, c.y}, {c.x + 70, c.y});
        p.sideProbes[3].SetVertices({c.x - 14, c.y}, {c.x - 70, c.y});
        p.sideProbes[0].SetVertices({c.x, c.y - 14}, {c.x, c.y - 70});
        p.sideProbes[2].SetVertices({c.x, c.y + 14}, {c.x, c.y + 70});
        // The order lists the sides with positive weight first, here 1 and 3, so it has to agree
        // with directionWeights below; Face rewrites both together.
        const std::int8_t order[4] = {1, 3, 0, 2};
        std::copy(order, order + 4, p.directionOrder);
        const int weights[4] = {-99, 100, -99, 100};
        std::copy(weights, weights + 4, p.directionWeights);
        patterns.push_back(p);
        const int id = static_cast<int>(patterns.size()) - 1;
        // Indexed under the centre, so a full assembly finds the pattern through the same block
        // search as a measured one.
        image.GetSpatialIndexOfPolygons()->AddPolygonId(c, id);
        return id;
    }
    void Face(int id, std::vector<int> sides)
    {
        AssemblingQRPatternInfo& p = patterns[static_cast<std::size_t>(id)];
        // Sides the code is said to lie on get 100 and the others -99, the same values Add uses.
        for (int s = 0; s < 4; ++s)
            p.directionWeights[s] = std::find(sides.begin(), sides.end(), s) != sides.end() ? 100 : -99;
        // Completes the list to all four sides, with the given ones staying in front: {1, 2}
        // becomes 1, 2, 0, 3. The list is passed by value, so it can grow here without touching
        // the caller's.
        for (int s = 0; s < 4; ++s)
            if (std::find(sides.begin(), sides.end(), s) == sides.end())
                sides.push_back(s);
        for (int j = 0; j < 4; ++j)
            p.directionOrder[j] = static_cast<std::int8_t>(sides[static_cast<std::size_t>(j)]);
    }
};

TEST(QRLocatorBase, LinkScoreRules)
{
    struct Case {
        const char* name;
        std::vector<VTPoint_<int>> candidates;  // first the searching pattern
        int expectedLink;                       // -1: no link
    };
    const std::vector<Case> cases = {
        {"straight ahead", {{50, 200}, {250, 200}}, 1},
        // The nearest good candidate 12 degrees off decides: no link, although
        // a farther one lies straight ahead.
        {"nearest off the probe", {{50, 200}, {200, 232}, {300, 200}}, -1},
        // Closer than 1.7 mean edge lengths (47.6 pixels).
        {"too close", {{50, 200}, {95, 200}}, -1},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        std::vector<int> ids;
        for (const auto& centre : c.candidates)
            ids.push_back(f.Add(centre));
        // The first id is the searching pattern itself; it must not be among its own candidates.
        ids.erase(ids.begin());
        // Pattern 0 searches from its side 1, towards +x, so a partner has to answer with its side
        // 3.
        const int score = f.locator.CalcQRPatternsMatchScore(ids, f.patterns, 0, 1, false);
        EXPECT_EQ(f.patterns[0].linkedPatterns[1], c.expectedLink) << c.name;
        if (c.expectedLink < 0) {
            // A refused link must leave no trace at either end: the score is 0, the searcher's
            // side stays -1 and so does side 3 of each candidate.
            EXPECT_EQ(score, 0) << c.name;
            for (std::size_t i = 1; i < f.patterns.size(); ++i)
                EXPECT_EQ(f.patterns[i].linkedPatterns[3], -1) << c.name;
        } else {
            EXPECT_GT(score, 74) << c.name;
            // Both ends are written in one call, and the partner's matchedDirection names the side
            // on which it was linked.
            EXPECT_EQ(f.patterns[1].linkedPatterns[3], 0) << c.name;
            EXPECT_EQ(f.patterns[1].matchedDirection, 3) << c.name;
            // The partner finds the link already made.
            std::vector<int> back = {0};
            EXPECT_EQ(f.locator.CalcQRPatternsMatchScore(back, f.patterns, 1, 3, false), 100) << c.name;
        }
    }
}

TEST(QRLocatorBase, MicroQRBitAloneMakesMicroSingleZones)
{
    const QRSymbolPage page = MakeQRPage("three finders read as micro", "-l M", 4);
    ASSERT_FALSE(page.binary.empty());
    // The page holds a complete QR symbol on purpose: with only the Micro QR format enabled, its
    // three finders must not be joined into one zone.
    Assembly run(page.binary, kMicroQR);
    run.Add(page.TopLeft());
    run.Add(page.TopRight());
    run.Add(page.BottomLeft());
    run.Run(true);
    ASSERT_EQ(run.zones.size(), 3u);
    for (const auto& zone : run.zones) {
        EXPECT_EQ(zone->formatContainer.locatedType & (LBF_QR_CODE | LBF_MICRO_QR), LBF_MICRO_QR);
        EXPECT_GE(zone->formatContainer.GetFormatScore(LBF_MICRO_QR), 70);
    }
    for (const auto& p : run.patterns) {
        // Type 2 keeps the patterns out of the index in Add, which is why no links form and three
        // separate zones result.
        EXPECT_EQ(p.patternType, 2);
        EXPECT_EQ(p.matchedDirection, -1);
        for (const int link : p.linkedPatterns)
            EXPECT_EQ(link, -1);
    }
}

TEST(QRLocatorBase, MicroQRSymbolIsTypedMicro)
{
    const QRSymbolPage page = MakeQRPage("M12345", "-M -l L", 5);
    ASSERT_FALSE(page.binary.empty());
    // Both formats are allowed, so the type has to come from what is measured around the finder
    // and not from the options.
    Assembly run(page.binary, kQR | kMicroQR);
    run.Add(page.TopLeft());
    run.Run(true);
    EXPECT_EQ(run.patterns[0].patternType, 2);
    ASSERT_EQ(run.zones.size(), 1u);
    EXPECT_EQ(run.zones[0]->formatContainer.locatedType & (LBF_QR_CODE | LBF_MICRO_QR), LBF_MICRO_QR);
}

TEST(QRLocatorBase, AFourthLikePatternInsideDissolvesTheTriple)
{
    const QRSymbolPage page = MakeQRPage("a fourth finder-sized block sits inside the symbol", "-l M -v 4", 4);
    ASSERT_FALSE(page.binary.empty());
    // The same four patterns run twice, so the only difference between the results is the judging
    // flag.
    for (const bool judge : {false, true}) {
        Assembly run(page.binary, kQR);
        run.Add(page.TopLeft());
        run.Add(page.TopRight());
        run.Add(page.BottomLeft());
        // Far from the three and of their size, in the middle of the data.
        const int mid = page.modules / 2 - 3;
        // Version 4 has 33 modules, so mid is 33 / 2 - 3 = 13 and the extra block covers modules
        // 13 to 19. The real finders end at module 6 or begin at module 26, so it touches none of
        // them.
        run.Add(page.Finder(mid, mid));
        run.Run(judge);
        int full = 0;
        for (const auto& zone : run.zones)
            if (zone->formatContainer.GetFormatScore(LBF_QR_CODE) == 100)
                ++full;
        // Without judging, the triple gives its full zone despite the extra pattern. With judging,
        // the extra pattern casts doubt on the triple and no zone may score 100.
        EXPECT_EQ(full, judge ? 0 : 1) << "judgeWhenMany " << judge;
        // Dissolving the triple must not lose the symbol: its patterns still have to give zones
        // with lower scores.
        EXPECT_FALSE(run.zones.empty());
    }
}

TEST(QRLocatorBase, FarEdgesThatNeverMeetGiveNoZone)
{
    // A triple linked by hand whose far edges are parallel.
    VTContourImg image(MakeRef<VTMatrix>(cv::Mat(300, 300, CV_8UC1, cv::Scalar(0))));
    KJQQRLocatorBase locator(&image);
    std::vector<AssemblingQRPatternInfo> patterns(3);
    const VTPoint_<int> corner[4] = {{10, 10}, {38, 10}, {38, 38}, {10, 38}};
    const VTPoint_<int> right[4] = {{200, 10}, {228, 10}, {228, 38}, {200, 38}};
    const VTPoint_<int> below[4] = {{10, 200}, {38, 200}, {38, 228}, {10, 228}};
    std::copy(corner, corner + 4, patterns[0].vertices);
    std::copy(right, right + 4, patterns[1].vertices);
    std::copy(below, below + 4, patterns[2].vertices);
    patterns[0].secondDirection = 2;
    // The far edge is the one opposite the matched side, (3 + 2) % 4 = 1 here and (1 + 2) % 4 = 3
    // for the pattern below. Both are vertical, at x = 228 and x = 10, so they have no point in
    // common.
    patterns[1].matchedDirection = 3;  // facing the corner: far edge 1 (vertical)
    patterns[2].matchedDirection = 1;  // facing... its far edge 3 is vertical as well
    QRCodeThreePatternsIndex triple;
    // The indices refer to positions in patterns: 0 is the corner and the other two are its
    // partners.
    triple.firstIndex = 2;
    triple.cornerIndex = 0;
    triple.secondIndex = 1;
    KJQ_CodeArea zone(300, 300);
    // On failure the zone must also be left without a format, so that a caller cannot take it for
    // a located symbol.
    EXPECT_FALSE(locator.CalcAssembledQRCodeInfoBy3Pattern(zone, triple, patterns));
    EXPECT_EQ(zone.formatContainer.locatedType, 0);
}

TEST(QRLocatorBase, ATripleWhoseFarEdgesMissEachOtherEndsInSingleZones)
{
    LinkFixture f(300);
    // Ids follow the order of the calls: 0 for the corner, 1 for the right pattern and 2 for the
    // lower one.
    const int corner = f.Add({50, 50}), right = f.Add({250, 50}), below = f.Add({50, 250});
    // The corner faces right and down, and the other two face back to it. That is the arrangement
    // of a normal triple, so linking succeeds and only the geometry afterwards fails.
    f.Face(corner, {1, 2});
    f.Face(right, {3});
    f.Face(below, {0});
    // The bottom edge of the lower pattern drops so steeply that it meets the
    // right pattern's right edge far below the image.
    f.patterns[static_cast<std::size_t>(below)].vertices[2] = VTPoint_<int>(64, 275);
    // Vertices 3 and 2 of the lower pattern are now (36, 264) and (64, 275), a drop of 11 over 28
    // pixels. At the right pattern's outer edge, x = 264, the line has reached a y of about 354,
    // outside the 300-pixel image.
    std::vector<VTRef<KJQ_CodeArea>> zones;
    f.locator.AssembleQRPatterns(f.patterns, zones, true);
    ASSERT_EQ(zones.size(), 3u);
    for (const auto& zone : zones) {
        EXPECT_TRUE(zone->formatContainer.locatedType & LBF_QR_CODE);
        // Below 90 rules out both a full zone, which scores 100, and a pair zone, which scores 90.
        EXPECT_LT(zone->formatContainer.GetFormatScore(LBF_QR_CODE), 90);
        EXPECT_GT(zone->GetArea(), 0);
    }
    // The failed triple must not leave its patterns half used; each one has to end up in a zone.
    for (const auto& p : f.patterns)
        EXPECT_TRUE(p.assembled);
}

// Points of the wedge the search covers: its apex and the two far corners at
// +-halfAngle degrees, with everything between them on a fine lattice.
std::vector<std::pair<double, double>> WedgePoints(const VTPoint_<int>& start, double angle, int halfAngle,
                                                   int radius)
{
    const double pi = 3.141592653589793;
    const double a1 = (angle - halfAngle) * pi / 180, a2 = (angle + halfAngle) * pi / 180;
    const double ax = start.x, ay = start.y;
    // The wedge is a triangle and not a sector: its far corners lie at the radius, while the
    // straight edge between them passes a little closer to the apex.
    const double bx = ax + radius * std::cos(a1), by = ay + radius * std::sin(a1);
    const double cx = ax + radius * std::cos(a2), cy = ay + radius * std::sin(a2);
    std::vector<std::pair<double, double>> points;
    const int steps = 400;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; i + j <= steps; ++j) {
            // u and v are weights along the two long sides, and i + j <= steps keeps their sum at
            // 1 or below, which confines the points to the triangle.
            const double u = static_cast<double>(i) / steps, v = static_cast<double>(j) / steps;
            points.emplace_back(ax + u * (bx - ax) + v * (cx - ax), ay + u * (by - ay) + v * (cy - ay));
        }
    return points;
}

TEST(QRLocatorBase, SearchBlocksAreTheBlocksTheWedgeCovers)
{
    const cv::Mat blank(300, 400, CV_8UC1, cv::Scalar(255));
    Assembly a(blank, kQR);
    const VTRef<VTSpatialIndexOfPolygons>& index = a.image.GetSpatialIndexOfPolygons();
    ASSERT_TRUE(index && index->GetLevelCount() > 0);
    // The block side is a power of two taken from the index itself, so the test follows whatever
    // block size the index chose.
    const int size = 1 << index->blockExp;
    const int rows = index->GetLevelRowsByLevel(0), cols = index->GetLevelColsByLevel(0);
    struct Probe {
        // The end point sets only the direction; how far the search reaches comes from radius. The
        // first probe line is 60 pixels long but its wedge extends to 120.
        VTPoint_<int> start, end;
        int radius;
    };
    // Wedges in every quadrant, one along each axis, short and long, one from
    // a corner and one starting outside the image.
    const Probe probes[] = {
        {{200, 150}, {260, 150}, 120}, {{200, 150}, {200, 90}, 399},  {{30, 30}, {80, 80}, 399},
        {{370, 40}, {300, 90}, 250},   {{350, 260}, {300, 200}, 399}, {{60, 250}, {20, 255}, 80},
        {{-40, 120}, {10, 130}, 300},  {{123, 77}, {140, 290}, 399},
    };
    for (const Probe& probe : probes) {
        VT_LineSegmentEnhanced line(probe.start, probe.end);
        std::vector<VTPoint_<int>> blocks;
        a.locator.CalcSearchSpatialIndexs(blocks, line, 10, probe.radius);
        // The angle comes from the same line object the locator received, so both sides work from
        // one direction and differ only in how they find the blocks.
        const std::vector<std::pair<double, double>> points =
            WedgePoints(probe.start, line.CalcAngle(), 10, probe.radius);
        std::vector<char> covered(static_cast<std::size_t>(rows * cols), 0);
        for (const auto& p : points) {
            // floor is needed for wedges that leave the image: -0.5 becomes -1 and is discarded
            // below, while a plain cast would give 0 and mark the first column.
            const int c = static_cast<int>(std::floor(p.first / size));
            const int r = static_cast<int>(std::floor(p.second / size));
            if (c >= 0 && c < cols && r >= 0 && r < rows)
                covered[static_cast<std::size_t>(r * cols + c)] = 1;
        }
        // Column by column, rows rising, each block once.
        for (std::size_t i = 1; i < blocks.size(); ++i)
            EXPECT_TRUE(blocks[i - 1].x < blocks[i].x ||
                        (blocks[i - 1].x == blocks[i].x && blocks[i - 1].y < blocks[i].y));
        std::vector<char> found(covered.size(), 0);
        for (const auto& b : blocks) {
            // An assertion and not an expectation, because the next line uses the block as an
            // index into found.
            ASSERT_TRUE(b.x >= 0 && b.x < cols && b.y >= 0 && b.y < rows);
            found[static_cast<std::size_t>(b.y * cols + b.x)] = 1;
            // A block listed but not reached by the lattice must lie within a
            // lattice step of some wedge point.
            if (covered[static_cast<std::size_t>(b.y * cols + b.x)])
                continue;
            // Lattice points are radius / 400 apart along the wedge's sides, about one pixel for a
            // radius of 399. A block touched only by a thin tip can fall between them, so the
            // margin allows one and a half steps.
            const double margin = 1.5 * probe.radius / 400.0;
            const bool near = std::any_of(points.begin(), points.end(), [&](const std::pair<double, double>& p) {
                return p.first >= b.x * size - margin && p.first <= (b.x + 1) * size + margin &&
                       p.second >= b.y * size - margin && p.second <= (b.y + 1) * size + margin;
            });
            EXPECT_TRUE(near) << "block " << b.x << "," << b.y << " is outside the wedge";
        }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const std::size_t i = static_cast<std::size_t>(r * cols + c);
                // The other half of the comparison: a block that contains a lattice point must be
                // listed. Blocks listed without such a point were already dealt with by the margin
                // test above.
                EXPECT_TRUE(!covered[i] || found[i]) << "block " << c << "," << r << " of the wedge from "
                                                     << probe.start.x << "," << probe.start.y << " is missing";
            }
    }
}

}  // namespace
