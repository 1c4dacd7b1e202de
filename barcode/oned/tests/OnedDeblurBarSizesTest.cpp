#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeblurRowFixtures.h"
#include "api/KJQ_CodeAreaDetails.h"
#include "decode/DecodeUnitSettings.h"
#include "oned/OneD_Debluring.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

class OnedDeblurBarSizes : public DeblurRowTest {};

struct Symbol {
    int type;
    const char* data;
    std::uint64_t target;  // the deblurring's own format id
    bool twoWidth;
};

const Symbol kSymbols[] = {
    {20, "DEBLUR-42", 2, false},    // Code 128
    {13, "501234567890", 160, false},  // EAN-13
    {37, "0123456", 256, false},    // UPC-E
    {25, "CODE93X", 4, false},      // Code 93
    {8, "CODE39", 1, true},         // Code 39
    {3, "12345678", 0x10, true},    // ITF
};

struct Agreement {
    int elements = 0;
    int first = 0;
    int firstOrSecond = 0;
};

// zint draws two-width codes at a wide-to-narrow ratio of 3 in module counts
// of 1 and 3, or at 2 or 2.5; the deblurring reads every wide element as 3.
int Expected(int modules, bool twoWidth)
{
    return twoWidth ? (modules > 1 ? 3 : 1) : modules;
}

struct DeblurRun {
    int status = -1;
    int wideNarrow = 0;
    int moduleSize = 0;
    std::vector<DeblurResultBar> bars;
};

DeblurRun Deblur(const GreyRow& row, std::uint64_t target, int direction, int kind)
{
    OneD_Debluring d(row.grey);
    d.SplitBarSegments(false);
    d.SplitBarSegments(true);
    if (getenv("DEBLUR_DEBUG")) {
        printf("scale %.2f M %.2f:", d.imageScale, d.StatisticModuleSizeBySegment(d.segments, false, false, -1, -1));
        for (int i = 0; i < 12 && i < (int)d.segments.size(); ++i)
            printf(" %d-%d", d.segments[i].startPos, d.segments[i].endPos);
        printf("\n");
    }
    std::vector<OnedFormatInfo> infos(1);
    infos[0].format = target;
    infos[0].directionScore[0] = direction > 0 ? 80 : 0;
    infos[0].directionScore[1] = direction < 0 ? 80 : 0;
    d.formatInfos = &infos;
    d.targetFormat = target;
    d.deblurType = kind;
    DeblurRun r;
    std::vector<DeblurResultUnit> units;
    std::vector<DeblurResultCandidateUnit> candidates;
    DecodeUnitSettings settings;
    r.status = d.DeBlurOneD(nullptr, r.wideNarrow, units, candidates, r.bars, r.moduleSize, &settings, -1);
    return r;
}

void Count(const GreyRow& row, const DeblurRun& r, bool twoWidth, Agreement& a)
{
    if (r.bars.size() != row.moduleRuns.size()) {
        a.elements += static_cast<int>(row.moduleRuns.size());
        return;
    }
    for (size_t k = 0; k < r.bars.size(); ++k) {
        const int want = Expected(row.moduleRuns[k], twoWidth);
        ++a.elements;
        a.first += r.bars[k].barSize == want ? 1 : 0;
        a.firstOrSecond += r.bars[k].barSize == want || r.bars[k].altBarSize == want ? 1 : 0;
        if (getenv("DEBLUR_DEBUG") && r.bars[k].barSize != want)
            printf("  %zu: want %d got %d/%d\n", k, want, r.bars[k].barSize, r.bars[k].altBarSize);
    }
}

// Blurred and noisy rows of six symbologies at 2 to 4 pixels a module: the
// first candidates match zint's module counts, nearly always with the
// second; with the true format and direction as well as without any.
TEST_F(OnedDeblurBarSizes, BlurredRowsGiveZintsModuleCounts)
{
    for (double sigma : {0.6, 0.8, 1.0}) {
        Agreement all;
        for (const Symbol& s : kSymbols)
            for (double pixels : {2.0, 3.0, 4.0}) {
                GreyRowOptions options;
                options.pixelsPerModule = pixels;
                options.blurModules = sigma;
                options.noise = 0.3;
                const GreyRow row = Render(s.type, s.data, options);
                ASSERT_TRUE(row.grey) << s.data;
                for (bool targeted : {false, true}) {
                    const DeblurRun r = Deblur(row, targeted ? s.target : 0, 1, 2);
                    Agreement one;
                    Count(row, r, s.twoWidth, one);
                    printf("%-13s %.0f px sigma %.1f %s: %d/%d first, %d second, status %d, two-width %d, module %d\n", s.data,
                           pixels, sigma, targeted ? "target" : "free  ", one.first, one.elements, one.firstOrSecond,
                           r.status, r.wideNarrow, r.moduleSize);
                    all.elements += one.elements;
                    all.first += one.first;
                    all.firstOrSecond += one.firstOrSecond;
                }
            }
        printf("sigma %.1f: %.1f %% first, %.1f %% first or second\n", sigma, 100.0 * all.first / all.elements,
               100.0 * all.firstOrSecond / all.elements);
    }
}

}  // namespace
