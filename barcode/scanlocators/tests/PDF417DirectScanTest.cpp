#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "DirectScanPages.h"
#include "falvex/BarcodeFormats.h"
#include "scanlocators/KJQPDF417DirectScanLocator.h"
#include "scanlocators/KJQ_BarcodeZoneDirectScanLocator.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using directscantest::At;
using directscantest::NearestVertex;
using directscantest::ScanImage;
using directscantest::TurnedSymbol;

namespace {

constexpr std::uint64_t kPDF417 = BF_PDF417;
constexpr int kColumns = 3;
// Start pattern, three data columns with their row indicators, stop pattern.
constexpr float kModules = 17.0f * (kColumns + 4) + 1.0f;

// Eight runs of module widths scaled by unit, as a ring from index 0.
std::vector<int> Ring(const std::vector<int>& modules, int unit)
{
    std::vector<int> ring;
    for (int m : modules)
        ring.push_back(m * unit);
    return ring;
}

int Sum(const std::vector<int>& v)
{
    int s = 0;
    for (int x : v)
        s += x;
    return s;
}

}  // namespace

TEST(PDF417DirectScanLocator, ClassifiesEightRuns)
{
    struct Case {
        const char* name;
        std::vector<int> modules;
        bool reversed;
        CodeCharactersEnum kind;
    };
    const Case cases[] = {
        {"start", {8, 1, 1, 1, 1, 1, 1, 3}, false, CC_PDF417StartPattern},
        {"stop", {7, 1, 1, 3, 1, 1, 1, 2}, false, CC_PDF417StopPattern},
        {"start read backwards", {3, 1, 1, 1, 1, 1, 1, 8}, true, CC_PDF417ReversedStartPattern},
        {"stop read backwards", {2, 1, 1, 1, 3, 1, 1, 7}, true, CC_PDF417ReversedStopPattern},
        {"equal runs", {1, 1, 1, 1, 1, 1, 1, 1}, false, CC_None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int unit : {2, 3}) {
            const std::vector<int> ring = Ring(c.modules, unit);
            const int widest = *std::max_element(ring.begin(), ring.end());
            for (const int first : {0, 5}) {
                // The same runs placed from another ring index.
                int rotated[8];
                for (int k = 0; k < 8; ++k)
                    rotated[(first + k) % 8] = ring[static_cast<size_t>(k)];
                CodeCharactersEnum kind = CC_None;
                KJQPDF417DirectScanLocator::GetSegmentsPDF417Character(
                    kind, rotated, static_cast<float>(widest) / static_cast<float>(Sum(ring)), first, Sum(ring),
                    c.reversed);
                EXPECT_EQ(kind, c.kind) << "unit " << unit << ", first " << first;
            }
        }
    }
}

TEST(PDF417DirectScanLocator, StopClosenessIsAskedOnlyBelowTheStartShareLimit)
{
    // Stop runs given a start-like widest share: just below the limit the
    // stop closeness (1.0) decides; at 0.47 only the start closeness
    // (0.86) is computed. A window with start closeness 0.59 and stop
    // closeness 0.71 gives the stop below the limit and nothing at 0.47.
    const int stop[8] = {14, 2, 2, 6, 2, 2, 2, 4};
    const int weak[8] = {13, 2, 3, 8, 3, 5, 8, 3};
    const int weakTotal = 45;
    const float start = KJQPDF417DirectScanLocator::CalcPDF417CloseRatio(weak, weakTotal, 0, CC_PDF417StartPattern);
    const float stopCloseness =
        KJQPDF417DirectScanLocator::CalcPDF417CloseRatio(weak, weakTotal, 0, CC_PDF417StopPattern);
    ASSERT_NEAR(start, 0.59f, 0.01f);
    ASSERT_NEAR(stopCloseness, 0.71f, 0.01f);
    struct Case {
        const int* ring;
        int total;
        float share;
        CodeCharactersEnum kind;
    };
    const Case cases[] = {
        {stop, 34, 0.466f, CC_PDF417StopPattern},
        {stop, 34, 0.47f, CC_PDF417StartPattern},
        {weak, weakTotal, 0.466f, CC_PDF417StopPattern},
        {weak, weakTotal, 0.47f, CC_None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        CodeCharactersEnum kind = CC_None;
        KJQPDF417DirectScanLocator::GetSegmentsPDF417Character(kind, c.ring, c.share, 0, c.total, false);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST(PDF417DirectScanLocator, ZintSymbolsFromRowsThroughBothPatterns)
{
    for (const int ppm : {2, 3}) {
        for (const double degrees : {0.0, 3.0, 180.0}) {
            SCOPED_TRACE("ppm " + std::to_string(ppm) + ", degrees " + std::to_string(degrees));
            const symboltools::SymbolPage symbol =
                TurnedSymbol("zint", "-b 55 --cols=" + std::to_string(kColumns) + " --rows=12", "DIRECT SCAN PDF417",
                             ppm, degrees, 520, 300);
            ASSERT_FALSE(symbol.page.empty()) << "zint or ImageMagick failed";
            ScanImage scan(symbol.page);
            KJQ_BarcodeZoneDirectScanLocator driver(&scan.image, kPDF417, false);
            const bool turned = degrees > 90.0;
            // The start pattern spans 17 modules from the symbol's left, the
            // stop pattern 18 from its right.
            const float startShare = 17.0f / kModules, stopShare = 18.0f / kModules;
            struct Pattern {
                CodeCharactersEnum kind;
                float from, to;  // fractions of the symbol's width
            };
            const Pattern patterns[2] = {
                {turned ? CC_PDF417ReversedStartPattern : CC_PDF417StartPattern, 0.0f, startShare},
                {turned ? CC_PDF417ReversedStopPattern : CC_PDF417StopPattern, 1.0f - stopShare, 1.0f}};
            for (const Pattern& p : patterns) {
                SCOPED_TRACE(p.kind);
                const cv::Point2f centre = At(symbol, (p.from + p.to) / 2.0f, 0.5f);
                const int row = static_cast<int>(std::lround(centre.y));
                // From just before the pattern in scan direction to the page's end.
                const int x0 = static_cast<int>(std::min(At(symbol, p.from, 0.5f).x, At(symbol, p.to, 0.5f).x)) - 4;
                ASSERT_EQ(driver.CalcScanRowCodeCharacter(row, x0, scan.bin.cols - 1, false), p.kind);
                const VTRef<KJQ_CodeArea> zone = driver.GetInitCodeAreaByCodeCharacter(p.kind);
                ASSERT_TRUE(zone);
                EXPECT_EQ(zone->locationMode, 16);
                EXPECT_TRUE(zone->formatContainer.locatedType & LBF_PDF417);
                for (const float u : {p.from, p.to})
                    for (const float v : {0.0f, 1.0f})
                        EXPECT_LE(NearestVertex(*zone, At(symbol, u, v)), 3.0f * static_cast<float>(ppm))
                            << "u " << u << ", v " << v;
                // The same pattern again is a duplicate: the row's pattern
                // alone then gives nothing.
                const int x1 = static_cast<int>(std::max(At(symbol, p.from, 0.5f).x, At(symbol, p.to, 0.5f).x)) + 4;
                EXPECT_EQ(driver.CalcScanRowCodeCharacter(row, x0, x1, false), CC_None);
                EXPECT_EQ(driver.pdf417Locator->detectedSuccessCodeAreas.size(), &p == patterns ? 1u : 2u);
            }
        }
    }
}

namespace {

// Two zint PDF417 labels side by side on a sheet, gap modules apart, both
// turned by turns quarter turns; request is the second one's. The sheet is
// empty when a tool failed.
struct TwoLabels {
    TwoLabels(int ppm, int gap, int turns)
    {
        request.tool = "zint";
        request.options = "-b 55 --cols=3";
        request.moduleSize = ppm;
        request.pageWidth = 900;
        request.pageHeight = 200;
        request.left = 20;
        request.top = 30;
        request.turns = turns;
        request.data = "FIRST LABEL ON THE SHEET";
        first = symboltools::makeSymbolPage(request);
        request.left = 20 + first.inkSize.width + gap * ppm;
        request.data = "SECOND LABEL NEXT TO IT";
        second = symboltools::makeSymbolPage(request);
        if (!first.page.empty() && !second.page.empty())
            cv::min(first.page, second.page, sheet);
    }
    symboltools::SymbolPageRequest request;
    symboltools::SymbolPage first, second;
    cv::Mat sheet;
};

// A grey page with bars of the given module widths (bar first) drawn from
// column x over rows top..bottom.
void DrawBars(cv::Mat& page, int x, int top, int bottom, int module, const std::vector<int>& modules)
{
    bool bar = true;
    for (const int m : modules) {
        if (bar)
            cv::rectangle(page, cv::Rect(x, top, m * module, bottom - top + 1), cv::Scalar(0), cv::FILLED);
        x += m * module;
        bar = !bar;
    }
}

}  // namespace

TEST(PDF417DirectScanLocator, StartPatternWithBarsOnItsQuietSideIsRejected)
{
    const int module = 3, top = 40, bottom = 160, x = 150;
    const std::vector<int> start = {8, 1, 1, 1, 1, 1, 1, 3};
    // The symbol's body after the pattern's last space: one codeword.
    const std::vector<int> body = {5, 1, 1, 2, 1, 1, 2, 4};
    // Bars continuing the rows on the pattern's outer side, as in a linear code.
    const std::vector<int> linear = {2, 1, 3, 1, 1, 2, 4, 1, 2, 1, 1, 3, 2, 2};
    const int linearWidth = Sum(linear) * module;
    for (const bool barsOutside : {false, true}) {
        SCOPED_TRACE(barsOutside ? "bars outside" : "quiet outside");
        cv::Mat page(200, 320, CV_8UC1, cv::Scalar(255));
        DrawBars(page, x, top, bottom, module, start);
        DrawBars(page, x + Sum(start) * module, top, bottom, module, body);
        if (barsOutside)
            DrawBars(page, x - linearWidth - module, top, bottom, module, linear);
        ScanImage scan(page);
        KJQ_BarcodeZoneDirectScanLocator driver(&scan.image, kPDF417, false);
        const CodeCharactersEnum found = driver.CalcScanRowCodeCharacter(100, x - 2, scan.bin.cols - 1, false);
        EXPECT_EQ(found, barsOutside ? CC_None : CC_PDF417StartPattern);
    }
}

TEST(PDF417DirectScanLocator, SymbolPrintedUpToTheImageEdgesReachesThem)
{
    // The outer bars of both patterns lie on the image's first and last columns.
    for (const int ppm : {1, 2}) {
        SCOPED_TRACE("ppm " + std::to_string(ppm));
        symboltools::SymbolPageRequest request;
        request.tool = "zint";
        request.options = "-b 55 --cols=2 --secure=1";
        request.data = "EDGE";
        request.moduleSize = ppm;
        request.pageWidth = 400;
        request.pageHeight = 200;
        const symboltools::SymbolPage plain = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(plain.page.empty()) << "zint or ImageMagick failed";
        request.pageWidth = plain.inkSize.width;
        request.pageHeight = plain.inkSize.height + 8;
        request.left = 0;
        request.top = 4;
        const symboltools::SymbolPage symbol = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(symbol.page.empty());
        ScanImage scan(symbol.page);
        KJQ_BarcodeZoneDirectScanLocator driver(&scan.image, kPDF417, false);
        const int row = request.top + plain.inkSize.height / 2;
        const int last = scan.bin.cols - 1;
        // The stop pattern's 18 modules end the row.
        const int stopFrom = last - 18 * ppm - 2;
        struct Pattern {
            CodeCharactersEnum kind;
            int from;
            int border;  // the column the zone reaches
        };
        for (const Pattern& p : {Pattern{CC_PDF417StartPattern, 0, 0}, Pattern{CC_PDF417StopPattern, stopFrom, last}}) {
            SCOPED_TRACE(p.kind);
            ASSERT_EQ(driver.CalcScanRowCodeCharacter(row, p.from, last, false), p.kind);
            const VTRef<KJQ_CodeArea> zone = driver.GetInitCodeAreaByCodeCharacter(p.kind);
            ASSERT_TRUE(zone);
            int nearest = scan.bin.cols;
            for (int i = 0; i < 4; ++i)
                nearest = std::min(nearest, std::abs(zone->GetVertex(i).x - p.border));
            EXPECT_EQ(nearest, 0);
        }
    }
}

TEST(PDF417DirectScanLocator, PatternsFacingANeighbourAcrossANarrowQuietZoneAreFound)
{
    // Label sheets put symbols side by side: the first one's stop pattern and
    // the second one's start pattern face each other across the gap, the
    // same bars on every row of it.
    for (const int ppm : {2, 3}) {
        for (const int gap : {2, 4, 20}) {
            for (const int turns : {0, 2}) {
                SCOPED_TRACE("ppm " + std::to_string(ppm) + ", gap " + std::to_string(gap) + ", turns " +
                             std::to_string(turns));
                const TwoLabels labels(ppm, gap, turns);
                ASSERT_FALSE(labels.sheet.empty()) << "zint or ImageMagick failed";
                const cv::Mat& sheet = labels.sheet;
                const symboltools::SymbolPage& first = labels.first;
                const symboltools::SymbolPageRequest& request = labels.request;
                ScanImage scan(sheet);
                KJQ_BarcodeZoneDirectScanLocator driver(&scan.image, kPDF417, false);
                const int row = request.top + first.inkSize.height / 2;
                const int firstRight = 20 + first.inkSize.width - 1;
                const bool turned = turns == 2;
                struct Pattern {
                    CodeCharactersEnum kind;
                    int from;
                };
                const Pattern patterns[2] = {
                    {turned ? CC_PDF417ReversedStartPattern : CC_PDF417StopPattern, firstRight - 18 * ppm - 2},
                    {turned ? CC_PDF417ReversedStopPattern : CC_PDF417StartPattern, firstRight + 2}};
                for (const Pattern& p : patterns) {
                    SCOPED_TRACE(p.kind);
                    EXPECT_EQ(driver.CalcScanRowCodeCharacter(row, p.from, scan.bin.cols - 1, false), p.kind);
                }
            }
        }
    }
}

TEST(PDF417DirectScanLocator, ZoneGrownIntoANeighbourEndsAtItsOwnOppositePattern)
{
    // Two symbols a module or three apart; a zone grown from one symbol's
    // pattern on the outer side across both (as the bound detection's long
    // steps leave it) ends at that symbol's opposite pattern. A zone already
    // ending there stays as it is.
    for (const int ppm : {2, 3}) {
        for (const int gap : {1, 3}) {
            for (const int turns : {0, 2}) {
                const TwoLabels labels(ppm, gap, turns);
                ASSERT_FALSE(labels.sheet.empty()) << "zint or ImageMagick failed";
                const cv::Mat& sheet = labels.sheet;
                const symboltools::SymbolPage& first = labels.first;
                const symboltools::SymbolPageRequest& request = labels.request;
                const int firstRight = 20 + first.inkSize.width - 1;
                const int secondRight = request.left + labels.second.inkSize.width - 1;
                ScanImage scan(sheet);
                KJQ_BarcodeZoneDirectScanLocator driver(&scan.image, kPDF417, false);
                const int top = request.top, bottom = request.top + first.inkSize.height - 1;
                const bool turned = turns == 2;
                struct Case {
                    CodeCharactersEnum kind;  // the pattern the zone grew from
                    int from;                 // the zone's side on that pattern
                    int overgrown;            // its far side, in the neighbour
                    int end;                  // where the far side belongs
                };
                const Case cases[] = {
                    {turned ? CC_PDF417ReversedStopPattern : CC_PDF417StartPattern, 20, secondRight - 10 * ppm,
                     firstRight},
                    {turned ? CC_PDF417ReversedStartPattern : CC_PDF417StopPattern, secondRight, 20 + 10 * ppm,
                     request.left},
                };
                for (const Case& c : cases) {
                    for (const bool grown : {true, false}) {
                        SCOPED_TRACE("ppm " + std::to_string(ppm) + ", gap " + std::to_string(gap) + ", turns " +
                                     std::to_string(turns) + ", kind " + std::to_string(c.kind) +
                                     (grown ? ", grown" : ", at its end"));
                        const int far = grown ? c.overgrown : c.end;
                        const int left = std::min(c.from, far), right = std::max(c.from, far);
                        const VTPoint_<int> v[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
                        KJQ_CodeArea zone(sheet.cols, sheet.rows);
                        zone.SetVertices(v);
                        zone.moduleSize = static_cast<float>(ppm);
                        int farEdge = -1;
                        const std::vector<VTPoint_<int>> ends =
                            driver.pdf417Locator->FindOppositePatternEnds(v, c.kind, zone.moduleSize, farEdge);
                        ASSERT_GE(ends.size(), 3u);
                        EXPECT_EQ(farEdge, c.from < far ? 1 : 3);
                        for (const VTPoint_<int>& p : ends)
                            EXPECT_LE(std::abs(p.x - c.end), 1) << p.y;
                        EXPECT_EQ(KJQPDF417DirectScanLocator::TrimToOppositePatternEnds(zone, farEdge, ends), grown);
                        for (int i = 0; i < 4; ++i) {
                            const int x = zone.GetVertex(i).x;
                            EXPECT_LE(std::abs(x - (std::abs(x - c.from) < std::abs(x - c.end) ? c.from : c.end)),
                                      grown ? ppm : 0)
                                << "vertex " << i;
                            EXPECT_LE(std::abs(zone.GetVertex(i).y - v[i].y), ppm) << "vertex " << i;
                        }
                    }
                }
            }
        }
    }
}
