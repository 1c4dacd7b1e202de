/*
 * Tests how a linear barcode and the stacked component above it are found, read and joined into
 * one GS1 composite result, and how two-track Pharmacodes are read from widened zones. Pages are
 * rendered by zint and the true boxes of both parts are measured from the ink, so geometry is
 * compared with pixels, not with constants. The geometry tests call the section's static helpers
 * directly. The fixture tests run the section on a bed whose reading driver returns scripted
 * results in order and records the areas it was asked for; the bed has to be started on a page
 * before a zone is made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "AcceptingBoundDetector.h"
#include "DecodeSectionBed.h"
#include "api/BarcodeModes.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "sections/BarcodeDecodeSectionProcesser.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/SymbolPage.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

constexpr int kModule = 2;  // pixels per module of the rendered symbols
// zint takes the component's data as its main input and the linear part's through --primary, so
// this text is the same for each composite drawn here. The square brackets mark a GS1 application
// identifier.
const char kComponentData[] = "[21]A12345678";

// Negative amounts shrink: a box at y 100 with height 60, grown by -2 at top and bottom, becomes y
// 102 with height 56. The x amount applies to both sides.
cv::Rect grown(const cv::Rect& r, int x, int top, int bottom)
{
    return cv::Rect(r.x - x, r.y - top, r.width + 2 * x, r.height + top + bottom);
}

// A cv::Rect ends one past its last pixel, while a quad's corners lie on pixels. Taking 1 off each
// size makes x 10 with width 100 end at corner 109, the last column inside the rectangle.
VT_Quad quadOf(const cv::Rect& r)
{
    return box(r.x, r.y, r.width - 1, r.height - 1);
}

// A composite symbol drawn by zint on a white page, with where its two parts
// lie: the stacked rows on top share the extent of the first ink row; the
// linear part is the dense rows below them (guard extensions excluded).
struct CompositePage {
    cv::Mat page, binary;
    cv::Rect component, linear;
};

// A zint symbol without its human-readable text on a white page, binarised.
CompositePage zintPage(const std::string& options, const std::string& data, int module, cv::Point at)
{
    const symboltools::SymbolPage made = symboltools::makeSymbolPage(
        {"zint", data, "--notext " + options, module, 760, 320, at.x, at.y, false, {}, 0, 0.0, 0.0});
    CompositePage out;
    // On failure both images stay empty, and callers test the page for that before measuring or
    // starting on it.
    if (!made.page.empty()) {
        out.page = made.page;
        out.binary = symboltools::binarize(made.page);
    }
    return out;
}

// Measures both parts by row extents. The component is the run of rows from the first ink down
// that share the same leftmost and rightmost ink column; the linear box is then gathered from the
// sufficiently dense rows below. An empty page is returned as it is, with both boxes empty.
CompositePage compositePage(const std::string& options)
{
    CompositePage out = zintPage(options, kComponentData, kModule, cv::Point(60, 60));
    if (out.page.empty())
        return out;
    // Columns of the leftmost and rightmost ink in one row, both inclusive. A row without ink
    // keeps -1 in both and an ink count of 0.
    struct Extent {
        int first = -1, last = -1, ink = 0;
    };
    std::vector<Extent> rows(static_cast<std::size_t>(out.binary.rows));
    for (int y = 0; y < out.binary.rows; ++y)
        for (int x = 0; x < out.binary.cols; ++x)
            if (out.binary.at<unsigned char>(y, x)) {
                Extent& e = rows[static_cast<std::size_t>(y)];
                // Columns are visited from left to right, so the first hit fixes the left end and
                // each later hit moves the right end.
                e.first = e.first < 0 ? x : e.first;
                e.last = x;
                ++e.ink;
            }
    int top = 0;
    while (top < out.binary.rows && rows[static_cast<std::size_t>(top)].ink == 0)
        ++top;
    const Extent first = rows[static_cast<std::size_t>(top)];
    int bottom = top;
    // Comparing both ends stops the run at the first row that begins or ends elsewhere, such as
    // the top of a linear part with another width. Rows inside the run may differ freely in
    // between.
    while (bottom < out.binary.rows && rows[static_cast<std::size_t>(bottom)].first == first.first &&
           rows[static_cast<std::size_t>(bottom)].last == first.last)
        ++bottom;
    out.component = cv::Rect(first.first, top, first.last - first.first + 1, bottom - top);
    int y0 = -1, y1 = -1, x0 = INT_MAX, x1 = -1;
    for (int y = bottom; y < out.binary.rows; ++y) {
        const Extent& e = rows[static_cast<std::size_t>(y)];
        // A row counts only if at least a fifth of its extent is ink. With an extent of 190, a row
        // holding just guard bars with 12 ink pixels gives 60 < 190 and is skipped, while one with
        // 80 gives 400 and is kept.
        if (e.ink == 0 || e.ink * 5 < e.last - e.first + 1)
            continue;
        y0 = y0 < 0 ? y : y0;
        y1 = y;
        x0 = std::min(x0, e.first);
        x1 = std::max(x1, e.last);
    }
    // Both ends are inclusive, hence the 1 added to each size.
    out.linear = cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    return out;
}

// Shares of the true component box that the quad covers, and their IoU.
struct Overlap {
    double iou, covered;
};

// Draws both shapes as filled masks and counts pixels, so a slanted quad is measured as well as an
// upright one. For a true box of 100 by 40 and a quad of 110 by 40 around it, the IoU is 4000 /
// 4400, about 0.91, while the covered share is 1. Coverage alone would not notice a quad that is
// far too large.
Overlap overlap(const VTPoint_<int>* quad, const cv::Rect& truth, cv::Size size)
{
    cv::Mat found = cv::Mat::zeros(size, CV_8UC1), expected = cv::Mat::zeros(size, CV_8UC1);
    std::vector<cv::Point> corners;
    for (int k = 0; k < 4; ++k)
        corners.push_back(cv::Point(quad[k].x, quad[k].y));
    cv::fillConvexPoly(found, corners, cv::Scalar(255));
    cv::rectangle(expected, truth, cv::Scalar(255), cv::FILLED);
    const double both = cv::countNonZero(found & expected);
    return {both / cv::countNonZero(found | expected), both / cv::countNonZero(expected)};
}

// Builds a reading for the driver to hand out, with the quad's corners as result points and the
// text doubling as raw bytes. Despite the name it serves for component readings too. The composite
// flag is what a linear reading carries when it announces a component beside it.
VTRef<zxing::Result> linearReading(const std::string& text, std::uint64_t format, const VT_Quad& where,
                                   bool composite)
{
    zxing::Result::Points points;
    for (int k = 0; k < 4; ++k)
        points.push_back(MakeRef<zxing::ResultPoint>(where.GetVertex(k).x, where.GetVertex(k).y));
    VTRef<zxing::Result> result =
        MakeRef<zxing::Result>(text, zxing::textBytes(text), zxing::textBytes(text), points, format, kModule);
    result->setConfScore(90);
    result->setIsCompositeCode(composite);
    return result;
}

// The bed on a composite page with the bound detector double installed.
class CompositeReading : public symboltools::ScratchDirTest, public DecodeSectionBed {
protected:
    void TearDown() override
    {
        // The factory is static and outlives the test, so it is reset here; otherwise tests that
        // run later in the same process would get the double as well.
        CodeAreaBoundDetector::SetFactory(nullptr);
        symboltools::ScratchDirTest::TearDown();
    }
    // False when zint failed.
    bool startOn(const CompositePage& symbol)
    {
        if (symbol.page.empty())
            return false;
        // Page and binary are set and the detector double installed before start(), which builds
        // the bed from them. Calling this again for another symbol replaces both images.
        page = symbol.page;
        binary = symbol.binary;
        CodeAreaBoundDetector::SetFactory(&loctest::AcceptingBoundDetector::Make);
        return start();
    }
    VTRef<LocalizedBarcodeObject> zoneOn(const cv::Rect& where)
    {
        // The area takes its size from the bed's page, so startOn has to come first. With the
        // identity matrix, zone coordinates are page coordinates, and tests can compare results
        // with measured boxes directly. The located format is only a default that a test may
        // overwrite.
        VTRef<KJQ_CodeArea> area = MakeRef<KJQ_CodeArea>(page.cols, page.rows);
        area->SetVertices(quadOf(where).GetVertices());
        area->formatContainer.locatedType = LBF_QR_CODE;
        area->moduleSize = static_cast<float>(kModule);
        VTRef<LocalizedBarcodeObject> z = MakeRef<LocalizedBarcodeObject>(
            source, area.get(), localBin, VTTransform::GetIdentityMatrix(), VTRef<VTMatrix>(), VTRef<VTMatrix>());
        z->SetBasedOnLocBinAndDeepAnalysisFlag(LBDF_LOC_BIN_ONLY);
        return z;
    }
    BarcodeDecodeSectionProcesser& section() { return *dynamic_cast<BarcodeDecodeSectionProcesser*>(processor.get()); }
    // Answers null unless the unit holds exactly one barcode, so a test that gets a pointer has
    // also checked the count. The object belongs to the unit, which must stay alive while the
    // pointer is used.
    const DecodeBarcodeObject* decodedOnly(VTRef<SectionResultUnitBase>& unit)
    {
        auto* decoded = dynamic_cast<BarcodeDecodeResultUnit*>(unit.get());
        if (!decoded || decoded->GetCount() != 1)
            return nullptr;
        return dynamic_cast<const DecodeBarcodeObject*>(decoded->GetElementsVec().front().get());
    }
    // Keeps the order of the attempts, so the front one is the first guess made for the component.
    std::vector<ReadingDriver::AreaTried> componentAttempts() const
    {
        std::vector<ReadingDriver::AreaTried> out;
        for (const auto& tried : driver.areasTried)
            if (tried.component)
                out.push_back(tried);
        return out;
    }
};

TEST(CompositeComponentGeometry, FoundBandsOverlapTheStackedRows)
{
    // The two kinds of linear part take different roads. For UPC and EAN the band is predicted
    // from the linear quad and the image; for the others the zone reaches over both parts, and the
    // component is what remains of it above the linear part.
    struct Case {
        const char* options;
        bool upc;
    } const cases[] = {
        {"-b 130 --mode=1 --primary=331234567890", true},
        {"-b 130 --mode=2 --primary=331234567890", true},
        {"-b 130 --mode=1 --primary=1234567", true},
        {"-b 135 --mode=1 --primary=12345678901", true},
        {"-b 135 --mode=2 --primary=12345678901", true},
        {"-b 136 --mode=1 --primary=0654321", true},
        {"-b 132 --mode=1 --primary=0123456789012", false},
        {"-b 132 --mode=2 --primary=0123456789012", false},
        {"-b 133 --mode=1 --primary=0123456789012", false},
        {"-b 134 --mode=1 --primary=[01]12345678901231", false},
        {"-b 134 --mode=2 --primary=[01]12345678901231", false},
        {"-b 131 --mode=1 --primary=[01]12345678901231", false},
        {"-b 131 --mode=2 --primary=[01]12345678901231", false},
        {"-b 131 --mode=3 --primary=[01]12345678901231", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const CompositePage symbol = compositePage(c.options);
        ASSERT_FALSE(symbol.page.empty());
        VTMatrix binary(symbol.binary);
        VTPoint_<int> found[4];
        if (c.upc) {
            VT_Quad band;
            ASSERT_TRUE(BarcodeDecodeSectionProcesser::GetPartPDF417VerticesOfUPCEANCompositeCode(
                quadOf(symbol.linear), band, true, kModule, &binary));
            band.GetVertices(found, 4);
        } else {
            // The zone is the smallest rectangle around both parts, as a locator would give it for
            // the whole symbol. Its top is therefore the component's top.
            KJQ_CodeArea zone(binary.cols(), binary.rows());
            zone.SetVertices(quadOf(symbol.component | symbol.linear).GetVertices());
            ASSERT_TRUE(BarcodeDecodeSectionProcesser::GetPartPdf417Vertices(zone, quadOf(symbol.linear).GetVertices(),
                                                                             found));
            // The order matters: extending widens the quad in place beyond the zone, and trimming
            // then brings it back to the ink. Trimming first would leave the widened sides in the
            // result.
            BarcodeDecodeSectionProcesser::ExtendPartPdf417Area(found, binary.cols(), binary.rows());
            BarcodeDecodeSectionProcesser::TrimPartPdf417AreaToInk(found, kModule, &binary);
        }
        const Overlap o = overlap(found, symbol.component, symbol.binary.size());
        std::ostringstream where;
        for (const VTPoint_<int>& p : found)
            where << "(" << p.x << "," << p.y << ") ";
        SCOPED_TRACE(where.str() + "component " + std::to_string(symbol.component.x) + "," +
                     std::to_string(symbol.component.y) + " " + std::to_string(symbol.component.width) + "x" +
                     std::to_string(symbol.component.height));
        // A quad of the right size but shifted by a quarter of its height overlaps in 0.75 of
        // 1.25, an IoU of 0.6, and fails.
        EXPECT_GE(o.iou, 0.7);
        if (!c.upc) {
            // The rows from the zone's top to the linear part, the
            // component's ink inside.
            EXPECT_GE(o.covered, 0.98);
            // Corner 0 is the upper left and corner 3 the lower left. With 2 pixels a module the
            // top may be off by 2 pixels and the bottom by 4, where the quad meets the linear
            // part.
            EXPECT_NEAR(symbol.component.y, found[0].y, kModule);
            EXPECT_NEAR(symbol.component.y + symbol.component.height, found[3].y, 2 * kModule);
        }
    }
}

TEST(CompositeComponentGeometry, ExtendingKeepsTheQuadInsideTheImage)
{
    // The image is 640 by 480. The second quad ends at column 635 and leaves 4 columns to its
    // right; the third ends at row 470 and leaves 9 below. Extending has to stop at the last valid
    // column or row, 639 or 479.
    struct Case {
        VT_Quad quad;
    } const cases[] = {
        {box(10, 20, 200, 40)},    // left border near
        {box(400, 20, 235, 40)},   // right border near
        {box(100, 200, 200, 270)}, // bottom border near
    };
    for (const Case& c : cases) {
        VTPoint_<int> v[4];
        c.quad.GetVertices(v, 4);
        BarcodeDecodeSectionProcesser::ExtendPartPdf417Area(v, 640, 480);
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(v[k].x, 0) << c.quad.toString();
            EXPECT_LT(v[k].x, 640) << c.quad.toString();
            EXPECT_GE(v[k].y, 0) << c.quad.toString();
            EXPECT_LT(v[k].y, 480) << c.quad.toString();
        }
        // Never narrower than it was.
        EXPECT_LE(v[0].x, c.quad.GetVertex(0).x) << c.quad.toString();
        // Together with the left side this rules out a result that stays inside the image simply
        // by shrinking.
        EXPECT_GE(v[1].x, c.quad.GetVertex(1).x) << c.quad.toString();
    }
}

TEST(CompositeLinearSides, SidesStopAtTheBarEndsAndAtTheImageBorder)
{
    // Bars 2 pixels wide every 5 from row 100 to 159.
    cv::Mat bars = cv::Mat::zeros(240, 320, CV_8UC1);
    // The bars start at 40, 45 and so on up to 275, and setTo writes into the image through the
    // temporary header.
    for (int x = 40; x < 280; x += 5)
        bars(cv::Rect(x, 100, 2, 60)).setTo(255);
    struct Case {
        const char* name;
        cv::Mat image;
        int expectTop, expectBottom;  // -1: only inside the image
    } const cases[] = {
        {"bars", bars, 100, 159},
        {"blank paper", cv::Mat::zeros(240, 320, CV_8UC1), -1, -1},
        {"bars to the border", cv::Mat(240, 320, CV_8UC1, cv::Scalar(255)), -1, -1},
    };
    for (const Case& c : cases) {
        VTMatrix binary(c.image);
        KJQ_CodeArea area(binary.cols(), binary.rows());
        // The zone's long sides at 110 and 150 lie 4 pixels from the part's at 114 and 146, near
        // enough for the sides to be moved. On the bars they must travel past the zone to the true
        // ends at 100 and 159.
        area.SetVertices(box(30, 110, 260, 40).GetVertices());
        VTPoint_<int> p[4];
        box(38, 114, 244, 32).GetVertices(p, 4);
        EXPECT_TRUE(BarcodeDecodeSectionProcesser::AdjustPartOneDLongSideToAccuratePos(p, 3, area, &binary))
            << c.name;
        for (int k = 0; k < 4; ++k) {
            // Blank paper has no bars and the full image has no bar ends, so there the search has
            // nothing to stop it but the image border. The corners must still be usable as pixel
            // positions.
            EXPECT_TRUE(binary.isValidPoint(p[k].x, p[k].y)) << c.name << " " << k;
        }
        if (c.expectTop >= 0) {
            EXPECT_NEAR(c.expectTop, p[0].y, 2) << c.name;
            EXPECT_NEAR(c.expectBottom, p[2].y, 2) << c.name;
        }
    }
    // Far from the zone's long sides nothing moves.
    VTMatrix binary(bars);
    KJQ_CodeArea area(binary.cols(), binary.rows());
    // The same part in a zone from 60 to 200 is 54 pixels away from both long sides. The answer is
    // then false and the corners keep their values, although the image holds the same bars.
    area.SetVertices(box(30, 60, 260, 140).GetVertices());
    VTPoint_<int> p[4];
    box(38, 114, 244, 32).GetVertices(p, 4);
    EXPECT_FALSE(BarcodeDecodeSectionProcesser::AdjustPartOneDLongSideToAccuratePos(p, 3, area, &binary));
    EXPECT_EQ(114, p[0].y);
}

TEST(CompositeResult, TextBytesFormatQuadAndModuleSize)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(300, 300, CV_8UC1, 255, true);
    // This first reading only supplies the corner points. It is rebuilt below with the same points
    // and a module size of 3, because the helper has a fixed module size.
    VTRef<zxing::Result> linear = linearReading("0123", BF_CODE_128, box(10, 60, 100, 30), false);
    linear = MakeRef<zxing::Result>("0123", zxing::textBytes("0123"), zxing::textBytes("0123"),
                                    linear->getResultPoints(), BF_CODE_128, 3);
    // The component's bytes differ from its text: the bytes are taken.
    const std::string bytes = std::string("\x1d") + "99";
    VTRef<zxing::Result> part = MakeRef<zxing::Result>(
        "99", zxing::textBytes(bytes), zxing::textBytes(bytes),
        linearReading("99", BF_MICRO_PDF417, box(12, 20, 96, 30), false)->getResultPoints(), BF_MICRO_PDF417, 1);
    VTRef<VTMatrix> doubled = VTTransform::GetIdentityMatrix();
    // The linear part was read in one scale and the component in another, so the two matrices
    // differ. Joining has to apply each part's own matrix before the corners can be combined.
    VTTransform::AddScaleTimeToOperateMat(doubled.get(), 2, 2);
    KJQDecodeResultAndTransformMat best(DecodeBarcodeObject::Create(image, linear, 0), doubled);
    KJQDecodeResultAndTransformMat second(DecodeBarcodeObject::Create(image, part, 0),
                                          VTTransform::GetIdentityMatrix());
    VTRef<VTSourceImageObject> source = MakeRef<VTSourceImageObject>(image.get(), 1, 0, 100000);
    KJQ_CodeArea area(300, 300);
    area.SetVertices(box(10, 20, 100, 70).GetVertices());
    LocalizedBarcodeObject zone(source, &area, image, VTTransform::GetIdentityMatrix(), VTRef<VTMatrix>(),
                                VTRef<VTMatrix>());

    VTRef<DecodeBarcodeObject> joined = BarcodeDecodeSectionProcesser::GetCompositeResult(best, second, &zone);
    ASSERT_TRUE(joined);
    // The text is joined with a bar between the parts, the bytes without any separator.
    EXPECT_EQ("0123|99", joined->GetTextStr());
    // The literal is split after \x1d because a hexadecimal escape takes every hex digit that
    // follows: written in one piece, the two nines would become part of the escape.
    EXPECT_EQ(std::string("0123\x1d" "99"),
              std::string(reinterpret_cast<const char*>(joined->GetBytes()), joined->GetBytesLength()));
    EXPECT_EQ(BF_GS1_COMPOSITE, joined->GetFormat());
    // The linear part's module size of 3 times its scale of 2; the component's own size of 1 does
    // not enter.
    EXPECT_EQ(6, joined->GetModuleSize());
    // The component's first two corners, the linear part's last two, both
    // in source coordinates.
    const VTPoint_<int> expected[4] = {{12, 20}, {108, 20}, {220, 180}, {20, 180}};
    // The linear quad ends at (110, 90) and (10, 90), which doubles to (220, 180) and (20, 180).
    // The component is under the identity matrix, so (12, 20) and (108, 20) stay as they are.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(expected[k], joined->GetVertex(k)) << k;
}

TEST_F(CompositeReading, LinearPartsJoinTheirComponents)
{
    // How far the zone reaches: over both parts, over the linear part with a module of margin, or
    // over the linear part and a band of two modules above it, which is too low to be tried as a
    // component.
    enum ZoneKind { WHOLE_SYMBOL, LINEAR_ONLY, LINEAR_AND_TWO_MODULES };
    struct Case {
        const char* name;
        const char* options;
        std::uint64_t format;
        bool composite;
        ZoneKind zoneKind;
        bool joined;
        // The type and column count expected of the first component attempt; both are unused when
        // nothing is joined.
        int located;
        int columns;
    } const cases[] = {
        {"EAN-13", "-b 130 --mode=1 --primary=331234567890", BF_EAN_13, false, LINEAR_ONLY, true, LBF_MICRO_PDF417, 4},
        {"EAN-8", "-b 130 --mode=1 --primary=1234567", BF_EAN_8, false, LINEAR_ONLY, true, LBF_MICRO_PDF417, 3},
        {"UPC-A", "-b 135 --mode=2 --primary=12345678901", BF_UPC_A, false, LINEAR_ONLY, true, LBF_MICRO_PDF417, 4},
        {"UPC-E", "-b 136 --mode=1 --primary=0654321", BF_UPC_E, false, LINEAR_ONLY, true, LBF_MICRO_PDF417, 2},
        {"GS1-128 with CC-A", "-b 131 --mode=1 --primary=[01]12345678901231", BF_CODE_128, true, WHOLE_SYMBOL, true,
         LBF_MICRO_PDF417, 4},
        {"GS1-128 with CC-C", "-b 131 --mode=3 --primary=[01]12345678901231", BF_CODE_128, true, WHOLE_SYMBOL, true,
         LBF_PDF417, 4},
        {"DataBar Limited", "-b 133 --mode=1 --primary=0123456789012", BF_GS1_DATABAR_LIMITED, true, WHOLE_SYMBOL,
         true, LBF_MICRO_PDF417, 3},
        // Drawn shorter than 33 modules, the linear part reads as Truncated.
        {"DataBar Truncated", "-b 132 --mode=1 --primary=0123456789012", BF_GS1_DATABAR_TRUNCATED, true,
         WHOLE_SYMBOL, true, LBF_MICRO_PDF417, 4},
        {"DataBar Stacked Omnidirectional", "-b 138 --mode=1 --primary=0123456789012",
         BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL, true, WHOLE_SYMBOL, true, LBF_MICRO_PDF417, 2},
        {"DataBar without composite flag in its own zone", "-b 132 --mode=1 --primary=0123456789012",
         BF_GS1_DATABAR_OMNIDIRECTIONAL, false, LINEAR_ONLY, false, 0, 0},
        {"a band of two modules", "-b 131 --mode=1 --primary=[01]12345678901231", BF_CODE_128, true,
         LINEAR_AND_TWO_MODULES, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompositePage symbol = compositePage(c.options);
        ASSERT_TRUE(startOn(symbol));
        // Attempts recorded earlier must not count, since the refused cases require that no
        // component area was tried during this run.
        driver.areasTried.clear();
        cv::Rect where = symbol.component | symbol.linear;
        if (c.zoneKind == LINEAR_ONLY)
            where = grown(symbol.linear, kModule, kModule, kModule);
        else if (c.zoneKind == LINEAR_AND_TWO_MODULES)
            where = grown(symbol.linear, 0, 2 * kModule, 0);
        // The linear reading one module inside the bars' ends; the
        // component's over the area it is asked for.
        const VT_Quad linear = quadOf(grown(symbol.linear, 0, -kModule, -kModule));
        driver.scripted = {linearReading("LINEAR", c.format, linear, c.composite),
                           linearReading("99", c.located == LBF_PDF417 ? BF_PDF417 : BF_MICRO_PDF417, linear, false)};
        // One anchor belongs to each scripted reading. The linear one is tied to the zone's upper
        // left corner; (-1, -1) leaves the component's reading on whatever area the section asks
        // for, so the joined corners reveal which area that was.
        driver.scriptedAnchors = {VTPoint_<int>(where.x, where.y), VTPoint_<int>(-1, -1)};
        VTRef<SectionResultUnitBase> unit;
        ASSERT_EQ(EC_OK, execute(zoneOn(where), unit));
        const DecodeBarcodeObject* result = decodedOnly(unit);
        ASSERT_NE(nullptr, result);
        const std::vector<ReadingDriver::AreaTried> attempts = componentAttempts();
        if (!c.joined) {
            EXPECT_EQ("LINEAR", result->GetTextStr());
            EXPECT_EQ(c.format, result->GetFormat());
            // A component reading was waiting in the driver, so an unjoined result could also come
            // from a failed attempt. The empty list shows that none was made.
            EXPECT_TRUE(attempts.empty());
            continue;
        }
        EXPECT_EQ("LINEAR|99", result->GetTextStr());
        EXPECT_EQ("LINEAR99", std::string(reinterpret_cast<const char*>(result->GetBytes()), result->GetBytesLength()));
        EXPECT_EQ(BF_GS1_COMPOSITE, result->GetFormat());
        ASSERT_FALSE(attempts.empty());
        // The first attempt must already have the right type and columns; a later one that happens
        // to fit is not enough.
        EXPECT_EQ(c.located, attempts.front().located);
        EXPECT_EQ(c.columns, attempts.front().columns);
        // From the component's upper corners down to the linear part's lower
        // ones.
        EXPECT_NEAR(symbol.component.y, result->GetVertex(0).y, 2 * kModule);
        EXPECT_NEAR(symbol.component.y, result->GetVertex(1).y, 2 * kModule);
        // The lower corners are the linear reading's own and are compared exactly, while the upper
        // ones depend on the located component and may be off by two modules, or 4 pixels.
        EXPECT_EQ(linear.GetVertex(2), result->GetVertex(2));
        EXPECT_EQ(linear.GetVertex(3), result->GetVertex(3));
    }
}

// Nor does a Micro PDF417 read on its own as a composite's component when
// no DataBar lies beside it (its linear part here is a GS1-128 symbol).
TEST_F(CompositeReading, TasksWithoutCompositesFastScanZonesAndLoneComponentsTryNothing)
{
    const CompositePage symbol = compositePage("-b 131 --mode=1 --primary=[01]12345678901231");
    ASSERT_TRUE(startOn(symbol));
    VTRef<VTMatrix> decodedIn = MakeRef<VTMatrix>(symbol.page);
    // Makes a finished linear result as the section would hold it before looking for a component.
    // The composite flag is set, so a refusal further down cannot come from a missing flag.
    const auto best = [&](std::uint64_t format) {
        return MakeRef<KJQDecodeResultAndTransformMat>(
            DecodeBarcodeObject::Create(decodedIn, linearReading("LINEAR", format, quadOf(symbol.linear), true), 0),
            VTTransform::GetIdentityMatrix());
    };
    // The road itself reads this symbol.
    driver.scripted = {linearReading("99", BF_MICRO_PDF417, quadOf(symbol.component), false)};
    VTRef<KJQDecodeResultAndTransformMat> candidate = best(BF_CODE_128);
    VTRef<LocalizedBarcodeObject> whole = zoneOn(symbol.component | symbol.linear);
    // The counterproof for the cases below: symbol, zone and scripted reading do lead to a joined
    // result, so each later refusal comes from the one condition that was changed.
    ASSERT_TRUE(section().ReadCompositeBarcode(candidate, whole.get()));

    KJQ_BarcodeReaderTaskSetting setting;
    std::string error;
    Json::Value json;
    std::istringstream(R"({"BarcodeFormatIds": ["BF_CODE_128", "BF_MICRO_PDF417"]})") >> json;
    setting.ReadJson(json, error);
    // Confirms that the names were parsed to exactly these two formats. If the composite format
    // were still enabled, the first case would test nothing.
    ASSERT_EQ(BF_CODE_128 | BF_MICRO_PDF417, setting.GetBarcodeFormatIds()) << error;
    VTRef<VTSectionProcessorBase> plain = CreateBarcodeDecodeSectionProcessor(&setting, tree.get(), nullptr, stop);
    // A zone of its own, since changing the location mode on the shared one would alter the other
    // cases too.
    VTRef<LocalizedBarcodeObject> fastScan = zoneOn(symbol.component | symbol.linear);
    fastScan->locationMode = LM_ONED_FAST_SCAN;
    struct Case {
        const char* name;
        BarcodeDecodeSectionProcesser* section;
        LocalizedBarcodeObject* zone;
        std::uint64_t format;
    } const cases[] = {
        {"a task without composites", dynamic_cast<BarcodeDecodeSectionProcesser*>(plain.get()), whole.get(),
         BF_CODE_128},
        {"a fast-scan zone", &section(), fastScan.get(), BF_CODE_128},
        {"a lone component beside no DataBar", &section(), whole.get(), BF_MICRO_PDF417},
    };
    for (const Case& c : cases) {
        driver.areasTried.clear();
        // The reading is supplied again for each case and would succeed if asked for. An empty
        // list of areas therefore means the section turned back before trying, not that a try
        // failed.
        driver.scripted = {linearReading("99", BF_MICRO_PDF417, quadOf(symbol.component), false)};
        // A fresh candidate for each case, because the call takes it by name and an earlier one
        // may have changed it.
        candidate = best(c.format);
        EXPECT_FALSE(c.section->ReadCompositeBarcode(candidate, c.zone)) << c.name;
        EXPECT_TRUE(driver.areasTried.empty()) << c.name;
    }
}

TEST_F(CompositeReading, TwoTrackPharmacodesReadFromWidenedCopies)
{
    const CompositePage symbol = zintPage("-b 53", "12345", 4, cv::Point(200, 100));
    ASSERT_TRUE(startOn(symbol));
    // For ink at (200, 100) of 100 by 80, the zone below becomes (220, 140) of 60 by 40: the
    // middle three fifths of the lower half. It is too small on three sides, which is what
    // widening has to make up for.
    const cv::Rect ink = cv::boundingRect(symbol.binary);
    // The lower track's half of the symbol, as a postal zone.
    const cv::Rect half(ink.x + ink.width / 5, ink.y + ink.height / 2, ink.width * 3 / 5, ink.height / 2);
    VTRef<LocalizedBarcodeObject> zone = zoneOn(half);
    zone->formatContainer.locatedType = LBF_POSTALCODE;
    VTPoint_<int> before[4];
    zone->GetVertices(before, 4);

    driver.modules = 0;  // nothing reads
    driver.areasTried.clear();
    // With every attempt failing, the zone must come back with its own corners, as later steps
    // would otherwise work on a widened area.
    EXPECT_FALSE(section().ReadTwoTrackPharmacode(zone.get()));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(before[k], zone->GetVertex(k)) << k;

    // Edge 0 first, then edge 2: 1.1 x edge 1 across, half of edge 0 along.
    // A copy that reads gives its own area as the result's quad.
    const int across = static_cast<int>(1.1f * zone->GetEdge(1).GetRealLength());
    const int along = static_cast<int>(0.5f * zone->GetEdge(0).GetRealLength());
    // With ink of 100 by 80 at (200, 100), edges of 59 and 39 give 29 along and 42 across.
    // Widening over edge 0 reaches x 191 to 308 and y 98 to 179, which holds the whole symbol;
    // over edge 2 it reaches y 140 to 221 and misses the upper track.
    struct Case {
        const char* name;
        int failuresBefore;  // the zone's own attempt, then the copies'
        cv::Rect widened;
        bool coversSymbol;
    } const cases[] = {
        {"edge 0", 1, cv::Rect(half.x - along, half.y - across, half.width + 2 * along, half.height + across), true},
        {"edge 2", 2, cv::Rect(half.x - along, half.y, half.width + 2 * along, half.height + across), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Null entries are attempts that read nothing. For edge 2 the zone's own attempt and the
        // edge 0 copy fail first, and the third attempt gets the reading.
        driver.scripted.assign(static_cast<std::size_t>(c.failuresBefore), VTRef<zxing::Result>());
        driver.scripted.push_back(linearReading("12345", BF_PHARMACODE_TWO_TRACK, quadOf(ink), false));
        // The anchors must match the readings in number. (-1, -1) makes the result take the area
        // that was read, so the corners below show which copy succeeded, not the quad given to the
        // reading.
        driver.scriptedAnchors.assign(driver.scripted.size(), VTPoint_<int>(-1, -1));
        VTRef<SectionResultUnitBase> unit;
        ASSERT_EQ(EC_OK, execute(zone, unit));
        const DecodeBarcodeObject* result = decodedOnly(unit);
        ASSERT_NE(nullptr, result);
        EXPECT_EQ("12345", result->GetTextStr());
        EXPECT_EQ(BF_PHARMACODE_TWO_TRACK, result->GetFormat());
        // One pixel of tolerance takes up the fraction lost when the lengths are cut to int.
        EXPECT_NEAR(c.widened.x, result->GetVertex(0).x, 1);
        EXPECT_NEAR(c.widened.y, result->GetVertex(0).y, 1);
        EXPECT_NEAR(c.widened.x + c.widened.width - 1, result->GetVertex(2).x, 1);
        EXPECT_NEAR(c.widened.y + c.widened.height - 1, result->GetVertex(2).y, 1);
        VTPoint_<int> corners[4];
        result->GetVertices(corners, 4);
        // A share of 1 means that no pixel of the symbol's box is left out. For edge 2 the
        // expectation is the opposite, which proves that the two copies differ.
        EXPECT_EQ(c.coversSymbol, overlap(corners, ink, symbol.binary.size()).covered >= 1.0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(before[k], zone->GetVertex(k)) << k;
        // The next case needs a bed without cached results. The zone is made anew after start()
        // because it is built from the bed's source and binary, and its located type has to be set
        // again.
        dropCache();
        ASSERT_TRUE(start());
        zone = zoneOn(half);
        zone->formatContainer.locatedType = LBF_POSTALCODE;
    }
}

}  // namespace
