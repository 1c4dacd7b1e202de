/*
 * Checks which rows a direct scan probes and in what order, and how dark the pixels under a line
 * are. The row tests compare plans with values worked out by hand: a slot number times a spacing,
 * minus one, in halving order. The ratio tests render real symbols with zint and take the expected
 * share from zint's own module dump, so the expectation doesn't depend on the code under test.
 */
#include <gtest/gtest.h>

#include "LocalizationImages.h"
#include "sections/CalcLineBlackRatio.h"
#include "sections/DirectScanRowPlan.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST(DirectScanRowPlan, HalvingVisitsCoarseSlotsFirst)
{
    EXPECT_EQ(std::vector<int>(DirectScanRowsVecIndexsRecordFixedArray.begin(),
                               DirectScanRowsVecIndexsRecordFixedArray.end()),
              HalvingSlotOrder(32));
    // For n slots the order covers 1 to n-1, the middle first and then the middles of the halves:
    // 5 gives 2, then 1 and 3, then 4. With n of 1 there is no inner slot.
    EXPECT_EQ((std::vector<int>{2, 1, 3}), HalvingSlotOrder(4));
    EXPECT_EQ((std::vector<int>{2, 1, 3, 4}), HalvingSlotOrder(5));
    EXPECT_EQ((std::vector<int>{1}), HalvingSlotOrder(2));
    EXPECT_TRUE(HalvingSlotOrder(1).empty());
}

TEST(DirectScanRowPlan, StridesAndDefaults)
{
    auto defaultRows = [](int spacing) {
        std::vector<int> rows;
        for (const int slot : DirectScanRowsVecIndexsRecordFixedArray)
            rows.push_back(slot * spacing - 1);
        return rows;
    };
    // A stride of zero, below zero, or not less than the height falls back to 32 slots, so 640
    // rows give a spacing of 20. Otherwise height / stride is the slot count: 400 / 150 gives 2,
    // hence one row, 1 * 150 - 1 = 149, while 200 / 150 gives 1 and no rows.
    const struct {
        int height;
        int stride;
        bool rotated;
        std::vector<int> rows;
    } cases[] = {
        {640, 0, false, defaultRows(20)},
        {640, -3, false, defaultRows(20)},
        {640, 640, false, defaultRows(20)},
        {640, 900, true, defaultRows(20)},
        // Below 32 rows the first pass still steps by one row, the turned
        // pass not at all (every row lies above the image).
        {20, 0, false, defaultRows(1)},
        {20, 0, true, std::vector<int>(31, -1)},
        {400, 100, false, {199, 99, 299}},
        {400, 150, false, {149}},
        {200, 150, true, {}},
    };
    for (const auto& c : cases) {
        const DirectScanRowPlan plan = PlanDirectScanRows(c.height, c.stride, c.rotated);
        EXPECT_EQ(c.rows, plan.rows) << c.height << " " << c.stride << " " << c.rotated;
    }
}

class LineBlackRatio : public symboltools::ScratchDirTest {};

// zint's module dump is the oracle: one hex digit per four modules.
double DarkShare(const std::string& dump, int modules)
{
    int dark = 0;
    int seen = 0;
    for (const char ch : dump) {
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            continue;
        // Bits are read from the highest down, and the count stops at the given number of modules
        // so that filler bits in the last digit are left out.
        const int nibble = std::stoi(std::string(1, ch), nullptr, 16);
        for (int bit = 3; bit >= 0 && seen < modules; --bit, ++seen)
            dark += (nibble >> bit) & 1;
    }
    return static_cast<double>(dark) / modules;
}

TEST_F(LineBlackRatio, AcrossCode128IsItsDarkShare)
{
    for (const char* data : {"A1", "Z9"}) {
        const cv::Mat gray = loctest::Zint(m_dir, data, 20, data, "--scale 1 --height 20 --notext");
        ASSERT_FALSE(gray.empty());
        const std::string dump = symboltools::runChecked(std::string("zint -b 20 --dump -d ") + data);
        VTMatrix binary(loctest::Binarized(gray));
        const int y = gray.rows / 2;
        const VT_LineSegmentEnhanced across(VTPoint_<int>(0, y), VTPoint_<int>(gray.cols - 1, y));
        // The image is two pixels per module wide, so half its columns is the module count.
        EXPECT_NEAR(DarkShare(dump, gray.cols / 2), CalcLineBlackRatio(&binary, across), 0.02) << data;
        // Along a bar every pixel is dark.
        const VT_LineSegmentEnhanced along(VTPoint_<int>(0, 0), VTPoint_<int>(0, gray.rows - 1));
        EXPECT_FLOAT_EQ(1.0f, CalcLineBlackRatio(&binary, along)) << data;
    }
}

TEST_F(LineBlackRatio, WhiteAndOffTheImageAreZero)
{
    // In these binary images 0 is light and 255 is dark, the reverse of a grey picture.
    VTMatrix white(cv::Mat(300, 300, CV_8UC1, cv::Scalar(0)));
    EXPECT_EQ(0.0f, CalcLineBlackRatio(&white, VT_LineSegmentEnhanced(VTPoint_<int>(0, 10), VTPoint_<int>(299, 250))));
    VTMatrix black(cv::Mat(50, 50, CV_8UC1, cv::Scalar(255)));
    // Column 60 lies outside the 50 columns, so even an all-dark image gives zero.
    EXPECT_EQ(0.0f, CalcLineBlackRatio(&black, VT_LineSegmentEnhanced(VTPoint_<int>(60, 0), VTPoint_<int>(60, 49))));
    EXPECT_EQ(0.0f, CalcLineBlackRatio(nullptr, VT_LineSegmentEnhanced(VTPoint_<int>(0, 0), VTPoint_<int>(5, 0))));
}

}  // namespace
