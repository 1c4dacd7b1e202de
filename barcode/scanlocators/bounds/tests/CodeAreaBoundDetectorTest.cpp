#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "api/BarcodeModes.h"
#include "falvex/BarcodeFormats.h"
#include "scanlocators/CodeAreaBoundDetector.h"
#include "testsupport/SymbolPage.h"

#include "BoundTestSupport.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A rectangle zone of located formats on an image, with its record and a
// real detector over them.
struct DetectedZone {
    DetectedZone(const VTMatrix& binary, int x0, int y0, int x1, int y1, int formats, std::uint64_t mask,
                 int mode = LM_LINES)
        : image(binary)
    {
        const VTPoint_<int> v[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        zone = boundtest::zoneOn(image.cols(), image.rows(), v);
        zone->formatContainer.locatedType = formats;
        zone->locationMode = mode;
        bounds.reset(new AreaBoundsInfo(zone.get()));
        detector = CodeAreaBoundDetector::Create(bounds.get(), &image, &image, nullptr, mask, nullptr);
    }

    VTMatrix image;
    VTRef<KJQ_CodeArea> zone;
    std::unique_ptr<AreaBoundsInfo> bounds;
    VTRef<CodeAreaBoundDetector> detector;
};

VTMatrix blank(int w = 400, int h = 400)
{
    return VTMatrix(cv::Mat(h, w, CV_8UC1, cv::Scalar(0)));
}

void setFinderPattern(KJQ_CodeArea& zone, int index, int x, int y, int size, int score)
{
    QRLocationPattern& p = zone.qrFinderPatterns[index];
    const VTPoint_<int> v[4] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    std::copy(v, v + 4, p.vertices);
    p.moduleSize = size / 7.0f;
    p.centerX = x + size / 2.0f;
    p.centerY = y + size / 2.0f;
    p.score = score;
}

TEST(CodeAreaBoundDetector, FormatMaskTable)
{
    const struct {
        std::uint64_t mask;
        bool statistics;
        int type;
        bool oneD;
    } rows[] = {
        {BF_GS1_COMPOSITE, false, LBF_ONED | LBF_GS1_DATABAR, true},
        {BF_GS1_COMPOSITE | BF_CODE_128, true, LBF_ONED | LBF_GS1_DATABAR, true},
        {BF_CODE_128, false, LBF_ONED, true},
        {BF_PHARMACODE_ONE_TRACK, false, LBF_ONED, true},
        {BF_PDF417, false, LBF_PDF417, false},
        {BF_QR_CODE, false, LBF_QR_CODE, false},
        {BF_DATAMATRIX, false, LBF_DATAMATRIX, false},
        {BF_AZTEC, false, LBF_AZTEC, false},
        {0x800ULL, false, LBF_GS1_DATABAR, false},
        {BF_MICRO_QR, false, LBF_MICRO_QR, false},
        {BF_MICRO_PDF417, false, LBF_MICRO_PDF417, false},
        {BF_MICRO_PDF417, true, 0, false},
        {BF_MAXICODE, false, LBF_MAXICODE, false},
        {BF_MAXICODE, true, 0, false},
    };
    for (const auto& row : rows) {
        BarcodeFormatContainer out(LBF_DOTCODE);
        EXPECT_EQ(row.oneD, CodeAreaBoundDetector::ConvertExternalBarcodeFormat(row.mask, out, row.statistics))
            << std::hex << row.mask;
        EXPECT_EQ(row.type, out.locatedType) << std::hex << row.mask;
    }
}

TEST(CodeAreaBoundDetector, NoSharedFormatLeavesStatus)
{
    DetectedZone z(blank(), 100, 100, 200, 200, LBF_QR_CODE, BF_CODE_128);
    ASSERT_TRUE(z.detector);
    BoundStatus status;
    status.state = 7;
    EXPECT_FALSE(z.detector->DetectBound(status));
    EXPECT_EQ(status.state, 7);
}

TEST(CodeAreaBoundDetector, ClassificationIsCachedWhileNothingMoves)
{
    DetectedZone z(blank(), 100, 100, 200, 200, LBF_QR_CODE, BF_QR_CODE);
    z.detector->ClassifyBarcodeFormat();
    const int first = z.zone->formatContainer.locatedType;
    // A second call must not reach the classifier, which would rewrite the
    // finder-pattern records.
    z.zone->formatContainer.locatedType = LBF_QR_CODE;
    z.zone->qrFinderPatterns[3].score = 4242;
    z.detector->ClassifyBarcodeFormat();
    EXPECT_EQ(z.zone->qrFinderPatterns[3].score, 4242);
    EXPECT_EQ(z.zone->formatContainer.locatedType, first);
}

TEST(CodeAreaBoundDetector, QRValidityBySizeAgainstFinderPatterns)
{
    // Three patterns as perspective shows them: the one nearest the camera
    // (bottom-left, `nearSize` wide) larger than the other two.
    const struct {
        const char* name;
        int width, height;
        int patterns;
        int nearSize;
        int remaining;
    } cases[] = {
        {"100 by 50", 100, 50, 0, 0, 0},
        {"56 px keeps QR", 56, 56, 1, 0, LBF_QR_CODE},
        {"40 px keeps Micro QR", 40, 40, 1, 0, LBF_MICRO_QR},
        {"22 px drops both", 22, 22, 1, 0, 0},
        {"three patterns keep QR under perspective", 70, 70, 3, 30, LBF_QR_CODE},
        {"three even patterns keep QR", 56, 56, 3, 21, LBF_QR_CODE},
    };
    for (const auto& c : cases) {
        DetectedZone z(blank(), 100, 100, 100 + c.width, 100 + c.height, LBF_QR_CODE | LBF_MICRO_QR,
                       BF_QR_CODE | BF_MICRO_QR);
        if (c.patterns >= 1)
            setFinderPattern(*z.zone, 0, 100, 100, 21, 80);
        if (c.patterns == 3) {
            setFinderPattern(*z.zone, 1, 100 + c.width - 21, 100, 21, 80);
            setFinderPattern(*z.zone, 3, 100, 100 + c.height - c.nearSize, c.nearSize, 80);
        }
        EXPECT_EQ(z.detector->IsValidCodeArea(), c.remaining != 0) << c.name;
        EXPECT_EQ(z.zone->formatContainer.locatedType & (LBF_QR_CODE | LBF_MICRO_QR), c.remaining) << c.name;
    }
}

TEST(CodeAreaBoundDetector, DataMatrixAndLinearValidity)
{
    {
        DetectedZone tall(blank(), 100, 100, 120, 230, LBF_DATAMATRIX, BF_DATAMATRIX, LM_SCAN_DIRECTLY);
        tall.zone->sideModules[0].count = 1;
        EXPECT_FALSE(tall.detector->IsValidCodeArea());
        DetectedZone wide(blank(), 100, 100, 230, 120, LBF_DATAMATRIX, BF_DATAMATRIX, LM_SCAN_DIRECTLY);
        wide.zone->sideModules[0].count = 1;
        EXPECT_TRUE(wide.detector->IsValidCodeArea());
    }
    const struct {
        int bars;
        std::uint64_t mask;
        bool keeps;
    } linear[] = {
        {14, BF_CODE_128, false},
        {15, BF_CODE_128, true},
        {14, BF_CODE_128 | BF_PHARMACODE_ONE_TRACK, true},
        {1, BF_PHARMACODE_ONE_TRACK, false},
    };
    for (const auto& c : linear) {
        DetectedZone z(blank(), 100, 100, 300, 160, LBF_ONED, c.mask);
        z.zone->oneDRunCount = c.bars;
        EXPECT_EQ(z.detector->IsValidCodeArea(), c.keeps) << c.bars << " bars, mask " << std::hex << c.mask;
        EXPECT_EQ((z.zone->formatContainer.locatedType & LBF_ONED) != 0, c.keeps) << c.bars;
    }
}

// A DataBar zone whose outermost finder point lies `modules` inside side 1.
struct DataBarZone : DetectedZone {
    DataBarZone(float m, float modules)
        : DetectedZone(blank(), 100, 100, 300, 140, LBF_GS1_DATABAR, BF_GS1_DATABAR_EXPANDED)
    {
        zone->moduleSize = m;
        zone->sideFlags[0] = zone->sideFlags[2] = zone->sideFlags[3] = false;
        zone->sideFlags[1] = true;
        zone->dataBarInfo.rowCount = 1;
        DataBarRow& row = zone->dataBarInfo.rowPatterns[0];
        row.count = 1;
        const int x = 300 - static_cast<int>(std::lround(modules * m));
        row.patterns[0].startPosition = 1;
        row.patterns[0].startPoint = VTPoint_<int>(x - 30, 120);
        row.patterns[0].endPosition = 2;
        row.patterns[0].endPoint = VTPoint_<int>(x, 120);
    }
};

TEST(CodeAreaBoundDetector, DataBarSidesFromFinderPatterns)
{
    const struct {
        float m, modules;
        bool confirmed;
        float movedOut;
    } cases[] = {
        {1.0f, 16.0f, true, 0.0f},
        {2.0f, 16.0f, false, 0.0f},
        {2.0f, 10.0f, true, 20.0f},
    };
    for (const auto& c : cases) {
        DataBarZone z(c.m, c.modules);
        const VTPoint_<int> before = z.zone->GetEdge(1).CalcMiddlePointCoord();
        // Called as the completeness test calls it: without previous edges.
        z.detector->AdjustBoundsByBarcodeFormatFeature(nullptr);
        EXPECT_EQ(z.zone->boundStates[1] == BCS_CONFIRMED, c.confirmed) << c.m << " " << c.modules;
        EXPECT_NEAR(std::fabs(z.zone->GetEdge(1).CalcDistanceToPoint(before)), c.movedOut, 1.5f)
            << c.m << " " << c.modules;
    }
}

TEST(CodeAreaBoundDetector, MaxiCodeTurnsOnlyWithinItsRange)
{
    EXPECT_TRUE(CodeAreaBoundDetector::ShouldTurnMaxicode(45, 1.4f, 0.9f, 0.9f));
    EXPECT_FALSE(CodeAreaBoundDetector::ShouldTurnMaxicode(85, 1.4f, 0.9f, 0.9f));
    EXPECT_FALSE(CodeAreaBoundDetector::ShouldTurnMaxicode(45, 1.15f, 0.8f, 0.8f));
    EXPECT_FALSE(CodeAreaBoundDetector::ShouldTurnMaxicode(45, 1.5f, 1.3f, 1.3f));
}

TEST(CodeAreaBoundDetector, QRWithTwoStrongPatternsKeepsItsCorners)
{
    DetectedZone z(blank(), 100, 100, 200, 200, LBF_QR_CODE, BF_QR_CODE);
    setFinderPattern(*z.zone, 0, 100, 100, 21, 80);
    setFinderPattern(*z.zone, 1, 179, 100, 21, 80);
    setFinderPattern(*z.zone, 3, 100, 179, 21, 40);
    VTPoint_<int> before[4];
    z.zone->GetVertices(before, 4);
    z.detector->AdjustBoundsForCompleteCode_QR();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(z.zone->GetVertex(k), before[k]) << k;
}

TEST(CodeAreaBoundDetector, RepeatedLargeExtensionIsSkipped)
{
    DetectedZone z(blank(), 100, 100, 200, 200, LBF_PDF417, BF_PDF417);
    z.detector->AdjustBoundsBySmallStep();
    z.detector->AdjustBounds({1, 3}, {0, 2});
    VTPoint_<int> after[4];
    z.zone->GetVertices(after, 4);
    EXPECT_FALSE(z.detector->AdjustBounds({1, 3}, {0, 2}));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(z.zone->GetVertex(k), after[k]) << k;
}

// The page's true corners moved by off pixels, outward for positive off.
void RoughCorners(const symboltools::SymbolPage& page, int off, VTPoint_<int>* out)
{
    const int grow[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k)
        out[k] = VTPoint_<int>(static_cast<int>(std::lround(page.corners[k].x)) + grow[k][0] * off,
                               static_cast<int>(std::lround(page.corners[k].y)) + grow[k][1] * off);
}

// The page of one generated symbol, binarised, and its true corners.
struct GeneratedPage {
    GeneratedPage(const char* tool, const char* options, const char* data, int moduleSize)
    {
        symboltools::SymbolPageRequest request;
        request.tool = tool;
        request.options = options;
        request.data = data;
        request.moduleSize = moduleSize;
        page = symboltools::makeSymbolPage(request);
        if (!page.page.empty())
            image = VTMatrix(symboltools::binarize(page.page));
    }

    void Rough(int off, VTPoint_<int>* out) const { RoughCorners(page, off, out); }

    float CornerError(const KJQ_CodeArea& zone, int k) const
    {
        return static_cast<float>(
            std::hypot(zone.GetVertex(k).x - page.corners[k].x, zone.GetVertex(k).y - page.corners[k].y));
    }

    symboltools::SymbolPage page;
    VTMatrix image;
};

TEST(CodeAreaBoundDetector, SmallStepsAloneTightenAztecCorners)
{
    GeneratedPage aztec("zint", "-b 92", "small steps 49", 4);
    ASSERT_FALSE(aztec.page.page.empty()) << "zint or convert failed";
    for (int off : {3, -3}) {
        VTPoint_<int> rough[4];
        aztec.Rough(off, rough);
        KJQ_CodeArea zone(aztec.image.cols(), aztec.image.rows());
        zone.SetVertices(rough);
        zone.formatContainer.locatedType = LBF_AZTEC;
        AreaBoundsInfo bounds(&zone);
        bounds.searchDirs[0] = SD_UNSET;
        CodeAreaBoundDetector detector(&bounds, &aztec.image, &aztec.image, nullptr, BF_AZTEC, nullptr);
        detector.AdjustBoundsBySmallStep();
        EXPECT_LE(detector.smallStepIter, 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(aztec.CornerError(zone, k), 4.0f) << off << " corner " << k << ": " << zone.toString();
    }
}

TEST(CodeAreaBoundDetector, SmallStepsEndOnceEverySideIsConfident)
{
    GeneratedPage qr("qrencode", "", "first iteration 49", 4);
    ASSERT_FALSE(qr.page.page.empty()) << "qrencode or convert failed";
    VTPoint_<int> exact[4];
    qr.Rough(0, exact);
    KJQ_CodeArea zone(qr.image.cols(), qr.image.rows());
    zone.SetVertices(exact);
    zone.formatContainer.locatedType = LBF_QR_CODE;
    zone.locationMode = LM_LINES;
    AreaBoundsInfo bounds(&zone);
    CodeAreaBoundDetector detector(&bounds, &qr.image, &qr.image, nullptr, BF_QR_CODE, nullptr);
    detector.AdjustBoundsBySmallStep();
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(zone.boundStates[k], BCS_CONFIRMED) << k << ": " << zone.toString();
    EXPECT_EQ(detector.smallStepIter, 1);
}

TEST(CodeAreaBoundDetector, MicroQRWithItsFinderPattern)
{
    GeneratedPage micro("qrencode", "-M", "49", 6);
    ASSERT_FALSE(micro.page.page.empty()) << "qrencode or convert failed";
    VTPoint_<int> rough[4];
    micro.Rough(12, rough);
    KJQ_CodeArea zone(micro.image.cols(), micro.image.rows());
    zone.SetVertices(rough);
    zone.formatContainer.locatedType = LBF_QR_CODE | LBF_MICRO_QR;
    zone.locationMode = LM_LINES;
    // The locator's finder pattern at the symbol's top-left corner.
    const VTPoint_<int> corner = VTPoint_<int>(static_cast<int>(std::lround(micro.page.corners[0].x)),
                                               static_cast<int>(std::lround(micro.page.corners[0].y)));
    setFinderPattern(zone, 0, corner.x, corner.y, 42, 80);
    AreaBoundsInfo bounds(&zone);
    CodeAreaBoundDetector detector(&bounds, &micro.image, &micro.image, nullptr, BF_QR_CODE | BF_MICRO_QR, nullptr);
    BoundStatus status;
    EXPECT_TRUE(detector.DetectBound(status)) << zone.toString();
    EXPECT_EQ(zone.formatContainer.locatedType, LBF_MICRO_QR);
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(micro.CornerError(zone, k), 6.0f) << "corner " << k << ": " << zone.toString();
}

// Generated symbols with a rough zone (corners a few modules off): the
// detector finds the symbol's corners.
struct SymbolCase {
    const char* name;
    const char* tool;
    const char* options;
    const char* data;
    int formats;
    std::uint64_t mask;
    int moduleSize;
    int offModules;  // positive: the rough corners lie outside
    int degrees;     // turn of the symbol on the page
    int quietModules;  // quiet zone the peer reader needs; -1: no peer check
};

// The detected quadrilateral grown by the quiet zone and warped upright,
// read by the peer reader; its text, empty when it read nothing.
std::string PeerRead(const cv::Mat& grey, const KJQ_CodeArea& zone, float grow)
{
    cv::Point2f from[4];
    const VTPoint_<int> c = zone.GetCentralPoint();
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f v(static_cast<float>(zone.GetVertex(k).x), static_cast<float>(zone.GetVertex(k).y));
        const cv::Point2f d = v - cv::Point2f(static_cast<float>(c.x), static_cast<float>(c.y));
        const float len = std::max(1.0f, static_cast<float>(std::hypot(d.x, d.y)));
        from[k] = v + d * (grow * 1.41421356f / len);
    }
    // Three times the page's scale: the peer misses codes of few pixels a module.
    const float w = 3.0f * static_cast<float>(std::hypot(from[1].x - from[0].x, from[1].y - from[0].y));
    const float h = 3.0f * static_cast<float>(std::hypot(from[3].x - from[0].x, from[3].y - from[0].y));
    const cv::Point2f to[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    cv::Mat upright;
    cv::warpPerspective(grey, upright, cv::getPerspectiveTransform(from, to),
                        cv::Size(static_cast<int>(w), static_cast<int>(h)), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar(255));
    const std::string dir = symboltools::makeTempDir(std::string(), "peer");
    const std::string file = dir + "/upright.png";
    cv::imwrite(file, upright);
    bool ok = false;
    const std::string out = symboltools::run("ZXingReader " + file, &ok);
    symboltools::removeTempDir(dir);
    const std::string key = "Text:";
    const size_t at = out.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t open = out.find('"', at);
    const size_t close = open == std::string::npos ? open : out.find('"', open + 1);
    return close == std::string::npos ? std::string() : out.substr(open + 1, close - open - 1);
}

class SymbolBounds : public testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolBounds, CornersWithinAModule)
{
    const SymbolCase& c = GetParam();
    symboltools::SymbolPageRequest request;
    request.tool = c.tool;
    request.options = c.options;
    request.data = c.data;
    request.moduleSize = c.moduleSize;
    request.pageWidth = 480;
    request.pageHeight = 400;
    request.left = 120;
    request.top = 100;
    symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(page.page.empty()) << c.tool << " or convert failed";
    if (c.degrees != 0) {
        // The same symbol turned about its centre.
        const cv::Point2f centre(request.left + page.inkSize.width / 2.0f, request.top + page.inkSize.height / 2.0f);
        const cv::Point2f box[4] = {{static_cast<float>(request.left), static_cast<float>(request.top)},
                                    {static_cast<float>(request.left + page.inkSize.width), static_cast<float>(request.top)},
                                    {static_cast<float>(request.left + page.inkSize.width),
                                     static_cast<float>(request.top + page.inkSize.height)},
                                    {static_cast<float>(request.left), static_cast<float>(request.top + page.inkSize.height)}};
        const float a = static_cast<float>(c.degrees * CV_PI / 180.0);
        for (int k = 0; k < 4; ++k) {
            const cv::Point2f d = box[k] - centre;
            request.targets[k] = centre + cv::Point2f(d.x * std::cos(a) - d.y * std::sin(a),
                                                      d.x * std::sin(a) + d.y * std::cos(a));
        }
        request.distort = true;
        page = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(page.page.empty()) << "convert failed";
    }
    const VTMatrix image(symboltools::binarize(page.page));
    VTPoint_<int> rough[4];
    RoughCorners(page, c.offModules * c.moduleSize, rough);
    VTRef<KJQ_CodeArea> zone = boundtest::zoneOn(image.cols(), image.rows(), rough);
    zone->formatContainer.locatedType = c.formats;
    zone->locationMode = LM_LINES;
    AreaBoundsInfo bounds(zone.get());
    VTMatrix binary = image;
    VTRef<CodeAreaBoundDetector> detector =
        CodeAreaBoundDetector::Create(&bounds, &binary, &binary, nullptr, c.mask, nullptr);
    BoundStatus status;
    EXPECT_TRUE(detector->DetectBound(status)) << c.name << ": " << zone->toString();
    EXPECT_GE(status.state, BoundStatus::ADJUSTED) << c.name;
    const float tolerance = 1.5f * static_cast<float>(c.moduleSize);
    for (int k = 0; k < 4; ++k) {
        float nearest = 1e9f;
        for (int j = 0; j < 4; ++j)
            nearest = std::min(nearest, static_cast<float>(std::hypot(zone->GetVertex(j).x - page.corners[k].x,
                                                                      zone->GetVertex(j).y - page.corners[k].y)));
        EXPECT_LE(nearest, tolerance) << c.name << " corner " << k << ": " << zone->toString();
    }
    if (c.quietModules >= 0) {
        EXPECT_EQ(PeerRead(page.page, *zone, static_cast<float>(c.quietModules * c.moduleSize)), c.data) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Generated, SymbolBounds,
    testing::Values(
        SymbolCase{"QR outside", "qrencode", "", "bound detection 49", LBF_QR_CODE, BF_QR_CODE, 4, 2, 0, 4},
        SymbolCase{"QR inside", "qrencode", "", "bound detection 49", LBF_QR_CODE, BF_QR_CODE, 4, -2, 0, 4},
        SymbolCase{"QR turned 10", "qrencode", "", "bound detection 49", LBF_QR_CODE, BF_QR_CODE, 4, 2, 10, 4},
        SymbolCase{"QR turned 30", "qrencode", "", "bound detection 49", LBF_QR_CODE, BF_QR_CODE, 4, 2, 30, 4},
        SymbolCase{"DataMatrix", "dmtxwrite", "", "bound 49", LBF_DATAMATRIX, BF_DATAMATRIX, 4, 2, 0, 2},
        SymbolCase{"DataMatrix rectangle", "dmtxwrite", "-s 8x32", "bound 49", LBF_DATAMATRIX, BF_DATAMATRIX, 4, 2, 0, 2},
        SymbolCase{"Aztec", "zint", "-b 92", "bound 49", LBF_AZTEC, BF_AZTEC, 4, 2, 0, 1},
        SymbolCase{"Aztec turned 10", "zint", "-b 92", "bound 49", LBF_AZTEC, BF_AZTEC, 4, 2, 10, 1},
        SymbolCase{"PDF417", "zint", "-b 55", "bound 49", LBF_PDF417, BF_PDF417, 2, 3, 0, 2},
        SymbolCase{"Code 128", "zint", "-b 20 --height=30 --notext", "BOUND49", LBF_ONED, BF_CODE_128, 2, 3, 0, 10}),
    [](const testing::TestParamInfo<SymbolCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

}  // namespace
