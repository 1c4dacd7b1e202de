/*
 * Checks predetection on binary images, using symbols drawn by ZintSymbol on a textured page and a
 * textured page without symbols. ComposePage pastes the symbols, thresholds the page and returns
 * the rectangles that serve as ground truth for the first test. Both tests expect the call to
 * return true; what was found is judged from the output groups alone.
 */
#include "PredetectionTestSupport.h"
#include "falvex/VTLX_RegionPredetectionModeStruct.h"

namespace predetect_test {
namespace {

struct Placed {
    const char* name;
    const char* args;
    cv::Point at;
};

// Binary page with zint symbols pasted at known places on a speckled
// background; returns the symbols' rectangles.
std::vector<cv::Rect> ComposePage(const TempDir& dir, const std::vector<Placed>& symbols, cv::Mat& binary)
{
    cv::Mat page = TexturedBackground(720, 960, 11);
    std::vector<cv::Rect> rects;
    for (const Placed& s : symbols) {
        cv::Mat symbol = ZintSymbol(dir, s.name, s.args);
        // An empty list signals the failure to the caller, whose size comparison then stops the
        // test.
        if (symbol.empty())
            return {};
        const cv::Rect r(s.at, symbol.size());
        // page(r) shares the page's pixels, so the copy lands in the page itself; r must lie
        // inside the page or OpenCV throws.
        symbol.copyTo(page(r));
        rects.push_back(r);
    }
    cv::threshold(page, binary, 128, 255, cv::THRESH_BINARY);
    return rects;
}

TEST(BinarySymbolPredetection, EachPastedSymbolLiesInAFoundQuad)
{
    TempDir dir;
    const std::vector<Placed> symbols = {
        {"code128", "-b 20 -d 'VT42' --scale 2 --height 30", cv::Point(60, 60)},
        {"code39", "-b 8 -d 'FALVEX12' --scale 2 --height 50", cv::Point(380, 460)},
        {"qr", "-b 58 -d 'https://example.org/predetection' --scale 3", cv::Point(640, 120)},
    };
    cv::Mat binary;
    const std::vector<cv::Rect> rects = ComposePage(dir, symbols, binary);
    ASSERT_EQ(rects.size(), symbols.size()) << "zint failed";

    VTMatrix img = Matrix(binary, true);
    RegionOfInterestGroups out;
    // The requested mode is irrelevant for binary images.
    VTLX_RegionPredetectionModeStruct mode;
    mode.mode = RPM_GENERAL_HSV_CONTRAST;
    RegionOutParameterStruct param{1, 0};
    ASSERT_TRUE(KJQ_PredetectRegionsOfInterest(&img, out, param, mode));
    ASSERT_EQ(out.size(), 1u);
    for (size_t i = 0; i < rects.size(); ++i) {
        bool found = false;
        // The area limit stops an oversized box from counting as a find: a 100 x 60 symbol needs a
        // quad under 18000 pixels that holds it completely.
        for (const auto& r : out[0])
            // Boxes follow the block grid, so they may be a few blocks larger.
            found = found || (QuadContains(*r, rects[i], 0) && r->GetArea() < 3 * rects[i].area());
        EXPECT_TRUE(found) << symbols[i].name << " at " << rects[i];
    }
    // Fails when neighbouring symbols were merged, since one quad would then hold two of them.
    for (const auto& r : out[0]) {
        int held = 0;
        for (const cv::Rect& s : rects)
            held += QuadContains(*r, s, 0) ? 1 : 0;
        EXPECT_LE(held, 1) << r->toString();
    }
    // Found quads are boxes inside the image, none of them the whole page.
    for (const auto& r : out[0]) {
        EXPECT_FALSE(IsWholeImage(*r, binary.cols, binary.rows));
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(img.isValidPoint(r->GetVertex(k).x, r->GetVertex(k).y));
    }
}

TEST(BinarySymbolPredetection, BlankSpeckledPageYieldsNoRegion)
{
    cv::Mat binary;
    cv::threshold(TexturedBackground(480, 640, 5), binary, 128, 255, cv::THRESH_BINARY);
    VTMatrix img = Matrix(binary, true);
    RegionOfInterestGroups out;
    RegionOutParameterStruct param{1, 1};
    // Finding nothing is still a success, so the return value alone cannot tell a blank page from
    // one with symbols.
    EXPECT_TRUE(KJQ_PredetectRegionsOfInterest(&img, out, param, VTLX_RegionPredetectionModeStruct()));
    EXPECT_EQ(CountRegions(out), 0u);
}

}  // namespace
}  // namespace predetect_test
