#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "api/BarcodeModes.h"
#include "api/KJQ_CodeArea.h"
#include "classification/BarcodeFormatClassifier.h"
#include "falvex/VT_ImageProcess.h"
#include "testsupport/SymbolPage.h"

// A zone handed over with QR Code, DataMatrix and Aztec all among its
// candidates, on a page binarised as the bound detection sees it, must come
// out of the dispatch with the symbol's own format in front.
namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

constexpr int kTwoD = LBF_QR_CODE | LBF_DATAMATRIX | LBF_AZTEC;

struct Case {
    const char* name;
    const char* tool;
    const char* options;
    const char* data;
    int turns;     // quarter turns of the symbol on the page
    int off;       // modules the zone's corners lie outside the symbol's
    int expected;  // the symbol's own candidate
    // The only 2-D candidate left. Otherwise weaker ones may stay: an Aztec
    // edge can pass for a faint DataMatrix L.
    bool alone;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int kModule = 4;

VTMatrix BinarizedPage(const symboltools::SymbolPage& page)
{
    VTMatrix source(page.page);
    VTMatrix binary;
    const int block = std::max(21, 10 * kModule + 1);
    VT_ImageProcess::BinarizeImage(&source, &binary, block, block, 10, 0, -1, -1, nullptr, nullptr);
    return binary;
}

class SeveralCandidates : public testing::TestWithParam<Case> {};

TEST_P(SeveralCandidates, LeaveTheSymbolsOwnFormatInFront)
{
    const Case& c = GetParam();
    symboltools::SymbolPageRequest request;
    request.tool = c.tool;
    request.options = c.options;
    request.data = c.data;
    request.moduleSize = kModule;
    request.pageWidth = 480;
    request.pageHeight = 480;
    request.left = 140;
    request.top = 140;
    request.turns = c.turns;
    const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
    ASSERT_FALSE(page.page.empty()) << c.tool << " or convert failed";
    VTMatrix binary = BinarizedPage(page);
    ASSERT_FALSE(binary.empty());

    const cv::Point2f centre = (page.corners[0] + page.corners[2]) * 0.5f;
    const float grow = static_cast<float>(c.off * kModule);
    VTPoint_<int> corners[4];
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f d = page.corners[k] - centre;
        corners[k] = VTPoint_<int>(static_cast<int>(std::lround(page.corners[k].x + (d.x > 0 ? grow : -grow))),
                                   static_cast<int>(std::lround(page.corners[k].y + (d.y > 0 ? grow : -grow))));
    }
    KJQ_CodeArea zone(binary.cols(), binary.rows());
    zone.SetVertices(corners);
    zone.formatContainer.locatedType = kTwoD;
    zone.locationMode = LM_LINES;

    BarcodeFormatClassifier classifier(&binary, &zone, 0, nullptr);
    BarcodeFormatContainer allowed;
    allowed.locatedType = kTwoD;
    classifier.Classify(allowed);

    const int left = zone.formatContainer.locatedType & kTwoD;
    ASSERT_TRUE(left & c.expected) << zone.toString();
    if (c.alone) {
        EXPECT_EQ(left, c.expected) << zone.toString();
        return;
    }
    const int own = zone.formatContainer.GetFormatScore(c.expected);
    for (int other : {LBF_QR_CODE, LBF_DATAMATRIX, LBF_AZTEC}) {
        if (other != c.expected && (left & other)) {
            EXPECT_LT(zone.formatContainer.GetFormatScore(other), own) << other << ": " << zone.toString();
        }
    }
}

// zint's QR symbols of version 2 and up carry an alignment pattern near the
// corner without a finder pattern.
INSTANTIATE_TEST_SUITE_P(
    Generated, SeveralCandidates,
    testing::Values(Case{"QR zint", "zint", "-b 58", "bound detection 49", 0, 0, LBF_QR_CODE, true},
                    Case{"QR zint turned", "zint", "-b 58", "bound detection 49", 1, 0, LBF_QR_CODE, true},
                    Case{"QR zint outside", "zint", "-b 58", "bound detection 49", 0, 2, LBF_QR_CODE, true},
                    Case{"QR version 5", "qrencode", "-v 5", "several candidates", 0, 0, LBF_QR_CODE, true},
                    Case{"QR version 1", "qrencode", "-v 1", "several", 2, 0, LBF_QR_CODE, true},
                    Case{"Aztec compact", "zint", "-b 92", "bound 49", 0, 0, LBF_AZTEC, false},
                    Case{"Aztec compact turned", "zint", "-b 92", "several candidates", 1, 0, LBF_AZTEC, false},
                    Case{"Aztec full range", "zint", "-b 92 --vers=6", "bound 49", 0, 0, LBF_AZTEC, false},
                    Case{"Aztec outside", "zint", "-b 92", "several candidates", 0, 2, LBF_AZTEC, false},
                    Case{"DataMatrix", "dmtxwrite", "", "several candidates", 0, 0, LBF_DATAMATRIX, true},
                    Case{"DataMatrix turned", "dmtxwrite", "", "several candidates", 3, 0, LBF_DATAMATRIX, true},
                    Case{"DataMatrix outside", "dmtxwrite", "", "several candidates", 0, 2, LBF_DATAMATRIX, true}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
