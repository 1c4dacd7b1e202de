// The choice among the reads a deblurred row's ambiguous runs give: a row
// of a photographed UPC-A, its module counts rebuilt on zint's symbol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZintLinearSymbols.h"
#include "api/CImageParameters.h"
#include "decode/OnedDeblurRows.h"
#include "falvex/BarcodeFormats.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct Alternative {
    std::vector<int> counts;
    int score;  // lower is better
};

struct AmbiguousRun {
    size_t first;  // element index in the row
    std::vector<Alternative> alternatives;
};

struct MeasuredWidth {
    size_t element;
    double modules;
};

std::vector<int> UpcARuns(const std::string& data)
{
    const std::string command = "zint -b 34 --dump -d " + symboltools::shellQuote(data);
    return onedtest::ModuleRunsFromDump(symboltools::runChecked(command));
}

// A photo of 854818000116 blurred so that the fourth right digit ('1',
// 2 2 2 1) deblurs to 2 1 2 2 ('2') as likely as to itself, the fifth loses
// a module to its left neighbour, and the second left digit ('5') lies as
// near 4 as 5 in its widths. The '2' guess passes the check digit once the
// doubtful '5' is taken as '4'; the other guesses read the symbol.
TEST(OnedDeblurAlternatives, TheTextMostGuessesReadWins)
{
    const std::vector<int> runs = UpcARuns("85481800011");
    ASSERT_EQ(runs.size(), 59u);

    // Element widths the photo's edges give where they stray from the modules.
    const MeasuredWidth kMeasured[] = {
        {6, 2.61},  {8, 1.84},  {10, 0.80}, {12, 0.74}, {13, 2.43}, {16, 1.77}, {18, 2.50},
        {19, 2.49}, {37, 2.39}, {45, 1.51}, {47, 1.84}, {48, 1.03}, {55, 4.43},
    };
    const AmbiguousRun kRuns[] = {
        {7, {{{1, 1, 3, 1}, 241}, {{1, 1, 2, 1}, 332}}},
        {44,
         {{{2, 1, 2, 2}, 0},
          {{2, 2, 2, 1}, 0},
          {{1, 2, 2, 1}, 278},
          {{2, 1, 2, 1}, 279},
          {{1, 1, 2, 2}, 279},
          {{1, 1, 2, 1}, 439},
          {{2, 1, 1, 1}, 439},
          {{1, 1, 1, 1}, 599}}},
        {48, {{{1, 2, 3, 1}, 0}, {{1, 2, 2, 1}, 221}, {{1, 3, 3, 1}, 297}, {{1, 3, 2, 1}, 337}}},
    };
    const double kPixelsPerModule = 6.4;

    std::vector<double> widths(runs.begin(), runs.end());
    for (const MeasuredWidth& m : kMeasured)
        widths[m.element] = m.modules;
    std::vector<DeblurResultBar> bars;
    double x = 100.0;
    for (size_t i = 0; i < runs.size(); ++i) {
        DeblurResultBar bar;
        bar.barSize = runs[i];
        bar.leftEdge = static_cast<float>(x);
        x += widths[i] * kPixelsPerModule;
        bar.rightEdge = static_cast<float>(x);
        bars.push_back(bar);
    }
    bars[55].barSize = 5;  // the last digit's wide bar deblurs a module too wide

    std::vector<DeblurResultUnit> units;
    std::vector<DeblurResultCandidateUnit> candidates;
    for (size_t i = 0; i < runs.size(); ++i) {
        const AmbiguousRun* run = nullptr;
        for (const AmbiguousRun& r : kRuns)
            if (i >= r.first && i < r.first + 4)
                run = &r;
        if (run == nullptr) {
            units.push_back({bars[i].barSize, -1});
            continue;
        }
        if (i != run->first)
            continue;
        DeblurResultCandidateUnit c(static_cast<int>(run->first), static_cast<int>(run->first) + 3);
        for (const Alternative& a : run->alternatives) {
            c.groups[c.groupCount].barSizes = a.counts;
            c.groups[c.groupCount].score = a.score;
            ++c.groupCount;
        }
        units.push_back({0, static_cast<int>(candidates.size())});
        candidates.push_back(c);
    }

    const std::uint64_t kFormats = BF_EAN_13 | BF_UPC_A | BF_EAN_8 | BF_UPC_E | BF_CODE_128 | BF_CODE_39;
    CImageParameters params;
    params.setBarcodeFormat(static_cast<int>(kFormats));
    DecodeUnitSettings settings;
    settings.formats = kFormats;
    std::vector<OnedFormatInfo> formats(2);
    const std::uint64_t kTarget = BF_EAN_13 | BF_UPC_A;
    VTRef<zxing::Result> read =
        DecodeOnedDeblurResult(units, candidates, bars, 0, &params, nullptr, formats, 1, kTarget, settings);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getText(), "0854818000116");
}

}  // namespace
