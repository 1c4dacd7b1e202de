/*
 * Draws DataMatrix symbols with known corners, gives DMComplement a zone that is exact, displaced
 * or unusable, and compares the zone afterwards with the drawn symbol. MakeDM supplies the true
 * geometry, ZoneOn and ZoneWithSideMoved turn it into a zone, and Complement changes that zone in
 * place. Side types go in through sideModules; the outcome is read from the vertices, sideModules,
 * sideFlags and dataMatrixModuleCounts. ReadDM goes one step further and decodes the symbol
 * through the zone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "decode/DMComplement.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/readers/MultiFormatReader.h"
#include "falvex/VTContourImg.h"
#include "testsupport/SymbolPage.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// An int, so kModule / 2 is a whole 2 px, and corners moved by multiples of it stay on whole
// pixels.
constexpr int kModule = 4;

// Corners run clockwise from the top left, so side i joins corners i and (i + 1) % 4: 0 is the
// top, 1 the right, 2 the bottom, 3 the left. They belong to pixels, not modules: 16 modules of 4
// px that start at x = 60 end at 123.
struct DMPage {
    cv::Mat page;
    VTPoint_<int> corners[4];  // centres of the symbol's corner pixels
    int rows = 0;
    int columns = 0;
};

// zint's DataMatrix of size number vers, upright at 4 px a module.
DMPage MakeDM(int vers, int rows, int columns)
{
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.options = "-b 71 --vers=" + std::to_string(vers);
    // The text carries the size number, so a test can build the expected string from vers alone.
    request.data = "COMPLEMENT " + std::to_string(vers);
    request.moduleSize = kModule;
    // The largest symbol used, 64 modules, takes 256 px and ends at 316, which leaves a white
    // margin on each side.
    request.pageWidth = request.pageHeight = 400;
    request.left = request.top = 60;
    const symboltools::SymbolPage made = symboltools::makeSymbolPage(request);
    DMPage page;
    page.page = made.page;
    // rows and columns are taken on trust from the caller and must be the size that vers stands
    // for; nothing here compares them with the drawing.
    page.rows = rows;
    page.columns = columns;
    // Rounds to the nearest pixel, since a plain cast would turn 59.9 into 59 and shift the
    // reference.
    for (int i = 0; i < 4; ++i)
        page.corners[i] = {static_cast<int>(std::lround(made.corners[i].x)),
                           static_cast<int>(std::lround(made.corners[i].y))};
    return page;
}

// The zone as the classifier leaves an upright symbol: dashed top and
// right, solid bottom and left.
VTRef<KJQ_CodeArea> ZoneOn(const cv::Mat& page, const VTPoint_<int>* corners, const int (&types)[4] = {1, 1, 0, 0})
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(page.cols, page.rows);
    zone->SetVertices(corners);
    zone->formatContainer.locatedType = LBF_DATAMATRIX;
    zone->moduleSize = kModule;
    // The types follow the side order top, right, bottom, left. In these tests 1 is a dashed side,
    // 0 a solid one, 5 one to be completed and 2 one not recognised as either.
    for (int i = 0; i < 4; ++i)
        zone->sideModules[i].count = types[i];
    return zone;
}

// The zone with the two corners of side moved by (dx, dy).
VTRef<KJQ_CodeArea> ZoneWithSideMoved(const DMPage& page, int side, int dx, int dy,
                                      const int (&types)[4] = {1, 1, 0, 0})
{
    VTPoint_<int> located[4] = {page.corners[0], page.corners[1], page.corners[2], page.corners[3]};
    // The modulo closes the ring: side 3 moves corners 3 and 0. Both corners get the same shift,
    // so the side stays parallel while its two neighbours change length.
    for (int i : {side, (side + 1) % 4})
        located[i] = {located[i].x + dx, located[i].y + dy};
    return ZoneOn(page.page, located, types);
}

// Works on a clone because cv::Mat copies share their pixels; the caller's page stays as drawn for
// a later ReadDM. The zone is changed in place, and that is what the tests inspect.
bool Complement(const cv::Mat& page, KJQ_CodeArea& zone, VTContourImg* contour = nullptr, float module = kModule)
{
    return DMComplement(MakeRef<VTMatrix>(page.clone()), &zone, contour, module).ComplementCode();
}

// Decodes with the zone as it stands, giving the reader a binarized image and a separate copy of
// the page. An empty string covers both no result and a result that holds only decode information,
// so callers can compare texts directly.
std::string ReadDM(const cv::Mat& page, const KJQ_CodeArea& zone)
{
    VTRef<VTMatrix> binary = MakeRef<VTMatrix>(symboltools::binarize(page));
    binary->SetBinaryImage(true);
    DecodeUnitSettings settings;
    settings.barcodeFormat = BF_DATAMATRIX;
    MultiFormatReader reader(nullptr, &zone, nullptr, &settings);
    VTRef<VTMatrix> sampling;
    VTRef<zxing::Result> result = reader.decodeVTMatrix(binary, MakeRef<VTMatrix>(page.clone()), sampling);
    return result && !result->GetIsOnlyDecodeInfo() ? result->getText() : std::string();
}

// Distance of the true side's middle from the zone's line through side.
float SideError(const KJQ_CodeArea& zone, const DMPage& page, int side)
{
    const VTPoint_<int>& a = page.corners[side];
    const VTPoint_<int>& b = page.corners[(side + 1) % 4];
    const VTPoint_<int> middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // The absolute value treats a side too far in and one too far out alike. Only the middle is
    // measured, so a side turned about that point would still give 0.
    return std::fabs(zone.GetEdge(side).CalcDistanceToPoint(middle));
}

struct SizeCase {
    int vers;
    int rows;
    int columns;
};

// Covers one data region (16 x 16, 24 x 24), two side by side (12 x 36), four (32 x 32) and
// sixteen (64 x 64), because the inner alignment lines matter when a side is rebuilt.
const SizeCase kSizes[] = {{4, 16, 16}, {8, 24, 24}, {28, 12, 36}, {10, 32, 32}, {16, 64, 64}};

TEST(DMComplementTest, IntactSymbolsKeepTheirZone)
{
    for (const SizeCase& c : kSizes) {
        const DMPage page = MakeDM(c.vers, c.rows, c.columns);
        ASSERT_FALSE(page.page.empty()) << c.vers;
        VTRef<KJQ_CodeArea> zone = ZoneOn(page.page, page.corners);
        EXPECT_TRUE(Complement(page.page, *zone)) << c.vers;
        for (int i = 0; i < 4; ++i) {
            // Exact equality, with no tolerance: a side that passes its check may not be nudged
            // even by a pixel.
            EXPECT_EQ(zone->GetVertex(i).x, page.corners[i].x) << c.vers << " corner " << i;
            EXPECT_EQ(zone->GetVertex(i).y, page.corners[i].y) << c.vers << " corner " << i;
            EXPECT_TRUE(zone->sideFlags[i]) << c.vers;
        }
        EXPECT_EQ(zone->sideModules[0].count, 1) << c.vers;
        // The count keeps its initial 0, because the size is written only when a side has to be
        // rebuilt.
        EXPECT_EQ(zone->dataMatrixModuleCounts[0], 0) << c.vers;
    }
}

// The locator would put the top side one module low once the clock row
// is gone; the side is typed for completion and rebuilt from the bottom.
TEST(DMComplementTest, PaintedOverDashedSideIsRebuiltAndTheZoneReads)
{
    for (const SizeCase& c : kSizes) {
        DMPage page = MakeDM(c.vers, c.rows, c.columns);
        ASSERT_FALSE(page.page.empty()) << c.vers;
        const int top = page.corners[0].y;
        // Filled rectangles include both corner points. With top at 60 this whitens y 58 to 63:
        // two pixels of margin and exactly the first module row, so row 1 at y 64 keeps its ink.
        cv::rectangle(page.page, cv::Point(page.corners[0].x - 2, top - 2),
                      cv::Point(page.corners[1].x + 2, top + kModule - 1), cv::Scalar(255), cv::FILLED);
        VTRef<KJQ_CodeArea> zone = ZoneWithSideMoved(page, 0, 0, kModule, {5, 1, 0, 0});
        const std::string expected = "COMPLEMENT " + std::to_string(c.vers);
        // The zone must fail to read first, otherwise the successful read at the end would say
        // nothing about the rebuilding.
        ASSERT_NE(ReadDM(page.page, *zone), expected) << c.vers << ": the damaged zone already reads";

        ASSERT_TRUE(Complement(page.page, *zone)) << c.vers;
        // The top may be off by one module since its own row has no ink left to fit to; the
        // bottom, from which it is rebuilt, has to stay within a pixel.
        EXPECT_LE(SideError(*zone, page, 0), kModule) << c.vers;
        EXPECT_LE(SideError(*zone, page, 2), 1.0f) << c.vers;
        EXPECT_EQ(zone->dataMatrixModuleCounts[0], c.columns) << c.vers;
        EXPECT_EQ(zone->dataMatrixModuleCounts[1], c.rows) << c.vers;
        // A rebuilt side loses its flag, while the side it was rebuilt from keeps it.
        EXPECT_FALSE(zone->sideFlags[0]) << c.vers;
        EXPECT_TRUE(zone->sideFlags[2]) << c.vers;
        EXPECT_EQ(ReadDM(page.page, *zone), expected) << c.vers;
    }
}

// The dashed right side fails its check; the solid left side comes typed
// for completion. Multi-region sizes are rebuilt through the alignment
// line nearest the far side.
TEST(DMComplementTest, SideMovedInwardSnapsBackToTheSymbolSize)
{
    struct Moved {
        int side;
        int types[4];
    } const moves[] = {{1, {1, 1, 0, 0}}, {3, {1, 1, 0, 5}}};
    for (const SizeCase& c : kSizes) {
        const DMPage page = MakeDM(c.vers, c.rows, c.columns);
        ASSERT_FALSE(page.page.empty()) << c.vers;
        for (const Moved& m : moves) {
            const std::string where = std::to_string(c.vers) + " side " + std::to_string(m.side);
            // Inward is towards smaller x for the right side and larger x for the left. Two
            // modules are 8 px, so a 16-column symbol measures only 14 columns against 16 rows.
            const int inward = m.side == 1 ? -2 * kModule : 2 * kModule;
            VTRef<KJQ_CodeArea> zone = ZoneWithSideMoved(page, m.side, inward, 0, m.types);
            ASSERT_TRUE(Complement(page.page, *zone)) << where;
            // Holds for the right side too, which started as dashed: failing the check has to
            // change its type.
            EXPECT_EQ(zone->sideModules[m.side].count, DM_SIDE_TO_COMPLETE) << where;
            // Integer division gives 2 px, a quarter of the 8 px the side was moved.
            EXPECT_LE(SideError(*zone, page, m.side), kModule / 2) << where;
            EXPECT_EQ(zone->dataMatrixModuleCounts[0], c.columns) << where;
            EXPECT_EQ(zone->dataMatrixModuleCounts[1], c.rows) << where;
        }
    }
}

// Both border kinds on an unmarked zone: 35 measured columns on a 36 x 36
// symbol snap to the nearest size and side 1 is rebuilt from side 3; an
// odd row count across the dashed top marks the top, never the bottom.
TEST(DMComplementTest, CountsOffTheSizeTableMarkASide)
{
    {
        const DMPage page = MakeDM(11, 36, 36);
        ASSERT_FALSE(page.page.empty());
        // The symbol is 144 px wide; 4 px less leaves 140, which is 35 modules. DataMatrix sizes
        // are even in both directions, so an odd count shows that a side is misplaced.
        VTRef<KJQ_CodeArea> zone = ZoneWithSideMoved(page, 1, -kModule, 0, {1, 2, 0, 0});
        ASSERT_TRUE(Complement(page.page, *zone));
        EXPECT_EQ(zone->sideModules[1].count, DM_SIDE_TO_COMPLETE);
        EXPECT_EQ(zone->sideModules[3].count, 0);
        EXPECT_FALSE(zone->sideFlags[1]);
        EXPECT_LE(SideError(*zone, page, 1), kModule);
        EXPECT_EQ(zone->dataMatrixModuleCounts[0], 36);
        EXPECT_EQ(zone->dataMatrixModuleCounts[1], 36);
    }
    {
        const DMPage page = MakeDM(5, 18, 18);
        ASSERT_FALSE(page.page.empty());
        // The bottom is moved up one module, giving 17 rows, yet the top is the side expected to
        // be marked.
        VTRef<KJQ_CodeArea> zone = ZoneWithSideMoved(page, 2, 0, -kModule, {1, 1, 2, 0});
        ASSERT_TRUE(Complement(page.page, *zone));
        EXPECT_EQ(zone->sideModules[0].count, DM_SIDE_TO_COMPLETE);
        EXPECT_EQ(zone->sideModules[2].count, 2);
        EXPECT_EQ(zone->sideModules[3].count, 0);
        EXPECT_FALSE(zone->sideFlags[0]);
        EXPECT_TRUE(zone->sideFlags[2]);
        EXPECT_EQ(zone->dataMatrixModuleCounts[1], 18);
    }
}

// Measured counts on a blank page choose the square or the rectangular
// sizes by their ratio; the top is to be rebuilt so the size is written.
TEST(DMComplementTest, AspectRatioChoosesTheSizeRange)
{
    // The measured ratios are 21 / 11 = 1.91 and 21 / 10 = 2.1, so the change from square to
    // rectangular sizes lies between them. The second case snaps to 8 rows by 18 columns although
    // the measured box is taller than wide.
    struct Case {
        int rows;
        int columns;
        int snappedRows;
        int snappedColumns;
    } const cases[] = {{21, 11, 20, 20}, {21, 10, 8, 18}};
    const cv::Mat blank(300, 300, CV_8UC1, cv::Scalar(255));
    for (const Case& c : cases) {
        // One less because corners are pixel centres: 11 modules cover 44 px, from 50 to 93.
        const int w = c.columns * kModule - 1, h = c.rows * kModule - 1;
        const VTPoint_<int> corners[4] = {{50, 50}, {50 + w, 50}, {50 + w, 50 + h}, {50, 50 + h}};
        VTRef<KJQ_CodeArea> zone = ZoneOn(blank, corners, {5, 2, 2, 2});
        ASSERT_TRUE(Complement(blank, *zone)) << c.rows << "x" << c.columns;
        EXPECT_EQ(zone->dataMatrixModuleCounts[1], c.snappedRows) << c.rows << "x" << c.columns;
        EXPECT_EQ(zone->dataMatrixModuleCounts[0], c.snappedColumns) << c.rows << "x" << c.columns;
    }
}

TEST(DMComplementTest, DashedSidesMeasureTheModuleSizeWithinAQuarter)
{
    const DMPage page = MakeDM(4, 16, 16);
    ASSERT_FALSE(page.page.empty());
    // 4.0 differs from 4.6 by 13 percent, so the measured value replaces the given one. From 5.4
    // it differs by 26 percent, just over a quarter, so the given value stays.
    struct Case {
        float given;
        float expected;
    } const cases[] = {{4.6f, 4.0f}, {5.4f, 5.4f}};
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone = ZoneOn(page.page, page.corners);
        // Built directly rather than through Complement, because the module sizes are read from
        // the object after the run.
        DMComplement complement(MakeRef<VTMatrix>(page.page.clone()), zone.get(), nullptr, c.given);
        EXPECT_TRUE(complement.ComplementCode()) << c.given;
        EXPECT_NEAR(complement.GetModuleSize(0), c.expected, 0.2f) << c.given;
        EXPECT_NEAR(complement.GetModuleSize(1), c.expected, 0.2f) << c.given;
        EXPECT_EQ(zone->sideModules[0].count, 1) << c.given;
        EXPECT_EQ(zone->sideModules[1].count, 1) << c.given;
    }
}

// A two-region rectangle whose region width is misread: a disturbed
// alignment column and a blank data stripe make the search measure 18
// data columns, a width no rectangular size has. The size the counts gave
// stays; the single-region 10 x 10 would be wrong on every count.
TEST(DMComplementTest, UnmatchedRegionWidthKeepsTheMeasuredSize)
{
    DMPage page = MakeDM(28, 12, 36);
    ASSERT_FALSE(page.page.empty());
    const int x0 = page.corners[0].x, y0 = page.corners[0].y;
    // Arguments are column first, then row, counted from 0 at the top left module. The corner is
    // the symbol's first pixel, so the rectangle covers exactly one module.
    auto module = [&](int column, int row) {
        return cv::Rect(x0 + column * kModule, y0 + row * kModule, kModule, kModule);
    };
    // Column 18 is the solid left border of the second region, since each region is 18 modules
    // wide with its borders; two gaps disturb it.
    for (int row : {3, 7})
        cv::rectangle(page.page, module(18, row), cv::Scalar(255), cv::FILLED);
    // The union of the two rectangles is their bounding box: columns 20 and 21 over rows 1 to 10,
    // which leaves the top and bottom borders intact.
    cv::rectangle(page.page, module(20, 1) | module(21, 10), cv::Scalar(255), cv::FILLED);
    VTRef<KJQ_CodeArea> zone = ZoneWithSideMoved(page, 1, -2 * kModule, 0);
    ASSERT_TRUE(Complement(page.page, *zone));
    EXPECT_EQ(zone->dataMatrixModuleCounts[0], 36);
    EXPECT_EQ(zone->dataMatrixModuleCounts[1], 12);
}

TEST(DMComplementTest, RefusalsAndSpentTimeLeaveTheZone)
{
    const DMPage page = MakeDM(4, 16, 16);
    ASSERT_FALSE(page.page.empty());
    // The right side is two modules inward, a displacement that is otherwise repaired. The cases
    // using these corners therefore differ from a successful run only in the module size or the
    // time limit.
    VTPoint_<int> located[4] = {page.corners[0], page.corners[1], page.corners[2], page.corners[3]};
    located[1].x -= 2 * kModule;
    located[2].x -= 2 * kModule;
    const VTPoint_<int> outside[4] = {{-3, 10}, {60, 10}, {60, 70}, {-3, 70}};
    const VTPoint_<int> tiny[4] = {{60, 60}, {61, 60}, {61, 100}, {60, 100}};
    // The cases keep only a raw pointer to this object, so the reference has to live until the
    // loop is done.
    VTRef<VTContourImg> spent = MakeRef<VTContourImg>(0);
    spent->SetTimeOutVal(0);
    struct Case {
        const char* name;
        const VTPoint_<int>* corners;
        float module;
        VTContourImg* contour;
    } const cases[] = {{"no module size", located, 0.0f, nullptr},
                       {"corner outside", outside, kModule, nullptr},
                       {"short side", tiny, kModule, nullptr},
                       {"time spent", located, kModule, spent.get()}};
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone = ZoneOn(page.page, c.corners);
        EXPECT_FALSE(Complement(page.page, *zone, c.contour, c.module)) << c.name;
        for (int i = 0; i < 4; ++i) {
            // The located corners differ from the true ones in x alone, so a side rebuilt despite
            // the refusal would show here.
            EXPECT_EQ(zone->GetVertex(i).x, c.corners[i].x) << c.name;
            EXPECT_TRUE(zone->sideFlags[i]) << c.name;
        }
        EXPECT_EQ(zone->dataMatrixModuleCounts[0], 0) << c.name;
    }
    // Only the last case passes this object, so the other refusals have no part in its error code.
    EXPECT_EQ(spent->GetErrorCode(), -10026);
}

}  // namespace
