#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "SamplingImages.h"
#include "oned/OneD_Debluring.h"
#include "sampling/OneDEdgeSearch.h"
#include "sampling/OneD_StandardLization.h"
#include "testsupport/ShellTools.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

const std::string& Directory()
{
    static const symboltools::ScratchDir dir(testing::TempDir(), "oned-standard");
    return dir.path;
}

// A zint linear symbol with a white border, turned clockwise by ImageMagick;
// corners are the bars' bounding box carried through the turn.
struct LinearPage {
    cv::Mat grey;
    cv::Point2f corners[4];  // clockwise from the code's top-left
    std::string file;
};

LinearPage MakePage(const std::string& options, const std::string& text, double degrees, int border)
{
    static int counter = 0;
    LinearPage page;
    const std::string plain = Directory() + "/plain" + std::to_string(++counter) + ".png";
    bool ok = false;
    symboltools::run("zint " + options + " --notext -o " + symboltools::shellQuote(plain) + " -d " +
                         symboltools::shellQuote(text),
                     &ok);
    if (!ok)
        return page;
    const cv::Mat symbol = cv::imread(plain, cv::IMREAD_GRAYSCALE);
    if (symbol.empty())
        return page;
    const cv::Rect bars = cv::boundingRect(symbol < 128);
    page.file = Directory() + "/page" + std::to_string(counter) + ".png";
    symboltools::run("convert " + symboltools::shellQuote(plain) + " -colorspace Gray -bordercolor white -border " +
                         std::to_string(border) + " -background white -rotate " + std::to_string(degrees) +
                         " +repage " + symboltools::shellQuote(page.file),
                     &ok);
    page.grey = cv::imread(page.file, cv::IMREAD_GRAYSCALE);
    if (!ok || page.grey.empty())
        return page;
    const double w = symbol.cols + 2.0 * border;
    const double h = symbol.rows + 2.0 * border;
    const double a = degrees * CV_PI / 180.0;
    const cv::Point2f edges[4] = {{float(bars.x), float(bars.y)},
                                  {float(bars.x + bars.width), float(bars.y)},
                                  {float(bars.x + bars.width), float(bars.y + bars.height)},
                                  {float(bars.x), float(bars.y + bars.height)}};
    for (int k = 0; k < 4; ++k) {
        const double x = edges[k].x + border - w / 2;
        const double y = edges[k].y + border - h / 2;
        page.corners[k] = cv::Point2f(float(x * std::cos(a) - y * std::sin(a) + page.grey.cols / 2.0),
                                      float(x * std::sin(a) + y * std::cos(a) + page.grey.rows / 2.0));
    }
    return page;
}

// The bars' axis segments, one per dark component, in coordinates divided
// by scale.
std::vector<VT_LineSegmentEnhanced> BarSegments(const cv::Mat& grey, int scale)
{
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(grey < 128, labels, stats, centroids, 8);
    std::vector<VT_LineSegmentEnhanced> segments;
    for (int i = 1; i < n; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_AREA) < 20)
            continue;
        std::vector<cv::Point> points;
        cv::findNonZero(labels == i, points);
        const cv::RotatedRect r = cv::minAreaRect(points);
        cv::Point2f p[4];
        r.points(p);
        // The long axis joins the middles of the two short sides.
        const bool firstShort = cv::norm(p[0] - p[1]) < cv::norm(p[1] - p[2]);
        const cv::Point2f a = firstShort ? (p[0] + p[1]) * 0.5f : (p[1] + p[2]) * 0.5f;
        const cv::Point2f b = firstShort ? (p[2] + p[3]) * 0.5f : (p[3] + p[0]) * 0.5f;
        segments.emplace_back(VTPoint_<int>(int(a.x / scale), int(a.y / scale)),
                              VTPoint_<int>(int(b.x / scale), int(b.y / scale)));
    }
    return segments;
}

KJQ_CodeArea ZoneOf(const LinearPage& page, int scale, double degrees, std::size_t segmentCount)
{
    KJQ_CodeArea area(page.grey.cols / scale, page.grey.rows / scale);
    VTPoint_<int> v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = VTPoint_<int>(int(std::lround(page.corners[k].x / scale)), int(std::lround(page.corners[k].y / scale)));
    area.SetVertices(v);
    area.formatContainer = BarcodeFormatContainer(LBF_ONED);
    area.angle = static_cast<int>(std::lround(degrees));
    for (std::size_t i = 0; i < segmentCount; ++i)
        area.blockIds.push_back(static_cast<int>(i));
    area.oneDReferencePoint = VTPoint_<int>((v[0].x + v[2].x) / 2, (v[0].y + v[2].y) / 2);
    return area;
}

// Edge columns of one row, each the middle of a dark-light transition.
std::vector<int> RowEdges(const cv::Mat& grey, int row)
{
    std::vector<int> edges;
    const unsigned char* p = grey.ptr<unsigned char>(row);
    bool dark = p[0] < 128;
    for (int x = 1; x < grey.cols; ++x)
        if ((p[x] < 128) != dark) {
            dark = !dark;
            edges.push_back(x);
        }
    return edges;
}

// Bars are plumb when the rows near the band's top and bottom see the same
// edges.
void ExpectUprightBars(const cv::Mat& out, const std::string& what)
{
    ASSERT_GT(out.rows, 4) << what;
    const std::vector<int> top = RowEdges(out, out.rows / 5);
    const std::vector<int> bottom = RowEdges(out, out.rows - 1 - out.rows / 5);
    ASSERT_GE(top.size(), 20u) << what;
    ASSERT_EQ(top.size(), bottom.size()) << what;
    int worst = 0;
    for (std::size_t i = 0; i < top.size(); ++i)
        worst = std::max(worst, std::abs(top[i] - bottom[i]));
    EXPECT_LE(worst, 2) << what;
}

// Bands the edge search saw: proof that the projection search ran (the
// fallback never calls it).
std::vector<cv::Size> g_searchedBands;

bool RecordingEdgeSearch(VTMatrix* image, std::vector<int>& edges, int width, int column)
{
    g_searchedBands.emplace_back(image->cols(), image->rows());
    return segmentGrad(image, edges, width, column);
}

VTRef<VTMatrix> Standardize(const LinearPage& page, KJQ_CodeArea& area, int scale, double& outScale)
{
    g_searchedBands.clear();
    SetOneDEdgeSearch(&RecordingEdgeSearch);
    VTMatrix image;
    image.SetMat(page.grey);
    std::vector<VT_LineSegmentEnhanced> segments = BarSegments(page.grey, scale);
    area = ZoneOf(page, scale, area.angle, segments.size());
    VTRef<VTMatrix> out;
    standardlizedImageByLines(out, &image, segments, area, scale, outScale);
    SetOneDEdgeSearch(nullptr);
    return out;
}

}  // namespace

// Turned Code 128 and EAN-13 zones come out as an upright band the peer
// reader reads; the zone's angle and centre come back with it.
TEST(OneDStandardLization, TurnedLinearZonesBecomeUprightBands)
{
    struct Row {
        const char* options;
        const char* text;
        const char* format;
    };
    const Row rows[] = {{"-b 20 --scale=2 --height=40", "STANDARD 128", "Code128"},
                        {"-b 13 --scale=2 --height=40", "5901234123457", "EAN-13"}};
    for (const Row& r : rows)
        for (double degrees : {7.0, 135.0}) {
            const LinearPage page = MakePage(r.options, r.text, degrees, 40);
            const std::string what = std::string(r.format) + " at " + std::to_string(degrees);
            ASSERT_FALSE(page.grey.empty()) << what;
            KJQ_CodeArea area(1, 1);
            area.angle = static_cast<int>(degrees);
            double outScale = 0.0;
            const VTRef<VTMatrix> out = Standardize(page, area, 1, outScale);
            ASSERT_TRUE(out && !out->empty()) << what;
            EXPECT_EQ(1u, g_searchedBands.size()) << what;
            EXPECT_EQ(static_cast<int>(degrees), area.angle) << what;
            EXPECT_GT(out->cols(), out->rows()) << what;
            ExpectUprightBars(out->GetMat(), what);
            EXPECT_TRUE(out->isValidPoint(area.oneDReferencePoint.x, area.oneDReferencePoint.y)) << what;
            const std::string file = page.file + ".band.png";
            ASSERT_TRUE(cv::imwrite(file, out->GetMat()));
            EXPECT_TRUE(samplingtest::ZXingReads(file, r.format, r.text)) << what;
        }
}

// Small zones are worked at twice their size, large ones at half; a thin
// code's band is stretched for the edge search and still comes out plumb.
TEST(OneDStandardLization, WorkingScaleFollowsTheZoneArea)
{
    struct Row {
        const char* options;
        double outScale;
    };
    // Zone coordinates are half the image's: about 100 x 50 and 500 x 300.
    const Row rows[] = {{"-b 20 --scale=1 --height=50", 0.5}, {"-b 20 --scale=5 --height=60", 2.0}};
    for (const Row& r : rows) {
        const LinearPage page = MakePage(r.options, "SCALE 12", 0.0, 30);
        ASSERT_FALSE(page.grey.empty());
        KJQ_CodeArea area(1, 1);
        area.angle = 0;
        double outScale = 0.0;
        const VTRef<VTMatrix> out = Standardize(page, area, 2, outScale);
        ASSERT_TRUE(out && !out->empty()) << r.options;
        EXPECT_EQ(1u, g_searchedBands.size()) << r.options;
        EXPECT_EQ(r.outScale, outScale) << r.options;
        ExpectUprightBars(out->GetMat(), r.options);
    }
    // About 1400 x 21 pixels turned 7 degrees: worked at its own size, so
    // the 21-row band is stretched three times for the search.
    const LinearPage thin =
        MakePage("-b 20 --scale=1.5 --height=7", "THIN BAND STRETCHED FOR THE EDGE SEARCH 1", 7.0, 40);
    KJQ_CodeArea area(1, 1);
    area.angle = 7;
    double outScale = 0.0;
    const VTRef<VTMatrix> out = Standardize(thin, area, 1, outScale);
    ASSERT_TRUE(out && !out->empty());
    ASSERT_EQ(1u, g_searchedBands.size());
    EXPECT_EQ(1.0, outScale);
    EXPECT_GE(g_searchedBands[0].height, 60);
    EXPECT_LT(out->rows(), 30);
    ExpectUprightBars(out->GetMat(), "thin");
}

// Without segments the zone's middle band is cut out instead; by area the
// PDF417 layout rectifies the corners.
TEST(OneDStandardLization, FallbackBandAndAreaEntry)
{
    const LinearPage page = MakePage("-b 20 --scale=2 --height=40", "FALLBACK", 7.0, 40);
    ASSERT_FALSE(page.grey.empty());
    VTMatrix image;
    image.SetMat(page.grey);
    std::vector<VT_LineSegmentEnhanced> none;
    KJQ_CodeArea area = ZoneOf(page, 1, 7.0, 0);
    double outScale = 0.0;
    VTRef<VTMatrix> band;
    standardlizedImageByLines(band, &image, none, area, 1, outScale);
    ASSERT_TRUE(band && !band->empty());
    EXPECT_EQ(1.0, outScale);
    EXPECT_GT(band->cols(), 3 * band->rows());

    KJQ_CodeArea byArea = ZoneOf(page, 1, 7.0, 0);
    VTRef<VTMatrix> upright;
    standardlizedImageByArea(upright, &image, byArea, 1, outScale);
    ASSERT_TRUE(upright && !upright->empty());
    EXPECT_EQ(upright->cols() / 2, byArea.oneDReferencePoint.x);
    ExpectUprightBars(upright->GetMat(), "by area");
}

// The row measurements no standardization step uses.
TEST(OneDStandardLization, RowMeasurements)
{
    cv::Mat rows = (cv::Mat_<unsigned char>(2, 8) << 255, 255, 0, 0, 0, 255, 0, 0,  //
                    255, 0, 0, 0, 0, 255, 0, 255);
    VTMatrix binary;
    binary.SetMat(rows);
    EXPECT_DOUBLE_EQ(5.0 / 3.0, OneD_StandardLization::CalB2WRatio(&binary, 0, 0, 7));
    EXPECT_DOUBLE_EQ(3.0 / 2.0, OneD_StandardLization::CalB2WRatio(&binary, 0, 1, 5));
    EXPECT_DOUBLE_EQ(-1.0, OneD_StandardLization::CalB2WRatio(&binary, 0, 2, 4));
    EXPECT_DOUBLE_EQ(6.0 / 8.0, OneD_StandardLization::countSamplepixel(&binary, 0, 1));

    const int widths[][5] = {{10, 30, 11, 12, 40}, {5, 20, 21, 9, 23}, {1, 10, 20, 30, 40}};
    const int expected[] = {10, 20, 1};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(expected[i], OneD_StandardLization::GetMostValue(widths[i])) << i;

    VTPoint_<int> a, b;
    // y = x / 2 across a 101 x 51 image, and a line that misses it.
    ASSERT_TRUE(OneD_StandardLization::line_point(0.5, -1.0, 0.0, 101, 51, a, b));
    EXPECT_TRUE(a == VTPoint_<int>(0, 0));
    EXPECT_TRUE(b == VTPoint_<int>(100, 50));
    EXPECT_FALSE(OneD_StandardLization::line_point(0.0, 1.0, 80.0, 101, 51, a, b));
}

// The rectangle and crop helpers on a zint Code 128: the walk from inside
// the code finds its bars and stops at the quiet zone; the crop between the
// first and last bar's edges of the turned page comes out upright.
TEST(OneDStandardLization, RectangleAndCropHelpers)
{
    LinearPage page = MakePage("-b 20 --scale=1", "HELPERS 2024", 0.0, 40);
    ASSERT_FALSE(page.grey.empty());
    VTMatrix binary;
    binary.SetMat(cv::Mat(page.grey < 128));

    const VTPoint_<int> inside(static_cast<int>((page.corners[0].x + page.corners[1].x) / 2),
                               static_cast<int>((page.corners[0].y + page.corners[3].y) / 2));
    int widths[5];
    ASSERT_TRUE(OneD_StandardLization::GetSideDis(&binary, inside.y, inside.x, 1, widths));
    for (int w : widths)
        EXPECT_TRUE(w >= 2 && w <= 8 && w % 2 == 0) << w;  // 1 to 4 modules of 2 px
    // From the quiet zone the first runs are all light: out of balance.
    EXPECT_FALSE(OneD_StandardLization::GetSideDis(&binary, inside.y, 2, 1, widths));
    EXPECT_FALSE(OneD_StandardLization::GetSideDis(&binary, inside.y, 2, -1, widths));

    cv::Rect rect;
    ASSERT_TRUE(OneD_StandardLization::expand(&binary, inside, rect));
    EXPECT_NEAR(page.corners[0].x, rect.x, 1.0);
    EXPECT_NEAR(page.corners[1].x, rect.x + rect.width, 1.0);
    EXPECT_NEAR(page.corners[0].y, rect.y, 1.0);
    EXPECT_NEAR(page.corners[3].y, rect.y + rect.height, 1.0);

    LinearPage turned = MakePage("-b 20 --scale=1", "HELPERS 2024", 12.0, 40);
    ASSERT_FALSE(turned.grey.empty());
    const auto at = [](const cv::Point2f& p) {
        return VTPoint_<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    };
    const VT_LineSegmentEnhanced left(at(turned.corners[0]), at(turned.corners[3]));
    const VT_LineSegmentEnhanced right(at(turned.corners[1]), at(turned.corners[2]));
    VTMatrix grey;
    grey.SetMat(turned.grey);
    VTRef<VTMatrix> upright = OneD_StandardLization::crop(&grey, left, right);
    ASSERT_TRUE(upright && !upright->empty());
    EXPECT_NEAR(page.corners[1].x - page.corners[0].x, upright->cols(), 2.0);
    EXPECT_NEAR(page.corners[3].y - page.corners[0].y, upright->rows(), 2.0);
    ExpectUprightBars(upright->GetMat(), "crop");
    EXPECT_FALSE(OneD_StandardLization::crop(&grey, left, left));
}
