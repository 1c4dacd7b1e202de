/*
 * Checks the MaxiCode locator on generated pages, on drawn rings and on hand-written run lengths.
 * The page tests let the contour analysis find candidate blocks, while the ring tests put blocks
 * into its set directly and so control centre, radius and evidence. Either way the set must be
 * filled before the locator is asked for its areas, and units with decoded results can hide parts
 * of the page. In the binary images 255 is dark and 0 is light.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "api/KJQModuleLoader.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "scanlocators/KJQMaxiCodeLocator.h"
#include "testsupport/SymbolPage.h"
#include "twod/common/Result.h"
#include "twod/common/ResultPoint.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// Both generated symbols use this size, because cv::min needs images of equal dimensions; the
// decoded units are built with it too.
constexpr int kPageWidth = 900;
constexpr int kPageHeight = 640;

// A MaxiCode turned about the page centre with a QR code in the top-left
// corner, both drawn by the Debian generators.
struct MaxiCodePage {
    symboltools::SymbolPage maxi;
    // Stays empty if either generator fails, so tests assert on it before they use the other
    // fields.
    cv::Mat page;
    cv::Point2f centre;
    // Width of one symbol column in page pixels, taken from the length of the top edge so that it
    // holds at any turn. The tests scale their tolerances by it.
    float module = 0.0f;
};

MaxiCodePage MakePage(double degrees)
{
    MaxiCodePage out;
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.options = "-b 57";
    request.data = "MAXICODE BESIDE A QR 0123456789";
    request.moduleSize = 2;
    request.pageWidth = kPageWidth;
    request.pageHeight = kPageHeight;
    // This first, upright page only serves to measure the ink box; the page that is used is drawn
    // again below with the turned corners as targets.
    const symboltools::SymbolPage plain = symboltools::makeSymbolPage(request);
    if (plain.page.empty())
        return out;
    const float w = static_cast<float>(plain.inkSize.width), h = static_cast<float>(plain.inkSize.height);
    // At (540, 320) the symbol leaves the top-left corner to the QR code.
    const cv::Point2f centre(kPageWidth * 0.6f, kPageHeight / 2.0f);
    request.left = static_cast<int>(centre.x - w / 2);
    request.top = static_cast<int>(centre.y - h / 2);
    // Corners relative to the centre, clockwise from the top left. As y grows downwards, positive
    // degrees turn clockwise: at 90 degrees the top-right corner (w/2, -h/2) goes to (h/2, w/2),
    // the lower right.
    const cv::Point2f box[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    const double a = degrees * M_PI / 180.0;
    for (int i = 0; i < 4; ++i)
        request.targets[i] = centre + cv::Point2f(static_cast<float>(box[i].x * std::cos(a) - box[i].y * std::sin(a)),
                                                  static_cast<float>(box[i].x * std::sin(a) + box[i].y * std::cos(a)));
    request.distort = true;
    out.maxi = symboltools::makeSymbolPage(request);

    symboltools::SymbolPageRequest qr;
    qr.tool = "qrencode";
    qr.data = "A QR CODE NEXT TO IT";
    qr.moduleSize = 5;
    qr.pageWidth = kPageWidth;
    qr.pageHeight = kPageHeight;
    qr.left = 30;
    qr.top = 30;
    const symboltools::SymbolPage qrPage = symboltools::makeSymbolPage(qr);
    if (out.maxi.page.empty() || qrPage.page.empty())
        return out;
    // The darker pixel of the two pages wins, so the ink of both symbols survives on the light
    // background.
    out.page = cv::min(out.maxi.page, qrPage.page);
    out.centre = (out.maxi.corners[0] + out.maxi.corners[1] + out.maxi.corners[2] + out.maxi.corners[3]) * 0.25f;
    // 29 hexagon columns across the symbol's width.
    out.module = static_cast<float>(cv::norm(out.maxi.corners[1] - out.maxi.corners[0])) / 29.5f;
    return out;
}

// Builds a unit whose result points form an upright square, clockwise from the top left. Centre
// (100, 100) with half 60 gives (40, 40), (160, 40), (160, 160) and (40, 160).
VTRef<KJQCodeAreaUnit> DecodedUnit(ALGBarcodeFormat format, const cv::Point2f& centre, float half)
{
    VTRef<KJQCodeAreaUnit> unit = MakeRef<KJQCodeAreaUnit>(kPageWidth, kPageHeight, 0);
    zxing::Result::Points points;
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i)
        points.push_back(MakeRef<zxing::ResultPoint>(centre.x + sx[i] * half, centre.y + sy[i] * half));
    unit->decodeResult = MakeRef<zxing::Result>("decoded", zxing::Result::Bytes(), zxing::Result::Bytes(), points,
                                                format, 4);
    return unit;
}

bool Inside(const KJQ_CodeArea& zone, const cv::Point2f& p)
{
    std::vector<cv::Point2f> quad;
    for (int i = 0; i < 4; ++i)
        quad.emplace_back(static_cast<float>(zone.GetVertex(i).x), static_cast<float>(zone.GetVertex(i).y));
    // A point on the outline counts as inside.
    return cv::pointPolygonTest(quad, p, false) >= 0;
}

struct Located {
    std::vector<VTRef<KJQ_CodeArea>> zones;
    // Number of blocks the contour analysis offered, which tells a page without candidates from
    // one whose candidates the locator turned down.
    int candidates = 0;
};

Located Locate(const cv::Mat& page, std::vector<VTRef<KJQCodeAreaUnit>> units)
{
    veltrosan::VTContourImg contours(MakeRef<VTMatrix>(symboltools::binarize(page)));
    // The formats are set before the contours are classified, and QR is among them so that the
    // neighbouring symbol takes part as a distractor.
    contours.SetOptionBarcodeFormat(BF_MAXICODE | BF_QR_CODE);
    contours.ClassifyContours();
    Located out;
    out.candidates = static_cast<int>(contours.GetMaxicodeConnBlockSet().size());
    KJQMaxiCodeLocator locator(&contours, units);
    out.zones = locator.GetResultAreas();
    return out;
}

}  // namespace

TEST(MaxiCodeLocator, OneZoneOnTheBullsEyeOfTurnedSymbols)
{
    for (double degrees : {0.0, 25.0}) {
        SCOPED_TRACE(degrees);
        const MaxiCodePage page = MakePage(degrees);
        ASSERT_FALSE(page.page.empty()) << "zint, qrencode or ImageMagick failed";
        const Located found = Locate(page.page, {});
        // Checked ahead of the zones so that a failure points to the contour analysis rather than
        // the locator.
        ASSERT_GT(found.candidates, 0);
        ASSERT_EQ(found.zones.size(), 1u);
        const KJQ_CodeArea& zone = *found.zones[0];
        EXPECT_EQ(zone.formatContainer.locatedType, LBF_MAXICODE);
        EXPECT_GT(zone.formatContainer.GetFormatScore(LBF_MAXICODE), 60);
        // The size is a radius: half of the seven columns is 3.5, and the tolerance below admits
        // 2.3 to 4.7 columns.
        const MaxiCodeInfo& maxi = zone.maxiCodeInfo;
        EXPECT_LE(cv::norm(cv::Point2f(static_cast<float>(maxi.point1.x), static_cast<float>(maxi.point1.y)) -
                           page.centre),
                  page.module);
        EXPECT_TRUE(Inside(zone, page.centre));
        // The bull's-eye spans about seven of the symbol's 29.5 columns.
        EXPECT_NEAR(maxi.size, 3.5f * page.module, 1.2f * page.module);
        EXPECT_NEAR(zone.moduleSize, maxi.size / 5.5f, 1e-3f);
        for (int i = 0; i < 4; ++i) {
            std::vector<cv::Point2f> symbol(page.maxi.corners, page.maxi.corners + 4);
            const cv::Point2f v(static_cast<float>(zone.GetVertex(i).x), static_cast<float>(zone.GetVertex(i).y));
            EXPECT_GE(cv::pointPolygonTest(symbol, v, false), 0) << "vertex " << i << " leaves the symbol";
        }
    }
}

TEST(MaxiCodeLocator, BlocksInsideDecodedCodesAreSkippedButNotInsidePatchCodes)
{
    const MaxiCodePage page = MakePage(0.0);
    ASSERT_FALSE(page.page.empty());
    // The square is eight columns wide, enough to cover the bull's-eye of about seven.
    const float half = 4.0f * page.module;
    // The same square is used twice and only the format differs, so the two results show that the
    // format decides whether a block is hidden.
    EXPECT_TRUE(Locate(page.page, {DecodedUnit(BF_QR_CODE, page.centre, half)}).zones.empty());
    EXPECT_EQ(Locate(page.page, {DecodedUnit(BF_PATCHCODE, page.centre, half)}).zones.size(), 1u);
    // A decoded code elsewhere on the page hides nothing.
    EXPECT_EQ(Locate(page.page, {DecodedUnit(BF_QR_CODE, {100.0f, 100.0f}, 60.0f)}).zones.size(), 1u);
    // A unit that holds no result is no region.
    std::vector<VTRef<KJQCodeAreaUnit>> empty{MakeRef<KJQCodeAreaUnit>(kPageWidth, kPageHeight, 0)};
    EXPECT_EQ(Locate(page.page, empty).zones.size(), 1u);
}

namespace {

// Concentric rings around (cx, cy): a light centre of radius core, then
// alternating dark and light rings of width ring; scaleLeft widens every
// ring left of or above the centre (only left of it with leftOnly).
VTRef<VTMatrix> Rings(int cx, int cy, int core, int ring, float scaleLeft, bool leftOnly = false)
{
    cv::Mat bin(200, 200, CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < bin.rows; ++y)
        for (int x = 0; x < bin.cols; ++x) {
            // Dividing the distance makes a pixel count as nearer, which pushes every ring edge
            // out by scaleLeft. A pixel both left of and above the centre is divided just once.
            float d = static_cast<float>(std::hypot(x - cx, y - cy));
            if (x < cx || (y < cy && !leftOnly))
                d /= scaleLeft;
            // With core and ring both 6, distances below 6 are band 0, 6 to 12 band 1 and 30 to 36
            // band 5. Odd bands are dark, so the outermost dark ring ends at 36, the radius the
            // tests give their blocks.
            const int band = d < core ? 0 : 1 + static_cast<int>((d - core) / ring);
            if (band >= 1 && band <= 6 && band % 2 == 1)
                bin.at<unsigned char>(y, x) = 255;
        }
    return MakeRef<VTMatrix>(bin);
}

CodeConnBlock Block(int cx, int cy, float radius, int evidence)
{
    CodeConnBlock block;
    block.center = {cx, cy};
    block.sizeEstimate = radius;
    block.extraInfo = evidence;
    // The corners stay 20 pixels from the centre whatever the radius, so a zone that took them
    // over can be told from one built from a measured radius.
    block.vertices[0] = {cx - 20, cy - 20};
    block.vertices[1] = {cx + 20, cy - 20};
    block.vertices[2] = {cx + 20, cy + 20};
    block.vertices[3] = {cx - 20, cy + 20};
    return block;
}

std::vector<VTRef<KJQ_CodeArea>> LocateBlocks(VTRef<VTMatrix> binary, const std::vector<CodeConnBlock>& blocks)
{
    veltrosan::VTContourImg contours(binary);
    // Replaces the set through the returned reference, so no contour classification is involved
    // and the locator sees exactly these blocks.
    contours.GetMaxicodeConnBlockSet() = blocks;
    std::vector<VTRef<KJQCodeAreaUnit>> units;
    KJQMaxiCodeLocator locator(&contours, units);
    return locator.GetResultAreas();
}

}  // namespace

// Evidence 3 leaves the decision to the rings, and the zone gets a measured radius and corners
// derived from it. Evidence 5 gives a score of 100 and keeps the block's own corners and radius,
// even on rings that are rejected at 3.
TEST(MaxiCodeLocator, RingSymmetryDecidesUnlessTheEvidenceIsStrong)
{
    struct Case {
        float scaleLeft;
        int evidence;
        bool zone;
        bool fullScore;
    };
    const Case cases[] = {
        {1.0f, 3, true, false},   // even rings, scored
        {2.2f, 3, false, false},  // left and upper rings twice as wide
        {2.2f, 5, true, true},    // taken on the contour analysis' word
        {1.0f, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "left scale " << c.scaleLeft << ", evidence " << c.evidence);
        const std::vector<VTRef<KJQ_CodeArea>> zones = LocateBlocks(Rings(100, 100, 6, 6, c.scaleLeft),
                                                                    {Block(100, 100, 36.0f, c.evidence)});
        // Has to stop the test on a mismatch, because zones[0] is read next.
        ASSERT_EQ(zones.size(), c.zone ? 1u : 0u);
        if (!c.zone)
            continue;
        const KJQ_CodeArea& zone = *zones[0];
        const int score = zone.formatContainer.GetFormatScore(LBF_MAXICODE);
        EXPECT_EQ(zone.maxiCodeInfo.point1, VTPoint_<int>(100, 100));
        if (c.fullScore) {
            EXPECT_EQ(score, 100);
            EXPECT_EQ(zone.GetVertex(0), VTPoint_<int>(80, 80));
            EXPECT_FLOAT_EQ(zone.maxiCodeInfo.size, 36.0f);
            EXPECT_GT(zone.maxiCodeInfo.value1, 0);
            EXPECT_GT(zone.maxiCodeInfo.value2, 0);
        } else {
            EXPECT_GT(score, 90);
            // The measured radius: centre plus five rings plus the last dark ring.
            EXPECT_NEAR(zone.maxiCodeInfo.size, 36.0f, 2.0f);
            // The corners use the radius cut to a whole number: 36.4 would give 36 and a first
            // vertex at (64, 64), not the block's (80, 80).
            const int r = static_cast<int>(zone.maxiCodeInfo.size);
            EXPECT_EQ(zone.GetVertex(0), VTPoint_<int>(100 - r, 100 - r));
            EXPECT_EQ(zone.maxiCodeInfo.value1, -1);
        }
    }
}

// Rings widened more and more left of the centre walk the score down
// through the acceptance limit (60 near a scale of 3.2): a block makes a
// zone exactly when its score exceeds 60.
TEST(MaxiCodeLocator, ScoresAboveSixtyMakeZones)
{
    // Both scores must turn up in the sweep; otherwise the checks in the loop would also pass with
    // a limit slightly off 60.
    bool seen[2] = {false, false};  // scores 60 and 61
    for (int step = 0; step <= 300; ++step) {
        // Runs from 1.00 to 4.00 and is computed from the step, so rounding errors do not add up.
        // Above about 2.78 the outermost ring crosses the left border, as 36 times the scale
        // exceeds the 100 pixels available there.
        const float scale = 1.0f + 0.01f * static_cast<float>(step);
        SCOPED_TRACE(scale);
        VTRef<VTMatrix> rings = Rings(100, 100, 6, 6, scale, true);
        CodeConnBlock block = Block(100, 100, 36.0f, 3);
        veltrosan::VTContourImg contours(rings);
        std::vector<VTRef<KJQCodeAreaUnit>> units;
        KJQMaxiCodeLocator scorer(&contours, units);
        // A separate variable is passed as the radius, so the block handed to LocateBlocks still
        // carries its estimate of 36 whatever the call does with its argument.
        float radius = block.sizeEstimate;
        const int score = scorer.CalMaxiCodeScore(block, radius);
        if (score == 60 || score == 61)
            seen[score - 60] = true;
        const std::vector<VTRef<KJQ_CodeArea>> zones = LocateBlocks(rings, {block});
        // A score of 60 must give no zone and 61 exactly one.
        ASSERT_EQ(zones.size(), score > 60 ? 1u : 0u) << score;
        if (!zones.empty()) {
            EXPECT_EQ(zones[0]->formatContainer.GetFormatScore(LBF_MAXICODE), score);
        }
    }
    EXPECT_TRUE(seen[0]) << "no ring scale scored 60";
    EXPECT_TRUE(seen[1]) << "no ring scale scored 61";
}

TEST(MaxiCodeLocator, WalksRunEncodeAndStepOverSpecks)
{
    cv::Mat bin(9, 40, CV_8UC1, cv::Scalar(0));
    // light 0-4, dark 5-9 with a light speck at 7, light 10-14, dark 15-19
    bin.colRange(5, 10).setTo(255);
    bin.colRange(15, 20).setTo(255);
    // The speck is on row 4 only, the row that the walks below follow.
    bin.at<unsigned char>(4, 7) = 0;
    veltrosan::VTContourImg contours(MakeRef<VTMatrix>(bin));
    std::vector<VTRef<KJQCodeAreaUnit>> units;
    KJQMaxiCodeLocator locator(&contours, units);
    std::vector<int> runs;
    EXPECT_EQ(locator.findHorizontalColorGrad(2, 4, runs, 2, true), 18);
    // Light runs are positive and dark ones negative. From column 2 there are 3 light pixels up to
    // column 4, then 5 dark ones with the speck counted in, 5 light and 5 dark.
    EXPECT_EQ(runs, (std::vector<int>{3, -5, 5, -5}));
    runs.clear();
    // Starting at column 0 of the same row records no run at all.
    EXPECT_EQ(locator.findHorizontalColorGrad(0, 4, runs, 2, true), 1);
    EXPECT_TRUE(runs.empty());
    // Reaching the border ends the walk with the run in progress.
    runs.clear();
    locator.findHorizontalColorGrad(30, 4, runs, 2, true);
    // Columns 30 to 39 are all light, which makes one run of 10.
    EXPECT_EQ(runs, (std::vector<int>{10}));
    // Dark runs under 0.3 of the module do not count towards the stop.
    cv::Mat thin(3, 30, CV_8UC1, cv::Scalar(0));
    thin.col(4).setTo(255);
    thin.colRange(8, 14).setTo(255);
    veltrosan::VTContourImg thinContours(MakeRef<VTMatrix>(thin));
    KJQMaxiCodeLocator thinLocator(&thinContours, units);
    runs.clear();
    thinLocator.findHorizontalColorGradEx(1, 1, runs, 1, 10.0f, true);
    // With a module of 10 the limit is 3 pixels. The dark column 4 is recorded as -1 but does not
    // end the walk; the 6 dark pixels from column 8 do, as one counted dark run was asked for.
    EXPECT_EQ(runs, (std::vector<int>{3, -1, 3, -6}));
}

TEST(MaxiCodeLocator, RingComparisons)
{
    std::vector<int> even{4, -6, 6, -6, 6, -6};
    std::vector<int> uneven{4, -2, 6, -12, 6, -6};
    std::vector<int> shortRuns{4, -6, 6};
    EXPECT_TRUE(KJQMaxiCodeLocator::isValidDis(even));
    EXPECT_FALSE(KJQMaxiCodeLocator::isValidDis(uneven));  // 12 / 2 > 3
    EXPECT_FALSE(KJQMaxiCodeLocator::isValidDis(shortRuns));
    std::vector<int> other{4, -7, 5, -6, 6, -8};
    // Differences are taken position by position without regard to sign and sum to 4 here. Both
    // lists start with 4, so the centre adds nothing.
    EXPECT_EQ(KJQMaxiCodeLocator::diffVecGrad(even, other), 1 + 1 + 0 + 0 + 2);
    // Lists of unequal length give -1, which keeps them apart from the 0 of a perfect match.
    EXPECT_EQ(KJQMaxiCodeLocator::diffVecGrad(even, shortRuns), -1);
    // One diameter: light ends dropped, halves compared from the outside in.
    std::vector<int> diameter{9, -3, 3, -3, 10, -3, 4, -5, 9};
    // The middle run of 10 has no partner, and the outermost dark pair, 3 and 5, adds nothing to
    // the sum although it differs by 2.
    EXPECT_EQ(KJQMaxiCodeLocator::diffVecGrad(diameter), 1);  // |3 - 4| + |-3 - -3|
    std::vector<int> few{9, -3, 3, -3, 3, 9};
    // Six runs are not compared either, so a negative result must not be read as a small
    // difference.
    EXPECT_EQ(KJQMaxiCodeLocator::diffVecGrad(few), -1);
}

TEST(MaxiCodeLocator, EntryTableLocatesThroughTheLocator)
{
    KJQModuleLoader::m_Instance.Init();
    VTRef<VTMatrix> rings = Rings(100, 100, 6, 6, 1.0f);
    veltrosan::VTContourImg contours(rings);
    // Evidence 5 makes the zone independent of the ring score, so this test is about the entry
    // reaching the locator and filling the caller's list.
    contours.GetMaxicodeConnBlockSet() = {Block(100, 100, 36.0f, 5)};
    std::vector<VTRef<KJQ_CodeArea>> zones;
    std::vector<VTRef<KJQCodeAreaUnit>> units;
    KJQModuleLoader::m_Instance.KJQ_GetMaxicodeAreasByConnectBlock(
        zones, &contours, units);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0]->formatContainer.locatedType, LBF_MAXICODE);
}
