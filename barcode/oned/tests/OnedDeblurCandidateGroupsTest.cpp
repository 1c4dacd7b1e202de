/*
 * Renders a fixed set of symbols through the DeblurRowTest fixture, deblurs each row with its
 * format and direction supplied, and measures how often the true module counts survive. Each
 * rendering gets a fresh OneD_Debluring object, whose result units are walked in step with the
 * segments they stand for. Hits and misses go into a tally per symbol, which is printed and then
 * added to a grand total. Only the share of ambiguous units in that total decides the test; the
 * counts of certain elements are just printed.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeblurRowFixtures.h"
#include "decode/DecodeUnitSettings.h"
#include "oned/OneD_Debluring.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

class OnedDeblurCandidateGroups : public DeblurRowTest {};

struct Symbol {
    int type;
    const char* data;
    std::uint64_t target;
};

const Symbol kSymbols[] = {
    {20, "DEBLUR-42", kDeblurCode128},      {20, "Hello World 2026", kDeblurCode128},
    {20, "ab12CD", kDeblurCode128},         {25, "CODE93X", kDeblurCode93},
    {25, "DEBLUR 93", kDeblurCode93},       {13, "501234567890", kDeblurEan13},
    {13, "400638133393", kDeblurEan13},     {13, "978020137962", kDeblurEan13},
    {37, "0123456", kDeblurUpcE},           {37, "0654321", kDeblurUpcE},
};

struct Tally {
    int units = 0;
    int amongTwo = 0;
    int certain = 0;       // elements outside the ambiguous units
    int certainWrong = 0;  // of them with a count other than zint's
};

// Blurred, noisy zint rows read with their true format and direction,
// forward and mirrored: where the segments come out one to one with the
// modules, nearly every ambiguous unit holds the true counts in one of its
// first two groups.
TEST_F(OnedDeblurCandidateGroups, TrueCountsLeadTheGroupsOfAmbiguousUnits)
{
    Tally total;
    for (const Symbol& s : kSymbols) {
        Tally own;
        for (bool mirrored : {false, true})
            for (double pixels : {2.0, 3.0, 4.0}) {
                GreyRowOptions options;
                options.pixelsPerModule = pixels;
                options.blurModules = 0.8;
                options.noise = 0.3;
                options.magick = mirrored ? "-flop" : "";
                const GreyRow row = Render(s.type, s.data, options);
                ASSERT_TRUE(row.grey) << s.data;
                std::vector<int> truth = row.moduleRuns;
                // The truth must run in the order the image is scanned, so a flopped row needs its
                // counts turned round too.
                if (mirrored)
                    std::reverse(truth.begin(), truth.end());
                OneD_Debluring d(row.grey);
                d.SplitBarSegments(false);
                std::vector<OnedFormatInfo> infos(1);
                infos[0].format = s.target;
                // Slot 0 holds the forward votes and slot 1 the mirrored ones; the other slot
                // stays at its default.
                infos[0].directionScore[mirrored ? 1 : 0] = 80;
                // The object gets a pointer, so infos has to stay alive until DeBlurOneD has
                // returned.
                d.formatInfos = &infos;
                d.targetFormat = s.target;
                d.SplitBarSegments(true);
                int wideNarrow = 0;
                int moduleSize = 0;
                DecodeUnitSettings settings;
                std::vector<DeblurResultUnit> units;
                std::vector<DeblurResultCandidateUnit> candidates;
                std::vector<DeblurResultBar> bars;
                d.DeBlurOneD(nullptr, wideNarrow, units, candidates, bars, moduleSize, &settings, -1);
                // Counts can be compared by position only if no segment was lost or split; other
                // rows add nothing to the tally.
                if (bars.size() != truth.size())
                    continue;
                size_t segment = 0;
                for (const DeblurResultUnit& u : units) {
                    if (u.candidateIndex >= 0) {
                        // A placeholder stands for a whole span: with lastSegment 11 the next unit
                        // starts at segment 12.
                        segment = static_cast<size_t>(candidates[static_cast<size_t>(u.candidateIndex)].lastSegment) + 1;
                        continue;
                    }
                    ++own.certain;
                    own.certainWrong += segment < truth.size() && u.barSize == truth[segment] ? 0 : 1;
                    ++segment;
                }
                for (const DeblurResultCandidateUnit& c : candidates) {
                    // lastSegment is inclusive, hence the + 1: segments 6 to 11 give six counts.
                    const std::vector<int> want(truth.begin() + c.firstSegment, truth.begin() + c.lastSegment + 1);
                    ++own.units;
                    bool found = false;
                    // A unit with fewer than two groups is searched as far as it goes; one with
                    // none counts as a miss.
                    for (int g = 0; g < std::min(c.groupCount, 2); ++g)
                        found = found || c.groups[g].barSizes == want;
                    own.amongTwo += found ? 1 : 0;
                }
            }
        printf("%s: truth among the first two groups of %d of %d ambiguous units; %d of %d certain counts wrong\n",
               s.data, own.amongTwo, own.units, own.certainWrong, own.certain);
        total.units += own.units;
        total.amongTwo += own.amongTwo;
        total.certain += own.certain;
        total.certainWrong += own.certainWrong;
    }
    printf("truth among the first two groups of %d of %d ambiguous units; %d of %d certain counts wrong\n",
           total.amongTwo, total.units, total.certainWrong, total.certain);
    // Whole-number form of a 90 % threshold: 45 of 50 passes (450 >= 450), 44 of 50 does not.
    EXPECT_GE(total.amongTwo * 10, total.units * 9);
}

}  // namespace
