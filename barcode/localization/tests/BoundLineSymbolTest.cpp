#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "localization/KJQBoundDetectorBase.h"
#include "testsupport/TurnedSymbolPage.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// dmtxwrite symbols turned by a few degrees, blurred and binarised: a search
// started 10 px inside each side ends on that side's outer module border.
TEST(BoundLineSymbols, EverySideOfATurnedDataMatrixIsFound)
{
    for (int degrees : {0, 7, 14, 20}) {
        symboltools::SymbolPageRequest request;
        request.data = "BOUND40";
        request.moduleSize = 4;
        request.blurSigma = 0.8;
        // The ink box of the 14 x 14 symbol is 56 px.
        symboltools::turnInkBox(request, 56, degrees);
        const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(page.page.empty()) << "dmtxwrite or convert failed";
        ASSERT_EQ(page.inkSize, cv::Size(56, 56));
        const cv::Mat bin = symboltools::binarize(page.page);
        const VTMatrix image(bin);
        KJQBoundDetectorBase detector(&image);

        const SearchDirection dirs[4] = {SD_UP, SD_RIGHT, SD_DOWN, SD_LEFT};
        for (int k = 0; k < 4; ++k) {
            const cv::Point2f p = page.corners[k];
            const cv::Point2f q = page.corners[(k + 1) % 4];
            const SearchDirection dir = dirs[k];
            const int s = (dir == SD_DOWN || dir == SD_RIGHT) ? 1 : -1;
            const bool alongY = dir == SD_UP || dir == SD_DOWN;
            auto start = [&](float t) {
                const cv::Point2f m = p + (q - p) * t;
                return VTPoint_<int>(static_cast<int>(std::lround(m.x - (alongY ? 0 : s * 10))),
                                     static_cast<int>(std::lround(m.y - (alongY ? s * 10 : 0))));
            };
            VT_LineSegmentEnhanced result;
            float score = 0.0f;
            bool isGood = false;
            detector.SearchForBarcodeBoundLine(VT_LineSegmentEnhanced(start(0.1f), start(0.9f)), dir, false, 2,
                                               false, result, score, isGood, nullptr, false, 3, false, -1, nullptr,
                                               nullptr, false);
            // Distance of each end from the module border, which runs half a
            // pixel outward of the side's corner pixel centres.
            auto offBorder = [&](const VTPoint_<int>& v) {
                const cv::Point2f e = q - p;
                const float outward = ((v.x - p.x) * e.y - (v.y - p.y) * e.x) / std::hypot(e.x, e.y);
                return std::fabs(outward - 0.5f);
            };
            SCOPED_TRACE(testing::Message() << degrees << " degrees, side " << k);
            // Turned clock rows lose up to half a pixel more to blur and
            // binarisation than the solid finder sides.
            const bool clockSide = k < 2;
            const float tolerance = clockSide && degrees > 7 ? 1.5f : 1.0f;
            EXPECT_LE(offBorder(result.startPoint), tolerance);
            EXPECT_LE(offBorder(result.endPoint), tolerance);
            EXPECT_GT(score, 0.2f);
            if (!clockSide) {
                EXPECT_TRUE(isGood);
            }
        }
    }
}

}  // namespace
