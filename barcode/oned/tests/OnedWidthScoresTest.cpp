// A character's widths judged at a given module: each element within its
// tolerance, or at most one just past it (by no more than a pixel) where the
// format allows one outlier. A character that passes scores as the same
// widths scored without the judgement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "localization/KJQCalculatorCommon.h"
#include "oned/KJQEanUpcFragmentDecoder.h"
#include "oned/PatternFormatInfo.h"
#include "oned/tests/FragmentRowFixtures.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

int Tolerance(int modules, int m)
{
    int tolerance = 0;
    int coefficient = 8;
    KJQCalculatorCommon::CalcOneSegmentVarCoefficient(modules, m, tolerance, coefficient);
    return tolerance;
}

TEST(WidthScores, OneOutlierWithinAPixelPassesOnlyWhereAllowed)
{
    const std::vector<int> runs = ZintModuleRuns(13, "590123412345");
    ASSERT_EQ(runs.size(), 59u);
    // Module and pixel in the row's width unit: a pixel above the tolerance
    // of the narrow elements leaves room for an outlier within it.
    struct Unit {
        int module;
        int pixel;
    };
    const Unit units[] = {{14, 10}, {20, 20}, {25, 30}};
    // Elements moved past their tolerance: by a pixel (near) or by more (far).
    struct Moved {
        const char* name;
        int near;
        int far;
    };
    const Moved cases[] = {{"none", 0, 0}, {"one near", 1, 0}, {"one far", 0, 1}, {"two near", 2, 0},
                           {"near and far", 1, 1}};
    for (const Unit& u : units) {
        for (int digit = 0; digit < 12; ++digit) {
            // The digits after the start guard, the middle guard between the halves.
            const int* reference = runs.data() + 3 + 4 * digit + (digit >= 6 ? 5 : 0);
            std::vector<int> movable;
            for (int e = 0; e < kUpcEanElements; ++e)
                if (Tolerance(reference[e], u.module) < u.pixel)
                    movable.push_back(e);
            ASSERT_FALSE(movable.empty()) << "digit " << digit << ", module " << u.module;
            for (const Moved& c : cases) {
                if (c.near + c.far > static_cast<int>(movable.size()))
                    continue;
                // Within tolerance the elements lean either way by half of it.
                std::vector<int> widths(kUpcEanElements);
                for (int e = 0; e < kUpcEanElements; ++e) {
                    const int lean = Tolerance(reference[e], u.module) / 2;
                    widths[static_cast<size_t>(e)] = reference[e] * u.module + ((e + digit) % 2 == 0 ? lean : -lean);
                }
                // The moved elements start at a place that turns with the digit.
                for (int k = 0; k < c.near + c.far; ++k) {
                    const int e = movable[static_cast<size_t>((digit + k) % static_cast<int>(movable.size()))];
                    const int by = k < c.near ? u.pixel : u.pixel + 1;
                    const int exact = reference[e] * u.module;
                    const bool narrower = (digit + k) % 3 == 0 && exact > by;
                    widths[static_cast<size_t>(e)] = narrower ? exact - by : exact + by;
                }
                for (bool allow : {false, true}) {
                    PatternFormatInfo f;
                    f.format = BF_EAN_13;
                    f.moduleSize = u.module;
                    f.pixelScale = u.pixel;
                    f.allowOneOutlier = allow;
                    DecodeFragmentInfo info;
                    info.formatInfo = &f;
                    const bool passes = c.near + c.far == 0 || (allow && c.near == 1 && c.far == 0);
                    const int score = EanUpcFragmentDecoder->patternMatchVariance(info, widths.data(),
                                                                                 kUpcEanElements, reference);
                    const auto where = [&]() {
                        return std::string(c.name) + (allow ? " allowed" : "") + ", digit " +
                               std::to_string(digit) + ", module " + std::to_string(u.module);
                    };
                    if (!passes) {
                        EXPECT_EQ(score, 0) << where();
                        continue;
                    }
                    EXPECT_GT(score, 0) << where();
                    EXPECT_EQ(score, KJQIFragmentDecoder::ScoreFittingWidths(info, widths.data(), kUpcEanElements,
                                                                             reference, u.module))
                        << where();
                }
            }
        }
    }
}

}  // namespace
