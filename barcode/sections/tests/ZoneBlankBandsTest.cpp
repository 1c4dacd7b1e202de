// A zone grown over two symbols side by side is cut back at the gap to the
// symbol it came from; a zone over one symbol, whose widest aligned spaces
// are a few modules, is left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <opencv2/core.hpp>

#include "falvex/VTMatrix.h"
#include "sections/ZoneBlankBands.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

// Renders two zint symbols on equal pages, merges them into one binary page and runs
// CutAtBlankBands on zones laid over both symbols or over just one. Each page is tried four ways:
// either symbol as the one to keep, with a wide zone and with its own. The return value must say
// whether a cut was made, and the resulting vertices must sit on the kept symbol.
TEST(ZoneBlankBands, ZoneOverTwoSymbolsIsCutBackToTheOneItCameFrom)
{
    const struct {
        const char* options;
        int module;
        int gap;  // modules
    } cases[] = {
        {"-b 84", 3, 8}, {"-b 84", 4, 12}, {"-b 84 --cols=4", 2, 10}, {"-b 55 --cols=2 --rows=4", 3, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.options) + ", " + std::to_string(c.module) + " px, gap " +
                     std::to_string(c.gap));
        symboltools::SymbolPageRequest request;
        request.tool = "zint";
        request.options = c.options;
        request.moduleSize = c.module;
        request.pageWidth = 1000;
        request.pageHeight = 300;
        request.left = 30;
        request.top = 40;
        request.data = "LEFT LABEL 0417";
        const symboltools::SymbolPage left = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(left.page.empty()) << "zint or ImageMagick failed";
        // The right symbol's place depends on the rendered width of the left one, so the left page
        // has to be made first. A gap of 8 modules at 3 px leaves 24 blank columns.
        request.left = 30 + left.inkSize.width + c.gap * c.module;
        request.data = "RIGHT ONE";
        const symboltools::SymbolPage right = symboltools::makeSymbolPage(request);
        ASSERT_FALSE(right.page.empty());
        cv::Mat page;
        // The darker pixel wins, so the ink of both pages survives; this needs pages of equal
        // size.
        cv::min(left.page, right.page, page);
        const VTMatrix binary(symboltools::binarize(page));
        const int top = 40, bottom = 40 + std::max(left.inkSize.height, right.inkSize.height) - 1;
        // Inclusive ink edges: entries 2 * kept and 2 * kept + 1 are the kept symbol's first and
        // last columns.
        const int x[4] = {30, 30 + left.inkSize.width - 1, request.left, request.left + right.inkSize.width - 1};
        for (int kept = 0; kept < 2; ++kept) {
            for (const bool both : {true, false}) {
                SCOPED_TRACE(std::string(kept ? "right" : "left") + (both ? ", over both" : ", over its own"));
                const int from = both ? x[0] : x[2 * kept], to = both ? x[3] : x[2 * kept + 1];
                const VTPoint_<int> v[4] = {{from, top}, {to, top}, {to, bottom}, {from, bottom}};
                KJQ_CodeArea zone(page.cols, page.rows);
                zone.SetVertices(v);
                zone.moduleSize = static_cast<float>(c.module);
                const VTPoint_<int> keep((x[2 * kept] + x[2 * kept + 1]) / 2, (top + bottom) / 2);
                EXPECT_EQ(both, CutAtBlankBands(zone, &binary, keep));
                for (int i = 0; i < 4; ++i) {
                    // Vertices 0 and 3 form the left side, 1 and 2 the right.
                    const int expectedX = i == 0 || i == 3 ? x[2 * kept] : x[2 * kept + 1];
                    EXPECT_LE(std::abs(zone.GetVertex(i).x - expectedX), 1) << "vertex " << i;
                    // A cut may move only the x coordinates, so y is compared exactly.
                    EXPECT_EQ(zone.GetVertex(i).y, v[i].y) << "vertex " << i;
                }
            }
        }
    }
}
