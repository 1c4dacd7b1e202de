#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "api/BarcodeModes.h"
#include "scanlocators/bounds/LargeDisExtendBdAdjuster.h"
#include "testsupport/SymbolPage.h"

#include "BoundTestSupport.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

constexpr int kModule = 4;

// A page (ink 255) with one zint linear symbol at (left, top) and, when
// asked, printed text and a second symbol 20 modules to either side.
struct LinearPage {
    VTMatrix image;
    cv::Rect bars;  // the symbol's ink box
};

LinearPage MakeLinearPage(const std::string& options, const std::string& data, bool neighbours)
{
    LinearPage page;
    const std::string dir = symboltools::makeTempDir(std::string(), "largedis");
    if (dir.empty())
        return page;
    const std::string symbol = dir + "/symbol.png", other = dir + "/other.png", file = dir + "/page.png";
    bool ok = false;
    symboltools::run("zint --notext --scale=2 --height=30 " + options + " -o " + symbol + " -d " +
                         symboltools::shellQuote(data),
                     &ok);
    cv::Mat rendered = ok ? cv::imread(symbol, cv::IMREAD_GRAYSCALE) : cv::Mat();
    if (rendered.empty()) {
        symboltools::removeTempDir(dir);
        return page;
    }
    cv::Mat ink;
    cv::findNonZero(rendered < 128, ink);
    const cv::Rect box = cv::boundingRect(ink);
    const int left = 260, top = 80;
    page.bars = cv::Rect(left, top, box.width, box.height);
    std::string command = "convert -size 1600x300 xc:white \\( " + symbol + " -crop " + std::to_string(box.width) +
                          "x" + std::to_string(box.height) + "+" + std::to_string(box.x) + "+" +
                          std::to_string(box.y) + " +repage \\) -geometry +" + std::to_string(left) + "+" +
                          std::to_string(top) + " -composite";
    if (neighbours) {
        symboltools::run("zint --notext --scale=2 --height=30 -b 20 -o " + other + " -d 'NEXT 42'", &ok);
        const int gap = 20 * kModule;
        command += " " + other + " -geometry +" + std::to_string(left + box.width + gap) + "+" +
                   std::to_string(top - 8) + " -composite";
        command += " -font DejaVu-Sans -pointsize 40 -fill black -annotate +" + std::to_string(left - gap - 150) + "+" +
                   std::to_string(top + 70) + " 'Lot 47'";
    }
    symboltools::run(command + " -colorspace Gray -depth 8 " + file, &ok);
    const cv::Mat grey = ok ? cv::imread(file, cv::IMREAD_GRAYSCALE) : cv::Mat();
    symboltools::removeTempDir(dir);
    if (!grey.empty())
        page.image = VTMatrix(symboltools::binarize(grey));
    return page;
}

// The large-step round as the bound detector drives it.
struct ExtendedZone {
    ExtendedZone(const VTMatrix& binary, const VTPoint_<int>* four, int format, float moduleSize) : image(binary)
    {
        zone = boundtest::zoneOn(image.cols(), image.rows(), four);
        zone->formatContainer.locatedType = format;
        zone->moduleSize = moduleSize;
        zone->barAxis = 1;
        bounds.reset(new AreaBoundsInfo(zone.get()));
        adjuster = new LargeDisExtendBdAdjuster(bounds.get(), &image);
    }

    // One round; a later round allows gaps twice as wide.
    std::vector<int> Extend(bool laterRound = false)
    {
        adjuster->ResetLargeDisExtend();
        adjuster->CalcMaxInterval(laterRound);
        const std::vector<int> need = adjuster->GetNeedLargeDisExtendIndex();
        adjuster->CalcMaxExtendStep();
        VT_LineSegmentEnhanced edges[4];
        std::copy(zone->GetEdges(), zone->GetEdges() + 4, edges);
        for (int side : need)
            adjuster->PerpExtendBound(side, edges);
        zone->CalcIntersectionsOfEdges();
        return need;
    }

    int MiddleX(int side) { return zone->GetEdges()[side].CalcMiddlePointCoord().x; }

    VTMatrix image;
    VTRef<KJQ_CodeArea> zone;
    std::unique_ptr<AreaBoundsInfo> bounds;
    VTRef<LargeDisExtendBdAdjuster> adjuster;
};

// Zones found on the middle third of a linear symbol reach its first and
// last bar, and neither the text nor the symbol beside it. The wide bars of
// an ITF (three modules) pass only in a later round, with the wider gap.
TEST(LargeDisExtend, LinearZonesGrowToTheirEndBars)
{
    struct Case {
        const char* name;
        const char* options;
        const char* data;
        bool neighbours;
        int format;
        bool laterRound;
        std::vector<int> need;
    } cases[] = {
        {"Code 128", "-b 20", "LARGE 0123", false, LBF_ONED, false, {1, 3}},
        {"Code 128 beside text and a symbol", "-b 20", "LARGE 0123", true, LBF_ONED, false, {1, 3}},
        {"ITF", "-b 3", "12345678901234", false, LBF_ONED, true, {1, 3}},
        {"ITF beside text and a symbol", "-b 3", "12345678901234", true, LBF_ONED, true, {1, 3}},
        // Not classified yet: every side is extended.
        {"DataBar Omnidirectional", "-b 29", "0123456789012", false, LBF_GS1_DATABAR, false, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const LinearPage page = MakeLinearPage(c.options, c.data, c.neighbours);
        ASSERT_FALSE(page.image.empty()) << c.name;
        const cv::Rect& b = page.bars;
        const int x0 = b.x + b.width / 3, x1 = b.x + 2 * b.width / 3;
        const VTPoint_<int> four[4] = {{x0, b.y + 4}, {x1, b.y + 4}, {x1, b.y + b.height - 5}, {x0, b.y + b.height - 5}};
        ExtendedZone zone(page.image, four, c.format, kModule);
        const std::vector<int> need = zone.Extend(c.laterRound);
        EXPECT_EQ(need, c.need) << c.name;
        EXPECT_NEAR(zone.MiddleX(3), b.x, 2 * kModule) << c.name;
        EXPECT_NEAR(zone.MiddleX(1), b.x + b.width - 1, 2 * kModule) << c.name;
    }
}

// A PDF417 zone holding only its start pattern and first column grows to
// the end of its stop pattern.
TEST(LargeDisExtend, Pdf417FromItsStartPattern)
{
    const LinearPage page = MakeLinearPage("-b 55 --cols=4", "LARGE DISTANCE 417", false);
    ASSERT_FALSE(page.image.empty());
    const cv::Rect& b = page.bars;
    const int x1 = b.x + 2 * 17 * kModule;
    const VTPoint_<int> four[4] = {{b.x, b.y + 2}, {x1, b.y + 2}, {x1, b.y + b.height - 3}, {b.x, b.y + b.height - 3}};
    ExtendedZone zone(page.image, four, LBF_PDF417, kModule);
    zone.zone->pdf417Info.hasStartPattern = true;
    zone.zone->pdf417Info.minCodewordWidth = zone.zone->pdf417Info.maxCodewordWidth = 17.0f * kModule;
    // Each round may go at most twice the other sides' mean length.
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(zone.Extend(round > 0), std::vector<int>{1}) << round;
    EXPECT_NEAR(zone.MiddleX(1), b.x + b.width - 1, 2 * kModule);
    EXPECT_NEAR(zone.MiddleX(3), b.x, 1);
}

TEST(LargeDisExtend, SidesToExtendByFormat)
{
    struct Case {
        int format;
        bool start, stop, reversed;
        int barAxis;
        std::vector<int> need;
    } cases[] = {
        {LBF_PDF417, false, false, false, 1, {1, 3}},
        {LBF_PDF417, true, false, false, 1, {1}},   // start found: the stop end is missing
        {LBF_PDF417, true, false, true, 1, {3}},    // the same turned round
        {LBF_PDF417, false, true, false, 1, {3}},
        {LBF_PDF417, false, true, false, 2, {0}},
        {LBF_PDF417, true, true, false, 2, {2}},
        {LBF_ONED, false, false, false, 1, {1, 3}},
        {LBF_QR_CODE, false, false, false, 0, {}},
    };
    const VTMatrix image = boundtest::squareImage(200, 200, 50, 50, 150, 150);
    const VTPoint_<int> four[4] = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
    for (const Case& c : cases) {
        ExtendedZone zone(image, four, c.format, 4.0f);
        zone.zone->pdf417Info.hasStartPattern = c.start;
        zone.zone->pdf417Info.hasStopPattern = c.stop;
        zone.zone->pdf417Info.isRotated180 = c.reversed;
        zone.zone->barAxis = c.barAxis;
        zone.adjuster->ResetLargeDisExtend();
        EXPECT_EQ(zone.adjuster->GetNeedLargeDisExtendIndex(), c.need) << c.format << " " << c.start << c.stop;
        std::vector<int> rest;
        for (int k = 0; k < 4; ++k)
            if (std::find(c.need.begin(), c.need.end(), k) == c.need.end())
                rest.push_back(k);
        EXPECT_EQ(zone.adjuster->GetNotNeedLargeDisExtendIndex(), rest);
    }
    // DataMatrix: sides whose border kind is neither solid (0) nor dashed (1).
    ExtendedZone dm(image, four, LBF_DATAMATRIX, 4.0f);
    const int kinds[4] = {0, 2, 1, 3};
    std::copy(kinds, kinds + 4, dm.zone->sideValues);
    EXPECT_EQ(dm.adjuster->GetNeedLargeDisExtendIndex(), (std::vector<int>{1, 3}));
    dm.adjuster->CalcMaxExtendStep();
    // Twice the mean of the other sides (100), then a fifth of a crossing side.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(dm.adjuster->maxExtendStep[k], 20) << k;
}

TEST(LargeDisExtend, WidestGapPerFormat)
{
    const VTMatrix image = boundtest::squareImage(200, 200, 50, 50, 150, 150);
    const VTPoint_<int> four[4] = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
    ExtendedZone qr(image, four, LBF_QR_CODE, 4.0f);
    qr.adjuster->CalcMaxInterval(false);
    for (float v : qr.adjuster->maxInterval)
        EXPECT_FLOAT_EQ(v, 9.0f);
    ExtendedZone bar(image, four, LBF_GS1_DATABAR, 3.0f);
    bar.adjuster->CalcMaxInterval(false);
    EXPECT_FLOAT_EQ(bar.adjuster->maxInterval[2], 28.0f);
    // PDF417 with a start pattern: at least six modules of its codeword width.
    ExtendedZone pdf(image, four, LBF_PDF417, 3.0f);
    pdf.zone->pdf417Info.hasStartPattern = true;
    pdf.zone->pdf417Info.minCodewordWidth = 17 * 3.0f;
    pdf.zone->pdf417Info.maxCodewordWidth = 17 * 5.0f;
    pdf.adjuster->CalcMaxInterval(false);
    EXPECT_GE(pdf.adjuster->maxInterval[0], 24.0f);
}

TEST(LargeDisExtend, NoiseRunsAndDistanceSorting)
{
    const auto runs = [](std::initializer_list<int> lengths) {
        std::vector<ProbeRun> out;
        int start = 0, colour = 255;
        for (int l : lengths) {
            ProbeRun r;
            r.index = static_cast<int>(out.size());
            r.length = l;
            r.startPosition = start;
            r.endPosition = start + l - 1;
            r.color = colour;
            out.push_back(r);
            start += l;
            colour = 255 - colour;
        }
        return out;
    };
    std::vector<std::pair<int, int>> lengths;
    std::vector<ProbeRun> merged;
    // A one-pixel run joins its neighbours into the run before it.
    EXPECT_EQ(EraseNoise(runs({6, 1, 5, 4, 7}), lengths, merged, 1), 3);
    EXPECT_EQ(lengths, (std::vector<std::pair<int, int>>{{12, 0}, {4, 12}, {7, 16}}));
    EXPECT_EQ(merged[1].index, 1);
    // Noise 0 (M 5 without module size: 5 / 32) merges nothing.
    EXPECT_EQ(EraseNoise(runs({6, 1, 5}), lengths, merged, 0), 3);
    EXPECT_EQ(EraseNoise({}, lengths, merged, 3), 0);

    ExtensionDisInfo a, b, c, d;
    a.distance = 120;
    b.distance = 118;
    c.distance = 40;
    d.distance = -1;
    a.lineIndex = 0;
    b.lineIndex = 1;
    c.lineIndex = 2;
    d.lineIndex = 3;
    ExtensionDisInfo* sorted[4] = {&a, &b, &c, &d};
    int line = 0, distance = 0;
    VTPoint_<int> points[2];
    EXPECT_TRUE(LargeDisExtendBdAdjuster::AlignExtendLines(nullptr, sorted, 4, 3, 2, line, distance, points));
    EXPECT_EQ(line, 0);
    EXPECT_EQ(distance, 120);
    std::vector<std::pair<int, int>> pairs;
    LargeDisExtendBdAdjuster::DivideLine(pairs, sorted, 4);
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 1}}));
    b.distance = 60;
    EXPECT_FALSE(LargeDisExtendBdAdjuster::AlignExtendLines(nullptr, sorted, 3, 3, 2, line, distance, nullptr));
    EXPECT_EQ(line, -1);
}

TEST(LargeDisExtend, JumpsKeepTheZoneInProportion)
{
    struct Case {
        int D, other, side, maxStep, expected;
        bool keeps;
    } cases[] = {
        {160, 50, 100, -1, 100, false},  // beyond three times the other sides
        {140, 50, 100, -1, 140, true},
        {120, 50, 40, -1, 100, false},   // a long side: twice is the limit
        {160, 50, 10, -1, 160, true},    // the other sides are long against it
        {160, 0, 100, -1, 160, true},
        {90, 50, 100, 60, 60, false},    // the side's own limit
    };
    for (const Case& c : cases) {
        bool keep = true;
        EXPECT_EQ(LargeDisExtendBdAdjuster::CapExtendDistance(c.D, c.other, c.side, c.maxStep, keep), c.expected)
            << c.D << " " << c.other << " " << c.side;
        EXPECT_EQ(keep, c.keeps) << c.D;
    }
}

TEST(LargeDisExtend, LinesTurnParallelToTheReference)
{
    for (int angle : {5, 30, 60, 85, 120, 175, 200, 300}) {
        VT_LineSegmentEnhanced line(VTPoint_<int>(100, 100), VTPoint_<int>(200, 100));
        const VT_LineSegmentEnhanced reference(VTPoint_<int>(0, 0), angle, 200);
        LargeDisExtendBdAdjuster::RotateLineByMinAngle(line, reference);
        const int between = line.CalcAngleBetweenLines(reference, VAD_90);
        EXPECT_LE(between, 1) << angle;
        EXPECT_EQ(line.CalcMiddlePointCoord().x, 150) << angle;
        // The line keeps its sense: it turned by at most 90 degrees.
        EXPECT_GT(line.endPoint.x - line.startPoint.x, -1) << angle;
    }
}

TEST(LargeDisExtend, ImageEdgeAlongTheSearchDirection)
{
    const VTMatrix image = boundtest::squareImage(200, 100, 0, 0, 0, 0);
    const VT_LineSegmentEnhanced edges[4] = {
        VT_LineSegmentEnhanced(VTPoint_<int>(50, 40), VTPoint_<int>(90, 40)),
        VT_LineSegmentEnhanced(VTPoint_<int>(90, 40), VTPoint_<int>(90, 60)),
        VT_LineSegmentEnhanced(VTPoint_<int>(90, 60), VTPoint_<int>(50, 60)),
        VT_LineSegmentEnhanced(VTPoint_<int>(50, 60), VTPoint_<int>(50, 40))};
    LargeDisBdExtendProbeLines probes(nullptr, 1, edges, &image, SD_RIGHT, 5, 5, nullptr);
    struct Case {
        VTPoint_<int> from, through;
        SearchDirection dir;
        VTPoint_<int> expected;
    } cases[] = {
        {{50, 50}, {90, 50}, SD_RIGHT, {199, 50}},
        {{90, 50}, {50, 50}, SD_LEFT, {0, 50}},
        {{50, 40}, {90, 60}, SD_RIGHT, {168, 99}},  // leaves through the bottom first
        {{50, 50}, {50, 20}, SD_UP, {50, 0}},
        {{50, 50}, {50, 20}, SD_LEFT, {50, 0}},     // parallel to the target edge
        {{50, 50}, {50, 50}, SD_UP, {-1, -1}},
    };
    for (const Case& c : cases) {
        const VTPoint_<int> pair[2] = {c.from, c.through};
        VTPoint_<int> out;
        probes.CalculateIntersectionPointWithImageBound(pair, c.dir, out);
        EXPECT_EQ(out, c.expected) << c.from.x << "," << c.from.y << " -> " << c.through.x << "," << c.through.y;
    }
}

// A synthetic code of 2-px bars every 4 px from x 100, in bands of rows
// [bands[i], bands[i + 1]) that end before ends[i].
VTMatrix BarRows(const std::vector<int>& bands, const std::vector<int>& ends)
{
    cv::Mat m(bands.back(), 600, CV_8UC1, cv::Scalar(0));
    for (size_t r = 0; r + 1 < bands.size(); ++r)
        for (int x = 100; x < ends[r]; x += 4)
            cv::rectangle(m, cv::Point(x, bands[r]), cv::Point(x + 1, bands[r + 1] - 1), cv::Scalar(255), cv::FILLED);
    return VTMatrix(m);
}

TEST(LargeDisExtend, DistancesOfTheCommonLines)
{
    // Side 1 of a zone [100, 200] x [0, 199]; the lines a quarter, a half
    // and three quarters down it cross bands ending at 320, 312 and 240.
    const VTMatrix image = BarRows({0, 75, 100, 200}, {320, 312, 240});
    const VTPoint_<int> four[4] = {{100, 2}, {200, 2}, {200, 197}, {100, 197}};
    ExtendedZone zone(image, four, LBF_ONED, 2.0f);
    VT_LineSegmentEnhanced edges[4];
    std::copy(zone.zone->GetEdges(), zone.zone->GetEdges() + 4, edges);
    LargeDisBdExtendProbeLines probes(zone.zone.get(), 1, edges, &image, SD_RIGHT, 3, 2, nullptr);
    probes.ExtendCommonProbeLines();
    ExtensionDisInfo** common = probes.GetCommonExtendDisInfo();
    // Lines at a quarter, a half and three quarters down the side.
    // Each stops at the start of its last bar.
    EXPECT_EQ(common[0]->distance, 116);
    EXPECT_EQ(common[1]->distance, 108);
    EXPECT_EQ(common[2]->distance, 36);
    EXPECT_EQ(common[2]->lineIndex, 2);
    // The two far lines agree with eight lines between them; the near one
    // with the far ones does not.
    EXPECT_TRUE(probes.isExtendCheckLineValid(0, 1, common[0]->distance));
    EXPECT_FALSE(probes.isExtendCheckLineValid(1, 2, common[0]->distance));
    int nearest = 0, line = -1;
    EXPECT_EQ(probes.GetExtendsibleLineNum(nearest, line), 3);
    EXPECT_EQ(line, 2);
    int dx = 0, dy = 0;
    probes.GetTargetPosDelta(common[0]->lineIndex, common[0]->distance, dx, dy);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(dx, common[0]->distance);
    probes.GetTargetPosDelta(7, 10, dx, dy);
    EXPECT_EQ(dx, 0);
}

TEST(LargeDisExtend, WhiteStartAndUnbalancedInk)
{
    // A wide white start: the code does not go on.
    cv::Mat m = BarRows({0, 60}, {400}).GetMat().clone();
    m(cv::Rect(200, 0, 40, 60)).setTo(0);
    const VTMatrix gapImage{m};
    const VTPoint_<int> four[4] = {{100, 2}, {200, 2}, {200, 57}, {100, 57}};
    ExtendedZone zone(gapImage, four, LBF_ONED, 2.0f);
    VT_LineSegmentEnhanced edges[4];
    std::copy(zone.zone->GetEdges(), zone.zone->GetEdges() + 4, edges);
    LargeDisBdExtendProbeLines probes(zone.zone.get(), 1, edges, &gapImage, SD_RIGHT, 3, 2, nullptr);
    probes.ExtendCommonProbeLines();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(probes.GetCommonExtendDisInfo()[i]->distance, -1) << i;

    // Beyond the side the bars turn thick up to the image edge: the ink
    // share leaves the code's window and the linear extension is dropped.
    cv::Mat thick(60, 600, CV_8UC1, cv::Scalar(0));
    for (int x = 100; x < 204; x += 4)
        cv::rectangle(thick, cv::Point(x, 0), cv::Point(x + 1, 59), cv::Scalar(255), cv::FILLED);
    for (int x = 205; x < 596; x += 5)
        cv::rectangle(thick, cv::Point(x, 0), cv::Point(x + 3, 59), cv::Scalar(255), cv::FILLED);
    const VTMatrix thickImage{thick};
    ExtendedZone other(thickImage, four, LBF_ONED, 2.0f);
    LargeDisBdExtendProbeLines checked(other.zone.get(), 1, edges, &thickImage, SD_RIGHT, 4, 2, nullptr);
    checked.ExtendCommonProbeLines();
    EXPECT_EQ(checked.GetCommonExtendDisInfo()[0]->distance, -1);
    // The same without the thick bars goes on to the last bar.
    const VTMatrix thinImage = BarRows({0, 60}, {596});
    ExtendedZone thin(thinImage, four, LBF_ONED, 2.0f);
    LargeDisBdExtendProbeLines control(thin.zone.get(), 1, edges, &thinImage, SD_RIGHT, 4, 2, nullptr);
    control.ExtendCommonProbeLines();
    EXPECT_GT(control.GetCommonExtendDisInfo()[0]->distance, 380);
}

// Each line's ink share is that of the pixels between its start on the
// border and its far point on the opposite border, as a probe line's runs
// over the same pixels give it; a far point beyond the image edge ends the
// count there.
TEST(LargeDisExtend, InkShareOfEachLineAcrossTheZone)
{
    cv::Mat noise(140, 320, CV_8UC1);
    cv::RNG rng(88);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 2);
    const VTMatrix noiseImage{noise * 255};
    const LinearPage page = MakeLinearPage("-b 20", "INK 4711", false);
    ASSERT_FALSE(page.image.empty());
    const cv::Rect& b = page.bars;
    struct Case {
        const char* name;
        const VTMatrix* image;
        VTPoint_<int> four[4];
        int side;
        SearchDirection dir;
        int locationMode;
        VTPoint_<int> margin;  // the shift of both ends that the mode gives
        bool farOutside;       // some far point lies beyond the image
    };
    const Case cases[] = {
        {"rows", &noiseImage, {{60, 20}, {200, 20}, {200, 120}, {60, 120}}, 1, SD_RIGHT, 0, {0, 0}, false},
        {"slanted", &noiseImage, {{60, 20}, {200, 10}, {220, 120}, {80, 130}}, 1, SD_RIGHT, 0, {0, 0}, false},
        {"past the edge", &noiseImage, {{100, 10}, {260, 10}, {319, 110}, {299, 110}}, 0, SD_UP, LM_LINES, {4, 0},
         true},
        {"bars", &page.image,
         {{b.x + b.width / 3, b.y + 5}, {b.x + 2 * b.width / 3, b.y + 5}, {b.x + 2 * b.width / 3, b.y + b.height - 5},
          {b.x + b.width / 3, b.y + b.height - 5}},
         1, SD_RIGHT, 0, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtendedZone zone(*c.image, c.four, LBF_ONED, 2.0f);
        zone.zone->locationMode = c.locationMode;
        VT_LineSegmentEnhanced edges[4];
        std::copy(zone.zone->GetEdges(), zone.zone->GetEdges() + 4, edges);
        LargeDisBdExtendProbeLines probes(zone.zone.get(), c.side, edges, c.image, c.dir, 3, 2, nullptr);
        const bool all[LargeDisBdExtendProbeLines::kLineCount] = {true, true, true, true, true};
        ASSERT_TRUE(probes.ExtendProbeLines(all));
        // The opposite side runs the other way round the zone.
        const VT_LineSegmentEnhanced& opposite = edges[(c.side + 2) % 4];
        const VTPoint_<int> o0 = opposite.endPoint, o1 = opposite.startPoint;
        bool farOutside = false;
        for (int i = 0; i < LargeDisBdExtendProbeLines::kLineCount; ++i) {
            ASSERT_TRUE(probes.lineCreated[i]) << i;
            const float t = LargeDisBdExtendProbeLines::kPositions[i];
            const VTPoint_<int> far(static_cast<int>(o0.x + t * (o1.x - o0.x) + c.margin.x),
                                    static_cast<int>(o0.y + t * (o1.y - o0.y) + c.margin.y));
            farOutside = farOutside || far.x >= c.image->cols() || far.y >= c.image->rows();
            const VT_BinaryImageProbeLine line(
                VT_BinaryImageProbeLine::ParameterObject(c.image, probes.perpLines[i].start, far), 0);
            const float share = line.CalcWhitePixelRatio();
            ASSERT_GT(share, 0.0f) << i;
            ASSERT_LT(share, 1.0f) << i;
            EXPECT_EQ(probes.perpLines[i].whiteRatio, share) << i;
        }
        EXPECT_EQ(farOutside, c.farOutside);
    }
}

// A gap wider than six times the widest black run, at the same place on
// every line, ends them all there, whatever follows it.
TEST(LargeDisExtend, SharedWideGapEndsEveryLine)
{
    cv::Mat m = BarRows({0, 60}, {500}).GetMat().clone();
    m(cv::Rect(298, 0, 62, 60)).setTo(0);
    const VTMatrix image{m};
    const VTPoint_<int> four[4] = {{100, 2}, {200, 2}, {200, 57}, {100, 57}};
    ExtendedZone zone(image, four, LBF_ONED, 2.0f);
    VT_LineSegmentEnhanced edges[4];
    std::copy(zone.zone->GetEdges(), zone.zone->GetEdges() + 4, edges);
    LargeDisBdExtendProbeLines probes(zone.zone.get(), 1, edges, &image, SD_RIGHT, 3, 2, nullptr);
    probes.ExtendCommonProbeLines();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(probes.GetCommonExtendDisInfo()[i]->distance, 96) << i;  // the bar at 296
}

// After a side went too far, pulling back stops on the first line that is
// mostly ink.
TEST(LargeDisExtend, RetractingStopsOnTheFirstInkLine)
{
    cv::Mat m(200, 400, CV_8UC1, cv::Scalar(0));
    cv::rectangle(m, cv::Point(150, 20), cv::Point(153, 179), cv::Scalar(255), cv::FILLED);
    const VTMatrix image{m};
    const VTPoint_<int> four[4] = {{50, 20}, {100, 20}, {100, 179}, {50, 179}};
    ExtendedZone zone(image, four, LBF_ONED, 2.0f);
    zone.adjuster->ResetLargeDisExtend();
    zone.adjuster->GetNeedLargeDisExtendIndex();
    // Side 1 was pushed out to x 300.
    VT_LineSegmentEnhanced* edges = zone.zone->GetEdges();
    edges[1].SetVertices(VTPoint_<int>(300, 20), VTPoint_<int>(300, 179));
    zone.adjuster->RetractOverExtendedBoundLines();
    EXPECT_EQ(edges[1].startPoint.x, 153);
    EXPECT_EQ(edges[1].endPoint.x, 153);
    // With nothing to stop on, the side returns to where the round began.
    edges[3].SetVertices(VTPoint_<int>(10, 179), VTPoint_<int>(10, 20));
    zone.adjuster->RetractOverExtendedBoundLines();
    EXPECT_EQ(edges[3].startPoint, VTPoint_<int>(50, 179));
}

}  // namespace
