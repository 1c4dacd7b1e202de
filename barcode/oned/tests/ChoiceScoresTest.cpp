// The candidate scores of a result's readings, and the bound that spares the
// even-rival search its walk: checked against walking every reading.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "falvex/VTDataPriorIterater.h"
#include "oned/ChoiceScores.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// A result of start, characters with candidates of the given scores, stop;
// the characters with more than one candidate and a record each read by the
// records' words (record r names word r).
struct Result {
    std::vector<OnedUnit> pool;
    std::vector<int> units;
    std::vector<int> ordinalOf;
    std::vector<AmbiguousIndexValuesInfo> records;
};

Result MakeResult(const std::vector<std::vector<int>>& scores, const std::vector<bool>& recorded)
{
    Result r;
    r.pool.emplace_back().status = OUS_START;
    for (size_t k = 0; k < scores.size(); ++k) {
        OnedUnit& unit = r.pool.emplace_back();
        unit.status = OUS_CHARACTER;
        for (size_t c = 0; c < scores[k].size(); ++c)
            unit.candidates[c].score = scores[k][c];
    }
    r.pool.emplace_back().status = OUS_STOP;
    r.ordinalOf.assign(r.pool.size(), -1);
    for (size_t k = 0; k < r.pool.size(); ++k) {
        r.units.push_back(static_cast<int>(k));
        if (k == 0 || k + 1 == r.pool.size() || scores[k - 1].size() < 2 || !recorded[k - 1])
            continue;
        std::vector<int> values;
        for (size_t c = 0; c < scores[k - 1].size(); ++c)
            values.push_back(static_cast<int>(c));
        const int position = static_cast<int>(r.records.size());
        r.ordinalOf[k] = position;
        r.records.emplace_back(values, 100 - scores[k - 1][0], position);
    }
    return r;
}

// Whether every reading the walk gives scores less than the first candidates'
// reading by more than margin.
bool WalkedReadingsTrail(Result& r, const ChoiceScores& scores, int margin)
{
    int most = 0;
    for (const AmbiguousIndexValuesInfo& record : r.records)
        most = std::max(most, static_cast<int>(record.values.size()));
    VTDataPriorIterater walk(most, &r.records);
    const int first = scores.Of(walk.curWords);
    bool trail = true;
    for (int step = 0; step < 1000 && walk.UpdateCurAmbiguousWordsArray(); ++step)
        trail = trail && scores.Of(walk.curWords) < first - margin;
    return trail;
}

}  // namespace

TEST(ChoiceScores, ReadingsSumTheChosenCandidates)
{
    // A sure unit adds its best; a word out of range picks the first slot.
    Result r = MakeResult({{70}, {50, 30, 20}, {60, 55}}, {true, true, true});
    ChoiceScores scores;
    scores.Read(r.pool, r.units, r.ordinalOf);
    const struct {
        std::vector<int> words;
        int expected;
    } cases[] = {
        {{0, 0}, 180}, {{1, 0}, 160}, {{2, 1}, 145}, {{3, -1}, 180}, {{2}, 150}, {{}, 180},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scores.Of(c.words), c.expected);
}

TEST(ChoiceScores, FirstChoicesLeadOnlyWhenEveryLaterCandidateTrails)
{
    const struct {
        const char* what;
        std::vector<std::vector<int>> scores;
        std::vector<int> words;
        bool expected;
    } cases[] = {
        {"every second candidate far behind", {{50, 30}, {60, 40, 10}}, {0, 0}, true},
        {"one second candidate close", {{50, 30}, {60, 56}}, {0, 0}, false},
        {"a loss of the margin exactly", {{50, 44}}, {0}, false},
        {"a loss just past the margin", {{50, 43}}, {0}, true},
        {"a later candidate ahead", {{40, 50}, {60, 10}}, {0, 0}, false},
        {"words away from the first candidates", {{50, 30}, {60, 40}}, {0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = MakeResult(c.scores, std::vector<bool>(c.scores.size(), true));
        ChoiceScores scores;
        scores.Read(r.pool, r.units, r.ordinalOf);
        EXPECT_EQ(scores.FirstChoicesLeadBy(c.words, r.records, 6), c.expected);
    }
}

TEST(ChoiceScores, FirstChoicesLeadAsTheWalkOfEveryReadingFinds)
{
    std::mt19937 random(46);
    std::uniform_int_distribution<int> score(1, 100), count(1, 3), units(1, 6), margin(0, 12), coin(0, 3);
    for (int trial = 0; trial < 3000; ++trial) {
        std::vector<std::vector<int>> scores(static_cast<size_t>(units(random)));
        std::vector<bool> recorded;
        for (auto& unit : scores) {
            unit.resize(static_cast<size_t>(count(random)));
            for (int& s : unit)
                s = score(random);
            recorded.push_back(coin(random) != 0);
        }
        Result r = MakeResult(scores, recorded);
        // A reading may change a unit after its record was made: a record
        // then names a word that no longer picks a later slot.
        const bool changed = coin(random) == 0 && !r.records.empty();
        if (changed) {
            OnedUnit& unit = r.pool[static_cast<size_t>(
                std::find(r.ordinalOf.begin(), r.ordinalOf.end(), 0) - r.ordinalOf.begin())];
            unit.candidates[1].score = 0;
        }
        ChoiceScores choices;
        choices.Read(r.pool, r.units, r.ordinalOf);
        const int m = margin(random);
        const std::vector<int> firsts(r.records.size(), 0);
        const bool lead = choices.FirstChoicesLeadBy(firsts, r.records, m);
        const bool trail = WalkedReadingsTrail(r, choices, m);
        SCOPED_TRACE(trial);
        // The bound never spares a walk that would find a reading; with the
        // records as made, the walk covers every reading and it is exact.
        if (lead) {
            EXPECT_TRUE(trail);
        }
        if (!changed) {
            EXPECT_EQ(lead, trail);
        }
    }
}
