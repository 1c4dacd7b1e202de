#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

#include "api/BarcodeModes.h"
#include "classification/BarcodeFormatClassifier.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VT_ImageProcess.h"
#include "scanlocators/CodeAreaBoundDetector.h"
#include "testsupport/SymbolPage.h"

#include "BoundTestSupport.h"

// Bound detection on generated symbols: a rough zone around each symbol on a
// camera-sized page, binarised by the kit's local-block binarisation, is
// moved onto the symbol's corners.
namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

constexpr int kPageWidth = 1280;
constexpr int kPageHeight = 960;
constexpr int kLeft = 520;
constexpr int kTop = 380;

enum class Pose { Upright, Turned10, Turned30, Perspective };

// What a locator records besides the rough corners.
enum class Seed {
    Corners,        // the rough corners alone
    MicroQRFinder,  // the finder pattern at the symbol's top-left corner
    Bullseye,       // a MaxiCode zone as the direct scan leaves it around the bullseye
};

struct SymbolCase {
    const char* name;
    const char* tool;
    const char* options;
    const char* data;
    const char* peerText;  // what the peer reads; null: no peer check
    int located;           // candidate formats as a locator hands them over
    std::uint64_t mask;
    int symbolBit;
    int moduleSize;  // generator's module in pixels
    int offModules;  // positive: the rough corners lie outside
    Pose pose;
    int quietModules;  // quiet zone the peer needs
    Seed seed;
};

cv::Point2f turned(const cv::Point2f& p, const cv::Point2f& centre, double degrees)
{
    const double a = degrees * CV_PI / 180.0;
    const cv::Point2f d = p - centre;
    return centre + cv::Point2f(static_cast<float>(d.x * std::cos(a) - d.y * std::sin(a)),
                                static_cast<float>(d.x * std::sin(a) + d.y * std::cos(a)));
}

// A generator's symbol with its ink box's top-left at (left, top) of a
// white page.
symboltools::SymbolPageRequest PageRequest(const char* tool, const char* options, const char* data, int moduleSize,
                                           cv::Size pageSize = cv::Size(kPageWidth, kPageHeight),
                                           cv::Point at = cv::Point(kLeft, kTop))
{
    symboltools::SymbolPageRequest request;
    request.tool = tool;
    request.options = options;
    request.data = data;
    request.moduleSize = moduleSize;
    request.pageWidth = pageSize.width;
    request.pageHeight = pageSize.height;
    request.left = at.x;
    request.top = at.y;
    return request;
}

// The page of one case: the symbol's ink box at (kLeft, kTop), turned or
// seen in mild perspective (the far side 8 % shorter, turned by 6 degrees).
symboltools::SymbolPage MakePage(const SymbolCase& c)
{
    symboltools::SymbolPageRequest request = PageRequest(c.tool, c.options, c.data, c.moduleSize);
    symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    if (page.page.empty() || c.pose == Pose::Upright)
        return page;
    const float l = static_cast<float>(kLeft), t = static_cast<float>(kTop);
    const float w = static_cast<float>(page.inkSize.width), h = static_cast<float>(page.inkSize.height);
    cv::Point2f box[4] = {{l, t}, {l + w, t}, {l + w, t + h}, {l, t + h}};
    double degrees = c.pose == Pose::Turned10 ? 10.0 : 30.0;
    if (c.pose == Pose::Perspective) {
        box[0].x += 0.04f * w;
        box[1].x -= 0.04f * w;
        box[0].y += 0.02f * h;
        degrees = 6.0;
    }
    const cv::Point2f centre(l + w / 2, t + h / 2);
    for (int k = 0; k < 4; ++k)
        request.targets[k] = turned(box[k], centre, degrees);
    request.distort = true;
    return symboltools::makeSymbolPage(request);
}

VTMatrix Binarize(const cv::Mat& grey, int moduleSize)
{
    VTMatrix source(grey);
    VTMatrix binary;
    const int block = std::max(21, 10 * moduleSize + 1);
    VT_ImageProcess::BinarizeImage(&source, &binary, block, block, 10, 0, -1, -1, nullptr, nullptr);
    return binary;
}

// The true corners moved by off pixels along both of the symbol's axes,
// outward for positive off.
void RoughCorners(const symboltools::SymbolPage& page, float off, VTPoint_<int>* out)
{
    auto unit = [](const cv::Point2f& d) { return d * (1.0f / std::max(1.0f, static_cast<float>(std::hypot(d.x, d.y)))); };
    const cv::Point2f across = unit(page.corners[1] - page.corners[0]);
    const cv::Point2f down = unit(page.corners[3] - page.corners[0]);
    const float sign[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f p = page.corners[k] + (across * sign[k][0] + down * sign[k][1]) * off;
        out[k] = VTPoint_<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }
}

// Distance from true corner k to the nearest detected vertex: turning the
// zone to the symbol's canonical corner renumbers the vertices.
float CornerError(const KJQ_CodeArea& zone, const symboltools::SymbolPage& page, int k)
{
    float nearest = 1e9f;
    for (int j = 0; j < 4; ++j)
        nearest = std::min(nearest, static_cast<float>(std::hypot(zone.GetVertex(j).x - page.corners[k].x,
                                                                  zone.GetVertex(j).y - page.corners[k].y)));
    return nearest;
}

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

// A MaxiCode's hexagons: 30 to a row.
constexpr float kMaxiCodeColumns = 30.0f;

float TrueModuleSize(const SymbolCase& c, const symboltools::SymbolPage& page)
{
    if (c.seed == Seed::Bullseye)
        return static_cast<float>(page.inkSize.width) / kMaxiCodeColumns;
    return static_cast<float>(c.moduleSize);
}

VTPoint_<int> Rounded(const cv::Point2f& p)
{
    return VTPoint_<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

// The zone a locator would hand over: the true corners a few modules off,
// with the records the locator fills.
VTRef<KJQ_CodeArea> RoughZone(const SymbolCase& c, const symboltools::SymbolPage& page, float m,
                              const VTMatrix& binary)
{
    VTPoint_<int> rough[4];
    RoughCorners(page, static_cast<float>(c.offModules) * m, rough);
    VTRef<KJQ_CodeArea> zone = boundtest::zoneOn(binary.cols(), binary.rows(), rough);
    zone->formatContainer.locatedType = c.located;
    zone->locationMode = LM_LINES;
    if (c.seed == Seed::MicroQRFinder) {
        QRLocationPattern& p = zone->qrFinderPatterns[0];
        const cv::Point2f o = page.corners[0];
        const cv::Point2f across = (page.corners[1] - o) * (7.0f * m / (page.corners[1].x - o.x));
        const cv::Point2f down = (page.corners[3] - o) * (7.0f * m / (page.corners[3].y - o.y));
        const cv::Point2f v[4] = {o, o + across, o + across + down, o + down};
        for (int k = 0; k < 4; ++k)
            p.vertices[k] = Rounded(v[k]);
        p.moduleSize = m;
        p.centerX = o.x + 3.5f * m;
        p.centerY = o.y + 3.5f * m;
        p.score = 80;
    } else if (c.seed == Seed::Bullseye) {
        // The bullseye's nine modules and three more on each side, centred
        // on the symbol.
        const cv::Point2f centre = (page.corners[0] + page.corners[2]) * 0.5f;
        const float half = 7.5f * m;
        const VTPoint_<int> v[4] = {Rounded(centre + cv::Point2f(-half, -half)),
                                    Rounded(centre + cv::Point2f(half, -half)),
                                    Rounded(centre + cv::Point2f(half, half)),
                                    Rounded(centre + cv::Point2f(-half, half))};
        zone->SetVertices(v);
        zone->locationMode = LM_SCAN_DIRECTLY;
        zone->moduleSize = m;
        MaxiCodeInfo& maxi = zone->maxiCodeInfo;
        maxi.point1 = maxi.point2 = Rounded(centre);
        maxi.size = 5.5f * m;
        maxi.value1 = maxi.value2 = static_cast<int>(2.0f * maxi.size);
    }
    return zone;
}

class SymbolPageBounds : public testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolPageBounds, DetectedOnTheSymbolCorners)
{
    const SymbolCase& c = GetParam();
    const symboltools::SymbolPage page = MakePage(c);
    ASSERT_FALSE(page.page.empty()) << c.tool << " or convert failed";
    VTMatrix binary = Binarize(page.page, c.moduleSize);
    ASSERT_FALSE(binary.empty());
    const float m = TrueModuleSize(c, page);
    VTRef<KJQ_CodeArea> zone = RoughZone(c, page, m, binary);
    AreaBoundsInfo bounds(zone.get());
    VTRef<CodeAreaBoundDetector> detector =
        CodeAreaBoundDetector::Create(&bounds, &binary, &binary, nullptr, c.mask, nullptr);
    ASSERT_TRUE(detector);
    BoundStatus status;
    EXPECT_TRUE(detector->DetectBound(status)) << c.name << ": " << zone->toString();
    const bool relaxed = c.pose == Pose::Perspective;
    EXPECT_GE(status.state, relaxed ? BoundStatus::ADJUSTED : BoundStatus::ALL_SIDES_GOOD) << c.name;
    EXPECT_EQ(zone->formatContainer.locatedType, c.symbolBit) << c.name;
    const float tolerance = (relaxed ? 1.5f : 1.0f) * m;
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(CornerError(*zone, page, k), tolerance) << c.name << " corner " << k << ": " << zone->toString();
    EXPECT_NEAR(zone->moduleSize, m, 0.1f * m) << c.name;
    if (c.peerText) {
        EXPECT_EQ(PeerRead(page.page, *zone, static_cast<float>(c.quietModules) * m), c.peerText) << c.name;
    }
}

void PrintTo(const SymbolCase& c, std::ostream* os)
{
    *os << c.name;
}

// The candidates each locator hands over, and the task's formats.
constexpr int kQR = LBF_QR_CODE | LBF_MICRO_QR;
constexpr std::uint64_t kQRMask = BF_QR_CODE | BF_MICRO_QR;
constexpr int kLinear = LBF_ONED | LBF_PDF417;

std::string CaseName(const testing::TestParamInfo<SymbolCase>& info)
{
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

#define QR_CASE(name, off, pose) \
    SymbolCase{name, "zint", "-b 58", "bound detection 49", "bound detection 49", kQR, kQRMask, LBF_QR_CODE, 4, off, \
               pose, 4, Seed::Corners}
#define DM_CASE(name, options, off, pose) \
    SymbolCase{name, "dmtxwrite", options, "bound 49", "bound 49", LBF_DATAMATRIX, BF_DATAMATRIX, LBF_DATAMATRIX, 4, \
               off, pose, 2, Seed::Corners}
#define AZTEC_CASE(name, off, pose) \
    SymbolCase{name, "zint", "-b 92", "bound 49", "bound 49", LBF_AZTEC, BF_AZTEC, LBF_AZTEC, 4, off, pose, 1, \
               Seed::Corners}
#define PDF417_CASE(name, off, pose) \
    SymbolCase{name, "zint", "-b 55", "bound 49", "bound 49", kLinear, BF_PDF417 | BF_CODE_128, LBF_PDF417, 2, off, \
               pose, 2, Seed::Corners}
#define CODE128_CASE(name, off, pose) \
    SymbolCase{name, "zint", "-b 20 --height=30 --notext", "BOUND49", "BOUND49", kLinear, BF_PDF417 | BF_CODE_128, \
               LBF_ONED, 2, off, pose, 10, Seed::Corners}
#define EAN13_CASE(name, off, pose) \
    SymbolCase{name, "zint", "-b 13 --height=40 --notext --guarddescent=0", "5901234123457", "5901234123457", \
               kLinear, BF_PDF417 | BF_EAN_13, LBF_ONED, 2, off, pose, 10, Seed::Corners}
// Grown from the bullseye as the direct scan leaves it.
#define MAXICODE_CASE(name, moduleSize, pose) \
    SymbolCase{name, "zint", "-b 57", "bound 49", nullptr, LBF_MAXICODE, BF_MAXICODE, LBF_MAXICODE, moduleSize, 0, \
               pose, 0, Seed::Bullseye}
#define DATABAR_CASE(name, off, pose) \
    SymbolCase{name, "zint", "-b 29 --notext", "0950110153001", nullptr, LBF_ONED | LBF_GS1_DATABAR, \
               BF_GS1_DATABAR_OMNIDIRECTIONAL, LBF_GS1_DATABAR, 2, off, pose, 0, Seed::Corners}

INSTANTIATE_TEST_SUITE_P(
    Generated, SymbolPageBounds,
    testing::Values(QR_CASE("QR outside", 2, Pose::Upright), QR_CASE("QR inside", -2, Pose::Upright),
                    QR_CASE("QR turned 10", 3, Pose::Turned10), QR_CASE("QR turned 30", 2, Pose::Turned30),
                    QR_CASE("QR perspective", 2, Pose::Perspective),
                    DM_CASE("DataMatrix", "", 2, Pose::Upright), DM_CASE("DataMatrix turned 10", "", 3, Pose::Turned10),
                    DM_CASE("DataMatrix rectangle", "-s 8x32", 2, Pose::Upright),
                    DM_CASE("DataMatrix inside", "", -2, Pose::Upright),
                    DM_CASE("DataMatrix rectangle inside", "-s 8x32", -2, Pose::Upright),
                    DM_CASE("DataMatrix turned 30", "", 2, Pose::Turned30),
                    DM_CASE("DataMatrix turned 30 inside", "", -2, Pose::Turned30),
                    DM_CASE("DataMatrix rectangle turned 30 inside", "-s 8x32", -2, Pose::Turned30),
                    DM_CASE("DataMatrix perspective", "", 2, Pose::Perspective),
                    AZTEC_CASE("Aztec", 2, Pose::Upright), AZTEC_CASE("Aztec turned 10", 3, Pose::Turned10),
                    AZTEC_CASE("Aztec perspective", 2, Pose::Perspective),
                    SymbolCase{"Micro QR", "qrencode", "-M", "49", "49", kQR, kQRMask, LBF_MICRO_QR, 6, 2,
                               Pose::Upright, 2, Seed::MicroQRFinder},
                    PDF417_CASE("PDF417", 3, Pose::Upright), PDF417_CASE("PDF417 turned 30", 2, Pose::Turned30),
                    PDF417_CASE("PDF417 perspective", 2, Pose::Perspective),
                    CODE128_CASE("Code 128", 3, Pose::Upright), CODE128_CASE("Code 128 inside", -2, Pose::Upright),
                    CODE128_CASE("Code 128 perspective", 2, Pose::Perspective),
                    EAN13_CASE("EAN-13", 3, Pose::Upright), EAN13_CASE("EAN-13 turned 10", 2, Pose::Turned10),
                    EAN13_CASE("EAN-13 perspective", 2, Pose::Perspective),
                    DATABAR_CASE("DataBar Omni", 3, Pose::Upright), DATABAR_CASE("DataBar Omni inside", -2, Pose::Upright),
                    DATABAR_CASE("DataBar Omni turned 10", 2, Pose::Turned10),
                    MAXICODE_CASE("MaxiCode", 1, Pose::Upright), MAXICODE_CASE("MaxiCode large", 2, Pose::Upright),
                    MAXICODE_CASE("MaxiCode turned 10", 2, Pose::Turned10)),
    CaseName);

#undef QR_CASE
#undef DM_CASE
#undef AZTEC_CASE
#undef PDF417_CASE
#undef CODE128_CASE
#undef EAN13_CASE
#undef DATABAR_CASE
#undef MAXICODE_CASE

// The linear classifier's score of one half of a zone, as the linear rule
// scores it.
int HalfScore(VTMatrix& binary, const KJQ_CodeArea& zone, bool lower, std::uint64_t mask)
{
    KJQ_CodeArea half = zone;
    const int h = static_cast<int>((zone.GetEdge(1).GetRealLength() + zone.GetEdge(3).GetRealLength()) / 2);
    half.TranslateEdge(lower ? VQEI_EDGE_0 : VQEI_EDGE_2, VQETD_INWARD, static_cast<int>(h * 0.5));
    half.CalcIntersectionsOfEdges();
    KJQ_CodeArea probe(binary.cols(), binary.rows());
    probe.SetVertices(half.GetVertices());
    probe.formatContainer.locatedType = LBF_ONED;
    probe.locationMode = zone.locationMode;
    BarcodeFormatClassifier classifier(&binary, &probe, mask, nullptr);
    BarcodeFormatContainer allowed;
    CodeAreaBoundDetector::ConvertExternalBarcodeFormat(mask, allowed, false);
    classifier.Classify(allowed);
    return probe.formatContainer.locatedType == LBF_ONED ? probe.formatContainer.GetFormatScore(LBF_ONED) : 0;
}

// Thick strokes across the rows [top, bottom) of the symbol, as of a pen
// over the label: the runs of neighbouring rows of that half differ.
void Scribble(cv::Mat& grey, const cv::Rect& box, int top, int bottom)
{
    cv::RNG rng(49);
    for (int n = 0; n < 24; ++n) {
        const cv::Point a(box.x + rng.uniform(0, box.width), box.y + rng.uniform(top, bottom));
        const cv::Point b(box.x + rng.uniform(0, box.width), box.y + rng.uniform(top, bottom));
        cv::line(grey, a, b, cv::Scalar(n % 2 == 0 ? 0 : 255), 5);
    }
}

// The tall Code 128 symbol of the half tests: module 2 and 300 pixels high
// on a 640 x 480 page; box receives its ink box.
symboltools::SymbolPage TallCode128Page(cv::Rect& box)
{
    const symboltools::SymbolPageRequest request =
        PageRequest("zint", "-b 20 --height=150 --notext", "HALVES49", 2, cv::Size(640, 480), cv::Point(160, 90));
    symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    box = cv::Rect(request.left, request.top, page.inkSize.width, page.inkSize.height);
    return page;
}

// A Code 128 symbol 300 pixels high with module 2 whose rough sides 1 and 3
// lean outward; when one half no longer looks linear the sides are found
// again on the other one.
TEST(LinearHalves, SidesReadjustedOnTheBetterHalf)
{
    const struct {
        const char* name;
        int scribbledHalf;  // 0 upper, 1 lower, -1 none
    } cases[] = {{"upper half scribbled", 0}, {"lower half scribbled", 1}, {"clean", -1}};
    for (const auto& c : cases) {
        cv::Rect box;
        symboltools::SymbolPage page = TallCode128Page(box);
        ASSERT_FALSE(page.page.empty()) << "zint or convert failed";
        ASSERT_EQ(box.height, 300);
        if (c.scribbledHalf == 0)
            Scribble(page.page, box, 0, 150);
        else if (c.scribbledHalf == 1)
            Scribble(page.page, box, 150, 300);
        VTMatrix binary = Binarize(page.page, 2);
        // Sides 1 and 3 twelve pixels out at the top, on the bars at the bottom.
        const VTPoint_<int> rough[4] = {{box.x - 12, box.y}, {box.x + box.width + 11, box.y},
                                        {box.x + box.width - 1, box.y + box.height - 1},
                                        {box.x, box.y + box.height - 1}};
        VTRef<KJQ_CodeArea> zone = boundtest::zoneOn(binary.cols(), binary.rows(), rough);
        zone->formatContainer.locatedType = LBF_ONED;
        zone->locationMode = LM_LINES;
        zone->moduleSize = 2.0f;
        const int upper = HalfScore(binary, *zone, false, BF_CODE_128);
        const int lower = HalfScore(binary, *zone, true, BF_CODE_128);
        if (c.scribbledHalf == 0)
            ASSERT_GT(lower - upper, 10) << c.name << " " << lower << " " << upper;
        else if (c.scribbledHalf == 1)
            ASSERT_GT(upper - lower, 10) << c.name;
        else
            ASSERT_LE(std::abs(upper - lower), 10) << c.name;
        AreaBoundsInfo bounds(zone.get());
        CodeAreaBoundDetector detector(&bounds, &binary, &binary, nullptr, BF_CODE_128, nullptr);
        VTPoint_<int> before[4];
        zone->GetVertices(before, 4);
        detector.AdjustBoundsByBarcodeFormatFeature_1D();
        if (c.scribbledHalf < 0) {
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(zone->GetVertex(k), before[k]) << c.name << " vertex " << k;
            continue;
        }
        // The zone is the better half, its sides 1 and 3 on the symbol's ends.
        const int middle = box.y + box.height / 2;
        const int top = c.scribbledHalf == 0 ? middle : box.y, bottom = c.scribbledHalf == 0 ? box.y + box.height : middle;
        const cv::Point2f truth[4] = {{static_cast<float>(box.x), static_cast<float>(top)},
                                      {static_cast<float>(box.x + box.width - 1), static_cast<float>(top)},
                                      {static_cast<float>(box.x + box.width - 1), static_cast<float>(bottom - 1)},
                                      {static_cast<float>(box.x), static_cast<float>(bottom - 1)}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(zone->GetVertex(k).x, truth[k].x, 2.0f) << c.name << " vertex " << k << ": " << zone->toString();
            EXPECT_NEAR(zone->GetVertex(k).y, truth[k].y, 6.0f) << c.name << " vertex " << k << ": " << zone->toString();
        }
    }
}

// The same symbol turned a quarter, its bars across the page: sides 1 and 3
// lie on the symbol's ends but one of them leans by under a degree, so that
// its direction sits on the other side of 0 degrees than the refitted side's.
// A turn of a degree is no change, and the zone keeps its four sides.
TEST(LinearHalves, ZoneKeptWhenTheSidesTurnByADegree)
{
    const struct {
        const char* name;
        int lean;  // of the end of side 3 at the zone's vertex 3, in pixels
    } cases[] = {{"side 3 at 359 degrees", 3}, {"side 3 at 1 degree", -3}};
    for (const auto& c : cases) {
        cv::Rect box;
        symboltools::SymbolPage page = TallCode128Page(box);
        ASSERT_FALSE(page.page.empty()) << "zint or convert failed";
        ASSERT_EQ(box.height, 300);
        Scribble(page.page, box, 0, 150);
        cv::Mat across;
        cv::transpose(page.page, across);
        VTMatrix binary = Binarize(across, 2);
        // The ink box after turning: rows are the symbol's columns.
        const int xl = box.y, xr = box.y + box.height - 1;
        const int yt = box.x, yb = box.x + box.width - 1;
        // Side 0 runs down the right end of the bars, side 3 along the first bar.
        const VTPoint_<int> sides[4] = {{xr, yt}, {xr, yb}, {xl, yb}, {xl, yt + c.lean}};
        VTRef<KJQ_CodeArea> zone = boundtest::zoneOn(binary.cols(), binary.rows(), sides);
        zone->formatContainer.locatedType = LBF_ONED;
        zone->locationMode = LM_LINES;
        zone->moduleSize = 2.0f;
        ASSERT_GT(std::abs(HalfScore(binary, *zone, false, BF_CODE_128) - HalfScore(binary, *zone, true, BF_CODE_128)),
                  10)
            << c.name;
        AreaBoundsInfo bounds(zone.get());
        CodeAreaBoundDetector detector(&bounds, &binary, &binary, nullptr, BF_CODE_128, nullptr);
        VTPoint_<int> before[4];
        zone->GetVertices(before, 4);
        detector.AdjustBoundsByBarcodeFormatFeature_1D();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(zone->GetVertex(k), before[k]) << c.name << " vertex " << k << ": " << zone->toString();
    }
}

// The long side of a DataBar zone that runs on past the symbol over white
// paper is cut back to the symbol's end.
TEST(DataBarContentRange, LongSideCutToTheSymbolsEnd)
{
    const symboltools::SymbolPageRequest request =
        PageRequest("zint", "-b 29 --notext", "0950110153001", 2, cv::Size(900, 400), cv::Point(300, 150));
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(page.page.empty()) << "zint or convert failed";
    VTMatrix binary = Binarize(page.page, 2);
    const int x0 = request.left, x1 = request.left + page.inkSize.width - 1;
    const int y0 = request.top + 4, y1 = request.top + page.inkSize.height - 5;
    const int overhang = page.inkSize.width * 7 / 10;
    const struct {
        const char* name;
        int from, to;  // of the long side
        bool cut;
        bool cutEnd;
        int expectedStart, expectedEnd;
    } cases[] = {
        {"white beyond the end", x0, x1 + overhang, true, true, x0, x1},
        {"white before the start", x0 - overhang, x1, true, false, x0, x1},
        {"on the symbol", x0, x1, false, false, x0, x1},
    };
    for (const auto& c : cases) {
        const VTPoint_<int> v[4] = {{c.from, y0}, {c.to, y0}, {c.to, y1}, {c.from, y1}};
        VTRef<KJQ_CodeArea> zone = boundtest::zoneOn(binary.cols(), binary.rows(), v);
        zone->formatContainer.locatedType = LBF_GS1_DATABAR;
        zone->moduleSize = 2.0f;
        AreaBoundsInfo bounds(zone.get());
        CodeAreaBoundDetector detector(&bounds, &binary, &binary, nullptr, BF_GS1_DATABAR, nullptr);
        VT_LineSegmentEnhanced out;
        VT_LS_Point_Alignment alignment = LSPA_MIDDLE_POINT;
        bool cutEnd = false;
        EXPECT_EQ(detector.FindActualDatabarBoundLineRange(zone->GetEdge(0), zone->GetEdge(2), out, alignment, cutEnd,
                                                           true),
                  c.cut)
            << c.name;
        EXPECT_EQ(cutEnd, c.cutEnd) << c.name;
        EXPECT_NEAR(out.startPoint.x, c.expectedStart, 4) << c.name;
        EXPECT_NEAR(out.endPoint.x, c.expectedEnd, 4) << c.name;
        EXPECT_NEAR(out.startPoint.y, y0, 1) << c.name;
        EXPECT_NEAR(out.endPoint.y, y0, 1) << c.name;
    }
}

// Whether p lies inside the zone's convex quadrilateral, borders included.
bool Encloses(const KJQ_CodeArea& zone, const VTPoint_<int>& p)
{
    int sign = 0;
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int> a = zone.GetVertex(k), b = zone.GetVertex((k + 1) % 4);
        const long long cross =
            static_cast<long long>(b.x - a.x) * (p.y - a.y) - static_cast<long long>(b.y - a.y) * (p.x - a.x);
        if (cross == 0)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}

// A stacked DataBar whose last row is short: a zone narrower than the first
// row but as tall as the symbol grows to the full first row and keeps the
// last row, which the side fit alone would cut off.
TEST(DataBarStackedRows, ZoneKeepsTheShortLastRow)
{
    const struct {
        const char* options;
        const char* data;
    } cases[] = {
        {"-b 81 --cols=4", "[10]1234567890ABCDEF"},
        {"-b 81 --cols=2", "[10]12345678"},
    };
    constexpr int m = 3;
    for (const auto& c : cases) {
        const symboltools::SymbolPageRequest request =
            PageRequest("zint", c.options, c.data, m, cv::Size(1400, 800), cv::Point(100, 100));
        const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(page.page.empty()) << "zint or convert failed";
        VTMatrix binary = Binarize(page.page, m);
        const int x0 = request.left, y0 = request.top;
        const int x1 = x0 + page.inkSize.width - 1, y1 = y0 + page.inkSize.height - 1;
        // A hundred modules: the classifier's side scans reach the first
        // row's far finders from there.
        const int narrow = x0 + 100 * m;
        const VTPoint_<int> v[4] = {{x0 - 2 * m, y0 - 2 * m}, {narrow, y0 - 2 * m}, {narrow, y1 + 2 * m},
                                    {x0 - 2 * m, y1 + 2 * m}};
        VTRef<KJQ_CodeArea> zone = boundtest::zoneOn(binary.cols(), binary.rows(), v);
        zone->formatContainer.locatedType = LBF_GS1_DATABAR;
        zone->locationMode = LM_CONNECTED_BLOCKS;
        AreaBoundsInfo bounds(zone.get());
        VTRef<CodeAreaBoundDetector> detector = CodeAreaBoundDetector::Create(
            &bounds, &binary, &binary, nullptr, BF_GS1_DATABAR_EXPANDED | BF_GS1_DATABAR_EXPANDED_STACKED, nullptr);
        ASSERT_TRUE(detector);
        BoundStatus status;
        detector->DetectBound(status);
        ASSERT_TRUE(zone->dataBarInfo.isStacked) << c.options << ": " << zone->toString();
        // Inside, with a module to spare: both ends of the first row and the
        // last row's finder half-way down that row.
        const VTPoint_<int> inside[3] = {
            {x0 + 2 * m, y0 + 4 * m}, {x1 - 2 * m, y0 + 4 * m}, {x0 + 25 * m, y1 - 17 * m}};
        for (const VTPoint_<int>& p : inside)
            EXPECT_TRUE(Encloses(*zone, p)) << c.options << " (" << p.x << "," << p.y << "): " << zone->toString();
    }
}

namespace {

// The bound detection on a zone of the located kind seeded on four corners,
// as a locator of the given mode hands it over.
bool DetectFrom(VTMatrix& binary, KJQ_CodeArea& located, const VTPoint_<int>* seed, int type, int mode,
                std::uint64_t mask)
{
    located.formatContainer.locatedType = type;
    located.SetVertices(seed);
    located.locationMode = mode;
    located.status = 1;
    AreaBoundsInfo bounds(&located);
    VTRef<CodeAreaBoundDetector> detector =
        CodeAreaBoundDetector::Create(&bounds, &binary, nullptr, nullptr, mask, nullptr);
    BoundStatus status;
    return detector && detector->DetectBound(status);
}

}  // namespace

// A one-row DataBar Expanded symbol of three or four finder patterns seen
// through a zone over its first 84 modules on the page, two finder patterns
// wide: the zone grows to both ends of the symbol, whichever way it is
// turned and however short it is, not to a fixed distance beyond the
// second finder.
TEST(DataBarExpandedRow, ZoneGrowsToBothEndsOfTheSymbol)
{
    const struct {
        const char* options;
        const char* data;
    } cases[] = {
        {"-b 31 --notext", "[01]00000000000000"},
        {"-b 31 --notext --height=4", "[01]00000000000000"},
        {"-b 31 --notext", "[01]12345678901231[10]ABC"},
        {"-b 31 --notext --height=5", "[01]12345678901231[10]ABC"},
    };
    for (const auto& c : cases)
        for (const int m : {2, 4})
            for (const int turns : {0, 2}) {
                symboltools::SymbolPageRequest request =
                    PageRequest("zint", c.options, c.data, m, cv::Size(1000, 400), cv::Point(100, 100));
                request.turns = turns;
                const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
                ASSERT_FALSE(page.page.empty()) << "zint or convert failed";
                VTMatrix binary = Binarize(page.page, m);
                const int x0 = request.left, y0 = request.top;
                const int x1 = x0 + page.inkSize.width - 1, y1 = y0 + page.inkSize.height - 1;
                const int seedEnd = x0 + 84 * m;
                const VTPoint_<int> seed[4] = {{x0, y0}, {seedEnd, y0}, {seedEnd, y1}, {x0, y1}};
                KJQ_CodeArea zone(binary.cols(), binary.rows());
                const std::string what =
                    std::string(c.options) + " " + c.data + " X=" + std::to_string(m) + (turns ? " turned" : "");
                EXPECT_TRUE(DetectFrom(binary, zone, seed, LBF_ONED | LBF_GS1_DATABAR, LM_LINES,
                                       BF_GS1_DATABAR_EXPANDED))
                    << what << ": " << zone.toString();
                EXPECT_EQ(zone.formatContainer.locatedType, LBF_GS1_DATABAR) << what << ": " << zone.toString();
                // The outer bars of both guards, a pixel in from the ink's ends.
                const int middle = (y0 + y1) / 2;
                for (const VTPoint_<int>& p : {VTPoint_<int>(x0 + 1, middle), VTPoint_<int>(x1 - 1, middle)})
                    EXPECT_TRUE(Encloses(zone, p)) << what << " (" << p.x << "," << p.y << "): " << zone.toString();
            }
}

// The composite reader's use: above the decoded linear part of a GS1-128
// composite, a zone as wide as the linear part is bounded onto the
// two-dimensional component.
TEST(CompositeComponent, BoundedAboveTheLinearPart)
{
    const symboltools::SymbolPageRequest request =
        PageRequest("zint", "-b 131 --primary=[01]09501101530003", "[10]ABC123", 4);
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(page.page.empty()) << "zint or convert failed";
    const cv::Rect ink(request.left, request.top, page.inkSize.width, page.inkSize.height);
    // The component ends where the rows of ink first span the linear part.
    const cv::Mat dark = page.page(ink) < 128;
    int linearTop = -1;
    for (int y = 0; y < dark.rows && linearTop < 0; ++y) {
        cv::Mat row;
        cv::findNonZero(dark.row(y), row);
        if (!row.empty() && cv::boundingRect(row).width > 0.9 * ink.width)
            linearTop = y;
    }
    ASSERT_GT(linearTop, 0);
    cv::Mat componentInk;
    cv::findNonZero(dark.rowRange(0, linearTop), componentInk);
    const cv::Rect truth = cv::boundingRect(componentInk) + ink.tl();
    const float m = 4.0f;

    VTMatrix binary = Binarize(page.page, 4);
    const int above = ink.y + linearTop - 1;
    const VTPoint_<int> band[4] = {{ink.x, truth.y - 8}, {ink.x + ink.width - 1, truth.y - 8},
                                   {ink.x + ink.width - 1, above}, {ink.x, above}};
    KJQ_CodeArea located(binary.cols(), binary.rows());
    EXPECT_TRUE(DetectFrom(binary, located, band, LBF_MICRO_PDF417, LM_CONNECTED_BLOCKS, BF_MICRO_PDF417))
        << located.toString();
    const cv::Point2f corners[4] = {{static_cast<float>(truth.x), static_cast<float>(truth.y)},
                                    {static_cast<float>(truth.br().x - 1), static_cast<float>(truth.y)},
                                    {static_cast<float>(truth.br().x - 1), static_cast<float>(truth.br().y - 1)},
                                    {static_cast<float>(truth.x), static_cast<float>(truth.br().y - 1)}};
    for (int k = 0; k < 4; ++k) {
        float nearest = 1e9f;
        for (int j = 0; j < 4; ++j)
            nearest = std::min(nearest, static_cast<float>(std::hypot(located.GetVertex(j).x - corners[k].x,
                                                                      located.GetVertex(j).y - corners[k].y)));
        EXPECT_LE(nearest, m) << "corner " << k << ": " << located.toString();
    }
}

// Started inside, the small steps cross the data onto the solid sides: a
// side on the inner edge of the solid run is not yet the border.
TEST(DataMatrixSolidSides, SmallStepsReachThemFromInside)
{
    for (const char* options : {"", "-s 8x32"}) {
        const SymbolCase c = {"DataMatrix inside", "dmtxwrite", options, "bound 49", nullptr, LBF_DATAMATRIX,
                              BF_DATAMATRIX, LBF_DATAMATRIX, 4, -2, Pose::Upright, 0, Seed::Corners};
        const symboltools::SymbolPage page = MakePage(c);
        ASSERT_FALSE(page.page.empty()) << "dmtxwrite or convert failed";
        VTMatrix binary = Binarize(page.page, c.moduleSize);
        VTRef<KJQ_CodeArea> zone = RoughZone(c, page, 4.0f, binary);
        AreaBoundsInfo bounds(zone.get());
        CodeAreaBoundDetector detector(&bounds, &binary, &binary, nullptr, BF_DATAMATRIX, nullptr);
        detector.AdjustBoundsBySmallStep();
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(CornerError(*zone, page, k), 4.0f) << options << " corner " << k << ": " << zone->toString();
    }
}

}  // namespace

// A PDF417 printed up to the image's left and right edges, seeded on its
// start pattern as the direct scan leaves it: the sides go onto the border
// columns that hold the outer bars.
TEST(StackedCodeAtTheImageEdges, SidesReachTheBorderColumns)
{
    symboltools::SymbolPageRequest request = PageRequest("zint", "-b 55 --cols=10 --secure=1", "bound 49", 2);
    const symboltools::SymbolPage plain = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(plain.page.empty()) << "zint or convert failed";
    request = PageRequest("zint", "-b 55 --cols=10 --secure=1", "bound 49", 2,
                          cv::Size(plain.inkSize.width, plain.inkSize.height + 8), cv::Point(0, 4));
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(page.page.empty());
    VTMatrix binary = Binarize(page.page, 2);
    const int last = binary.cols() - 1, top = 4, bottom = 4 + plain.inkSize.height - 1;
    // The start pattern's 17 modules over the symbol's middle rows.
    const VTPoint_<int> seed[4] = {{0, top + 6}, {34, top + 6}, {34, bottom - 6}, {0, bottom - 6}};
    KJQ_CodeArea located(binary.cols(), binary.rows());
    EXPECT_TRUE(DetectFrom(binary, located, seed, LBF_PDF417, LM_SCAN_DIRECTLY, BF_PDF417)) << located.toString();
    int left = last, right = 0;
    for (int k = 0; k < 4; ++k) {
        left = std::min(left, located.GetVertex(k).x);
        right = std::max(right, located.GetVertex(k).x);
    }
    EXPECT_EQ(left, 0) << located.toString();
    EXPECT_EQ(right, last) << located.toString();
}
