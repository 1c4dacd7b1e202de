#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeblurRowFixtures.h"
#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "oned/DeblurResultBar.h"
#include "oned/DeblurResultCandidateUnit.h"
#include "oned/DeblurResultUnit.h"
#include "oned/OneD_Debluring.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

class OnedDeblurMergedRuns : public DeblurRowTest {};

struct Band {
    const char* data;
    double pixels;
    double sigma;
    bool merged;  // the first cut loses one-module runs
};

// Centres of the rendered elements in the deblurring's working image.
std::vector<double> TrueCentres(const GreyRow& row, double pixels, float imageScale)
{
    std::vector<double> centres;
    double x = row.firstBarColumn;
    for (int r : row.moduleRuns) {
        centres.push_back((x + 0.5 * r * pixels) * imageScale);
        x += r * pixels;
    }
    return centres;
}

// At a blur of one module a bar, space and bar of one module each leave a
// single bump without a hidden edge. The reset segmentations cut such
// bumps back into their elements, each piece near its element; a fresh
// cut keeps them, and a milder blur has nothing to cut.
TEST_F(OnedDeblurMergedRuns, BumpsOfOneModuleElementsAreCutBack)
{
    const Band bands[] = {
        {"ABC-1234", 3.0, 1.0, true},
        {"ABC-1234", 4.0, 1.0, true},
        {"Kx9 blur", 4.0, 1.0, true},
        {"Kx9 blur", 2.0, 1.0, true},
        {"ABC-1234", 2.0, 1.0, true},
        {"ABC-1234", 3.0, 0.6, false},
        {"Kx9 blur", 2.0, 0.8, false},
    };
    for (const Band& band : bands) {
        GreyRowOptions options;
        options.pixelsPerModule = band.pixels;
        options.blurModules = band.sigma;
        options.quietModules = 10;
        const GreyRow row = Render(20, band.data, options);
        ASSERT_TRUE(row.grey) << band.data;
        const std::string where = std::string(band.data) + " at " + std::to_string(band.pixels) + " px, sigma " +
                                  std::to_string(band.sigma);
        const int elements = static_cast<int>(row.moduleRuns.size());
        KJQ_CodeArea area(row.grey->cols(), row.grey->rows());
        DecodeUnitSettings settings;
        std::vector<DeblurResultUnit> units;
        std::vector<DeblurResultCandidateUnit> candidates;
        std::vector<DeblurResultBar> bars;
        int wideNarrow = 0;
        int moduleSize = 0;
        // A fresh cut, then one attempt on its reset segments.
        auto run = [&](OneD_Debluring& d, int splitType) {
            d.splitType = 0;
            d.SplitBarSegments(false);
            const int cut = RealSegments(d);
            d.splitType = splitType;
            d.SplitBarSegments(true);
            d.deblurType = 1;
            d.targetFormat = 0;
            d.direction = 0;
            EXPECT_EQ(d.DeBlurOneD(&area, wideNarrow, units, candidates, bars, moduleSize, &settings, 0), 0) << where;
            return cut;
        };
        OneD_Debluring fresh(row.grey);
        const int cut = run(fresh, 0);
        if (band.merged) {
            ASSERT_LT(cut, elements) << where;
        } else {
            ASSERT_EQ(cut, elements) << where;
        }
        EXPECT_EQ(RealSegments(fresh), cut) << where << ": only the reset segmentations cut";
        OneD_Debluring d(row.grey);
        run(d, 1);
        ASSERT_EQ(RealSegments(d), elements) << where;
        ASSERT_EQ(static_cast<int>(bars.size()), elements) << where;
        const std::vector<double> centres = TrueCentres(row, band.pixels, d.imageScale);
        const double module = band.pixels * d.imageScale;
        for (int i = 0; i < elements; ++i) {
            const Bar& s = d.segments[static_cast<size_t>(i)];
            EXPECT_NEAR(0.5 * (s.startPos + s.endPos + 1), centres[static_cast<size_t>(i)], module)
                << where << ", element " << i;
        }
    }
}

// The merged bump is told apart by its width against the one- and
// two-module elements of its kind and by its depth against their levels.
TEST(OnedDeblurMergedRunTest, WidthAndDepthAgainstTheNarrowElements)
{
    struct Case {
        const char* what;
        bool isBar;
        int width;        // columns
        float level;      // peak darkness
        int formatMatch;  // 1: matched to a character of the target format
        float oneLevel, twoLevel, oneWidth, twoWidth;
        bool merged;
    };
    const Case cases[] = {
        {"faint wide bar", true, 11, 124.0f, 0, 112.0f, 181.0f, 5.0f, 7.0f, true},
        {"dark wide bar", true, 11, 223.0f, 0, 112.0f, 181.0f, 5.0f, 7.0f, false},
        {"faint bar of two modules", true, 7, 124.0f, 0, 112.0f, 181.0f, 5.0f, 7.0f, false},
        {"faint bar twice one module", true, 8, 124.0f, 0, 112.0f, 181.0f, 4.0f, 7.0f, false},
        {"dark wide space", false, 10, 132.0f, 0, 131.0f, 33.0f, 3.0f, 6.0f, true},
        {"light wide space", false, 10, 34.0f, 0, 131.0f, 33.0f, 3.0f, 6.0f, false},
        {"thin space between wide bars", false, 6, 156.0f, 0, 131.0f, 33.0f, 3.0f, 6.0f, false},
        {"matched to its format", true, 11, 124.0f, 1, 112.0f, 181.0f, 5.0f, 7.0f, false},
        {"levels in the wrong order", true, 11, 124.0f, 0, 181.0f, 112.0f, 5.0f, 7.0f, false},
        {"no two-module elements", true, 11, 124.0f, 0, 112.0f, -1.0f, 5.0f, -1.0f, false},
    };
    OneD_Debluring d(MakeRef<VTMatrix>());
    for (const Case& c : cases) {
        Bar b;
        b.startPos = 20;
        b.endPos = 20 + c.width - 1;
        b.peakLevel = c.level;
        b.moduleSize = 3.0;
        b.formatMatchState = c.formatMatch;
        EXPECT_EQ(d.IsMergedOneModuleRun(b, c.isBar, c.oneLevel, c.twoLevel, c.oneWidth, c.twoWidth), c.merged)
            << c.what;
    }
}

}  // namespace
