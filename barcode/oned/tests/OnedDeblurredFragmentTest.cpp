/*
 * Checks how the Code 128 and EAN/UPC fragment decoders treat deblurred rows, where a run has a
 * measured length and a module count as well. A synthetic Code 128 row can carry one character in
 * its counts and another in its drawn edges, which shows which of the two wins in DecodeFragment
 * and which in DecodeFragmentInner. The EAN/UPC test hands bare module widths to
 * updateAllCandidatePatterns and reads the scores that come back. No image is involved: segments,
 * bars and format info are filled by hand, the pattern table by the fragment decoder itself.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "falvex/BarcodeFormats.h"
#include "oned/ContinousOnedUnit.h"
#include "oned/DeblurResultBar.h"
#include "oned/KJQCode128FragmentDecoder.h"
#include "oned/KJQEanUpcFragmentDecoder.h"
#include "oned/OnedStartStopPatterns.h"
#include "oned/tests/FragmentRowFixtures.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// A deblurred Code 128 row: quiet zone, Start B, one character, stop, quiet
// zone. The runs carry the module counts of row counted (scaled lengths
// shifted half a module towards row drawn); the bars are drawn as row drawn
// at 3 px a module.
struct DeblurredRow {
    // Both arguments are row numbers of CODE128_MIDDLE_PATTERNS, six elements to a row. The build
    // order fixes the run indexes: 0 quiet zone, 1 to 6 start, 7 to 12 the character, 13 to 19 the
    // stop, 20 quiet zone. The tests below rely on 7 and 12.
    DeblurredRow(int counted, int drawn)
    {
        std::vector<int> counts = {10}, widths = {10};
        for (int e = 0; e < 6; ++e) {
            counts.push_back(START_PATTERNS[4][e]);
            widths.push_back(START_PATTERNS[4][e]);
        }
        for (int e = 0; e < 6; ++e) {
            counts.push_back(CODE128_MIDDLE_PATTERNS[counted * 6 + e]);
            widths.push_back(CODE128_MIDDLE_PATTERNS[drawn * 6 + e]);
        }
        for (int e = 0; e < 7; ++e) {
            counts.push_back(END_PATTERNS[3][e]);
            widths.push_back(END_PATTERNS[3][e]);
        }
        counts.push_back(10);
        widths.push_back(10);
        float edge = 0.0f;
        for (size_t i = 0; i < counts.size(); ++i) {
            VT_BinaryImageProbeLine::SegmentInfo s;
            s.index = static_cast<int>(i);
            s.length = counts[i];
            // Tenths of a module, halfway between the count and the drawn width: a run counted as
            // 2 and drawn as 1 gets 20 - 5 = 15.
            s.normalizedLength = 10 * counts[i] + 5 * (widths[i] - counts[i]);
            // Spaces fall on even indexes and bars on odd ones, so the start (1), the character
            // (7) and the stop (13) all begin on a bar.
            s.color = i % 2 == 0 ? 0 : 255;
            segments.push_back(s);
            DeblurResultBar b;
            // The size follows the counts while the edges follow the drawn widths. In pixels, the
            // quiet zone ends at 30, the start at 63 and the character at 96.
            b.barSize = counts[i];
            b.leftEdge = edge;
            edge += 3.0f * static_cast<float>(widths[i]);
            b.rightEdge = edge;
            bars.push_back(b);
        }
        decoder.mBarcodeFormat = BF_CODE_128;
        format.deblurred = true;
        Code128FragmentDecoder->GetPatternTab(table, false, false);
        // info points into this row's own members, so it is good only as long as the row lives.
        info.decoder = &decoder;
        info.segments = &segments;
        info.bars = &bars;
        info.table = &table;
        info.formatInfo = &format;
    }

    Segments segments;
    std::vector<DeblurResultBar> bars;
    KJQOnedDecoder decoder{nullptr, nullptr};
    PatternFormatInfo format;
    PatternTable table;
    DecodeFragmentInfo info;
};

TEST(OnedDeblurredFragments, CharactersAreCheckedAgainstTheirModuleCounts)
{
    // Runs, bars and counts agree: the character stands as matched.
    DeblurredRow agreeing(33, 33);
    ContinousOnedUnit run;
    ASSERT_TRUE(Code128FragmentDecoder->DecodeFragment(agreeing.info, false, 7, 12, run, 1, -1, true));
    ASSERT_EQ(run.units.size(), 1u);
    const OnedUnit& same = agreeing.decoder.mUnitPool[static_cast<size_t>(run.units[0])];
    EXPECT_EQ(same.candidates[0].charIdx, 33);
    EXPECT_GT(same.candidates[0].score, 50);
    EXPECT_EQ(same.startIdx, 7);
    EXPECT_EQ(same.endIdx, 12);

    // The widths follow row 6 (1 2 2 3 1 2), the counts name row 0 (2 1 2 2 2 2):
    // the match on the widths alone gives 6, the counts rank 0 alone.
    DeblurredRow disagreeing(0, 6);
    // Row 0 counted and row 6 drawn give 15 15 20 25 15 20, which still add up to 110, the eleven
    // modules of a character.
    int widths[6];
    for (int e = 0; e < 6; ++e)
        widths[e] = disagreeing.segments[static_cast<size_t>(7 + e)].normalizedLength;
    // Widths of neighbouring pairs in tenths of a pixel. Six elements have five such pairs, so the
    // last slot stays 0; the first pair is 1 + 2 modules at 3 px, thus 90.
    int barWidths[6] = {};
    for (int e = 0; e < 5; ++e)
        barWidths[e] = static_cast<int>((disagreeing.bars[static_cast<size_t>(8 + e)].rightEdge -
                                         disagreeing.bars[static_cast<size_t>(7 + e)].leftEdge) *
                                        10.0f);
    // Also in tenths of a pixel: the character spans 63 to 96, and 33 * 10 / 11 = 30.
    disagreeing.format.deblurModuleSize =
        static_cast<int>((disagreeing.bars[12].rightEdge - disagreeing.bars[7].leftEdge) * 10.0f / 11.0f);
    OnedUnit inner, second;
    bool parity = false, estimated = false;
    int count = 0;
    ASSERT_TRUE(Code128FragmentDecoder->DecodeFragmentInner(disagreeing.info, barWidths, widths, parity, estimated,
                                                            count, inner, second));
    EXPECT_EQ(inner.candidates[0].charIdx, 6);
    disagreeing.format.moduleSize = 0;
    ContinousOnedUnit checked;
    ASSERT_TRUE(Code128FragmentDecoder->DecodeFragment(disagreeing.info, false, 7, 12, checked, 1, -1, true));
    ASSERT_EQ(checked.units.size(), 1u);
    const OnedUnit& ranked = disagreeing.decoder.mUnitPool[static_cast<size_t>(checked.units[0])];
    EXPECT_EQ(ranked.candidates[0].charIdx, 0);
    // A character that the counts back against the widths still scores, but stays at 50 or less,
    // where the agreeing row scored above 50.
    EXPECT_GT(ranked.candidates[0].score, 0);
    EXPECT_LE(ranked.candidates[0].score, 50);
    EXPECT_EQ(ranked.candidates[1].score, 0);
    EXPECT_EQ(disagreeing.format.moduleSize, 0);  // restored
}

TEST(OnedDeblurredFragments, EanUpcCandidatesFromModuleWidths)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_EAN_13;
    PatternTable table;
    EanUpcFragmentDecoder->GetPatternTab(table, false, false);
    PatternFormatInfo f;
    f.deblurred = true;
    DecodeFragmentInfo info;
    info.decoder = &decoder;
    info.table = &table;
    info.formatInfo = &f;
    // Left empty, so the candidates below can come from the widths alone.
    const std::vector<DeblurResultBar> bars;
    // Tenths of a module: L2 exactly; G1 (1 2 2 2) by a shifted edge, one
    // element exact beside one read a module short.
    int widths[4] = {20, 10, 20, 20};
    std::vector<OnedPattern> candidates;
    // Captures the list by reference and so reads whatever the latest call left in it; -1 means
    // the row is no candidate.
    const auto scoreOf = [&candidates](int row) {
        for (const OnedPattern& c : candidates)
            if (c.charIdx == row)
                return c.score;
        return -1;
    };
    EanUpcFragmentDecoder->updateAllCandidatePatterns(candidates, info, bars, widths, 4, 30, nullptr, nullptr, false);
    EXPECT_EQ(scoreOf(2), 30);
    EXPECT_EQ(scoreOf(11), 28);
    EXPECT_EQ(scoreOf(6), -1);  // 1 1 1 4: three modules off
    // Rows already held are not added again; new ones take the first held one's score.
    OnedPattern held;
    held.charIdx = 2;
    held.score = held.matchScore = 60;
    candidates.assign(1, held);
    int existing[3] = {2, -1, -1};
    EanUpcFragmentDecoder->updateAllCandidatePatterns(candidates, info, bars, widths, 4, 30, existing, nullptr, false);
    EXPECT_EQ(std::count_if(candidates.begin(), candidates.end(), [](const OnedPattern& c) { return c.charIdx == 2; }),
              1);
    // The gap of two points seen above (30 to 28) is now taken from the held 60, not from the 30
    // passed in.
    EXPECT_EQ(scoreOf(11), 58);
}

}  // namespace
