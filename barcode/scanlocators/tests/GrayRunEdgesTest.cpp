#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "scanlocators/GrayRunEdges.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

constexpr int kMargin = 20;

// Five rows of the runs (a bar first) at module pixels a module between
// white margins, blurred by sigma.
VTMatrix BlurredRows(const std::vector<int>& modules, int module, double sigma)
{
    const int width = 2 * kMargin + module * std::accumulate(modules.begin(), modules.end(), 0);
    cv::Mat rows(5, width, CV_8UC1, cv::Scalar(255));
    int x = kMargin;
    for (size_t i = 0; i < modules.size(); ++i) {
        const int w = module * modules[i];
        if (i % 2 == 0)
            rows.colRange(x, x + w).setTo(0);
        x += w;
    }
    cv::GaussianBlur(rows, rows, cv::Size(0, 0), sigma);
    return VTMatrix(rows);
}

std::vector<int> Times(const std::vector<int>& modules, int module)
{
    std::vector<int> out;
    for (int m : modules)
        out.push_back(m * module);
    return out;
}

// UPC-E 09572833: guard, six digits of the L and G sets, end guard.
const std::vector<int> kUpcE = {1, 1, 1, 2, 1, 1, 3, 1, 3, 2, 1, 1, 3, 1, 2, 2, 1,
                                2, 2, 1, 2, 1, 3, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1};

TEST(GrayRunEdges, RunsTheBinarisationMovedGetTheirGreyWidths)
{
    const struct {
        const char* name;
        int module;
        double sigma;
        std::vector<int> binary;  // from kMargin
    } cases[] = {
        // As a local threshold saw it: narrow spaces beside wide bars widened
        // by two pixels (8 5 8), the guard bars kept.
        {"three pixels", 3, 0.8, {3, 3, 3, 6, 3, 3, 8, 5, 8, 6, 3, 3, 8, 4, 6, 6, 3, 6, 6, 3, 5,
                                  5, 8, 3, 3, 12, 3, 3, 3, 3, 3, 3, 3}},
        // Narrow bars a blur leaves at two thirds of the contrast keep their
        // two pixels; the edges one pixel off move back.
        {"two pixels", 2, 1.0, {2, 2, 2, 4, 2, 2, 6, 1, 7, 4, 2, 2, 6, 2, 4, 4, 2,
                                4, 4, 2, 4, 2, 6, 2, 2, 8, 2, 2, 2, 2, 2, 1, 3}},
        // At half the contrast they stay short of the row's midpoint: they
        // are measured within their own depth.
        {"two pixels, half the contrast", 2, 1.4, {2, 2, 2, 4, 2, 2, 6, 1, 7, 4, 2, 2, 6, 2, 4, 4, 2,
                                                    4, 4, 2, 4, 2, 6, 2, 2, 8, 2, 2, 2, 2, 2, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VTMatrix gray = BlurredRows(kUpcE, c.module, c.sigma);
        std::vector<int> runs = c.binary;
        ASSERT_EQ(Times(kUpcE, c.module).size(), runs.size());
        EXPECT_TRUE(RefineRunWidthsOnGray(gray, 2, kMargin, true, runs));
        EXPECT_EQ(Times(kUpcE, c.module), runs);
    }
}

TEST(GrayRunEdges, RowsItCannotMeasureAreLeftAsTheyWere)
{
    const VTMatrix gray = BlurredRows(kUpcE, 3, 0.8);
    const std::vector<int> upc = Times(kUpcE, 3);
    std::vector<int> spaceFirst(upc.begin() + 1, upc.end());
    const struct {
        const char* name;
        int y;
        int x0;
        bool firstIsBar;
        std::vector<int> runs;
    } cases[] = {
        {"a space first", 2, kMargin + 3, false, spaceFirst},
        {"beyond the last row", 5, kMargin, true, upc},
        {"no quiet zone before", 2, 1, true, upc},
        {"past the right end", 2, kMargin + 20, true, upc},
        {"a run of no width", 2, kMargin, true, {3, 0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> runs = c.runs;
        EXPECT_FALSE(RefineRunWidthsOnGray(gray, c.y, c.x0, c.firstIsBar, runs));
        EXPECT_EQ(c.runs, runs);
    }
}

}  // namespace
