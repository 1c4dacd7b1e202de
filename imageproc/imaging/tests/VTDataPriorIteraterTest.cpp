/*
 * Checks the order in which candidate words are tried when several positions of a word list are
 * ambiguous. VTDataPriorSelector steps through sets of indexes, and VTDataPriorIterater steps
 * through assignments of one candidate to each position, leaving the current words in curWords.
 * Their return values are opposite: the selector's update gives true once it has run out, the
 * iterator's gives true while there is a new step. The helpers build lists whose words reveal the
 * chosen candidate, so whole walks can be compared as lists of small numbers. A short test of
 * VTScoreCalculator is included.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "falvex/VTDataPriorIterater.h"
#include "falvex/VTDataPriorSelector.h"
#include "falvex/VTScoreCalculator.h"

using namespace veltrosan;

namespace {

// Infos whose candidate c for position p is 10 * p + c, so a word names its candidate.
std::vector<AmbiguousIndexValuesInfo> MakeInfos(const std::vector<int>& candidateCounts)
{
    // Candidate 2 of position 1 is the word 12. With more than ten candidates, words of
    // neighbouring positions would coincide and CandidatesOf could not tell them apart.
    std::vector<AmbiguousIndexValuesInfo> infos;
    for (size_t p = 0; p < candidateCounts.size(); ++p) {
        std::vector<int> values;
        for (int c = 0; c < candidateCounts[p]; ++c)
            values.push_back(static_cast<int>(10 * p) + c);
        infos.emplace_back(values, 0, static_cast<int>(p));
    }
    return infos;
}

std::vector<int> CandidatesOf(const std::vector<int>& words)
{
    std::vector<int> c;
    for (int w : words)
        c.push_back(w % 10);
    return c;
}

std::vector<std::vector<int>> RunAll(int levels, std::vector<AmbiguousIndexValuesInfo>& infos)
{
    // The state before the first update, with each position on its first candidate, is not
    // recorded as a step, so expected lists leave out the all-zero row.
    VTDataPriorIterater it(levels, &infos);
    std::vector<std::vector<int>> steps;
    while (it.UpdateCurAmbiguousWordsArray()) {
        steps.push_back(CandidatesOf(it.curWords));
        // Stops a walk that fails to end, so that the test fails on its comparison instead of
        // hanging.
        if (steps.size() > 1000)
            break;
    }
    // After the end every position holds its first candidate again.
    for (int c : CandidatesOf(it.curWords))
        EXPECT_EQ(c, 0);
    return steps;
}

}  // namespace

TEST(VTDataPriorSelector, ProducesSetsBySizeThenLexicographically)
{
    VTDataPriorSelector s(3);
    std::vector<std::vector<int>> sets;
    while (!s.UpdateFixedIndex())
        sets.push_back(s.GetFixIndex());
    // The set of all three indexes is not among them: the walk ends after size n - 1. For the same
    // reason a selector over one index, below, is finished at its first update.
    const std::vector<std::vector<int>> expected{{0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}};
    EXPECT_EQ(sets, expected);
    EXPECT_TRUE(s.IsFixedIndexFull());
    EXPECT_TRUE(s.GetFixIndex().empty());

    // After the end the selector is marked full, and clearing the mark lets the walk begin again
    // from {0}.
    s.RenewFullFixedIndexMark();
    EXPECT_FALSE(s.UpdateFixedIndex());
    EXPECT_EQ(s.GetFixIndex(), std::vector<int>{0});

    VTDataPriorSelector one(1);
    EXPECT_TRUE(one.UpdateFixedIndex());
}

TEST(VTDataPriorIterater, OneLevelWalksSubsetsOfSecondCandidates)
{
    for (int levels : {1, 2}) {
        auto infos = MakeInfos({2, 2, 2});
        const auto steps = RunAll(levels, infos);
        // Three positions with two candidates give 2^3 - 1 = 7 steps. The last one changes all
        // positions, a set the selector alone does not deliver. A second level adds nothing, as
        // there are no third candidates.
        const std::vector<std::vector<int>> expected{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                                                     {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
        EXPECT_EQ(steps, expected) << "levels " << levels;
    }
}

TEST(VTDataPriorIterater, TwoLevelsCoverEveryAssignmentOnce)
{
    auto infos = MakeInfos({3, 3, 3});
    const auto steps = RunAll(2, infos);
    // 3^3 = 27 assignments less the starting one. Mixing only the first two candidates accounts
    // for 7 steps, indexes 0 to 6, and index 7 must already hold a third candidate.
    ASSERT_EQ(steps.size(), 26u);
    EXPECT_EQ(steps[7], (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(steps.back(), (std::vector<int>{2, 2, 2}));
    std::set<std::vector<int>> distinct(steps.begin(), steps.end());
    EXPECT_EQ(distinct.size(), 26u);
    EXPECT_EQ(distinct.count({0, 0, 0}), 0u);
}

TEST(VTDataPriorIterater, SmallCases)
{
    auto one = MakeInfos({3});
    EXPECT_EQ(RunAll(2, one), (std::vector<std::vector<int>>{{1}, {2}}));

    auto none = MakeInfos({2, 2});
    VTDataPriorIterater zero(0, &none);
    EXPECT_FALSE(zero.UpdateCurAmbiguousWordsArray());
    // With zero levels there is no step to take, but curWords must still be filled with the first
    // candidates, 0 and 10.
    EXPECT_EQ(zero.curWords, (std::vector<int>{0, 10}));

    std::vector<AmbiguousIndexValuesInfo> empty;
    VTDataPriorIterater it(2, &empty);
    EXPECT_FALSE(it.UpdateCurAmbiguousWordsArray());
}

TEST(VTDataPriorIterater, ScansByConfidence)
{
    auto infos = MakeInfos({2, 2, 2});
    infos[0].confidence = 5;
    infos[1].confidence = 9;
    infos[2].confidence = 7;
    VTDataPriorIterater it(1, &infos);
    std::vector<std::vector<int>> firstThree;
    for (int i = 0; i < 3 && it.UpdateCurAmbiguousWordsArray(); ++i)
        firstThree.push_back(CandidatesOf(it.curWords));
    // The highest confidence is varied first: 9 at position 1, then 7 at position 2, then 5 at
    // position 0. Only the order of the steps changes; curWords keeps the order of the list.
    EXPECT_EQ(firstThree, (std::vector<std::vector<int>>{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}));
}

TEST(VTDataPriorIterater, TrackedChangesNameWrittenElements)
{
    auto infos = MakeInfos({2, 2, 2});
    VTDataPriorIterater it;
    // The last two arguments are sorting by confidence, off here so that steps follow position,
    // and tracking of changes, which GetChangedIndexes depends on in this test.
    it.Init(1, &infos, false, true);
    ASSERT_TRUE(it.UpdateCurAmbiguousWordsArray());  // {0}
    EXPECT_EQ(it.GetChangedIndexes(), (std::vector<int>{0, -1}));
    ASSERT_TRUE(it.UpdateCurAmbiguousWordsArray());  // {1}: 0 restored, 1 changed
    // Positions given a new candidate come first, then those put back to their first one, and -1
    // ends the list. A caller that ignored the restored ones would keep a stale word at position
    // 0.
    EXPECT_EQ(it.GetChangedIndexes(), (std::vector<int>{1, 0, -1}));
}

TEST(VTDataPriorIterater, AResetIteratorWalksAsANewOne)
{
    struct Case {
        std::vector<int> candidateCounts;
        std::vector<int> confidences;
        int levels;
        bool sortByConfidence;
        bool track;
    };
    const Case cases[] = {
        {{3, 3, 3}, {0, 0, 0}, 2, true, false},   {{2, 4, 1, 3}, {4, 9, 9, 1}, 3, true, true},
        {{5}, {0}, 4, false, true},               {{2, 2}, {1, 2}, 0, true, false},
        {{1, 1, 1}, {0, 0, 0}, 2, false, false},  {{4, 2, 3, 2, 4}, {3, 1, 4, 1, 5}, 3, false, true},
        {{}, {}, 2, true, true},                  {{3, 1, 2, 3}, {0, 0, 0, 0}, 1, true, true},
    };
    // One iterator goes through every case, before each left part way
    // through another walk: a reset meets lists of every length and
    // positions away from their first candidates.
    VTDataPriorIterater reused;
    auto otherInfos = MakeInfos({3, 2, 4, 2});
    int stopAfter = 0;
    for (const Case& c : cases) {
        // In the first round this resets an iterator that has not yet been initialised, which must
        // work too.
        reused.Reset();
        reused.Init(2, &otherInfos, stopAfter % 2 == 0, true);
        for (int i = 0; i < stopAfter; ++i)
            reused.UpdateCurAmbiguousWordsArray();
        // Over the eight cases the interrupted walk stops after 0, 3, 6, 2, 5, 1, 4 and 0 steps,
        // and its sorting is on for the even counts.
        stopAfter = (stopAfter + 3) % 7;

        auto freshInfos = MakeInfos(c.candidateCounts);
        for (std::size_t p = 0; p < freshInfos.size(); ++p)
            freshInfos[p].confidence = c.confidences[p];
        // Copied once the confidences are set and before either Init, so each iterator gets its
        // own list with equal contents.
        auto reusedInfos = freshInfos;
        VTDataPriorIterater fresh;
        fresh.Init(c.levels, &freshInfos, c.sortByConfidence, c.track);
        reused.Reset();
        reused.Init(c.levels, &reusedInfos, c.sortByConfidence, c.track);
        ASSERT_EQ(reused.curWords, fresh.curWords);
        int step = 0;
        // The pass in which more turns false still runs its comparisons, so the state after the
        // end is checked as well. The largest case has 4 * 2 * 3 * 2 * 4 = 192 assignments, well
        // under the limit of 1000.
        for (bool more = true; more && step < 1000; ++step) {
            more = fresh.UpdateCurAmbiguousWordsArray();
            ASSERT_EQ(reused.UpdateCurAmbiguousWordsArray(), more) << "step " << step;
            ASSERT_EQ(reused.curWords, fresh.curWords) << "step " << step;
            if (c.track) {
                ASSERT_EQ(reused.GetChangedIndexes(), fresh.GetChangedIndexes()) << "step " << step;
            }
        }
    }
}

TEST(VTScoreCalculator, SumsTruncatedPercentagesOnce)
{
    VTScoreCalculator s;
    s.AddSubScore(3, 4);
    s.AddSubScore(1, 3);
    // Each part is cut to a whole percentage before adding: 3 of 4 gives 75 and 1 of 3 gives 33,
    // together 108. Once read, the score stays fixed, and a further part counts only after Init.
    EXPECT_EQ(s.GetScore(), 108);
    s.AddSubScore(1, 1);
    EXPECT_EQ(s.GetScore(), 108);
    s.Init();
    s.AddSubScore(1, 1);
    EXPECT_EQ(s.GetScore(), 100);
}

TEST(VTDataPriorSelector, AllowedSetsComeInTheOrderOfThePlainWalk)
{
    // A set holding an index that is not allowed is passed over: the sets
    // met must be exactly the allowed ones of the plain walk, in its order.
    const std::vector<std::vector<char>> cases{
        {1, 0, 1, 1},
        {0, 1, 1, 0, 1, 1},
        {0, 0, 0, 1, 0, 1},
        {1, 1, 1, 1, 1},
        {0, 0, 0, 0},
        {1, 0, 1, 0, 1, 0, 1},
        {0, 1, 0, 0, 0, 0, 0, 1, 1},
        {1},
    };
    for (const std::vector<char>& allowed : cases) {
        const int n = static_cast<int>(allowed.size());
        std::vector<std::vector<int>> plain;
        VTDataPriorSelector walk(n);
        // The reference takes each set of the full walk and keeps those made of allowed indexes.
        // For {1, 0, 1, 1} that leaves {0}, {2}, {3}, {0, 2}, {0, 3}, {2, 3} and {0, 2, 3}.
        while (!walk.UpdateFixedIndex())
            if (std::all_of(walk.GetFixIndex().begin(), walk.GetFixIndex().end(),
                            [&](int i) { return allowed[static_cast<size_t>(i)] != 0; }))
                plain.push_back(walk.GetFixIndex());
        std::vector<std::vector<int>> passed;
        VTDataPriorSelector skip(n);
        // NextSetWithin returns true at the end, like UpdateFixedIndex. With nothing allowed it
        // must report the end at once and leave passed empty.
        while (!skip.NextSetWithin(allowed))
            passed.push_back(skip.GetFixIndex());
        EXPECT_EQ(passed, plain) << "n " << n;
        EXPECT_TRUE(skip.IsFixedIndexFull());
    }
}

TEST(VTDataPriorIterater, MixedCandidateCountsStayWithinEachPosition)
{
    // Positions with fewer candidates than the levels are left out of the
    // deeper sets: no step asks a position for a candidate it lacks or
    // repeats an earlier step, and the second candidates alone come first.
    struct Case {
        std::vector<int> counts;
        int levels;
    };
    const std::vector<Case> cases{
        {{2, 4, 2, 3}, 3},
        {{4, 2, 2, 2, 4}, 3},
        {{3, 2, 3, 2}, 2},
        {{2, 2, 4}, 3},
    };
    for (const Case& c : cases) {
        auto infos = MakeInfos(c.counts);
        const auto steps = RunAll(c.levels, infos);
        const std::set<std::vector<int>> distinct(steps.begin(), steps.end());
        EXPECT_EQ(distinct.size(), steps.size());
        for (const std::vector<int>& s : steps)
            for (size_t p = 0; p < s.size(); ++p)
                EXPECT_LT(s[p], c.counts[p]);
        // Guards the indexing of steps below, since a walk shorter than the number of positions
        // would be read past its end.
        ASSERT_GE(steps.size(), c.counts.size());
        for (size_t p = 0; p < c.counts.size(); ++p) {
            // The opening steps change one position each, in list order: for counts {2, 2, 4} they
            // are {1, 0, 0}, {0, 1, 0} and {0, 0, 1}, although the last position has deeper
            // candidates.
            std::vector<int> single(c.counts.size(), 0);
            single[p] = 1;
            EXPECT_EQ(steps[p], single);
        }
    }
}
