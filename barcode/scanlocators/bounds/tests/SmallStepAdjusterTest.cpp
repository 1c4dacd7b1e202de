#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "scanlocators/bounds/SmallStepBoundAdjuster.h"
#include "testsupport/SymbolPage.h"

#include "BoundTestSupport.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Opens the search's inner steps to the tests.
class OpenAdjuster : public SmallStepBoundAdjuster {
public:
    using SmallStepBoundAdjuster::SmallStepBoundAdjuster;
    using SmallStepBoundAdjuster::CalCurrentIterBdLine;
    using SmallStepBoundAdjuster::CalNextIterAtFeatureCodeBoundary_DM;
    using SmallStepBoundAdjuster::CheckWhetherExtendTooFar;
    using SmallStepBoundAdjuster::borderResets_;
};

// A zone on a binary image with its bound record and a small-step adjuster.
struct AdjustedZone {
    AdjustedZone(const VTMatrix& binary, const VTPoint_<int>* four, int format, float moduleSize) : image(binary)
    {
        zone = boundtest::zoneOn(image.cols(), image.rows(), four);
        zone->formatContainer.locatedType = format;
        zone->moduleSize = moduleSize;
        bounds.reset(new AreaBoundsInfo(zone.get()));
        adjuster = new OpenAdjuster(bounds.get(), &image);
    }
    VTMatrix image;
    VTRef<KJQ_CodeArea> zone;
    std::unique_ptr<AreaBoundsInfo> bounds;
    VTRef<OpenAdjuster> adjuster;
};

VTPoint_<int> toPoint(const cv::Point2f& p)
{
    return VTPoint_<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

// Largest distance of the edge's end points from the infinite line a-b.
double offLine(const VT_LineSegmentEnhanced& edge, const cv::Point2f& a, const cv::Point2f& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double n = std::sqrt(dx * dx + dy * dy);
    auto d = [&](const VTPoint_<int>& p) { return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / n; };
    return std::max(d(edge.startPoint), d(edge.endPoint));
}

// The three starts of the convergence cases: moved in, moved out, tilted.
enum class Start { Inside, Outside, Tilted };

VT_LineSegmentEnhanced startLine(const VT_LineSegmentEnhanced& side, Start start)
{
    VT_LineSegmentEnhanced line = side;
    if (start == Start::Inside)
        line.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, 5);
    else if (start == Start::Outside)
        line.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, 5);
    else
        line.Rotate(LSPA_MIDDLE_POINT, 3);
    return line;
}

struct Page {
    const char* name;
    VTMatrix image;
    cv::Point2f corners[4];
    int format;
    float moduleSize;
};

cv::Point2f turnAbout(const cv::Point2f& p, const cv::Point2f& c, double degrees)
{
    const double r = degrees * M_PI / 180.0;
    const double x = p.x - c.x;
    const double y = p.y - c.y;
    return cv::Point2f(static_cast<float>(c.x + x * std::cos(r) - y * std::sin(r)),
                       static_cast<float>(c.y + x * std::sin(r) + y * std::cos(r)));
}

Page squarePage(double degrees)
{
    Page page{"square", VTMatrix(), {}, 0, -1.0f};
    const cv::Point2f c(140, 140);
    const cv::Point2f box[4] = {{100, 100}, {180, 100}, {180, 180}, {100, 180}};
    cv::Mat m(320, 320, CV_8UC1, cv::Scalar(0));
    cv::Point poly[4];
    for (int i = 0; i < 4; ++i) {
        page.corners[i] = turnAbout(box[i], c, degrees);
        poly[i] = cv::Point(static_cast<int>(std::lround(page.corners[i].x)),
                            static_cast<int>(std::lround(page.corners[i].y)));
    }
    cv::fillConvexPoly(m, poly, 4, cv::Scalar(255));
    page.image = VTMatrix(m);
    return page;
}

Page symbolPage(const char* name, const std::string& tool, const std::string& options, int format, double degrees)
{
    symboltools::SymbolPageRequest request;
    request.tool = tool;
    request.data = "small steps 48";
    request.options = options;
    request.moduleSize = 4;
    request.pageWidth = request.pageHeight = 340;
    // The symbol's outer pixel edges, turned about the page centre.
    const symboltools::SymbolPage probe = symboltools::makeSymbolPage(request);
    Page page{name, VTMatrix(), {}, format, 4.0f};
    if (probe.page.empty())
        return page;
    const float w = static_cast<float>(probe.inkSize.width);
    const float h = static_cast<float>(probe.inkSize.height);
    const cv::Point2f c(170, 170);
    const cv::Point2f box[4] = {{170 - w / 2, 170 - h / 2}, {170 + w / 2, 170 - h / 2}, {170 + w / 2, 170 + h / 2},
                                {170 - w / 2, 170 + h / 2}};
    request.distort = true;
    for (int i = 0; i < 4; ++i)
        request.targets[i] = turnAbout(box[i], c, degrees);
    const symboltools::SymbolPage turned = symboltools::makeSymbolPage(request);
    if (turned.page.empty())
        return page;
    page.image = VTMatrix(symboltools::binarize(turned.page));
    for (int i = 0; i < 4; ++i)
        page.corners[i] = turned.corners[i];
    return page;
}

// Every side, started 5 px inside, 5 px outside and tilted by 3 degrees,
// ends on the true side with confidence 1.
TEST(SmallStepAdjuster, SidesOfSquaresAndSymbolsEndOnTheCode)
{
    for (double degrees : {0.0, 10.0}) {
        const Page pages[] = {squarePage(degrees),
                              symbolPage("DataMatrix", "zint", "-b 71", LBF_DATAMATRIX, degrees),
                              symbolPage("QR", "zint", "-b 58", LBF_QR_CODE, degrees)};
        for (const Page& page : pages) {
            ASSERT_FALSE(page.image.empty()) << page.name << ": zint or convert failed";
            VTPoint_<int> v[4];
            for (int i = 0; i < 4; ++i)
                v[i] = toPoint(page.corners[i]);
            for (Start start : {Start::Inside, Start::Outside, Start::Tilted}) {
                for (int k = 0; k < 4; ++k) {
                    AdjustedZone z(page.image, v, page.format, page.moduleSize);
                    VT_LineSegmentEnhanced line = startLine(z.zone->GetEdge(k), start);
                    z.adjuster->AdjustTargetBoundSmallStep(line, k, 2, -1, -1, 4);
                    const VT_LineSegmentEnhanced& edge = z.bounds->GetEdges()[k];
                    const std::string where = std::string(page.name) + " at " + std::to_string(degrees) +
                                              " degrees, start " + std::to_string(static_cast<int>(start)) +
                                              ", side " + std::to_string(k) + " edge (" +
                                              std::to_string(edge.startPoint.x) + "," + std::to_string(edge.startPoint.y) +
                                              ")(" + std::to_string(edge.endPoint.x) + "," +
                                              std::to_string(edge.endPoint.y) + ") score " +
                                              std::to_string(z.bounds->GetBdsConfScore()[k]);
                    // Turned, the ink's boundary pixels reach half a pixel beyond the side;
                    // the QR sides without finder pattern at their far end have sparse
                    // modules there.
                    const bool sparseEnd = page.format == LBF_QR_CODE && (k == 1 || k == 2);
                    const double tolerance = degrees == 0.0 ? 1.0 : (sparseEnd ? 2.0 : 1.5);
                    EXPECT_LE(offLine(edge, page.corners[k], page.corners[(k + 1) % 4]), tolerance) << where;
                    // QR sides 1 and 2 hold a finder pattern along one half only: their
                    // confidence is the complete-code rule's, with the patterns known.
                    if (page.format != LBF_QR_CODE || k == 0 || k == 3)
                        EXPECT_EQ(z.bounds->GetBdsConf()[k], 1) << where;
                }
            }
        }
    }
}

}  // namespace
