// The deep-analysis attempt of linear zones: zint symbols shrunk to a few
// pixels a module, blurred by ImageMagick and turned on a page, handed to
// the driver's deblur branch with the zone's corners.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "decode/DeblurDecodePlan.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/MultiThreadUnit.h"
#include "falvex/BarcodeFormats.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

constexpr int kRawScale = 10;  // zint's pixels a module at --scale=5
constexpr int kBorderModules = 12;

struct Page {
    VTRef<VTMatrix> grey;
    VTPoint_<int> corners[4];  // the bars, clockwise from the top-left on the page
};

struct Case {
    int zintType;
    std::string data;
    std::string text;
    double pixelsPerModule;
    double blurModules;
    double degrees;  // counter-clockwise on the page
};

class DeblurDecodeZone : public symboltools::ScratchDirTest {
protected:
    // The symbol without quiet zone or text, shrunk, bordered with white,
    // blurred, then turned about the page centre.
    Page Render(const Case& c)
    {
        Page page;
        const std::string raw = m_dir + "/raw.png";
        const std::string out = m_dir + "/page.png";
        if (!symboltools::run("zint -b " + std::to_string(c.zintType) + " --notext --whitesp=0 --vwhitesp=0 " +
                              "--scale=5 -o " + symboltools::shellQuote(raw) + " -d " + symboltools::shellQuote(c.data))
                 .empty())
            return page;
        const cv::Mat symbol = cv::imread(raw, cv::IMREAD_GRAYSCALE);
        if (symbol.empty())
            return page;
        const double shrink = c.pixelsPerModule / kRawScale;
        char resize[32];
        char blur[32];
        snprintf(resize, sizeof resize, "%.3f%%", shrink * 100.0);
        snprintf(blur, sizeof blur, "0x%.3f", c.blurModules * c.pixelsPerModule);
        bool ok = false;
        symboltools::run("convert " + symboltools::shellQuote(raw) + " -colorspace Gray -bordercolor white -border " +
                             std::to_string(kBorderModules * kRawScale) + " -filter Box -resize " + resize +
                             " -blur " + blur + " -depth 8 " + symboltools::shellQuote(out),
                         &ok);
        cv::Mat grey = cv::imread(out, cv::IMREAD_GRAYSCALE);
        if (!ok || grey.empty())
            return page;
        // A square page holds the symbol at any turn.
        const int side = static_cast<int>(std::hypot(grey.cols, grey.rows)) + 1;
        const int padX = (side - grey.cols) / 2;
        const int padY = (side - grey.rows) / 2;
        cv::copyMakeBorder(grey, grey, padY, side - grey.rows - padY, padX, side - grey.cols - padX,
                           cv::BORDER_CONSTANT, cv::Scalar(255));
        const double b = kBorderModules * c.pixelsPerModule;
        const double w = symbol.cols * shrink;
        const double h = symbol.rows * shrink;
        cv::Point2d corners[4] = {{padX + b, padY + b},
                                  {padX + b + w - 1, padY + b},
                                  {padX + b + w - 1, padY + b + h - 1},
                                  {padX + b, padY + b + h - 1}};
        const cv::Point2d centre(grey.cols / 2.0, grey.rows / 2.0);
        const cv::Mat turn = cv::getRotationMatrix2D(centre, c.degrees, 1.0);
        cv::Mat turned;
        cv::warpAffine(grey, turned, turn, grey.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
        // A locator names the corners from the page's top-left: a symbol
        // upside down starts at corner 2.
        const int first = std::fabs(c.degrees) > 90.0 ? 2 : 0;
        for (int k = 0; k < 4; ++k) {
            const cv::Point2d& p = corners[(k + first) % 4];
            const double x = turn.at<double>(0, 0) * p.x + turn.at<double>(0, 1) * p.y + turn.at<double>(0, 2);
            const double y = turn.at<double>(1, 0) * p.x + turn.at<double>(1, 1) * p.y + turn.at<double>(1, 2);
            page.corners[k] = VTPoint_<int>(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        }
        page.grey = MakeRef<VTMatrix>(turned);
        return page;
    }

    // The deep-analysis attempt of a linear zone on the page.
    static VTRef<zxing::Result> Attempt(Page& page, KJQ_CodeArea& zone, std::uint64_t formats)
    {
        MultiThreadUnit unit(&zone, false, 0, true, DM_DEEP_ANALYSIS);
        unit.grayImage = page.grey.get();
        unit.settings.barcodeFormat = formats;
        VTRef<VTMatrix> out;
        return KJQBarcodeDecoder::DeblurAttemptDecode(unit, out);
    }

    static KJQ_CodeArea Zone(const Page& page, double pixelsPerModule, int located)
    {
        KJQ_CodeArea zone(page.grey->cols(), page.grey->rows());
        zone.SetVertices(page.corners);
        zone.moduleSize = static_cast<float>(pixelsPerModule);
        zone.formatContainer.locatedType = located;
        return zone;
    }
};

double DistanceToLine(const VTPoint_<int>& p, const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y)) / std::hypot(dx, dy);
}

const std::uint64_t kLinear = BF_CODE_128 | BF_EAN_13 | BF_UPC_A | BF_CODE_39 | BF_CODE_93 | BF_ITF;
// Results below the default minimum confidence never reach the caller.
constexpr int kMinimumConfidence = 30;

// Blurred past what a thresholded row reads (0.8 module and more), at 1.5
// and 2 px a module, upright, turned and upside down: the text is the
// symbol's, the corners sit on the zone's short edges, two on each, the
// first two on the side the code starts, and the angle follows the read.
TEST_F(DeblurDecodeZone, BlurredZonesReadWithCornersOnTheirEdges)
{
    const Case kCases[] = {
        {20, "ABC-1234", "ABC-1234", 2.0, 0.8, 0.0},
        {20, "ABC-1234", "ABC-1234", 2.5, 0.8, 17.0},
        {20, "Kx9 blur", "Kx9 blur", 2.0, 0.8, 180.0},
        {13, "501234567890", "5012345678900", 2.0, 0.8, -10.0},
        {13, "400638133393", "4006381333931", 1.5, 0.6, 0.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.data + " at " + std::to_string(c.pixelsPerModule) + " px, " + std::to_string(c.degrees) +
                     " degrees");
        Page page = Render(c);
        ASSERT_TRUE(page.grey);
        KJQ_CodeArea zone = Zone(page, c.pixelsPerModule, LBF_ONED);
        // The zone's angle is its top edge's on the page.
        const bool reversed = std::fabs(c.degrees) > 90.0;
        zone.angle = static_cast<int>(std::lround(c.degrees + (reversed ? 180.0 : 0.0) + 360.0)) % 360;
        VTRef<zxing::Result> result = Attempt(page, zone, kLinear);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->getText(), c.text);
        EXPECT_GE(result->getConfScore(), kMinimumConfidence);
        const zxing::Result::Points& points = result->getResultPoints();
        ASSERT_GE(points.size(), 4u);
        const VTPoint_<int>* v = page.corners;
        // A code upside down on the page starts at the zone's right edge.
        EXPECT_EQ(result->getOndDReverse(), reversed);
        EXPECT_EQ(result->getAngle(), (zone.angle + (reversed ? 180 : 0)) % 360);
        for (int k = 0; k < 4; ++k) {
            const VTPoint_<int> p(static_cast<int>(points[static_cast<size_t>(k)]->getX()),
                                  static_cast<int>(points[static_cast<size_t>(k)]->getY()));
            const bool startSide = (k == 0 || k == 3) != reversed;
            const double onEdge = startSide ? DistanceToLine(p, v[3], v[0]) : DistanceToLine(p, v[1], v[2]);
            EXPECT_LE(onEdge, 3.0) << "corner " << k;
            // Inside the zone between its long sides.
            const double height = DistanceToLine(v[3], v[0], v[1]);
            EXPECT_LE(DistanceToLine(p, v[0], v[1]), height + 3.0) << "corner " << k;
            EXPECT_LE(DistanceToLine(p, v[3], v[2]), height + 3.0) << "corner " << k;
        }
    }
}

// Past what the deblurring reads, whatever it returns is either the
// symbol's text or below the confidence a result needs.
TEST_F(DeblurDecodeZone, HarderZonesGiveNoConfidentWrongText)
{
    const Case kCases[] = {
        {13, "400638133393", "4006381333931", 1.5, 0.7, 0.0},
        {13, "400638133393", "4006381333931", 1.5, 0.9, 0.0},
        {13, "501234567890", "5012345678900", 2.0, 1.1, 10.0},
        {20, "ABC-1234", "ABC-1234", 2.0, 1.1, 0.0},
        {20, "Kx9 blur", "Kx9 blur", 1.5, 0.8, -12.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.data + " at " + std::to_string(c.pixelsPerModule) + " px, blur " +
                     std::to_string(c.blurModules));
        Page page = Render(c);
        ASSERT_TRUE(page.grey);
        KJQ_CodeArea zone = Zone(page, c.pixelsPerModule, LBF_ONED);
        zone.angle = static_cast<int>(std::lround(c.degrees + 360.0)) % 360;
        VTRef<zxing::Result> result = Attempt(page, zone, kLinear);
        if (result && result->getText() != c.text) {
            EXPECT_LT(result->getConfScore(), kMinimumConfidence) << result->getText();
        }
    }
}

// A DataBar-and-linear zone is read as linear and keeps its located type;
// zones the attempt must leave alone give nothing.
TEST_F(DeblurDecodeZone, LocatedTypeRestoredAndUnusableZonesRefused)
{
    const Case c{20, "ABC-1234", "ABC-1234", 2.0, 0.8, 0.0};
    Page page = Render(c);
    ASSERT_TRUE(page.grey);

    KJQ_CodeArea both = Zone(page, c.pixelsPerModule, LBF_ONED | LBF_GS1_DATABAR);
    VTRef<zxing::Result> read = Attempt(page, both, kLinear);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getText(), c.text);
    EXPECT_EQ(both.formatContainer.locatedType, LBF_ONED | LBF_GS1_DATABAR);

    KJQ_CodeArea outside = Zone(page, c.pixelsPerModule, LBF_ONED);
    VTPoint_<int> v[4];
    outside.GetVertices(v, 4);
    v[1].x = page.grey->cols() + 5;
    outside.SetVertices(v);
    EXPECT_FALSE(Attempt(page, outside, kLinear));

    // The zone's own binary image is not deblurred.
    cv::Mat binary;
    cv::threshold(page.grey->GetMat(), binary, 128, 255, cv::THRESH_BINARY);
    Page binaryPage{MakeRef<VTMatrix>(binary), {}};
    for (int k = 0; k < 4; ++k)
        binaryPage.corners[k] = page.corners[k];
    KJQ_CodeArea onBinary = Zone(binaryPage, c.pixelsPerModule, LBF_ONED);
    EXPECT_FALSE(Attempt(binaryPage, onBinary, kLinear));
}

// The cut's scale brings the module to 2-8 px; the first pass reads a low
// cut whole and a tall one in a middle band of about 30 rows.
TEST(DeblurDecodePlan, CutScaleAndFirstBand)
{
    const struct {
        float module;
        double scale;
    } kScales[] = {{1.5f, 4.0}, {2.0f, 2.0}, {3.9f, 2.0}, {4.0f, 1.0}, {8.0f, 1.0},
                   {8.5f, 0.5}, {20.0f, 0.25}, {1024.0f, 1.0 / 128}, {3000.0f, 1.0 / 256}};
    for (const auto& c : kScales)
        EXPECT_DOUBLE_EQ(DeblurCutScale(c.module), c.scale) << c.module;

    const struct {
        int rows, top, height;
    } kBands[] = {{12, 0, 12}, {20, 0, 20}, {21, 5, 10}, {90, 30, 30}, {300, 135, 30}};
    for (const auto& c : kBands) {
        const DeblurBand band = DeblurFirstBand(c.rows);
        EXPECT_EQ(band.top, c.top) << c.rows;
        EXPECT_EQ(band.height, c.height) << c.rows;
    }
}

}  // namespace
