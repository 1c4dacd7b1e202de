#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "DirectScanPages.h"
#include "falvex/BarcodeFormats.h"
#include "scanlocators/KJQPostCodeDirectScanLocator.h"
#include "scanlocators/KJQ_BarcodeZoneDirectScanLocator.h"
#include "testsupport/ShellTools.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using directscantest::At;
using directscantest::ScanImage;
using directscantest::TurnedSymbol;

namespace {

constexpr std::uint64_t kPostal = BF_USPSINTELLIGENTMAIL;

// Column ranges of the ink runs on row.
std::vector<std::pair<int, int>> Bars(const cv::Mat& bin, int row)
{
    std::vector<std::pair<int, int>> bars;
    const unsigned char* p = bin.ptr<unsigned char>(row);
    for (int x = 0; x < bin.cols; ++x) {
        if (p[x] != 255)
            continue;
        const int start = x;
        while (x + 1 < bin.cols && p[x + 1] == 255)
            ++x;
        bars.emplace_back(start, x);
    }
    return bars;
}

}  // namespace

TEST(PostCodeDirectScanLocator, ZintPostalCodesFromARowAlongTheTracker)
{
    struct Case {
        const char* name;
        const char* options;
        const char* data;
        float trackerRow;  // fraction of the symbol's height
        int kind;
    };
    const Case cases[] = {
        {"RM4SCC", "-b 70", "LE28HS9Z", 0.5f, 2},
        {"KIX", "-b 90", "2500GG30250", 0.5f, 2},
        {"AUSPOST", "-b 63", "96184209", 0.5f, 2},
        {"USPS IMAIL", "-b 85", "01234567094987654321", 0.5f, 2},
        {"POSTNET", "-b 40", "12345678901", 0.9f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const symboltools::SymbolPage symbol = TurnedSymbol("zint", c.options, c.data, 2, 0.0, 700, 160);
        ASSERT_FALSE(symbol.page.empty()) << "zint or ImageMagick failed";
        ScanImage scan(symbol.page);
        scan.image.SetOptionBarcodeFormat(kPostal);
        KJQ_BarcodeZoneDirectScanLocator driver(&scan.image, 0, false);
        ASSERT_TRUE(driver.hasPostCode);
        const int row = static_cast<int>(std::lround(At(symbol, 0.5f, c.trackerRow).y));
        const std::vector<std::pair<int, int>> bars = Bars(scan.bin, row);
        ASSERT_GE(bars.size(), 20u);
        const float pitch = static_cast<float>(bars.back().first - bars.front().first) /
                            static_cast<float>(bars.size() - 1);
        ASSERT_EQ(driver.CalcScanRowCodeCharacter(row, 0, scan.bin.cols - 1, false), CC_PostalCode);
        const VTRef<KJQ_CodeArea> zone = driver.GetInitCodeAreaByCodeCharacter(CC_PostalCode);
        ASSERT_TRUE(zone);
        EXPECT_TRUE(zone->formatContainer.locatedType & LBF_POSTALCODE);
        EXPECT_EQ(zone->postalCodeCharacter, c.kind);
        int left = 1 << 30, right = -1;
        for (int i = 0; i < 4; ++i) {
            left = std::min(left, zone->GetVertex(i).x);
            right = std::max(right, zone->GetVertex(i).x);
        }
        EXPECT_LE(std::abs(left - bars.front().first), pitch);
        EXPECT_LE(std::abs(right - bars.back().second), pitch);
    }
}

namespace {

// A four-state code drawn by OpenCV: bars of 4 pixels at a pitch of 8,
// cycling through full, tracker only, ascender and descender.
cv::Mat DrawnFourState(int bars, bool trackerOnly = false)
{
    const int quiet = 24, pitch = 8;
    cv::Mat page(130, 2 * quiet + bars * pitch, CV_8UC1, cv::Scalar(255));
    const int rise[4][2] = {{48, 79}, {60, 67}, {48, 67}, {60, 79}};
    for (int i = 0; i < bars; ++i) {
        const int x = quiet + i * pitch;
        const int* r = rise[trackerOnly ? 1 : i % 4];
        cv::rectangle(page, cv::Rect(x, r[0], 4, r[1] - r[0] + 1), cv::Scalar(0), cv::FILLED);
    }
    return page;
}

constexpr int kTrackerRow = 63;

}  // namespace

TEST(PostCodeDirectScanLocator, BarCountLimits)
{
    // Up to 29 bars along the band are too few for a postal code, more than
    // 80 bars too many.
    struct Case {
        int bars;
        bool found;
    };
    const Case cases[] = {{19, false}, {29, false}, {30, true}, {80, true}, {81, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bars);
        ScanImage scan(DrawnFourState(c.bars));
        KJQPostCodeDirectScanLocator locator(&scan.image);
        // The first eight runs, as the row scanner hands them over.
        const bool found = locator.StrengthenVerificationOfCodeCharacterOfPostalCode(kTrackerRow, 24, 24 + 4 * 8 - 1);
        EXPECT_EQ(found, c.found);
        if (found) {
            EXPECT_EQ(locator.initCodeArea->postalCodeCharacter, 2);
        }
    }
}

TEST(PostCodeDirectScanLocator, AShortRowFailsBeforeAnySearch)
{
    // The range ends inside the fourth bar (six whole runs) or inside the
    // fifth one (eight), on a code the search would find.
    struct Case {
        int lastColumn;
        bool found;
    };
    const Case cases[] = {{24 + 3 * 8 + 1, false}, {24 + 4 * 8 + 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastColumn);
        ScanImage scan(DrawnFourState(60));
        KJQPostCodeDirectScanLocator locator(&scan.image);
        EXPECT_EQ(locator.StrengthenVerificationOfCodeCharacterOfPostalCode(kTrackerRow, 24, c.lastColumn), c.found);
    }
}

TEST(PostCodeDirectScanLocator, BandBoundsAcrossZeroDegreesAreParallel)
{
    struct Case {
        int first, second;
        bool parallel;
    };
    const Case cases[] = {{2, 358, true}, {358, 2, true}, {0, 9, true}, {0, 10, false},
                          {0, 350, false}, {0, 351, true}, {180, 172, true}, {180, 190, false}};
    for (const Case& c : cases)
        EXPECT_EQ(postalscan::AreBoundsParallel(c.first, c.second), c.parallel) << c.first << " " << c.second;
}

TEST(PostCodeDirectScanLocator, BarsWithinTheBandOnlyGiveNoZone)
{
    // Sixty bars of the tracker's height alone: a band, nothing beyond it.
    ScanImage scan(DrawnFourState(60, true));
    KJQPostCodeDirectScanLocator locator(&scan.image);
    EXPECT_FALSE(locator.StrengthenVerificationOfCodeCharacterOfPostalCode(kTrackerRow, 24, 24 + 4 * 8 - 1));
    EXPECT_FALSE(locator.initCodeArea);
}

namespace {

// A line of text by ImageMagick, empty when convert failed.
cv::Mat TextLine()
{
    const std::string dir = symboltools::makeTempDir(std::string(), "text");
    const std::string out = dir + "/line.png";
    bool ok = false;
    symboltools::run("convert -size 900x80 xc:white -font DejaVu-Sans -pointsize 26 -fill black -annotate +20+50 " +
                         symboltools::shellQuote("The quick brown fox jumps over the lazy dog 0123456789") +
                         " -colorspace Gray -depth 8 " + out,
                     &ok);
    cv::Mat grey = ok ? cv::imread(out, cv::IMREAD_GRAYSCALE) : cv::Mat();
    symboltools::removeTempDir(dir);
    return grey;
}

// The row with the most ink runs.
int BusiestRow(const cv::Mat& bin)
{
    int best = 0;
    size_t most = 0;
    for (int y = 0; y < bin.rows; ++y) {
        const size_t n = Bars(bin, y).size();
        if (n > most) {
            most = n;
            best = y;
        }
    }
    return best;
}

// The scan set for postal codes; row, or the busiest row when it is -1.
int PostalRow(ScanImage& scan, int row)
{
    scan.image.SetOptionBarcodeFormat(kPostal);
    return row >= 0 ? row : BusiestRow(scan.bin);
}

// Two verifiers that both found a code found the same zone.
void ExpectSameZone(const KJQPostCodeDirectScanLocator& one, const KJQPostCodeDirectScanLocator& other)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(one.initCodeArea->GetVertex(k), other.initCodeArea->GetVertex(k));
}

}  // namespace

TEST(PostCodeDirectScanLocator, WindowsOfOneRowScanAnswerAsAlone)
{
    // Windows side by side on a row often reach the same bars when first
    // widened; within a row scan such a search that failed is not run again.
    // Every window must still get the answer and zone of a fresh locator.
    struct Case {
        const char* name;
        cv::Mat page;
        int row;  // -1: the busiest row
        bool anyFound;
    };
    std::vector<Case> cases;
    for (const double degrees : {0.0, 4.0}) {
        const symboltools::SymbolPage symbol = TurnedSymbol("zint", "-b 70", "LE28HS9Z", 2, degrees, 700, 200);
        ASSERT_FALSE(symbol.page.empty()) << "zint or ImageMagick failed";
        cases.push_back({degrees == 0.0 ? "RM4SCC" : "RM4SCC turned by 4 degrees", symbol.page,
                         static_cast<int>(std::lround(At(symbol, 0.5f, 0.5f).y)), true});
    }
    const cv::Mat text = TextLine();
    ASSERT_FALSE(text.empty()) << "convert failed";
    cases.push_back({"a line of text", text, -1, false});
    cases.push_back({"nineteen drawn bars", DrawnFourState(19), kTrackerRow, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanImage scan(c.page);
        const int row = PostalRow(scan, c.row);
        const std::vector<std::pair<int, int>> bars = Bars(scan.bin, row);
        // Windows of eight runs from every bar's start and every space's.
        std::vector<std::pair<int, int>> windows;
        for (size_t i = 0; i + 4 < bars.size(); ++i) {
            windows.emplace_back(bars[i].first, bars[i + 4].first - 1);
            windows.emplace_back(bars[i].second + 1, bars[i + 4].second);
        }
        ASSERT_GE(windows.size(), 8u);
        KJQPostCodeDirectScanLocator scanned(&scan.image);
        const KJQPostCodeDirectScanLocator::RowScan rowScan(&scanned);
        int found = 0;
        for (const auto& [from, to] : windows) {
            SCOPED_TRACE(from);
            KJQPostCodeDirectScanLocator alone(&scan.image);
            const bool expected = alone.StrengthenVerificationOfCodeCharacterOfPostalCode(row, from, to);
            ASSERT_EQ(scanned.StrengthenVerificationOfCodeCharacterOfPostalCode(row, from, to), expected);
            if (!expected)
                continue;
            ++found;
            ExpectSameZone(scanned, alone);
        }
        EXPECT_EQ(found > 0, c.anyFound);
    }
}

TEST(PostCodeDirectScanLocator, TheScannersRunsGiveTheAnswerOfTheRowProbe)
{
    // The row scanner hands over its window with the width of its first six
    // runs, which stand for the probe along the window. A window starting
    // inside a bar (on a range's first column) has its probe read, as the
    // bar is followed back.
    struct Case {
        const char* name;
        cv::Mat page;
        int row;  // -1: the busiest row
        int back;  // -1: windows from the bars' starts, else from that many columns before their ends
        bool anyFound;
    };
    const symboltools::SymbolPage symbol = TurnedSymbol("zint", "-b 70", "LE28HS9Z", 2, 0.0, 700, 200);
    const symboltools::SymbolPage turned = TurnedSymbol("zint", "-b 70", "LE28HS9Z", 2, 6.0, 700, 200);
    ASSERT_FALSE(symbol.page.empty() || turned.page.empty()) << "zint or ImageMagick failed";
    const int tracker = static_cast<int>(std::lround(At(symbol, 0.5f, 0.5f).y));
    const int turnedTracker = static_cast<int>(std::lround(At(turned, 0.5f, 0.5f).y));
    const cv::Mat text = TextLine();
    ASSERT_FALSE(text.empty()) << "convert failed";
    // A block of ink joined to the first bar of the tracker's height.
    cv::Mat joined = DrawnFourState(60);
    cv::rectangle(joined, cv::Rect(4, 60, 20, 8), cv::Scalar(0), cv::FILLED);
    const Case cases[] = {{"RM4SCC", symbol.page, tracker, -1, true},
                          {"RM4SCC, windows inside a bar", symbol.page, tracker, 0, true},
                          {"RM4SCC turned by 6 degrees", turned.page, turnedTracker, -1, true},
                          {"RM4SCC turned by 6 degrees, windows inside a bar", turned.page, turnedTracker, 0, true},
                          {"sixty drawn bars", DrawnFourState(60), kTrackerRow, -1, true},
                          {"sixty drawn bars, windows inside a bar", DrawnFourState(60), kTrackerRow, 0, true},
                          {"a block joined to the first bar", joined, kTrackerRow, 3, true},
                          {"a line of text", text, -1, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanImage scan(c.page);
        const int row = PostalRow(scan, c.row);
        const std::vector<std::pair<int, int>> bars = Bars(scan.bin, row);
        ASSERT_GE(bars.size(), 12u);
        int found = 0;
        for (size_t i = 0; i + 4 < bars.size(); ++i) {
            const int from = c.back < 0 ? bars[i].first : std::max(bars[i].first, bars[i].second - c.back);
            const int to = bars[i + 4].first - 1;
            SCOPED_TRACE(from);
            KJQPostCodeDirectScanLocator probed(&scan.image), handed(&scan.image);
            const bool expected = probed.StrengthenVerificationOfCodeCharacterOfPostalCode(row, from, to);
            ASSERT_EQ(handed.StrengthenVerificationOfCodeCharacterOfPostalCode(row, from, to, bars[i + 3].first - from),
                      expected);
            if (!expected)
                continue;
            ++found;
            ExpectSameZone(handed, probed);
        }
        EXPECT_EQ(found > 0, c.anyFound);
    }
}

TEST(PostCodeDirectScanLocator, BarRunsReadOffTheImageAreTheBarProbes)
{
    // The verifier reads the runs of its bar probes (first run a bar followed
    // back to its start, the run cut at the line's end left out) straight off
    // the image. They must be the probe line's, field for field, for lines
    // of every direction and length; lines leaving the image are probed.
    const symboltools::SymbolPage symbol = TurnedSymbol("zint", "-b 70", "LE28HS9Z", 2, 4.0, 300, 120);
    ASSERT_FALSE(symbol.page.empty()) << "zint or ImageMagick failed";
    const cv::Mat text = TextLine();
    ASSERT_FALSE(text.empty()) << "convert failed";
    // Strokes into the borders, slanted and straight: bars followed back
    // reach the border there.
    cv::Mat strokes(60, 90, CV_8UC1, cv::Scalar(255));
    cv::line(strokes, {0, 0}, {89, 59}, cv::Scalar(0), 3);
    cv::line(strokes, {89, 0}, {0, 59}, cv::Scalar(0), 2);
    cv::rectangle(strokes, {20, 0}, {24, 59}, cv::Scalar(0), cv::FILLED);
    cv::rectangle(strokes, {0, 28}, {89, 31}, cv::Scalar(0), cv::FILLED);
    bool grewAlongRow = false, grewAcross = false;
    for (const cv::Mat& page : {symbol.page, text, strokes}) {
        ScanImage scan(page);
        const VTMatrix* bin = scan.image.GetBinImg();
        // One buffer for all lines, as the verifier keeps: runs are written
        // over those of the line before.
        std::vector<VT_BinaryImageProbeLine::SegmentInfo> runs;
        for (int cy = 3; cy < page.rows; cy += 9)
            for (int cx = 2; cx < page.cols; cx += 11)
                for (int degrees = 0; degrees < 360; degrees += 5)
                    for (const int half : {0, 3, 17, 60}) {
                        const double t = degrees * M_PI / 180.0;
                        const VTPoint_<int> a(static_cast<int>(std::lround(cx - half * std::cos(t))),
                                              static_cast<int>(std::lround(cy - half * std::sin(t))));
                        const VTPoint_<int> b(static_cast<int>(std::lround(cx + half * std::cos(t))),
                                              static_cast<int>(std::lround(cy + half * std::sin(t))));
                        const bool inside = a.x >= 0 && a.y >= 0 && a.x < page.cols && a.y < page.rows &&
                                            b.x >= 0 && b.y >= 0 && b.x < page.cols && b.y < page.rows;
                        const bool read = postalscan::BarRuns(bin, a, b, runs);
                        ASSERT_EQ(read, inside && !(a == b)) << a.x << "," << a.y << " " << b.x << "," << b.y;
                        if (!read)
                            continue;
                        VT_BinaryImageProbeLine::ParameterObject p(bin, a, b);
                        p.firstSegmentColor = VBC_WHITE;
                        p.completeFirstSegment = true;
                        p.skipLastRun = true;
                        const VT_BinaryImageProbeLine probe(p, 0);
                        const auto& expected = probe.GetSegmentInfoVector();
                        ASSERT_EQ(runs.size(), expected.size()) << a.x << "," << a.y << " " << b.x << "," << b.y;
                        for (size_t i = 0; i < runs.size(); ++i) {
                            const auto& r = runs[i];
                            const auto& e = expected[i];
                            ASSERT_TRUE(r.index == e.index && r.length == e.length &&
                                        r.normalizedLength == e.normalizedLength &&
                                        r.startPosition == e.startPosition && r.normalizedStart == e.normalizedStart &&
                                        r.startPixel == e.startPixel && r.color == e.color &&
                                        r.endPosition == e.endPosition && r.endPixel == e.endPixel)
                                << a.x << "," << a.y << " " << b.x << "," << b.y << " run " << i;
                        }
                        // A first bar followed back starts the runs before a.
                        if (!runs.empty() && runs[0].startPosition == 0 && !(runs[0].startPixel == a))
                            (a.y == b.y && a.x < b.x ? grewAlongRow : grewAcross) = true;
                    }
    }
    // The lines cover first bars followed back both ways the runs are read.
    EXPECT_TRUE(grewAlongRow);
    EXPECT_TRUE(grewAcross);
}
