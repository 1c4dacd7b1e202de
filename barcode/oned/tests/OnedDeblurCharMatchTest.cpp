#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeblurRowFixtures.h"
#include "ZintLinearSymbols.h"
#include "decode/DecodeUnitSettings.h"
#include "oned/DeblurCharLayout.h"
#include "oned/EanUpcTables.h"
#include "oned/KJQCode128FragmentDecoder.h"
#include "oned/KJQEanUpcFragmentDecoder.h"
#include "oned/OneD_Debluring.h"
#include "testsupport/ShellTools.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

constexpr double kModule = 4.0;

std::vector<int> Runs(int type, const std::string& data)
{
    return ModuleRunsFromDump(
        symboltools::runChecked("zint -b " + std::to_string(type) + " --dump -d " + symboltools::shellQuote(data)));
}

// Segments drawn exactly from module runs: edges, centres and pixel spans
// say the true widths; bars are dark, spaces light.
std::vector<Bar> LayOut(const std::vector<int>& runs)
{
    std::vector<Bar> bars;
    double x = 20.0;
    for (size_t k = 0; k < runs.size(); ++k) {
        Bar b;
        b.barSize = b.computedBarSize = runs[k];
        b.width = static_cast<float>(runs[k] * kModule);
        b.moduleSize = kModule;
        b.leftEdge = x;
        b.rightEdge = x + runs[k] * kModule;
        b.centerPos = (b.leftEdge + b.rightEdge) / 2.0;
        b.startPos = static_cast<int>(b.leftEdge);
        b.endPos = static_cast<int>(b.rightEdge) - 1;
        b.peakLevel = k % 2 == 0 ? 200.0f : 50.0f;
        x = b.rightEdge;
        bars.push_back(b);
    }
    bars.emplace_back();
    return bars;
}

// A deblurring object without an image, holding laid-out segments.
struct Row {
    OneD_Debluring d{VTRef<VTMatrix>()};

    Row(const std::vector<int>& runs, std::uint64_t format, int direction)
    {
        d.segments = LayOut(runs);
        d.targetFormat = format;
        d.direction = direction;
        for (size_t k = 0; k + 1 < d.segments.size(); ++k)
            (k % 2 == 0 ? d.barLevels : d.spaceLevels).emplace_back(static_cast<int>(k), k % 2 == 0 ? 150.0f : 100.0f);
    }
    Bar& at(int i) { return d.segments[static_cast<size_t>(i)]; }
    void SetCounts(int first, const std::vector<int>& counts)
    {
        for (size_t k = 0; k < counts.size(); ++k)
            at(first + static_cast<int>(k)).barSize = at(first + static_cast<int>(k)).computedBarSize = counts[k];
    }
    std::vector<int> Counts(int first, int n)
    {
        std::vector<int> out;
        for (int k = 0; k < n; ++k)
            out.push_back(OneD_Debluring::CurrentBarSize(at(first + k)));
        return out;
    }
};

int EanFirst(int i)
{
    return i < 6 ? 3 + 4 * i : 8 + 4 * i;
}

// EAN-13 direction from the matched halves when the outer characters do
// not tell it (the last digit is spoiled): L and G codes left and only L
// codes right read forward, only G codes left read mirrored, a G code in
// the right half as well leaves the direction open and every mark cleared,
// and so do G codes alone left with L codes alone right, which a mirrored
// row shows as well.
TEST(OnedDeblurCharMatch, EanDirectionComesFromTheMatchedHalves)
{
    const std::vector<int> runs = Runs(13, "501234567890");
    ASSERT_EQ(runs.size(), 59u);
    const std::vector<int> spoiled = {1, 1, 1, 1};

    struct Case {
        const char* name;
        bool mirrored;
        int gInRight;  // character of the right half turned into a G code, -1 none
        bool spoilLeftL;  // the L codes of the left half match nothing
        int direction;
    };
    const Case cases[] = {
        {"forward", false, -1, false, 1},
        {"mirrored", true, -1, false, -1},
        {"mixed", false, 8, false, 0},
        {"G left, L right only", false, -1, true, 0},
    };
    for (const Case& c : cases) {
        std::vector<int> r = runs;
        if (c.mirrored)
            std::reverse(r.begin(), r.end());
        if (c.gInRight >= 0)
            std::reverse(r.begin() + EanFirst(c.gInRight), r.begin() + EanFirst(c.gInRight) + 4);
        Row row(r, kDeblurEan13, 0);
        row.SetCounts(EanFirst(11), spoiled);
        EXPECT_EQ(row.d.GetUPCEANUnitCharId(11, 0), -1) << c.name;
        if (c.spoilLeftL)
            for (int i = 0; i < 6; ++i)
                if (row.d.GetUPCEANUnitCharId(i, 1) >= 0)
                    row.SetCounts(EanFirst(i), spoiled);
        int direction = 0;
        std::vector<int> matched;
        row.d.JudgeBarSegmentEAN13CharMatchedStatus(direction, matched);
        EXPECT_EQ(direction, c.direction) << c.name;
        if (c.direction == 0) {
            EXPECT_TRUE(matched.empty()) << c.name;
            for (const Bar& b : row.d.segments)
                EXPECT_EQ(b.formatMatchState, 0) << c.name;
            continue;
        }
        EXPECT_EQ(matched.size(), 11u) << c.name;
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(row.at(EanFirst(i)).formatMatchState, i == 11 ? 0 : 1) << c.name << " character " << i;
    }
}

// Parity rules of one EAN character, and an ambiguous element whose second
// candidate makes the match.
TEST(OnedDeblurCharMatch, EanCharacterIdsFollowParityAndSecondCandidates)
{
    const std::vector<int> runs = Runs(13, "501234567890");
    Row row(runs, kDeblurEan13, 0);
    const int l = row.d.GetUPCEANUnitCharId(0, 0);  // digit 0 as an L code
    const int g = row.d.GetUPCEANUnitCharId(1, 0);  // digit 1 as a G code
    EXPECT_EQ(l, 0);
    EXPECT_EQ(g, 11);
    EXPECT_EQ(row.d.GetUPCEANUnitCharId(0, 1), 0);
    EXPECT_EQ(row.d.GetUPCEANUnitCharId(0, -1), -1);
    EXPECT_EQ(row.d.GetUPCEANUnitCharId(1, 1), -1);
    EXPECT_EQ(row.d.GetUPCEANUnitCharId(1, -1), 11);

    Bar& e = row.at(EanFirst(0) + 1);
    e.altBarSize = e.barSize;
    e.barSize = e.computedBarSize = e.barSize + 1;
    EXPECT_EQ(row.d.GetUPCEANUnitCharId(0, 0), 0);
    row.at(EanFirst(0) + 2).altBarSize = 3;  // two ambiguous elements
    EXPECT_EQ(row.d.GetUPCEANUnitCharId(0, 0), -1);

    Row shortRow(std::vector<int>(runs.begin(), runs.end() - 4), kDeblurEan13, 1);
    EXPECT_EQ(shortRow.d.GetUPCEANUnitCharId(0, 0), -1);
}

// Code 128 characters match their table row in either direction; row 0 is
// a match like any other, a spoiled character is left alone, and an
// ambiguous element is settled by the candidate that matched.
TEST(OnedDeblurCharMatch, Code128CharactersMatchTheirRows)
{
    std::vector<int> runs = Runs(20, " 000");  // space is row 0
    ASSERT_EQ((runs.size() - 13) % 6, 0u);
    for (int direction : {1, -1}) {
        std::vector<int> r = runs;
        if (direction < 0)
            std::reverse(r.begin(), r.end());
        Row row(r, kDeblurCode128, direction);
        const int first = direction > 0 ? 6 : 7;
        const int chars = static_cast<int>(r.size() + 1) / 6 - 2;
        // Character 0 is the space (row 0) forward, the check digit mirrored.
        const int spoilt = chars - 1;
        const int s = first + 6 * spoilt;
        row.SetCounts(s, {1, 1, 1, 1, 1, 6});
        Bar& amb = row.at(first + 2);
        amb.altBarSize = amb.barSize;
        amb.barSize = amb.computedBarSize = amb.barSize + 1;
        if (direction > 0) {
            int space[6];
            for (int k = 0; k < 6; ++k)
                space[k] = r[static_cast<size_t>(first + k)];
            ASSERT_EQ(DeblurPatternRow(kDeblurCode128, space), 0);
        }
        std::vector<int> matched;
        row.d.JudgeBarSegmentSpecificFormatCharMatchedStatus(direction, matched, kDeblurCode128);
        std::vector<int> want;
        for (int i = 0; i < chars; ++i)
            if (i != spoilt)
                want.push_back(i);
        EXPECT_EQ(matched, want) << direction;
        EXPECT_EQ(row.at(s).formatMatchState, 0) << direction;
        EXPECT_EQ(amb.barSize, r[static_cast<size_t>(first + 2)]) << direction;
        EXPECT_EQ(amb.altBarSize, 0) << direction;
    }
}

// Border moves: the neighbour of a matched character whose width says
// another count takes the character's edge and that count, once; the next
// character then matches, and the moves stop when nothing changes.
TEST(OnedDeblurCharMatch, BorderMovesFixTheNeighboursOfMatchedCharacters)
{
    const std::vector<int> runs = Runs(20, "ab12");
    Row row(runs, kDeblurCode128, 1);
    for (Bar& b : row.d.segments)
        b.barSize = 0;  // as in the stage: only computed counts so far
    const int next = 6 + 6;  // first element of character 1
    const int truth = runs[static_cast<size_t>(next)];
    row.at(next).computedBarSize = truth + 1;
    row.d.IterAdjustSpecficFormatSegsBordersByMatchedBars(kDeblurCode128);
    EXPECT_EQ(row.at(next).computedBarSize, truth);
    EXPECT_TRUE(row.at(next).borderMatched);
    EXPECT_EQ(row.at(next).formatMatchState, 1);
    EXPECT_DOUBLE_EQ(row.at(next).leftEdge, row.at(next - 1).rightEdge);
    int moved = 0;
    for (const Bar& b : row.d.segments)
        moved += b.borderMatched ? 1 : 0;
    EXPECT_EQ(moved, 1);
}

// The per-character correction of Code 128: a right sum with a wrong
// pattern trades a module between the two elements the widths point at; a
// wrong sum moves the cheapest element; with only one side usable that
// single change is made.
TEST(OnedDeblurCharMatch, Code128CharactersAreCorrectedTowardsTheirWidths)
{
    const std::vector<int> runs = Runs(20, "ab12");
    const int f = 6 + 6;
    const std::vector<int> truth(runs.begin() + f, runs.begin() + f + 6);
    const int character = 1;
    struct Case {
        const char* name;
        int lower;  // element counted one too many, -1 none
        int raise;  // element counted one too few, -1 none
        bool fixOthers;
    };
    std::vector<Case> cases;
    for (int k = 0; k < 6; ++k)
        if (truth[static_cast<size_t>(k)] > 1) {
            for (int j = 0; j < 6; ++j)
                if (j != k && truth[static_cast<size_t>(j)] < 4)
                    cases.push_back({"pair", j, k, false});
            cases.push_back({"sum", -1, k, false});
        }
    for (int j = 0; j < 6; ++j)
        if (truth[static_cast<size_t>(j)] < 4)
            cases.push_back({"sum over", j, -1, false});
    int fixed = 0;
    for (const Case& c : cases) {
        Row row(runs, kDeblurCode128, 1);
        std::vector<int> wrong = truth;
        if (c.lower >= 0)
            ++wrong[static_cast<size_t>(c.lower)];
        if (c.raise >= 0)
            --wrong[static_cast<size_t>(c.raise)];
        int counts[6];
        std::copy(wrong.begin(), wrong.end(), counts);
        if (KJQCode128FragmentDecoder::GetPatternMatchedCharIdx(counts) >= 0)
            continue;  // another character's row: nothing to correct
        row.SetCounts(f, wrong);
        const std::string where = std::string(c.name) + " " + std::to_string(c.lower) + "/" + std::to_string(c.raise);
        EXPECT_EQ(row.d.AdjustSegmentBarSizeMatchSpecificFormat(kDeblurCode128, 1, character, false, true, true), 1)
            << where;
        fixed += row.Counts(f, 6) == truth ? 1 : 0;
        EXPECT_EQ(row.Counts(f, 6), truth) << where;
    }
    EXPECT_GT(fixed, 0);

    // Only lowering is possible: every element but the over-counted one is
    // fixed, and that one already has four modules.
    Row row(runs, kDeblurCode128, 1);
    int over = -1, under = -1, g = -1;
    const int chars = static_cast<int>(runs.size() + 1) / 6 - 2;
    for (int c = 0; c < chars && over < 0; ++c) {
        g = 6 + 6 * c;
        for (int k = 0; k < 6 && over < 0; ++k)
            if (runs[static_cast<size_t>(g + k)] == 3)
                for (int j = 0; j < 6 && over < 0; ++j)
                    if (j != k && runs[static_cast<size_t>(g + j)] > 1) {
                        over = k;
                        under = j;
                    }
        if (over >= 0) {
            std::vector<int> wrong(runs.begin() + g, runs.begin() + g + 6);
            ++wrong[static_cast<size_t>(over)];
            --wrong[static_cast<size_t>(under)];
            row.SetCounts(g, wrong);
            for (int k = 0; k < 6; ++k)
                row.at(g + k).sizeFixed = k != over;
            EXPECT_EQ(row.d.AdjustSegmentBarSizeMatchSpecificFormat(kDeblurCode128, 1, c, false, true, true), 1);
            std::vector<int> want = wrong;
            --want[static_cast<size_t>(over)];
            EXPECT_EQ(row.Counts(g, 6), want);
        }
    }
    EXPECT_GE(over, 0);
}

// A Code 128 character whose ambiguous elements read no row with either
// candidate is corrected in its other elements, the ambiguous ones keeping
// both candidates: two elements trading a module around one ambiguous
// element of the right sum, one element too many beside two ambiguous ones.
// Where a choice of the candidates already reads, nothing changes.
TEST(OnedDeblurCharMatch, Code128CharactersAreCorrectedAroundAmbiguousElements)
{
    const std::vector<int> runs = Runs(20, "ab12");
    const int f = 6 + 6;
    const std::vector<int> truth(runs.begin() + f, runs.begin() + f + 6);
    auto other = [&](int k) { return truth[static_cast<size_t>(k)] < 4 ? truth[static_cast<size_t>(k)] + 1 : 3; };
    // Whether any choice of the ambiguous elements' candidates reads a row.
    auto reads = [&](const std::vector<int>& counts, const std::vector<int>& ambiguous) {
        for (int choice = 0; choice < (1 << ambiguous.size()); ++choice) {
            int trial[6];
            std::copy(counts.begin(), counts.end(), trial);
            for (size_t j = 0; j < ambiguous.size(); ++j)
                if ((choice >> j) & 1)
                    trial[ambiguous[j]] = other(ambiguous[j]);
            if (KJQCode128FragmentDecoder::GetPatternMatchedCharIdx(trial) >= 0)
                return true;
        }
        return false;
    };
    struct Case {
        std::vector<int> ambiguous;
        int lower;  // element counted one too many, -1 none
        int raise;  // element counted one too few, -1 none
    };
    std::vector<Case> cases;
    for (int e = 0; e < 6; ++e)
        for (int l = 0; l < 6; ++l)
            for (int h = 0; h < 6; ++h)
                if (e != l && e != h && l != h && truth[static_cast<size_t>(l)] < 4 &&
                    truth[static_cast<size_t>(h)] > 1 && std::abs(l - e) > 1 && std::abs(h - e) > 1)
                    cases.push_back({{e}, l, h});
    for (int e = 0; e < 6; ++e)
        for (int e2 = e + 1; e2 < 6; ++e2)
            for (int l = 0; l < 6; ++l)
                if (l != e && l != e2 && truth[static_cast<size_t>(l)] < 4)
                    cases.push_back({{e, e2}, l, -1});
    int corrected = 0;
    for (const Case& c : cases) {
        std::vector<int> wrong = truth;
        ++wrong[static_cast<size_t>(c.lower)];
        if (c.raise >= 0)
            --wrong[static_cast<size_t>(c.raise)];
        if (reads(wrong, c.ambiguous))
            continue;  // some choice reads a row: nothing to correct
        std::string where = "lower " + std::to_string(c.lower) + " raise " + std::to_string(c.raise) + " ambiguous";
        for (int e : c.ambiguous)
            where += " " + std::to_string(e);
        Row row(runs, kDeblurCode128, 1);
        row.SetCounts(f, wrong);
        for (int e : c.ambiguous)
            row.at(f + e).altBarSize = other(e);
        EXPECT_EQ(row.d.AdjustSegmentBarSizeMatchSpecificFormat(kDeblurCode128, 1, 1, false, true, true), 1) << where;
        EXPECT_EQ(row.Counts(f, 6), truth) << where;
        for (int e : c.ambiguous)
            EXPECT_EQ(row.at(f + e).altBarSize, other(e)) << where;
        ++corrected;
    }
    EXPECT_GT(corrected, 0);

    // The true counts with two ambiguous elements: the first choice reads.
    Row row(runs, kDeblurCode128, 1);
    row.at(f + 1).altBarSize = other(1);
    row.at(f + 4).altBarSize = other(4);
    EXPECT_EQ(row.d.AdjustSegmentBarSizeMatchSpecificFormat(kDeblurCode128, 1, 1, false, true, true), 0);
    EXPECT_EQ(row.Counts(f, 6), truth);
    EXPECT_EQ(row.at(f + 1).altBarSize, other(1));
}

// A character one module off in one element (one width step in Code 39)
// gets that element back, in every format the correction knows: the
// element whose width fits the missing or surplus module costs least.
TEST(OnedDeblurCharMatch, SumErrorsAreCorrectedInEveryFormat)
{
    struct Case {
        int type;
        const char* data;
        std::uint64_t format;
        int character;
    };
    const Case cases[] = {
        {20, "ab12", kDeblurCode128, 1},
        {25, "CODE93X", kDeblurCode93, 2},
        {13, "501234567890", kDeblurEan13, 8},
        {37, "0123456", kDeblurUpcE, 3},
        {8, "CODE39", kDeblurCode39, 2},
    };
    for (const Case& c : cases) {
        std::vector<int> runs = Runs(c.type, c.data);
        // Two-width readings count every wide element as three modules.
        const bool twoWidth = c.format == kDeblurCode39;
        if (twoWidth)
            for (int& r : runs)
                r = r > 1 ? 3 : 1;
        const int real = static_cast<int>(runs.size());
        const DeblurCharLayout l = DeblurCharacterLayout(c.format, 1, c.character, real);
        ASSERT_GT(l.elements, 0) << c.data;
        const std::vector<int> truth(runs.begin() + l.first, runs.begin() + l.first + l.elements);
        int sum = 0;
        for (int v : truth)
            sum += v;
        ASSERT_EQ(sum, l.modules) << c.data;
        const bool ean = c.format == kDeblurEan13;
        for (int k = 0; k < l.elements; ++k)
            for (int delta : {-1, 1}) {
                if (twoWidth)
                    delta *= 2;
                std::vector<int> wrong = truth;
                wrong[static_cast<size_t>(k)] += delta;
                if (wrong[static_cast<size_t>(k)] < 1 || wrong[static_cast<size_t>(k)] > 4)
                    continue;
                Row row(runs, c.format, 1);
                row.SetCounts(l.first, wrong);
                const std::string where =
                    std::string(c.data) + " element " + std::to_string(k) + " by " + std::to_string(delta);
                EXPECT_EQ(row.d.AdjustSegmentBarSizeMatchSpecificFormat(c.format, 1, c.character, false, !ean, !ean),
                          1)
                    << where;
                EXPECT_EQ(row.Counts(l.first, l.elements), truth) << where;
            }
    }
}

// The first candidates of an EAN digit as the candidate results read them.
std::vector<int> BestOfUnit(Row& row, int first)
{
    std::vector<DeblurResultUnit> units;
    std::vector<DeblurResultCandidateUnit> candidates;
    row.d.CalcDeblurResult(false, units, candidates);
    for (const DeblurResultCandidateUnit& c : candidates)
        if (c.firstSegment == first && c.groupCount > 0)
            return c.groups[0].barSizes;
    return row.Counts(first, 4);
}

// An EAN digit one module short: when an element's second candidate is the
// missing module, no other element moves (a wider neighbour would be the
// cheapest raise and give a wrong digit); when the one raise that completes
// the digit costs too much to make first, it stays open as the second
// candidate. Either way the digit's unit reads the truth first.
TEST(OnedDeblurCharMatch, EanDigitsKeepTheCandidateThatCompletesThem)
{
    const std::vector<int> runs = Runs(13, "501234567890");
    struct Case {
        const char* name;
        int character;
        bool secondCandidate;  // else the completing raise is made costly
    };
    const Case cases[] = {
        {"second candidate, right half", 8, true},
        {"second candidate, left half", 2, true},
        {"costly raise of the first element", 0, false},
    };
    for (const Case& c : cases) {
        Row row(runs, kDeblurEan13, 1);
        const int f = EanFirst(c.character);
        const std::vector<int> truth(runs.begin() + f, runs.begin() + f + 4);
        int k = -1;
        for (int e = 0; e < 4 && k < 0; ++e)
            if (truth[static_cast<size_t>(e)] > 1 && (c.secondCandidate || e == 0))
                k = e;
        ASSERT_GE(k, 0) << c.name;
        Bar& short1 = row.at(f + k);
        short1.barSize = short1.computedBarSize = truth[static_cast<size_t>(k)] - 1;
        if (c.secondCandidate) {
            short1.altBarSize = truth[static_cast<size_t>(k)];
            // A neighbour within the digit half a module wider each side.
            const int x = k == 0 ? 1 : k - 1;
            row.at(f + x).leftEdge -= kModule / 2;
            row.at(f + x).rightEdge += kModule / 2;
        } else {
            // Its width says one module less, and it sits half a module
            // towards the next element.
            short1.centerPos += kModule / 2;
            short1.leftEdge = short1.centerPos - short1.barSize * kModule / 2;
            short1.rightEdge = short1.centerPos + short1.barSize * kModule / 2;
        }
        std::vector<int> read = truth;
        --read[static_cast<size_t>(k)];
        EXPECT_EQ(row.d.AdjustSegmentBarSizeMatchSpecificFormat(kDeblurEan13, 1, c.character, false, false, false), 0)
            << c.name;
        EXPECT_EQ(row.Counts(f, 4), read) << c.name;
        EXPECT_EQ(short1.altBarSize, truth[static_cast<size_t>(k)]) << c.name;
        EXPECT_EQ(BestOfUnit(row, f), truth) << c.name;
    }
}

// An EAN digit whose first candidates sum to seven but read no code its
// half may hold, with an element whose second candidate is one module
// short, starts from that candidate and gives the module to another
// element: the digit comes out whole, in either reading direction.
TEST(OnedDeblurCharMatch, EanDigitsOfTheRightSumButAnImpossibleCodeStartFromTheSecondCandidate)
{
    for (int direction : {1, -1}) {
        std::vector<int> runs = Runs(13, "501234567890");
        if (direction < 0)
            std::reverse(runs.begin(), runs.end());
        int corrected = 0;
        for (int character : {1, 4, 7, 10})
            for (int e = 0; e < 4; ++e)
                for (int k = 0; k < 4; ++k) {
                    const int f = EanFirst(character);
                    const std::vector<int> truth(runs.begin() + f, runs.begin() + f + 4);
                    std::vector<int> wrong = truth;
                    ++wrong[static_cast<size_t>(e)];
                    --wrong[static_cast<size_t>(k)];
                    if (e == k || wrong[static_cast<size_t>(k)] < 1 || wrong[static_cast<size_t>(e)] > 4)
                        continue;
                    const int code = DeblurPatternRow(kDeblurEan13, wrong.data());
                    if (code >= 0 && !DeblurEanRowRefused(direction, character, code))
                        continue;  // another digit of this half: nothing to correct
                    const std::string where = std::to_string(direction) + " digit " + std::to_string(character) +
                                              " over " + std::to_string(e) + " under " + std::to_string(k);
                    Row row(runs, kDeblurEan13, direction);
                    row.SetCounts(f, wrong);
                    row.at(f + e).altBarSize = truth[static_cast<size_t>(e)];
                    EXPECT_EQ(row.d.AdjustSegmentBarSizeMatchSpecificFormat(kDeblurEan13, direction, character, false,
                                                                            false, false),
                              1)
                        << where;
                    EXPECT_EQ(row.Counts(f, 4), truth) << where;
                    ++corrected;
                }
        EXPECT_GT(corrected, 0) << direction;
    }
}

// A character two modules over, whose three cheapest lowerings cost about
// the same: the two lowered are the cheapest pair that completes it (an
// EAN digit with a code its half may hold), not the two cheapest when they
// leave counts no row reads.
TEST(OnedDeblurCharMatch, CharactersTwoModulesOverLowerAPairThatCompletesThem)
{
    struct Format {
        std::uint64_t format;
        int type;
        const char* data;
        int elements;
        std::vector<int> characters;
    };
    const Format formats[] = {
        {kDeblurEan13, 13, "501234567890", 4, {6, 7, 8, 9, 10, 11}},
        {kDeblurCode128, 20, "ab12", 6, {0, 1, 2, 3}},
    };
    for (const Format& fm : formats) {
        const std::vector<int> runs = Runs(fm.type, fm.data);
        const int w = fm.elements;
        auto completes = [&](int character, const std::vector<int>& counts) {
            const int code = DeblurPatternRow(fm.format, counts.data());
            return code >= 0 && (fm.format != kDeblurEan13 || !DeblurEanRowRefused(1, character, code));
        };
        int corrected = 0;
        for (int character : fm.characters)
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < w; ++y)
                    for (int z = 0; z < w; ++z) {
                        const int f = fm.format == kDeblurEan13 ? EanFirst(character) : 6 + 6 * character;
                        const std::vector<int> truth(runs.begin() + f, runs.begin() + f + w);
                        if (x == y || y == z || x == z || truth[static_cast<size_t>(x)] > 3 ||
                            truth[static_cast<size_t>(y)] > 3 || truth[static_cast<size_t>(z)] < 2)
                            continue;
                        std::vector<int> wrong = truth;
                        ++wrong[static_cast<size_t>(x)];
                        ++wrong[static_cast<size_t>(y)];
                        std::vector<int> cheapest = wrong;
                        --cheapest[static_cast<size_t>(x)];
                        --cheapest[static_cast<size_t>(z)];
                        if (completes(character, cheapest))
                            continue;  // the two cheapest complete it too
                        Row row(runs, fm.format, 1);
                        row.SetCounts(f, wrong);
                        // z a module narrower than counted, y a little wider.
                        row.at(f + z).rightEdge -= kModule;
                        row.at(f + y).rightEdge += 0.3 * kModule;
                        std::vector<std::pair<int, int>> costs;
                        row.d.GetPossibleScoreHaveCandiVal(f, f + w - 1, -1, false, costs, true);
                        if (costs.size() < 3 || costs[0].first != f + x || costs[1].first != f + z ||
                            costs[2].first != f + y || costs[1].second - costs[0].second > 20 ||
                            costs[2].second >= 99999)
                            continue;  // not three close lowerings in this order
                        const std::string where = std::string(fm.data) + " character " + std::to_string(character) +
                                                  " over " + std::to_string(x) + " and " + std::to_string(y) +
                                                  ", narrow " + std::to_string(z);
                        const bool ean = fm.format == kDeblurEan13;
                        EXPECT_EQ(row.d.AdjustSegmentBarSizeMatchSpecificFormat(fm.format, 1, character, false, !ean,
                                                                                !ean),
                                  1)
                            << where;
                        EXPECT_EQ(row.Counts(f, w), truth) << where;
                        ++corrected;
                    }
        EXPECT_GT(corrected, 0) << fm.data;
    }
}

// A UPC-E row gets its direction from the layout its characters match in:
// the six-element guard ends a forward row and opens a mirrored one. A row
// that fits both layouts alike stays undecided.
TEST(OnedDeblurCharMatch, UpcEDirectionComesFromTheMatchingLayout)
{
    const std::vector<int> runs = Runs(37, "0654321");
    ASSERT_EQ(runs.size(), 33u);
    std::vector<int> mirrored = runs;
    std::reverse(mirrored.begin(), mirrored.end());
    struct Case {
        const char* name;
        std::vector<int> runs;
        int spoiled;  // characters (of the forward layout) set to all ones
        int direction;
    };
    const Case cases[] = {
        {"forward", runs, 0, 1},
        {"mirrored", mirrored, 0, -1},
        {"forward, two digits spoiled", runs, 2, 1},
        {"all ones", std::vector<int>(33, 1), 0, 0},
    };
    for (const Case& c : cases) {
        Row row(c.runs, kDeblurUpcE, 0);
        for (int i = 0; i < c.spoiled; ++i)
            row.SetCounts(3 + 4 * (2 * i + 1), {1, 1, 1, 1});
        EXPECT_EQ(row.d.GuessUpcEDirection(), c.direction) << c.name;
    }
    Row shortRow(std::vector<int>(runs.begin(), runs.end() - 4), kDeblurUpcE, 0);
    EXPECT_EQ(shortRow.d.GuessUpcEDirection(), 0);
}

// With its direction known a UPC-E row is read per character like EAN-13:
// an ambiguous element makes its digit one unit whose match comes first,
// and the guards and the other digits stay certain.
TEST(OnedDeblurCharMatch, UpcEUnitsAreItsDigits)
{
    const std::vector<int> runs = Runs(37, "0654321");
    for (int direction : {1, -1}) {
        std::vector<int> r = runs;
        if (direction < 0)
            std::reverse(r.begin(), r.end());
        Row row(r, kDeblurUpcE, direction);
        const int f = (direction > 0 ? 3 : 6) + 4 * 2;
        int k = 0;
        while (r[static_cast<size_t>(f + k)] > 3)
            ++k;
        Bar& e = row.at(f + k);
        e.altBarSize = e.barSize;
        e.barSize = e.computedBarSize = e.barSize + 1;
        std::vector<DeblurResultUnit> units;
        std::vector<DeblurResultCandidateUnit> candidates;
        row.d.CalcDeblurResult(false, units, candidates);
        ASSERT_EQ(candidates.size(), 1u) << direction;
        const DeblurResultCandidateUnit& c = candidates[0];
        EXPECT_EQ(c.firstSegment, f) << direction;
        EXPECT_EQ(c.lastSegment, f + 3) << direction;
        ASSERT_EQ(c.groupCount, 2) << direction;
        EXPECT_EQ(c.groups[0].score, 0) << direction;
        EXPECT_EQ(c.groups[0].barSizes, std::vector<int>(r.begin() + f, r.begin() + f + 4)) << direction;
        EXPECT_GT(c.groups[1].score, 0) << direction;
        EXPECT_EQ(units.size(), 33u - 3u) << direction;
    }
}

// The cost of changing an element follows how far its new length is from
// its width; fixed elements and counts outside 1..4 cannot be used.
TEST(OnedDeblurCharMatch, ChangeCostsRankTheElementsByTheirWidths)
{
    const std::vector<int> runs = Runs(20, "ab12");
    Row row(runs, kDeblurCode128, 1);
    const int f = 12;
    int two = -1;
    for (int k = 1; k < 6 && two < 0; ++k)
        if (runs[static_cast<size_t>(f + k)] == 2)
            two = f + k;
    ASSERT_GE(two, 0);
    row.at(two).barSize = row.at(two).computedBarSize = 3;  // width says 2
    row.at(f).sizeFixed = true;
    std::vector<std::pair<int, int>> costs;
    EXPECT_EQ(row.d.GetPossibleScoreHaveCandiVal(f, f + 5, -1, false, costs, true), two);
    ASSERT_EQ(costs.size(), 6u);
    EXPECT_EQ(costs.front().first, two);
    EXPECT_TRUE(std::is_sorted(costs.begin(), costs.end(),
                               [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
                                   return a.second < b.second;
                               }));
    for (const auto& c : costs) {
        if (c.first == f || OneD_Debluring::CurrentBarSize(row.at(c.first)) == 1) {
            EXPECT_EQ(c.second, 99999) << c.first;
        }
    }

    for (int k = 0; k < 6; ++k)
        row.at(f + k).sizeFixed = true;
    EXPECT_EQ(row.d.GetPossibleScoreHaveCandiVal(f, f + 5, 1, false, costs, true), -1);
    EXPECT_TRUE(costs.empty());
}

// Per-character scores of a unit that matches no row: a wrong sum scores by
// its distance from the unit's own module sum, a right sum as two modules
// off; an EAN digit is measured against 7, not 11. Every four counts of
// sum 7 are an L or a G code, so the digit of the right sum is a G code in
// the right half of a forward row.
TEST(OnedDeblurCharMatch, UnmatchedCharactersScoreByTheirOwnModuleSum)
{
    const std::vector<int> runs = Runs(13, "501234567890");
    const std::vector<int> g0(UPCEAN_L_G_PATTERNS + 10 * 4, UPCEAN_L_G_PATTERNS + 11 * 4);
    // Element 1 is ambiguous, one module wider: sums 7 and 8, then 11 and 12.
    const std::vector<int> cases[] = {g0, {2, 3, 3, 3}};
    int scores[2][2] = {};
    for (int c = 0; c < 2; ++c) {
        Row row(runs, kDeblurEan13, 1);
        const int a = EanFirst(6);
        row.SetCounts(a, cases[c]);
        Bar& e = row.at(a + 1);
        e.altBarSize = cases[c][1] + 1;
        e.rightEdge = e.leftEdge + 2.5 * kModule;  // the same width in both units
        std::vector<DeblurResultUnit> units;
        std::vector<DeblurResultCandidateUnit> candidates;
        row.d.CalcDeblurResult(false, units, candidates);
        ASSERT_EQ(candidates.size(), 1u);
        const DeblurResultCandidateUnit& u = candidates[0];
        EXPECT_EQ(u.firstSegment, a);
        EXPECT_EQ(u.lastSegment, a + 3);
        ASSERT_EQ(u.groupCount, 2);
        for (int g = 0; g < 2; ++g) {
            int sum = 0;
            for (int v : u.groups[g].barSizes)
                sum += v;
            scores[c][g] = u.groups[g].score;
            const int e = sum == 7 ? 2 : std::abs(sum - 7);
            EXPECT_GE(u.groups[g].score, e * 100 + 100) << sum;
            EXPECT_LT(u.groups[g].score, e * 100 + 200) << sum;
        }
        EXPECT_LE(u.groups[0].score, u.groups[1].score);
        EXPECT_EQ(units.size(), 59u - 3u);  // the unit's four segments are one placeholder
    }
    // The digit of the right sum beats the one of sum 11.
    EXPECT_LT(std::max(scores[0][0], scores[0][1]), std::min(scores[1][0], scores[1][1]));
}

// Run mode: one ambiguous segment between certain ones is a unit of exactly
// two alternatives, scored by how far each count's length is from the edge
// width and best first; its placeholder stays in the result in place.
TEST(OnedDeblurCharMatch, OneAmbiguousSegmentGivesTwoAlternatives)
{
    const std::vector<int> runs = Runs(20, "ab12");
    for (int delta : {1, -1}) {
        Row row(runs, 0, 0);
        int s = 9;
        while (runs[static_cast<size_t>(s)] + delta < 1)
            ++s;
        const int truth = runs[static_cast<size_t>(s)];
        Bar& b = row.at(s);
        // The wrong count first: the scores must put the truth first.
        b.altBarSize = truth;
        b.barSize = b.computedBarSize = truth + delta;
        std::vector<DeblurResultUnit> units;
        std::vector<DeblurResultCandidateUnit> candidates;
        row.d.CalcDeblurResult(false, units, candidates);
        ASSERT_EQ(candidates.size(), 1u) << delta;
        const DeblurResultCandidateUnit& c = candidates[0];
        EXPECT_EQ(c.firstSegment, s);
        EXPECT_EQ(c.lastSegment, s);
        ASSERT_EQ(c.groupCount, 2) << delta;
        EXPECT_EQ(c.groups[0].barSizes, std::vector<int>{truth}) << delta;
        EXPECT_EQ(c.groups[0].score, 0) << delta;
        EXPECT_EQ(c.groups[1].barSizes, std::vector<int>{truth + delta}) << delta;
        EXPECT_EQ(c.groups[1].score, static_cast<int>(10 * kModule)) << delta;
        ASSERT_EQ(units.size(), runs.size()) << delta;
        EXPECT_EQ(units[static_cast<size_t>(s)].candidateIndex, 0) << delta;
        EXPECT_EQ(units[static_cast<size_t>(s - 1)].barSize, runs[static_cast<size_t>(s - 1)]) << delta;
        EXPECT_EQ(units[static_cast<size_t>(s + 1)].barSize, runs[static_cast<size_t>(s + 1)]) << delta;
    }
}

// The run score of kind 3 keeps only alternatives whose widths match their
// counts with a score above 29.
TEST(OnedDeblurCharMatch, PatternVarianceKeepsOnlyGoodMatches)
{
    const std::vector<int> runs = {1, 1, 2, 3, 1, 1, 2};
    for (double stretch : {1.0, 1.8}) {
        Row row(runs, 0, 0);
        Bar& m = row.at(3);
        m.rightEdge = m.leftEdge + (m.rightEdge - m.leftEdge) * stretch;
        m.altBarSize = 2;
        DeblurResultCandidateUnit unit(1, 5);
        std::vector<int> widths, counts;
        row.d.CalcCurrentCandiResultByPatternVariance(unit, 1, 5, 3, widths, counts);
        if (stretch == 1.0) {
            ASSERT_GE(unit.groupCount, 1);
            EXPECT_EQ(unit.groups[0].barSizes, std::vector<int>(runs.begin() + 1, runs.begin() + 6));
            EXPECT_LT(unit.groups[0].score, 71);
        } else {
            EXPECT_EQ(unit.groupCount, 0);
        }
        EXPECT_EQ(m.computedBarSize, 3);
    }
}

class OnedDeblurCharRows : public DeblurRowTest {
protected:
    GreyRow RenderBlurred(int type, const char* data, double pixels, double sigma)
    {
        GreyRowOptions options;
        options.pixelsPerModule = pixels;
        options.blurModules = sigma;
        options.noise = 0.3;
        return Render(type, data, options);
    }
};

struct Reading {
    std::vector<int> best;  // the first alternative of every placeholder
    std::vector<DeblurResultUnit> units;
    std::vector<DeblurResultCandidateUnit> candidates;
    std::vector<DeblurResultBar> bars;
};

Reading Read(const GreyRow& row, std::uint64_t target)
{
    OneD_Debluring d(row.grey);
    d.SplitBarSegments(false);
    std::vector<OnedFormatInfo> infos(1);
    infos[0].format = target;
    infos[0].directionScore[0] = 80;
    d.formatInfos = &infos;
    d.targetFormat = target;
    d.SplitBarSegments(true);
    Reading r;
    int wideNarrow = 0;
    int moduleSize = 0;
    DecodeUnitSettings settings;
    d.DeBlurOneD(nullptr, wideNarrow, r.units, r.candidates, r.bars, moduleSize, &settings, -1);
    for (const DeblurResultUnit& u : r.units) {
        if (u.candidateIndex < 0) {
            r.best.push_back(u.barSize);
            continue;
        }
        const DeblurResultCandidateUnit& c = r.candidates[static_cast<size_t>(u.candidateIndex)];
        for (int s = c.firstSegment; s <= c.lastSegment; ++s)
            r.best.push_back(c.groupCount > 0 ? c.groups[0].barSizes[static_cast<size_t>(s - c.firstSegment)]
                                              : r.bars[static_cast<size_t>(s)].barSize);
    }
    return r;
}

// Blurred Code 128 rows read per character with their format come out
// with nearly every character right, never fewer than the format-blind
// run mode; the candidate groups come best first and hold the truth among
// the first two in nearly every ambiguous character.
TEST_F(OnedDeblurCharRows, Code128RowsReadPerCharacter)
{
    int characters = 0;
    int perCharacter = 0;
    int runMode = 0;
    int ambiguous = 0;
    int trueAmongTwo = 0;
    int trueAmongAll = 0;
    for (const char* data : {"DEBLUR-42", "Hello World 2026", "ab12CD"})
        for (double sigma : {0.6, 0.8})
            for (double pixels : {3.0, 4.0}) {
                const GreyRow row = RenderBlurred(20, data, pixels, sigma);
                ASSERT_TRUE(row.grey) << data;
                const Reading with = Read(row, kDeblurCode128);
                const Reading without = Read(row, 0);
                const std::string where = std::string(data) + " sigma " + std::to_string(sigma);
                ASSERT_EQ(with.best.size(), row.moduleRuns.size()) << where;
                ASSERT_EQ(without.best.size(), row.moduleRuns.size()) << where;
                const int n = static_cast<int>(row.moduleRuns.size());
                for (int f = 6; f + 6 <= n - 7; f += 6) {
                    auto right = [&](const std::vector<int>& v) {
                        return std::equal(v.begin() + f, v.begin() + f + 6, row.moduleRuns.begin() + f);
                    };
                    ++characters;
                    perCharacter += right(with.best) ? 1 : 0;
                    runMode += right(without.best) ? 1 : 0;
                }
                for (const DeblurResultUnit& u : with.units) {
                    if (u.candidateIndex < 0)
                        continue;
                    const DeblurResultCandidateUnit& c = with.candidates[static_cast<size_t>(u.candidateIndex)];
                    EXPECT_NE(c.groupCount, 1) << where;
                    for (int g = 1; g < c.groupCount; ++g)
                        EXPECT_LE(c.groups[g - 1].score, c.groups[g].score) << where;
                    if (c.groupCount == 0)
                        continue;
                    const std::vector<int> truth(row.moduleRuns.begin() + c.firstSegment,
                                                 row.moduleRuns.begin() + c.lastSegment + 1);
                    ++ambiguous;
                    for (int g = 0; g < c.groupCount; ++g)
                        if (c.groups[g].barSizes == truth) {
                            trueAmongTwo += g < 2 ? 1 : 0;
                            ++trueAmongAll;
                            break;
                        }
                }
            }
    printf("Code 128 characters right: %d of %d per character, %d in run mode; truth among the first two "
           "groups of %d, among any of %d of %d ambiguous units\n",
           perCharacter, characters, runMode, trueAmongTwo, trueAmongAll, ambiguous);
    EXPECT_GE(trueAmongTwo, trueAmongAll * 9 / 10);
    EXPECT_GE(perCharacter, characters * 95 / 100);
    EXPECT_GE(perCharacter, runMode);
}

// EAN-13 rows read with their format: nearly every digit sums to seven and
// matches a row, the right half holds only L codes, and the parities of
// the left half name the leading digit in every row.
TEST_F(OnedDeblurCharRows, EanRowsGiveDigitsAndAValidLeadingDigit)
{
    static const char* const kParities[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                              "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    int digits = 0;
    int good = 0;
    int rows = 0;
    int trueLead = 0;
    for (const char* data : {"501234567890", "400638133393", "978020137962"})
        for (double sigma : {0.6, 0.8})
            for (double pixels : {2.0, 3.0, 4.0}) {
                const GreyRow row = RenderBlurred(13, data, pixels, sigma);
                ASSERT_TRUE(row.grey) << data;
                const Reading r = Read(row, kDeblurEan13);
                const std::string where = std::string(data) + " at " + std::to_string(pixels) + " px, sigma " +
                                          std::to_string(sigma);
                ASSERT_EQ(r.bars.size(), 59u) << where;
                std::string parity;
                bool rightOnlyL = true;
                for (int i = 0; i < 12; ++i) {
                    int counts[4];
                    int sum = 0;
                    for (int k = 0; k < 4; ++k) {
                        counts[k] = r.best[static_cast<size_t>(EanFirst(i) + k)];
                        sum += counts[k];
                    }
                    const int id = KJQEanUpcFragmentDecoder::GetPatternMatchedCharIdx(counts);
                    ++digits;
                    good += sum == 7 && id >= 0 ? 1 : 0;
                    if (i < 6)
                        parity += id < 0 ? '?' : id > 9 ? 'G' : 'L';
                    else
                        rightOnlyL = rightOnlyL && id <= 9;
                }
                EXPECT_TRUE(rightOnlyL) << where;
                ++rows;
                trueLead += parity == kParities[data[0] - '0'] ? 1 : 0;
                EXPECT_EQ(parity, kParities[data[0] - '0']) << where;
            }
    printf("EAN-13 digits of sum 7 matching a row: %d of %d; true leading digit in %d of %d rows\n", good, digits,
           trueLead, rows);
    EXPECT_GE(good, digits * 95 / 100);
}

// Blurred UPC-E rows, forward and mirrored, read with their format: the
// direction the digits give is never the wrong one, and lightly blurred
// rows find it and read every digit.
TEST_F(OnedDeblurCharRows, UpcERowsFindTheirDirectionAndDigits)
{
    int withFormat = 0;
    int blind = 0;
    for (const char* data : {"0123456", "0654321", "1234565"})
        for (bool mirrored : {false, true})
            for (double sigma : {0.6, 0.8})
                for (double pixels : {2.0, 3.0, 4.0}) {
                    GreyRowOptions options;
                    options.pixelsPerModule = pixels;
                    options.blurModules = sigma;
                    options.noise = 0.3;
                    options.magick = mirrored ? "-flop" : "";
                    const GreyRow row = Render(37, data, options);
                    ASSERT_TRUE(row.grey) << data;
                    std::vector<int> truth = row.moduleRuns;
                    if (mirrored)
                        std::reverse(truth.begin(), truth.end());
                    const std::string where = std::string(data) + (mirrored ? " mirrored" : "") + " at " +
                                              std::to_string(pixels) + " px, sigma " + std::to_string(sigma);
                    OneD_Debluring d(row.grey);
                    d.SplitBarSegments(false);
                    d.targetFormat = kDeblurUpcE;
                    int wideNarrow = 0;
                    int moduleSize = 0;
                    DecodeUnitSettings settings;
                    Reading r;
                    ASSERT_EQ(d.DeBlurOneD(nullptr, wideNarrow, r.units, r.candidates, r.bars, moduleSize, &settings,
                                           -1),
                              0)
                        << where;
                    ASSERT_EQ(r.bars.size(), 33u) << where;
                    EXPECT_NE(d.direction, mirrored ? 1 : -1) << where;
                    const Reading without = Read(row, 0);
                    ASSERT_EQ(without.best.size(), 33u) << where;
                    const std::vector<int> best = Read(row, kDeblurUpcE).best;
                    ASSERT_EQ(best.size(), 33u) << where;
                    for (int i = 0; i < 6; ++i) {
                        const int f = (mirrored ? 6 : 3) + 4 * i;
                        auto right = [&](const std::vector<int>& v) {
                            return std::equal(v.begin() + f, v.begin() + f + 4, truth.begin() + f);
                        };
                        withFormat += right(best) ? 1 : 0;
                        blind += right(without.best) ? 1 : 0;
                        // Lightly blurred rows read every digit.
                        if (sigma < 0.7) {
                            EXPECT_NE(d.direction, 0) << where;
                            EXPECT_TRUE(right(best)) << where << " digit " << i;
                        }
                    }
                }
    printf("UPC-E digits right: %d with the format, %d without\n", withFormat, blind);
}

// A mirrored EAN-13 row reads its left half as G codes: the per-character
// units keep them as matches and the direction stays mirrored.
TEST(OnedDeblurCharMatch, MirroredEanKeepsItsLeftHalf)
{
    std::vector<int> runs = Runs(13, "501234567890");
    std::reverse(runs.begin(), runs.end());
    Row row(runs, kDeblurEan13, 0);
    std::vector<int> matched;
    int direction = 0;
    row.d.JudgeBarSegmentEAN13CharMatchedStatus(direction, matched);
    EXPECT_EQ(direction, -1);
    EXPECT_EQ(matched.size(), 12u);

    Row units(runs, kDeblurEan13, -1);
    Bar& e = units.at(EanFirst(0) + 1);
    e.altBarSize = e.barSize + 1;
    std::vector<DeblurResultUnit> out;
    std::vector<DeblurResultCandidateUnit> candidates;
    units.d.CalcDeblurResult(false, out, candidates);
    ASSERT_EQ(candidates.size(), 1u);
    ASSERT_GE(candidates[0].groupCount, 2);
    EXPECT_EQ(candidates[0].groups[0].score, 0);
    EXPECT_EQ(candidates[0].groups[0].barSizes,
              std::vector<int>(runs.begin() + EanFirst(0), runs.begin() + EanFirst(0) + 4));
}

}  // namespace
