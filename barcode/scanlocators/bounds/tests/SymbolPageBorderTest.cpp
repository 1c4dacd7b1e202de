#include <gtest/gtest.h>

#include <cmath>

#include "scanlocators/bounds/BdAdjusterBase.h"
#include "testsupport/SymbolPage.h"

#include "BoundTestSupport.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct PageCase {
    const char* name;
    cv::Point2f targets[4];
    double blur;
    double noise;
};

// A QR symbol distorted onto a page: the sides through the true corners are
// borders, lines three modules outside are not. The bottom side (run from
// right to left) has the finder pattern in its second half: the inner
// content is unbalanced and the hint turns it that way.
TEST(SymbolPageBorder, DistortedQRSidesAreBorders)
{
    const PageCase cases[] = {
        {"straight", {{100, 100}, {200, 100}, {200, 200}, {100, 200}}, 0.0, 0.0},
        {"perspective", {{90, 100}, {214, 92}, {206, 220}, {96, 208}}, 0.0, 0.0},
        {"perspective, blur and noise", {{90, 100}, {214, 92}, {206, 220}, {96, 208}}, 0.6, 0.3},
    };
    for (const PageCase& c : cases) {
        symboltools::SymbolPageRequest request;
        request.tool = "qrencode";
        request.data = "bound record 47";
        request.moduleSize = 4;
        request.distort = true;
        for (int i = 0; i < 4; ++i)
            request.targets[i] = c.targets[i];
        request.blurSigma = c.blur;
        request.noise = c.noise;
        const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(page.page.empty()) << "qrencode or convert failed";
        const VTMatrix image(symboltools::binarize(page.page));
        VTPoint_<int> v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = VTPoint_<int>(static_cast<int>(std::lround(page.corners[i].x)),
                                 static_cast<int>(std::lround(page.corners[i].y)));
        boundtest::JudgedZone qr(image, v, LBF_QR_CODE, -1.0f);
        for (int k = 0; k < 4; ++k) {
            BdProbeLineWithNeighbour line = qr.SideLine(k);
            qr.adjuster->CalLineBoundStatus(line, k);
            EXPECT_EQ(line.boundInfo.status, 1) << c.name << " side " << k;
            EXPECT_GE(line.boundInfo.pixScore, 190) << c.name << " side " << k;
            EXPECT_EQ(line.boundInfo.rotateHint, k == 2 ? -1 : 0) << c.name << " side " << k;

            VT_LineSegmentEnhanced away = qr.zone->GetEdge(k);
            away.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, 12);
            BdProbeLineWithNeighbour outside(away, qr.bounds->searchDirs[k], 2, &qr.image, 1);
            qr.adjuster->CalLineBoundStatus(outside, k);
            EXPECT_EQ(outside.boundInfo.status, 3) << c.name << " side " << k;
        }
    }
}

}  // namespace
