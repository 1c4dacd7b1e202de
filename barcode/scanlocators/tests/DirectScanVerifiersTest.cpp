/*
 * Draws QR, Aztec and MaxiCode symbols with zint, binarises each page and checks the zone a
 * direct-scan locator builds from one crossing of a finder or bull's-eye. The truth comes from the
 * drawn symbol's corners, which At turns into module coordinates for choosing scan rows, covers
 * and expected points. FinderRuns and EqualRunWindow play the row scanner's part by measuring runs
 * in the binary image. A Scan owns the image its locator points to, so it is declared before the
 * locator. The QR and Aztec locators refuse a zone they have already reported, so each case
 * expecting one starts with a fresh locator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTContourImg.h"
#include "localization/KJQQRLocatorBase.h"
#include "scanlocators/KJQAztecDirectScanLocator.h"
#include "scanlocators/KJQMaxicodeDirectScanLocator.h"
#include "scanlocators/KJQQRDirectScanLocator.h"
#include "testsupport/ShellTools.h"
#include "testsupport/SymbolPage.h"
#include "testsupport/TurnedSymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

constexpr int kPage = 440;

// A zint symbol of ppm pixels per module turned about its centre.
symboltools::SymbolPage TurnedSymbol(const std::string& options, const std::string& data, int ppm, double degrees)
{
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.options = options;
    request.data = data;
    request.moduleSize = ppm;
    request.pageWidth = kPage;
    request.pageHeight = kPage;
    // This first page is drawn only to learn the ink size, which the second needs to centre the
    // symbol. With 168 pixels of ink (21 modules of 8) the left margin becomes (440 - 168) / 2 =
    // 136. An empty page means the drawing failed; it is handed back so that the calling test can
    // assert on it.
    const symboltools::SymbolPage plain = symboltools::makeSymbolPage(request);
    if (plain.page.empty())
        return plain;
    request.left = (kPage - plain.inkSize.width) / 2;
    request.top = (kPage - plain.inkSize.height) / 2;
    symboltools::turnInkBox(request, plain.inkSize.width, degrees);
    return symboltools::makeSymbolPage(request);
}

// Paints the given ImageMagick primitives white over the page.
cv::Mat Cover(const cv::Mat& page, const std::vector<std::string>& primitives)
{
    // The page goes through files because the drawing is done by the convert command. The result
    // is read into memory before the directory is removed, and a failed command gives an empty
    // Mat, which callers check with an assertion.
    const std::string dir = symboltools::makeTempDir(std::string(), "cover");
    const std::string in = dir + "/in.png", out = dir + "/out.png";
    cv::imwrite(in, page);
    std::string command = "convert " + in + " -fill white";
    // Each primitive contains spaces and commas but must reach convert as a single argument, hence
    // the quoting.
    for (const std::string& p : primitives)
        command += " -draw " + symboltools::shellQuote(p);
    bool ok = false;
    symboltools::run(command + " " + out, &ok);
    cv::Mat covered = ok ? cv::imread(out, cv::IMREAD_GRAYSCALE) : cv::Mat();
    symboltools::removeTempDir(dir);
    return covered;
}

std::string Polygon(const std::vector<cv::Point2f>& points)
{
    std::ostringstream s;
    s << "polygon";
    for (const cv::Point2f& p : points)
        s << " " << p.x << "," << p.y;
    return s.str();
}

// The point at module coordinates (u, v) of a symbol of n modules a side.
cv::Point2f At(const symboltools::SymbolPage& page, float u, float v, float n)
{
    // The corners run top-left, top-right, bottom-right, bottom-left in the symbol's own frame, so
    // interpolating between them also holds for a turned symbol. With n = 21, (3.5, 3.5) lies a
    // sixth of the way along both sides, the middle of the top-left finder.
    const cv::Point2f* c = page.corners;
    const cv::Point2f top = c[0] + (c[1] - c[0]) * (u / n), bottom = c[3] + (c[2] - c[3]) * (u / n);
    return top + (bottom - top) * (v / n);
}

// The white square of side 8 modules over the finder at module (u, v).
std::string FinderCover(const symboltools::SymbolPage& page, float u, float v, float n)
{
    // A finder is 7 modules wide, so half a module is added on each side. That hides its edge
    // pixels completely yet stays within the one-module light separator, leaving the data modules
    // beyond untouched. For u = 14 the cover runs from 13.5 to 21.5.
    return Polygon({At(page, u - 0.5f, v - 0.5f, n), At(page, u + 7.5f, v - 0.5f, n), At(page, u + 7.5f, v + 7.5f, n),
                    At(page, u - 0.5f, v + 7.5f, n)});
}

// Both ends are inclusive pixel columns. The -1 defaults mean that no span was measured, which
// callers detect by testing from.
struct Span {
    int from = -1, to = -1;
};

// The five runs 1:1:3:1:1 (dark first) on row whose middle run holds x.
Span FinderRuns(const cv::Mat& bin, int row, int x)
{
    // Starts in the middle run and steps over two more runs on each side. The 1:1:3:1:1 ratio
    // itself is not checked, and at the image border the walk stops early with fewer runs. For an
    // upright finder at 8 pixels per module the runs are 8, 8, 24, 8 and 8, a span of 56 pixels.
    const unsigned char* p = bin.ptr<unsigned char>(row);
    auto runStart = [&](int at) {
        while (at > 0 && p[at - 1] == p[at])
            --at;
        return at;
    };
    auto runEnd = [&](int at) {
        while (at + 1 < bin.cols && p[at + 1] == p[at])
            ++at;
        return at;
    };
    // Ink is 255 in the binary image, so a column on a light pixel cannot be in the finder's core
    // and gives the empty span.
    if (p[x] != 255)
        return {};
    Span s;
    int left = runStart(x);
    for (int k = 0; k < 2 && left > 0; ++k)
        left = runStart(left - 1);
    int right = runEnd(x);
    for (int k = 0; k < 2 && right + 1 < bin.cols; ++k)
        right = runEnd(right + 1);
    s.from = left;
    s.to = right;
    return s;
}

bool Contains(const KJQ_CodeArea& zone, const cv::Point2f& p, float tolerance)
{
    std::vector<cv::Point2f> quad;
    for (int i = 0; i < 4; ++i)
        quad.emplace_back(static_cast<float>(zone.GetVertex(i).x), static_cast<float>(zone.GetVertex(i).y));
    // With its last argument true, pointPolygonTest returns a signed distance that is negative
    // outside the polygon. Comparing with -tolerance therefore admits points up to that many
    // pixels outside, and a tolerance of 0 demands a point inside or on the edge.
    return cv::pointPolygonTest(quad, p, true) >= -tolerance;
}

float NearestVertex(const KJQ_CodeArea& zone, const cv::Point2f& p)
{
    // The start value exceeds any distance possible on these pages, so the first vertex always
    // replaces it.
    float best = 1e9f;
    for (int i = 0; i < 4; ++i)
        best = std::min(best, static_cast<float>(cv::norm(
                                  cv::Point2f(static_cast<float>(zone.GetVertex(i).x),
                                              static_cast<float>(zone.GetVertex(i).y)) -
                                  p)));
    return best;
}

struct Scan {
    // The image is built from bin, and members are initialised in the order of their declaration,
    // so bin has to stay declared ahead of image.
    explicit Scan(const cv::Mat& page) : bin(symboltools::binarize(page)), image(MakeRef<VTMatrix>(bin)) {}
    cv::Mat bin;
    VTContourImg image;
};

// Version 1: a zone built from one finder spans three finder widths, which
// is the whole symbol only there.
constexpr float kQrModules = 21.0f;
// The version is fixed so that zint cannot pick a larger symbol for the data, which would make
// kQrModules wrong for every point computed with it.
const char kQrOptions[] = "-b 58 --vers=1";
const char kQrData[] = "DIRECT SCAN 01";

}  // namespace

// Scans through the top-left finder at three angles while zero, one or two of the other finders
// are hidden. That finder stays uncovered throughout, since the span is measured on it.
TEST(QRDirectScanLocator, ZoneFromARowThroughAFinder)
{
    const int ppm = 8;
    for (const double degrees : {0.0, 15.0, 30.0}) {
        SCOPED_TRACE(degrees);
        const symboltools::SymbolPage symbol = TurnedSymbol(kQrOptions, kQrData, ppm, degrees);
        ASSERT_FALSE(symbol.page.empty()) << "zint or ImageMagick failed";
        const cv::Point2f corners[4] = {symbol.corners[0], symbol.corners[1], symbol.corners[2], symbol.corners[3]};
        // No cover, the top-right finder covered, both other finders covered.
        const std::vector<std::vector<std::string>> covers = {
            {},
            {FinderCover(symbol, kQrModules - 7, 0, kQrModules)},
            {FinderCover(symbol, kQrModules - 7, 0, kQrModules), FinderCover(symbol, 0, kQrModules - 7, kQrModules)}};
        for (size_t k = 0; k < covers.size(); ++k) {
            SCOPED_TRACE("covered finders: " + std::to_string(k));
            const cv::Mat page = covers[k].empty() ? symbol.page : Cover(symbol.page, covers[k]);
            ASSERT_FALSE(page.empty());
            Scan scan(page);
            KJQQRDirectScanLocator locator(&scan.image);
            const cv::Point2f centre = At(symbol, 3.5f, 3.5f, kQrModules);
            const int row = static_cast<int>(std::lround(centre.y));
            const Span span = FinderRuns(scan.bin, row, static_cast<int>(std::lround(centre.x)));
            // Stops here if the middle of the finder was not ink, because the locator would
            // otherwise be given columns of -1.
            ASSERT_GE(span.from, 0);
            ASSERT_TRUE(locator.StrengthenVerificationOfCodeCharacterOfQRCode(row, span.from, span.to));
            ASSERT_TRUE(locator.initCodeArea);
            const KJQ_CodeArea& zone = *locator.initCodeArea;
            EXPECT_EQ(zone.locationMode, 16);
            for (const cv::Point2f& c : corners) {
                EXPECT_TRUE(Contains(zone, c, 2.0f * ppm)) << c;
                // With all three finders visible, the zone's vertices must sit within two modules
                // (16 pixels) of the true corners. Once finders are hidden, the zone is only
                // required to hold the corners, with the same tolerance.
                if (k == 0) {
                    EXPECT_LE(NearestVertex(zone, c), 2.0f * ppm) << c;
                }
            }
            // The same finder again repeats a reported zone.
            EXPECT_FALSE(locator.StrengthenVerificationOfCodeCharacterOfQRCode(row, span.from, span.to));
        }
    }
}

// The finder's core fills modules 2 to 4 from its top and the light ring lies at 1 and 5. Rows at
// 2.5 and 4.5 are near the core's upper and lower edges and must pass, while 1.5 and 5.5 fall in
// the ring and must fail, although the span handed over is equally wide.
TEST(QRDirectScanLocator, VerticalCrossingMustReachAboveAndBelowTheRow)
{
    const int ppm = 8;
    const symboltools::SymbolPage symbol = TurnedSymbol(kQrOptions, kQrData, ppm, 0.0);
    ASSERT_FALSE(symbol.page.empty());
    // Rows by module from the finder's top; the span is the finder's width.
    struct Case {
        float moduleRow;
        bool accepted;
    };
    for (const Case& c : {Case{2.5f, true}, Case{4.5f, true}, Case{1.5f, false}, Case{5.5f, false}}) {
        SCOPED_TRACE(c.moduleRow);
        Scan scan(symbol.page);
        KJQQRDirectScanLocator locator(&scan.image);
        const cv::Point2f left = At(symbol, 0.0f, c.moduleRow, kQrModules);
        const cv::Point2f right = At(symbol, 7.0f, c.moduleRow, kQrModules);
        // The span is computed from the corners instead of measured, because on the two light rows
        // FinderRuns would return an empty one. Module 7 is the first column past the finder, so 1
        // is subtracted to get an inclusive end: 56 pixels at 8 per module.
        EXPECT_EQ(locator.StrengthenVerificationOfCodeCharacterOfQRCode(static_cast<int>(left.y),
                                                                        static_cast<int>(left.x),
                                                                        static_cast<int>(right.x) - 1),
                  c.accepted);
    }
}

TEST(QRDirectScanLocator, RestrictedRectanglesHideFinders)
{
    // Version 2 leaves 11 modules between the finders; the search beyond a
    // side starts 0.8 finder widths (5.6 modules) out.
    const int ppm = 8;
    const float n = 25.0f;
    const symboltools::SymbolPage symbol = TurnedSymbol("-b 58 --vers=2", kQrData, ppm, 0.0);
    ASSERT_FALSE(symbol.page.empty());
    Scan scan(symbol.page);
    KJQQRDirectScanLocator locator(&scan.image);
    std::vector<std::vector<int>> restricted;
    // The locator is given the list's address once and the loop below adds to the list afterwards,
    // so restricted must stay the same object for as long as the locator is used.
    locator.SetRestrictedAreas(&restricted);
    // Builds the top-left finder's pattern, from which the search for the others starts. An ASSERT
    // inside this lambda leaves only the lambda, so the caller checks the number of patterns again
    // before going on.
    auto firstPattern = [&](KJQQRLocatorBase& assembler, std::vector<AssemblingQRPatternInfo>& patterns) {
        const cv::Point2f centre = At(symbol, 3.5f, 3.5f, n);
        const int row = static_cast<int>(std::lround(centre.y));
        const Span span = FinderRuns(scan.bin, row, static_cast<int>(std::lround(centre.x)));
        VTPoint_<int> hor[2] = {{span.from, row}, {span.to, row}};
        VTPoint_<int> ver[2];
        // The probe runs one finder width up and down from the row. As the row passes through the
        // finder's middle, that is 56 pixels where 28 would reach its edge, so the whole vertical
        // crossing fits.
        const int mid = (span.from + span.to) / 2, w = span.to - span.from + 1;
        ASSERT_TRUE(locator.FindProbeLineSatisifyQROrAztecPatternRatioIntervalPts(
            VT_LineSegmentEnhanced(VTPoint_<int>(mid, row - w), VTPoint_<int>(mid, row + w)), ver, false, w, nullptr,
            false, nullptr));
        locator.AdjustQROrAztecPatternHorVerInitScanLine(hor, ver);
        ASSERT_TRUE(locator.GenerateSingleQROrAztecPattern(hor, ver, &assembler, &patterns));
    };
    // A rectangle between the search's start and the next finder, over the
    // rest of the symbol's width or height; the list grows while the
    // locator holds it.
    const cv::Point2f beyondRight = At(symbol, 14.0f, 0.0f, n);
    const cv::Point2f beyondBottom = At(symbol, 0.0f, 14.0f, n);
    const cv::Point2f far = At(symbol, n, n, n);
    // Each rectangle is first row, last row, first column, last column. The first hides the
    // top-right finder, the second the bottom-left one; both begin at module 14, past the search's
    // start at 7 + 5.6 = 12.6 and before the next finder at 18.
    const std::vector<std::vector<int>> rectangles = {
        {static_cast<int>(beyondRight.y) - 10, static_cast<int>(beyondBottom.y) - 8,
         static_cast<int>(beyondRight.x), static_cast<int>(far.x) + 10},
        {static_cast<int>(beyondBottom.y), static_cast<int>(far.y) + 10, static_cast<int>(beyondBottom.x) - 10,
         static_cast<int>(beyondRight.x) - 8}};
    // The expected result equals the number of hidden finders: 0 when both neighbours can be
    // found, 2 when neither can.
    const int expected[3] = {0, 1, 2};
    for (size_t hidden = 0; hidden <= rectangles.size(); ++hidden) {
        SCOPED_TRACE("hidden finders: " + std::to_string(hidden));
        if (hidden > 0)
            restricted.push_back(rectangles[hidden - 1]);
        KJQQRLocatorBase assembler(&scan.image);
        std::vector<AssemblingQRPatternInfo> patterns;
        firstPattern(assembler, patterns);
        ASSERT_EQ(patterns.size(), 1u);
        QRCodeThreePatternsIndex index;
        EXPECT_EQ(locator.FindOtherQRPatternsNearBy(assembler, patterns, index), expected[hidden]);
        // Entry 0 is the finder the search started from, so only the patterns added by the search
        // are tested against the rectangles.
        for (size_t p = 1; p < patterns.size(); ++p) {
            const cv::Point2f c(static_cast<float>(patterns[p].centre.x), static_cast<float>(patterns[p].centre.y));
            for (const std::vector<int>& r : restricted)
                EXPECT_FALSE(c.y >= r[0] && c.y <= r[1] && c.x >= r[2] && c.x <= r[3]) << c;
        }
    }
}

namespace {

// Runs of the row from the light run that holds column x on, in a ring of
// eight with s = 0, as the row scanner hands them over.
struct Window {
    int runs[8] = {};
    int from = 0;
    int to = 0;  // last pixel of the seventh run
    // Runs beyond the seventh are looked for by ExtendToFindEqualRatio; n holds its result and
    // enters the module average as additional runs.
    std::vector<int> extra;
    int n = 0;
    float module = 0.0f;
};

bool EqualRunWindow(const cv::Mat& bin, int row, int x, Window& w)
{
    const unsigned char* p = bin.ptr<unsigned char>(row);
    while (x > 0 && p[x - 1] == p[x])
        --x;
    // The window has to begin with a light run, so a column on ink is refused.
    if (p[x] != 0)
        return false;
    w.from = x;
    int at = x;
    for (int k = 0; k < 8; ++k) {
        int end = at;
        while (end + 1 < bin.cols && p[end + 1] == p[at])
            ++end;
        w.runs[k] = end - at + 1;
        at = end + 1;
    }
    w.to = w.from + w.runs[0] + w.runs[1] + w.runs[2] + w.runs[3] + w.runs[4] + w.runs[5] + w.runs[6] - 1;
    int widest = 0;
    for (int k = 0; k < 5; ++k)
        widest = std::max(widest, w.runs[k]);
    // The tolerance follows the widest of the first five runs: 2 pixels up to a width of 5, then a
    // quarter of the width but at least 3. A width of 6 gives 3 and a width of 16 gives 4.
    const int t = widest <= 5 ? 2 : std::max(3, widest / 4);
    int end = w.to;
    float deviation = 0.0f;
    const VTMatrix m(bin);
    w.n = KJQDirectScanLocatorBase::ExtendToFindEqualRatio(&m, w.extra, row, end, widest, t + 1, deviation);
    // The average covers the seven runs plus the n found beyond them, so 66 pixels with n = 4 make
    // 66 / 11 = 6 per module. It uses end, while w.to keeps the end of the seventh run.
    w.module = static_cast<float>(end - w.from + 1) / static_cast<float>(w.n + 7);
    return true;
}

}  // namespace

TEST(AztecDirectScanLocator, ZoneOnTheBullsEye)
{
    const int ppm = 6;
    struct Case {
        const char* options;
        float modules;  // symbol side
    };
    for (const Case& c : {Case{"-b 92 --vers=1", 15.0f}, Case{"-b 92 --vers=5", 19.0f}}) {
        SCOPED_TRACE(c.options);
        const symboltools::SymbolPage symbol = TurnedSymbol(c.options, "AZTEC", ppm, 0.0);
        ASSERT_FALSE(symbol.page.empty());
        const cv::Point2f centre = At(symbol, c.modules / 2, c.modules / 2, c.modules);
        const int row = static_cast<int>(std::lround(centre.y));
        // The 15-module symbol is a compact one with a bull's-eye 9 modules wide, the 19-module
        // symbol a full one with 13. Half of that is the distance from the centre to the
        // bull's-eye's sides.
        const float half = c.modules == 15.0f ? 4.5f : 6.5f;  // the bull's-eye's rings
        std::vector<cv::Point2f> core;
        for (const cv::Point2f d : {cv::Point2f(-1, -1), cv::Point2f(1, -1), cv::Point2f(1, 1), cv::Point2f(-1, 1)})
            core.push_back(centre + d * (half * ppm));

        Scan scan(symbol.page);
        {
            KJQAztecDirectScanLocator locator(&scan.image);
            Window w;
            // Three modules left of the centre is the middle of a light ring. The seven runs from
            // there are one module each and end in the same ring on the right, so the window is
            // symmetric about the centre.
            ASSERT_TRUE(EqualRunWindow(scan.bin, row, static_cast<int>(centre.x - 3 * ppm), w));
            ASSERT_TRUE(locator.StrengthenVerificationOfCodeCharacterOfAztecByEqualRatio(row, w.from, w.to, w.runs, 0,
                                                                                         w.extra, w.n, w.module));
            const KJQ_CodeArea& zone = *locator.initCodeArea;
            EXPECT_TRUE(zone.formatContainer.locatedType & LBF_AZTEC);
            EXPECT_NEAR(zone.aztecModuleSize, ppm, 0.15f * ppm);
            for (const cv::Point2f& p : core)
                EXPECT_TRUE(Contains(zone, p, 0.0f)) << p;
            EXPECT_FALSE(locator.StrengthenVerificationOfCodeCharacterOfAztecByEqualRatio(row, w.from, w.to, w.runs, 0,
                                                                                          w.extra, w.n, w.module));
        }
        {
            // Outer rings: the 1:1:3:1:1 runs one module below the centre.
            KJQAztecDirectScanLocator locator(&scan.image);
            const int below = row + ppm;
            const unsigned char* p = scan.bin.ptr<unsigned char>(below);
            int from = static_cast<int>(centre.x), to = from;
            // Grows the middle light run to its ends, then steps into the neighbouring run on each
            // side and repeats, for two further runs each way. The last round takes no step, which
            // leaves from and to on the outer pixels. The span is 7 modules, so 42 pixels give 42
            // / 7 = 6.
            for (int k = 0; k < 3; ++k) {
                while (from > 0 && p[from - 1] == p[from])
                    --from;
                if (k < 2)
                    --from;
                while (to + 1 < scan.bin.cols && p[to + 1] == p[to])
                    ++to;
                if (k < 2)
                    ++to;
            }
            const float module = static_cast<float>(to - from + 1) / 7.0f;
            // The vertical line passes through the middle of the span and, before it is stretched,
            // reaches four modules up and down, rounded to whole pixels: 24 at 6 per module.
            const int h = static_cast<int>(4 * module + 0.5f), x = (from + to) / 2;
            VT_LineSegmentEnhanced line(VTPoint_<int>(x, below - h), VTPoint_<int>(x, below + h));
            line.StretchLength(LSPA_MIDDLE_POINT, 0.5f, LSLTM_RATIO);
            ASSERT_TRUE(locator.CalcInitCodeAreaByAztecOuterRatio(line, module));
            const KJQ_CodeArea& zone = *locator.initCodeArea;
            EXPECT_NEAR(zone.aztecModuleSize, ppm, 0.15f * ppm);
            for (const cv::Point2f& q : core)
                EXPECT_TRUE(Contains(zone, q, 0.0f)) << q;
            EXPECT_FALSE(locator.CalcInitCodeAreaByAztecOuterRatio(line, module));
        }
    }
}

TEST(MaxicodeDirectScanLocator, BullsEyeAcrossTheRowAndBothDiagonals)
{
    for (const double degrees : {0.0, 20.0}) {
        SCOPED_TRACE(degrees);
        const symboltools::SymbolPage symbol = TurnedSymbol("-b 57", "MAXICODE DIRECT SCAN 0123", 4, degrees);
        ASSERT_FALSE(symbol.page.empty());
        const cv::Point2f* c = symbol.corners;
        const cv::Point2f centre = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
        const float module = static_cast<float>(cv::norm(c[1] - c[0])) / 29.5f;
        // Blobs on the outer rings of one diagonal.
        auto blobs = [&](double axis) {
            std::vector<std::string> out;
            for (const double sign : {-1.0, 1.0}) {
                const cv::Point2f d(static_cast<float>(std::cos(axis)), static_cast<float>(std::sin(axis)));
                // Each blob is centred 2.8 modules out with a radius of 1.3, so it covers 1.5 to
                // 4.1 modules from the centre. On a 45-degree axis its middle is about 2 modules
                // off the row, which leaves the row, the column and the other diagonal through the
                // centre untouched. The axis belongs to the page and does not turn with the
                // symbol.
                const cv::Point2f at = centre + d * static_cast<float>(sign * 2.8 * module);
                std::ostringstream s;
                s << "circle " << at.x << "," << at.y << " " << at.x + 1.3f * module << "," << at.y;
                out.push_back(s.str());
            }
            return out;
        };
        struct Case {
            const char* name;
            std::vector<std::string> cover;
            bool accepted;
        };
        const Case cases[] = {{"whole", {}, true},
                              {"falling diagonal covered", blobs(M_PI / 4), false},
                              {"rising diagonal covered", blobs(-M_PI / 4), false}};
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            const cv::Mat page = k.cover.empty() ? symbol.page : Cover(symbol.page, k.cover);
            ASSERT_FALSE(page.empty());
            Scan scan(page);
            KJQMaxicodeDirectScanLocator locator(&scan.image);
            const int row = static_cast<int>(std::lround(centre.y)), x = static_cast<int>(std::lround(centre.x));
            const bool found = locator.StrengthenVerificationOfCodeCharacterOfMaxicodeByNonEqualRatio(
                x, row, static_cast<int>(5.5f * module));
            EXPECT_EQ(found, k.accepted);
            // Rejected cases end here, since the checks below dereference the zone of a successful
            // call.
            if (!found)
                continue;
            const KJQ_CodeArea& zone = *locator.initCodeArea;
            EXPECT_TRUE(zone.formatContainer.locatedType & LBF_MAXICODE);
            const MaxiCodeInfo& maxi = zone.maxiCodeInfo;
            EXPECT_LE(cv::norm(cv::Point2f(static_cast<float>(maxi.point1.x), static_cast<float>(maxi.point1.y)) -
                               centre),
                      module);
            EXPECT_TRUE(Contains(zone, centre, 0.0f));
            // No repeat check: the same bull's-eye is reported again.
            EXPECT_TRUE(locator.StrengthenVerificationOfCodeCharacterOfMaxicodeByNonEqualRatio(
                x, row, static_cast<int>(5.5f * module)));
        }
    }
}
