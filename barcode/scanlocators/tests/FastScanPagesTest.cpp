// The fast scan driven over whole pages as the localisation drives it: zint
// symbols on a large grey page, upright and turned, blurred and noisy; the
// row decoder reads the lines it records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "oned/KJQOnedDecoder.h"

#include "decode/KJQBarcodeDecoder.h"
#include "falvex/BarcodeFormats.h"
#include "oned/tests/ZintLinearSymbols.h"
#include "scanlocators/FastScanLocator.h"
#include "testsupport/ShellTools.h"
#include "testsupport/SymbolPage.h"
#include "testsupport/TurnedSymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

using Segments = FastScanLocator::Segments;
using CodeInf = FastScanLocator::CodeInf;

constexpr double kDegrees = 57.29577951308232;

struct PageCase {
    const char* options;
    const char* data;
    int moduleSize;
};

const PageCase kCases[] = {
    {"-b 20 --notext", "Fast 128 scan", 3},
    {"-b 13 --notext", "590123412345", 3},
    {"-b 3 --notext", "1234567890", 3},
    {"-b 8 --notext", "FAST39", 3},
    {"-b 29 --notext", "0950110153000", 3},
};

// The page with the symbol's ink box at (left, top), turned about its
// centre by degrees (clockwise on the page).
symboltools::SymbolPage MakePage(const PageCase& c, double degrees, int turns = 0)
{
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.options = std::string(c.options) + " --height=40";
    request.data = c.data;
    request.moduleSize = c.moduleSize;
    request.pageWidth = 1920;
    request.pageHeight = 1080;
    request.left = 700;
    request.top = 420;
    request.blurSigma = 1.0;
    request.noise = 0.3;
    request.turns = turns;
    if (degrees != 0.0)
        symboltools::turnInkBox(request, symboltools::makeSymbolPage(request).inkSize, degrees);
    return symboltools::makeSymbolPage(request);
}

// Drives the locator to the end, marking every candidate as handled.
std::vector<CodeInf> ScanAll(FastScanLocator& locator, VTRef<VTMatrix>& scan)
{
    std::vector<FastScanLocator::StartPlace> places;
    std::vector<CodeInf> found;
    std::vector<Segments> lines;
    int index = 0, counter = 0;
    bool more = true;
    while (more) {
        CodeInf result;
        if (locator.GetSuspectedCodeArea(scan, places, found, result, index, lines, more)) {
            locator.FillMask(scan, result, counter, false, false);
            found.push_back(result);
        }
    }
    return found;
}

// A page and an upright pass of the locator over it.
struct PageScan {
    PageScan(const PageCase& c, double degrees)
        : page(MakePage(c, degrees)),
          scan(new VTMatrix(page.page)),
          locator(nullptr, VTLX_BinarizationModeStruct(), 0, scan, false)
    {
    }
    symboltools::SymbolPage page;
    VTRef<VTMatrix> scan;
    FastScanLocator locator;
};

// Distance of p from the line through a and b.
float LineDistance(cv::Point2f p, cv::Point2f a, cv::Point2f b)
{
    const cv::Point2f d = b - a;
    return std::fabs(d.x * (p.y - a.y) - d.y * (p.x - a.x)) / std::sqrt(d.dot(d));
}

// Whether widths run along the module runs (one colour parity) within a
// pixel each.
bool MatchesModules(const std::vector<int>& widths, const std::vector<int>& modules, int pixels)
{
    for (size_t off = 0; off + widths.size() <= modules.size(); ++off) {
        bool all = true;
        for (size_t k = 0; k < widths.size() && all; ++k)
            all = std::abs(widths[k] - modules[off + k] * pixels) <= 1;
        if (all)
            return true;
    }
    return false;
}

void ExpectFoundOnce(const PageCase& c, double degrees)
{
    PageScan run(c, degrees);
    const symboltools::SymbolPage& page = run.page;
    ASSERT_FALSE(page.page.empty()) << c.options;
    const std::vector<CodeInf> found = ScanAll(run.locator, run.scan);
    ASSERT_EQ(found.size(), 1u) << c.options << " at " << degrees;
    const CodeInf& code = found[0];
    ASSERT_TRUE(code.area);
    const float m = static_cast<float>(c.moduleSize);
    // The zone's ends lie on the symbol's first and last bars, within two
    // modules, and its middle inside the symbol.
    const cv::Point2f* k = page.corners;
    cv::Point2f middle(0, 0);
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f v(static_cast<float>(code.area->GetVertex(i).x), static_cast<float>(code.area->GetVertex(i).y));
        middle += v * 0.25f;
        const bool left = i == 0 || i == 3;
        EXPECT_LE(LineDistance(v, left ? k[0] : k[1], left ? k[3] : k[2]), 2 * m + 1) << c.options << " vertex " << i;
    }
    const std::vector<cv::Point2f> symbol(k, k + 4);
    EXPECT_GT(cv::pointPolygonTest(symbol, middle, false), 0) << c.options;
    const VTPoint_<int> q0 = code.area->GetVertex(0), q3 = code.area->GetVertex(3);
    EXPECT_GT(std::hypot(q3.x - q0.x, q3.y - q0.y), 4 * m) << c.options;
    EXPECT_NEAR(std::atan(code.tilt) * kDegrees, degrees, 2.0) << c.options;
    // The centre widths follow zint's module pattern.
    std::vector<std::vector<int>> widths;
    std::vector<int> totals;
    FastScanLocator::Get3Lines(code, widths, totals);
    ASSERT_EQ(widths.size(), 3u);
    ASSERT_GE(code.centreWidths.size(), 19u) << c.options;
    const std::vector<int> modules =
        onedtest::ModuleRunsFromDump(symboltools::runChecked(std::string("zint ") + c.options + " --dump -d " +
                                                             symboltools::shellQuote(c.data)));
    if (degrees == 0.0) {
        EXPECT_TRUE(MatchesModules(code.centreWidths, modules, c.moduleSize)) << c.options;
        // Upright, the three lines agree element by element.
        EXPECT_EQ(code.score, 100.0f) << c.options;
        EXPECT_EQ(code.probeLines[1].size(), code.centreWidths.size()) << c.options;
        EXPECT_EQ(code.probeLines[2].size(), code.centreWidths.size()) << c.options;
    }
    int sum = 0;
    for (int w : widths[0])
        sum += w;
    EXPECT_EQ(totals[0], sum);
}

TEST(FastScanPages, EachCodeFoundOnceUpright)
{
    for (const PageCase& c : kCases)
        ExpectFoundOnce(c, 0.0);
}

TEST(FastScanPages, EachCodeFoundOnceTurned)
{
    for (const PageCase& c : kCases)
        for (double degrees : {8.0, -8.0})
            ExpectFoundOnce(c, degrees);
}

}  // namespace

namespace {

TEST(FastScanPages, ScanLinesReadByTheRowDecoder)
{
    const struct {
        const PageCase& page;
        std::uint64_t format;
        const char* text;
    } cases[] = {
        {kCases[0], BF_CODE_128, "Fast 128 scan"},
        {kCases[1], BF_EAN_13, "5901234123457"},
        {kCases[2], BF_ITF, "1234567890"},
        {kCases[3], BF_CODE_39, "FAST39"},
    };
    for (const auto& c : cases) {
        PageScan run(c.page, 0.0);
        const symboltools::SymbolPage& page = run.page;
        ASSERT_FALSE(page.page.empty()) << c.text;
        const std::vector<CodeInf> found = ScanAll(run.locator, run.scan);
        ASSERT_EQ(found.size(), 1u) << c.text;
        VTRef<KJQ_CodeArea> zone = found[0].area->Clone();
        FastScanLocator::StoreScanLines(found[0], *zone);
        ASSERT_EQ(zone->oneDInfo.decodedRows.size(), 3u);
        VTMatrix binary(symboltools::binarize(page.page));
        const VTRef<zxing::Result> result =
            KJQBarcodeDecoder::DecodeOneDForFastLocation(&binary, zone.get(), c.format, nullptr);
        ASSERT_TRUE(result) << c.text;
        EXPECT_EQ(result->getText(), c.text);
    }
}

TEST(FastScanPages, DecodedTurnedCodeGrowsAlongItsBars)
{
    const PageCase& c = kCases[0];
    PageScan run(c, 8.0);
    const symboltools::SymbolPage& page = run.page;
    ASSERT_FALSE(page.page.empty());
    FastScanLocator& locator = run.locator;
    std::vector<CodeInf> found = ScanAll(locator, run.scan);
    ASSERT_EQ(found.size(), 1u);
    CodeInf& code = found[0];
    const auto height = [&]() {
        const VTPoint_<int> a = code.area->GetVertex(0), b = code.area->GetVertex(3);
        return std::hypot(b.x - a.x, b.y - a.y);
    };
    const double before = height();
    // The caller's final retry read it: the zone grows over the bars' length.
    code.decoded = true;
    int counter = 5;
    locator.FillMask(run.scan, code, counter, true, false);
    EXPECT_EQ(counter, 6);
    const float m = static_cast<float>(c.moduleSize);
    const cv::Point2f* k = page.corners;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f v(static_cast<float>(code.area->GetVertex(i).x), static_cast<float>(code.area->GetVertex(i).y));
        const bool left = i == 0 || i == 3;
        EXPECT_LE(LineDistance(v, left ? k[0] : k[1], left ? k[3] : k[2]), 2 * m + 1) << "vertex " << i;
    }
    EXPECT_GT(height(), before);
    // Each end may stop up to four modules past the bars.
    EXPECT_LE(height(), LineDistance(k[3], k[0], k[1]) + 8 * m);
    // Near the grown top edge the band now belongs to this candidate.
    const VTPoint_<int> a = code.area->GetVertex(0), b = code.area->GetVertex(1);
    const float y = (a.y + b.y) / 2.0f + 3 * m;
    const float x = (a.x + b.x) / 2.0f - 3 * m * code.tilt;
    const int row = FastScanLocator::GetStandardRow(static_cast<int>(y), std::max(1, page.page.rows / 512), true);
    EXPECT_EQ(locator.LabelMask()->GetMat().at<unsigned short>(row, static_cast<int>(x)), 5);
}

TEST(FastScanPages, MaskedCodeIsNotReturned)
{
    const PageCase& c = kCases[0];
    PageScan run(c, 0.0);
    const symboltools::SymbolPage& page = run.page;
    ASSERT_FALSE(page.page.empty());
    VTPoint_<int> corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = VTPoint_<int>(static_cast<int>(page.corners[i].x), static_cast<int>(page.corners[i].y));
    run.locator.InitialMask(corners);
    EXPECT_TRUE(ScanAll(run.locator, run.scan).empty());
}

TEST(FastScanPages, TurnedPassFillsOnlyTheRowsItReads)
{
    // The symbol's bars lie along the page's rows; the turned pass sees them
    // upright.
    const PageCase& c = kCases[0];
    const symboltools::SymbolPage page = MakePage(c, 0.0, 1);
    ASSERT_FALSE(page.page.empty());
    VTRef<VTMatrix> source(new VTMatrix(page.page));
    const int W = page.page.cols;
    VTRef<VTMatrix> scan(new VTMatrix(page.page.cols, page.page.rows, CV_8UC1, 0, true));
    FastScanLocator locator(nullptr, VTLX_BinarizationModeStruct(), 0, source, true);
    const std::vector<CodeInf> found = ScanAll(locator, scan);
    ASSERT_EQ(found.size(), 1u);
    // The zone's middle, turned back, lies inside the symbol.
    cv::Point2f middle(0, 0);
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int> v = found[0].area->GetVertex(i);
        middle += cv::Point2f(static_cast<float>(W - 1 - v.y), static_cast<float>(v.x)) * 0.25f;
    }
    EXPECT_GT(cv::pointPolygonTest(std::vector<cv::Point2f>(page.corners, page.corners + 4), middle, false), 0);
    // Filled rows hold the turned source; the others were never touched.
    const cv::Mat& m = scan->GetMat();
    int filled = 0;
    for (int y = 0; y < m.rows; ++y) {
        if (!locator.IsRowFilled(y)) {
            ASSERT_EQ(cv::countNonZero(m.row(y)), 0) << y;
            continue;
        }
        ++filled;
        cv::Mat column = page.page.col(W - 1 - y).t();
        ASSERT_EQ(cv::countNonZero(m.row(y) != column), 0) << y;
    }
    EXPECT_GT(filled, 0);
    EXPECT_LT(filled, m.rows / 4);
}

}  // namespace
