/*
 * Checks how the line-based QR locator recognises a finder pattern from one side of a square and
 * its two neighbouring lines. A LineScene extracts the lines of a small drawn image, TypeSide
 * picks one side and has GetBarcodeTypeOfLine fill in its neighbours, and IsQRPattern then accepts
 * or rejects the group. The locator shares two things with its caller: a marks array with one byte
 * per line, and the scene's polygon index. The tests cover acceptance from each layer of the
 * finder, rejection of near misses, the scan-line count and what enters the index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "LineScene.h"
#include "QRSymbolsPage.h"
#include "falvex/BarcodeFormats.h"
#include "localization/KJQQRLineLocator.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using linescene::LineScene;

// A finder pattern of 7 x 7 modules with its top-left corner at (x, y):
// dark ring, light ring, dark core; layers choose which are drawn.
cv::Mat Finder(int module, int x, int y, bool core = true, int size = 240)
{
    // 255 stands for dark and 0 for light, so the rectangles are painted from the outside in, each
    // over the one before.
    cv::Mat m(size, size, CV_8UC1, cv::Scalar(0));
    cv::rectangle(m, cv::Rect(x, y, 7 * module, 7 * module), cv::Scalar(255), cv::FILLED);
    cv::rectangle(m, cv::Rect(x + module, y + module, 5 * module, 5 * module), cv::Scalar(0), cv::FILLED);
    if (core)
        cv::rectangle(m, cv::Rect(x + 2 * module, y + 2 * module, 3 * module, 3 * module), cv::Scalar(255),
                      cv::FILLED);
    return m;
}

struct Typed {
    // Stays -1 when no line of the scene matches the wanted side; tests check it before using the
    // neighbours.
    int id = -1;
    NearbyLinePropety nearby[2];
    unsigned char type = 0;
};

// The square side from a to b typed with its neighbours.
Typed TypeSide(LineScene& scene, VTPoint_<int> a, VTPoint_<int> b, int tolerance = 2)
{
    Typed t;
    t.id = scene.Find(a, b, tolerance);
    if (t.id < 0)
        return t;
    // The typing call gets a copy of the index, so t.id keeps the value Find returned and can
    // later be used to look up marks.
    int line = t.id;
    t.type = GetBarcodeTypeOfLine(scene.get(), line, t.nearby, false);
    return t;
}

bool NearAny(const VTPoint_<int>& p, const std::vector<VTPoint_<int>>& corners, float limit)
{
    // The comparison ignores order, because a pattern may list its vertices starting from a
    // different corner. An empty corner list gives false.
    return std::any_of(corners.begin(), corners.end(), [&](const VTPoint_<int>& c) {
        return std::hypot(static_cast<float>(p.x - c.x), static_cast<float>(p.y - c.y)) <= limit;
    });
}

TEST(QRLineLocator, EachLayerOfAFinderYieldsTheOuterSquare)
{
    const int module = 8, x = 60, y = 60, side = 7 * module;
    const cv::Mat binary = Finder(module, x, y);
    struct Case {
        std::string name;
        int inset;  // modules from the outer square to the typed square
    };
    const std::vector<Case> cases = {{"outer square", 0}, {"light ring", 1}, {"core", 2}};
    // The outer corners are the last dark pixels, hence the -1: the side of 56 pixels from 60 ends
    // at 115. The expectation is the same for each case, since the locator has to grow an inner
    // square to the outer one.
    const std::vector<VTPoint_<int>> outer = {{x, y}, {x + side - 1, y}, {x + side - 1, y + side - 1}, {x, y + side - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineScene scene(binary);
        std::vector<unsigned char> marks(scene.lines().size(), 0);
        KJQQRLineLocator locator(scene.get(), marks.data(), BF_QR_CODE);
        // Pixel-edge coordinates of the typed square's top side.
        const int a = x + c.inset * module - (c.inset == 1 ? 1 : 0);
        // With x = 60 and module 8 the top side runs from 60 to 115 for inset 0, from 67 to 108
        // for inset 1 and from 76 to 99 for inset 2. The light ring is shifted by one because its
        // border is traced on the dark pixels around it.
        const int b = x + side - c.inset * module - (c.inset == 1 ? 0 : 1);
        Typed t = TypeSide(scene, {a, a}, {b, a}, 3);
        ASSERT_GE(t.id, 0);
        ASSERT_EQ(t.type, LINE_MARK_QR_SIDE);
        std::vector<AssemblingQRPatternInfo> patterns;
        int line = t.id;
        ASSERT_TRUE(locator.IsQRPattern(t.nearby, patterns, line));
        ASSERT_EQ(patterns.size(), 1u);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(NearAny(patterns[0].vertices[i], outer, 1.5f * module))
                << i << ": " << patterns[0].vertices[i].x << "," << patterns[0].vertices[i].y;
        EXPECT_NEAR(patterns[0].moduleSize, module, 1.5f);
        // The caller's marks array is how an accepted pattern is remembered: the starting line
        // must carry all bits of the mark afterwards, so that later passes can skip it.
        EXPECT_EQ(marks[static_cast<std::size_t>(t.id)] & LINE_MARK_IN_QR, LINE_MARK_IN_QR);
    }
}

TEST(QRLineLocator, UsThatAreNoFinderSideAreRejected)
{
    struct Case {
        std::string name;
        cv::Mat binary;
        VTPoint_<int> a, b;
    };
    std::vector<Case> cases;
    {
        cv::Mat m(240, 240, CV_8UC1, cv::Scalar(0));
        // 100 pixels against a limit of 240 / 3 = 80.
        cv::rectangle(m, cv::Rect(20, 20, 100, 100), cv::Scalar(255), cv::FILLED);
        cases.push_back({"sides over a third of the image", m, {20, 20}, {119, 20}});
    }
    {
        cv::Mat m(240, 240, CV_8UC1, cv::Scalar(0));
        // The left side is 116 - 60 = 56 pixels and the right side 100 - 60 = 40, which gives the
        // ratio 1.4.
        cv::fillPoly(m, std::vector<std::vector<cv::Point>>{{{60, 60}, {110, 60}, {110, 100}, {60, 116}}},
                     cv::Scalar(255));
        cases.push_back({"sides 1.4x apart", m, {60, 60}, {110, 60}});
    }
    cases.push_back({"core missing", Finder(8, 60, 60, false), {60, 60}, {115, 60}});
    {
        // A finder whose core holds a light hole of a third of its area.
        cv::Mat m = Finder(8, 60, 60);
        // The core covers pixels 76 to 99 and the hole 80 to 95, so a dark frame of four pixels is
        // left: the core's outline is intact and only its filling is wrong.
        cv::rectangle(m, cv::Rect(80, 80, 16, 16), cv::Scalar(0), cv::FILLED);
        cases.push_back({"light core", m, {60, 60}, {115, 60}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineScene scene(c.binary);
        std::vector<unsigned char> marks(scene.lines().size(), 0);
        KJQQRLineLocator locator(scene.get(), marks.data(), BF_QR_CODE);
        Typed t = TypeSide(scene, c.a, c.b, 3);
        ASSERT_GE(t.id, 0);
        // Both neighbours must exist, otherwise a rejection could come from an incomplete U and
        // not from the property the case is about.
        ASSERT_GE(t.nearby[0].lineId, 0);
        ASSERT_GE(t.nearby[1].lineId, 0);
        std::vector<AssemblingQRPatternInfo> patterns;
        int line = t.id;
        EXPECT_FALSE(locator.IsQRPattern(t.nearby, patterns, line));
        EXPECT_TRUE(patterns.empty());
        // A rejection must leave the caller's line index as it was, besides adding no pattern.
        EXPECT_EQ(line, t.id);
    }
}

TEST(QRLineLocator, ScanLinesCountTheFinderBands)
{
    const int module = 6, x = 60, y = 60;
    LineScene scene(Finder(module, x, y));
    std::vector<unsigned char> marks(scene.lines().size(), 0);
    KJQQRLineLocator locator(scene.get(), marks.data(), BF_QR_CODE);
    // Row 81 for y = 60 and module 6, the middle of the finder, so a scan there crosses ring, gap
    // and core.
    const int mid = y + 7 * module / 2;
    struct Case {
        std::string name;
        VTPoint_<int> a, b;
        int layers;
    };
    // The expected values equal the crossed widths in modules: 1+1+3+1+1 = 7 over the whole finder
    // and 1+3+1 = 5 from the light ring inwards. The third scan starts with 40 light pixels, far
    // more than a module, and the fourth stays within the core's pixels 72 to 89 and meets no
    // change of colour; both give -1.
    const std::vector<Case> cases = {
        {"across the finder", {x, mid}, {x + 7 * module - 1, mid}, 7},
        {"across the light ring and core", {x + module, mid}, {x + 6 * module - 1, mid}, 5},
        {"a long light lead", {x - 40, mid}, {x + 7 * module - 1, mid}, -1},
        {"inside the core only", {x + 2 * module + 2, mid}, {x + 5 * module - 3, mid}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(locator.CalcQRLayerByScanLine(c.a, c.b, c.layers == 5 ? 3 : 7), c.layers);
    }
}

TEST(QRLineLocator, MicroQRPatternsStayOutOfThePolygonIndex)
{
    const qrpages::QRSymbolsPage page =
        qrpages::makeQRSymbolsPage({{"M1", "-M -v 2 -l L", 8, {200, 200}, 0, 0}}, 400, 400, 0.4);
    ASSERT_FALSE(page.binary.empty());
    LineScene scene(page.binary);
    scene.get()->SetOptionBarcodeFormat(BF_MICRO_QR);
    std::vector<unsigned char> marks(scene.lines().size(), 0);
    KJQQRLineLocator locator(scene.get(), marks.data(), BF_MICRO_QR);
    std::vector<AssemblingQRPatternInfo> patterns;
    for (int id = 0; id < static_cast<int>(scene.lines().size()); ++id) {
        // A line already claimed by an accepted pattern is skipped, so the remaining sides of that
        // square do not start the search again.
        if (marks[static_cast<std::size_t>(id)] != 0)
            continue;
        NearbyLinePropety nearby[2];
        int line = id;
        if (GetBarcodeTypeOfLine(scene.get(), line, nearby, false) == LINE_MARK_QR_SIDE)
            locator.IsQRPattern(nearby, patterns, line);
    }
    ASSERT_FALSE(patterns.empty());
    // A QR finder on the same page is indexed.
    std::vector<AssemblingQRPatternInfo> full;
    {
        // The full QR finder gets its own scene, marks and pattern list, so its first pattern has
        // id 0 and nothing from the Micro QR page can be in its index.
        LineScene qrScene(Finder(8, 60, 60));
        std::vector<unsigned char> qrMarks(qrScene.lines().size(), 0);
        KJQQRLineLocator qr(qrScene.get(), qrMarks.data(), BF_QR_CODE);
        Typed t = TypeSide(qrScene, {60, 60}, {115, 60}, 3);
        int line = t.id;
        ASSERT_TRUE(qr.IsQRPattern(t.nearby, full, line));
        std::vector<int> ids;
        // The shift by 4 turns pixels into blocks of 16 pixels: a centre near (88, 88) falls into
        // block (5, 5). The index call takes the row first, so y goes before x.
        const VTPoint_<int> at(full[0].centre.x >> 4, full[0].centre.y >> 4);
        qrScene.get()->GetSpatialIndexOfPolygons()->GetPolygonIndexSetInBlock(0, at.y, at.x, ids);
        EXPECT_EQ(ids, std::vector<int>{0});
    }
    VTRef<VTSpatialIndexOfPolygons>& index = scene.get()->GetSpatialIndexOfPolygons();
    std::vector<int> listed, block;
    // Collects the ids from the whole finest level, so a micro pattern filed under a wrong block
    // would be noticed too.
    for (int r = 0; r < index->GetLevelRowsByLevel(0); ++r)
        for (int c = 0; c < index->GetLevelColsByLevel(0); ++c) {
            index->GetPolygonIndexSetInBlock(0, r, c, block);
            listed.insert(listed.end(), block.begin(), block.end());
        }
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const bool isListed = std::find(listed.begin(), listed.end(), static_cast<int>(i)) != listed.end();
        // Checked in both directions: patterns of type 2 must be absent from the index and
        // patterns of other types must be present.
        EXPECT_EQ(isListed, patterns[i].patternType != 2) << i;
    }
    // Without at least one pattern of type 2 the loop above would prove nothing about Micro QR.
    EXPECT_TRUE(std::any_of(patterns.begin(), patterns.end(),
                            [](const AssemblingQRPatternInfo& p) { return p.patternType == 2; }));
}

}  // namespace
