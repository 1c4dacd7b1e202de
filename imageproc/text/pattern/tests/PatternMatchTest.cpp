#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "falvex/VTRegExCorrector.h"
#include "falvex/VTRegex.h"
#include "ostrune/VTRef.h"

using namespace veltrosan;

namespace {

// A line of certain characters; alternates[i] adds a second candidate (and
// a third) at position i with lower scores.
RecognitionResult line(const std::string& text, const std::map<int, std::string>& alternates = {})
{
    RecognitionResult result;
    for (size_t i = 0; i < text.size(); ++i) {
        RecognitionCharResult c;
        c.characters.push_back(text[i]);
        c.scores.push_back(90);
        auto more = alternates.find(static_cast<int>(i));
        if (more != alternates.end())
            for (char alt : more->second) {
                c.characters.push_back(alt);
                c.scores.push_back(60);
            }
        result.chars.push_back(c);
    }
    return result;
}

// The line with every correction item applied.
std::string corrected(const RecognitionResult& recognised, const std::vector<UnMatchRegExCharPositionInfo>& items)
{
    std::string text;
    for (const auto& c : recognised.chars)
        text.push_back(c.characters[0]);
    for (const auto& item : items)
        if (!item.ranks.empty())
            text[item.position] = recognised.chars[item.position].characters[item.ranks[0]];
    return text;
}

VTRef<VTRegex> matcher(const std::string& pattern)
{
    return VTRef<VTRegex>(new VTRegex(pattern, 0));
}

}  // namespace

TEST(PatternMatch, PerfectLineScoresFullWithoutCorrections)
{
    VTRef<VTRegex> r = matcher("AB\\d{2}");
    ASSERT_TRUE(r->ExecuteCorrection(line("AB12"), true));
    const auto& results = r->GetRegexCharMatchPositionsAndScore();
    ASSERT_FALSE(results.empty());
    const auto& best = results[0];
    ASSERT_EQ(best.positions.size(), 2u);
    EXPECT_EQ(best.positions[0].position, 0);
    EXPECT_EQ(best.positions[1].position, 1);
    EXPECT_EQ(best.maxDiff, 0);
    EXPECT_EQ(best.positions[0].ranks, std::vector<int>{0});
    // The pair unit matched completely, so no other unit was tried.
    EXPECT_EQ(r->GetBestUnit(), 0);
    std::vector<UnMatchRegExCharPositionInfo> items;
    EXPECT_FLOAT_EQ(r->CheckRecognitionResultUsingRegEx(best, items), 100.0f);
    EXPECT_TRUE(items.empty());

    VTRegExCorrector corrector;
    std::vector<int> counts;
    corrector.SetRegExStr("AB\\d{2}", counts);
    EXPECT_FLOAT_EQ(corrector.ExecuteCorrection(line("AB12"), items, true), 100.0f);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(corrector.currentIndex, 0);
    for (const char* none : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        VTRegExCorrector empty;
        if (none) {
            EXPECT_TRUE(empty.SetRegExStr(none, counts).empty());
        }
        EXPECT_FLOAT_EQ(empty.ExecuteCorrection(line("AB12"), items, true), 100.0f);
        EXPECT_TRUE(empty.GetPatterns().empty());
    }
}

TEST(PatternMatch, LetterONextToDigitsCountsHalf)
{
    struct Case {
        const char* text;
        bool found;
    } cases[] = {{"O0XA123", true}, {"OOXA123", false}, {"X0OA123", true}, {"XXOA123", false}, {"123A456", true}};
    for (const Case& c : cases) {
        VTRef<VTRegex> r = matcher("\\d{3}A\\d{3}");
        ASSERT_TRUE(r->ExecuteCorrection(line(c.text), true));
        EXPECT_EQ(!r->GetRegexCharMatchPositionsAndScore()[0].positions.empty(), c.found) << c.text;
    }
}

TEST(PatternMatch, GapFourTooLongCountsAllItsCharacters)
{
    VTRef<VTRegex> r = matcher("A\\d{2}B");
    ASSERT_TRUE(r->ExecuteCorrection(line("A123456B"), true));
    std::vector<UnMatchRegExCharPositionInfo> items;
    // Seven characters after the anchor A are errors: (8 - 7) / 8 halved,
    // plus A alone of the two fixed characters in place.
    EXPECT_FLOAT_EQ(r->CheckRecognitionResultUsingRegEx(r->GetRegexCharMatchPositionsAndScore()[0], items), 31.25f);
    EXPECT_TRUE(items.empty());
}

TEST(PatternMatch, LowRankCandidatesAreCorrectedInGaps)
{
    VTRef<VTRegex> r = matcher("AB\\d{3}");
    RecognitionResult recognised = line("ABO2I", {{2, "0"}, {4, "71"}});
    ASSERT_TRUE(r->ExecuteCorrection(recognised, true));
    std::vector<UnMatchRegExCharPositionInfo> items;
    const float score = r->CheckRecognitionResultUsingRegEx(r->GetRegexCharMatchPositionsAndScore()[0], items);
    EXPECT_EQ(corrected(recognised, items), "AB027");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].position, 2);
    EXPECT_EQ(items[1].ranks, std::vector<int>{1});
    EXPECT_FLOAT_EQ(score, 80.0f);
}

// A long leaf between two fixed characters is checked without trying every
// way of leaving characters out (2^n of them for an n-character leaf): a
// leaf that fits nowhere lists each of its characters, and one with a single
// wrong character is still read around it. Both the matcher and the
// corrector reach the check.
TEST(PatternMatch, LongGapLeavesAreCheckedWithoutTryingEveryDrop)
{
    const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN";
    const std::string second = "BCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNO";
    const std::string pattern = "1(" + first + "|" + second + ")2";
    const int n = static_cast<int>(first.size());
    struct Case {
        std::string leaf;
        int wrong;  // the one character fitting neither string; -1: none fits
    };
    const Case cases[] = {
        {std::string(first.size(), '0'), -1},
        {first.substr(0, 9) + "#" + first.substr(10), 9},
        {second.substr(0, 30) + "#" + second.substr(31), 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        const RecognitionResult recognised = line("1" + c.leaf + "2");
        VTRef<VTRegex> r = matcher(pattern);
        ASSERT_TRUE(r->ExecuteCorrection(recognised, true));
        std::vector<UnMatchRegExCharPositionInfo> items;
        EXPECT_LT(r->CheckRecognitionResultUsingRegEx(r->GetRegexCharMatchPositionsAndScore()[0], items), 100.0f);
        std::vector<int> unfit;
        for (const auto& item : items) {
            EXPECT_TRUE(item.ranks.empty()) << item.position;
            unfit.push_back(item.position);
        }
        std::vector<int> expected;
        for (int p = 1; p <= n; ++p)
            if (c.wrong < 0 || p == c.wrong + 1)
                expected.push_back(p);
        EXPECT_EQ(unfit, expected);

        VTRegExCorrector corrector;
        std::vector<int> counts;
        corrector.SetRegExStr(pattern, counts);
        std::vector<UnMatchRegExCharPositionInfo> corrections;
        EXPECT_LT(corrector.ExecuteCorrection(recognised, corrections, true), 100.0f);
        EXPECT_EQ(corrections.size(), expected.size());
    }
}

// A pattern of one repeated fixed character against a line full of it: each
// anchor fits nearly every position, so the assignments of a tree of units
// multiply from unit to unit. The line is still read, in relative mode where
// this grows fastest, the results keep their order, and the corrector and
// the matcher agree on the line.
TEST(PatternMatch, RepeatedCharactersAgainstALineOfThemStayBounded)
{
    struct Case {
        std::string pattern;
        std::string text;
    };
    const std::string a7(7, 'A'), a11(11, 'A');
    const Case cases[] = {
        {a11 + a11, a11},                                    // pattern longer than the line
        {a7 + "X" + a7, a7 + a7},                            // the separator is missing
        {a7 + "AAXAAAAAAYYB\\d{2}", a7 + a7 + "YBAC"},  // and the tail is damaged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + " / " + c.text);
        const RecognitionResult recognised = line(c.text);
        VTRef<VTRegex> r = matcher(c.pattern);
        ASSERT_TRUE(r->ExecuteCorrection(recognised, false));
        const auto& results = r->GetRegexCharMatchPositionsAndScore();
        ASSERT_FALSE(results.empty());
        ASSERT_FALSE(results[0].positions.empty());
        EXPECT_LE(results.size(), 4096u);
        for (size_t i = 1; i < results.size(); ++i) {
            EXPECT_EQ(results[i].positions.size(), results[0].positions.size()) << i;
            EXPECT_LE(results[i].score, results[i - 1].score) << i;
        }
        for (const auto& pos : results[0].positions) {
            EXPECT_GE(pos.position, 0);
            EXPECT_LT(pos.position, static_cast<int>(c.text.size()));
        }
        std::vector<UnMatchRegExCharPositionInfo> items;
        const float score = r->CheckRecognitionResultUsingRegEx(results[0], items);
        EXPECT_GT(score, 0.0f);

        VTRegExCorrector corrector;
        std::vector<int> counts;
        corrector.SetRegExStr(c.pattern, counts);
        std::vector<UnMatchRegExCharPositionInfo> corrections;
        EXPECT_FLOAT_EQ(corrector.ExecuteCorrection(recognised, corrections, false), score);
        ASSERT_EQ(corrections.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(corrections[i].position, items[i].position) << i;
    }
}

TEST(PatternMatch, PunctuationLeavesReachTheEngineSafely)
{
    // A ")" leaf in a gap and a lone "\" leaf: compiled, matched, no throw.
    for (const char* pattern : {"A\\d)\\dB", "A\\d\\\\\\dB", "A[(1-12)]B"}) {
        VTRef<VTRegex> r = matcher(pattern);
        RecognitionResult recognised = line(std::string(pattern) == "A[(1-12)]B" ? "A07B" : "A1X2B");
        ASSERT_TRUE(r->ExecuteCorrection(recognised, true)) << pattern;
        std::vector<UnMatchRegExCharPositionInfo> items;
        const float score = r->CheckRecognitionResultUsingRegEx(r->GetRegexCharMatchPositionsAndScore()[0], items);
        if (std::string(pattern) == "A[(1-12)]B") {
            EXPECT_FLOAT_EQ(score, 100.0f);
            EXPECT_TRUE(items.empty());
        } else {
            EXPECT_LT(score, 100.0f) << pattern;
            ASSERT_FALSE(items.empty()) << pattern;
            EXPECT_EQ(items[0].position, 2) << pattern;
            EXPECT_TRUE(items[0].ranks.empty()) << pattern;
        }
    }
}

TEST(PatternMatch, DeferredAlternativesAreTriedLast)
{
    VTRegExCorrector corrector;
    std::vector<int> counts;
    corrector.SetRegExStr("(AB\\d{2})|(AB\\d{2})", counts);
    std::vector<UnMatchRegExCharPositionInfo> items;
    std::vector<int> deferred{0};
    EXPECT_FLOAT_EQ(corrector.ExecuteCorrection(line("AB12"), items, true, &deferred), 100.0f);
    EXPECT_EQ(corrector.currentIndex, 1);
    corrector.currentIndex = -1;
    EXPECT_FLOAT_EQ(corrector.ExecuteCorrection(line("AB12"), items, true), 100.0f);
    EXPECT_EQ(corrector.currentIndex, 0);
}

TEST(PatternMatch, UnplacedCharactersNameTheLeavesBetweenTheirNeighbours)
{
    VTRef<VTRegex> r = matcher("AB\\d{2}C");
    ASSERT_TRUE(r->ExecuteCorrection(line("AB1yC"), true));
    std::vector<RegexCharUnMatchPositionsInfo> out;
    r->GetRegexCharUnMatchPositionsInfo(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].position, 2);
    EXPECT_EQ(out[0].leafIndices, std::vector<int>{2});
    EXPECT_EQ(out[1].position, 3);
    EXPECT_EQ(out[1].leafIndices, std::vector<int>{2});
    EXPECT_EQ(out[0].rank, -1);

    // Without the anchors that would bound them, the characters share out
    // the leaves between the nearest placed ones, the last taking the last.
    ASSERT_TRUE(r->ExecuteCorrection(line("ABxyC"), true));
    out.clear();
    r->GetRegexCharUnMatchPositionsInfo(out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].leafIndices, std::vector<int>{1});
    EXPECT_EQ(out[1].leafIndices, std::vector<int>{1});
    EXPECT_EQ(out[2].leafIndices, std::vector<int>{2});
    EXPECT_EQ(out[3].leafIndices, std::vector<int>{3});
}

// ICAO 9303 specimen lines with look-alike characters put in; an MRZ
// pattern puts them back.
TEST(PatternMatch, MachineReadableZoneLinesAreCorrected)
{
    struct Case {
        const char* pattern;
        const char* specimen;
        std::map<int, char> damage;
    } cases[] = {
        {"[A-Z0-9<]{9}\\d[A-Z<]{3}\\d{7}[MF<]\\d{7}[A-Z0-9<]{14}\\d{2}",
         "L898902C36UTO7408122F1204159ZE184226B<<<<<10", {{12, '0'}, {15, 'O'}}},
        {"\\d{7}[MF<]\\d{7}[A-Z<]{3}[A-Z0-9<]{11}\\d", "7408122F1204159UTO<<<<<<<<<<<6", {{2, 'O'}, {8, 'I'}}},
        {"[A-Z][A-Z<][A-Z<]{3}[A-Z0-9<]{9}\\d[A-Z0-9<]{15}", "I<UTOD231458907<<<<<<<<<<<<<<<", {{4, '0'}}},
        {"\\d{7}[MF<]\\d{7}[A-Z<]{3}[A-Z0-9<]{11}\\d", "7408122F1204159UTO<<<<<<<<<<<6", {{3, 'B'}, {16, '0'}}},
    };
    for (const Case& c : cases) {
        std::string text = c.specimen;
        std::map<int, std::string> alternates;
        for (const auto& d : c.damage) {
            alternates[d.first] = std::string(1, text[d.first]);
            text[d.first] = d.second;
        }
        RecognitionResult recognised = line(text, alternates);
        VTRegExCorrector corrector;
        std::vector<int> counts;
        corrector.SetRegExStr(c.pattern, counts);
        std::vector<UnMatchRegExCharPositionInfo> items;
        const float score = corrector.ExecuteCorrection(recognised, items, true);
        EXPECT_GE(score, 35.0f) << text;
        EXPECT_EQ(corrected(recognised, items), c.specimen) << text;
    }
}

TEST(PatternMatch, MatchScoreCountsTheAnchorListAndTheLineLength)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool absolute;
        int minChars, maxChars;
        int score;
    } cases[] = {
        // Start marker, A, B, end marker.
        {"AB\\d{2}", "AB12", true, 0, 9999, -120},
        {"ABCDEFGHIJ", "ABCDEFGHIJ", true, 0, 9999, 40},
        // One character too many for 10: 40 x 0.9.
        {"ABCDEFGHIJ", "ABCDEFGHIJK", false, 10, 10, 36},
        // -120 x (1 - 1/16) = -112.5, rounded away from zero.
        {"AB\\d{2}", "AB123456789012345", false, 16, 16, -113},
        // Nine characters for 4: the factor falls below one half.
        {"AB\\d{2}", "AB1234567", false, 4, 4, -1},
    };
    for (const Case& c : cases) {
        VTRef<VTRegex> r = matcher(c.pattern);
        r->SetCharRange(c.minChars, c.maxChars);
        ASSERT_TRUE(r->ExecuteCorrection(line(c.text), c.absolute)) << c.text;
        EXPECT_EQ(r->CalcMatchScore(), c.score) << c.pattern << " on " << c.text;
    }
    // Before any line: only the two markers.
    EXPECT_EQ(matcher("AB")->CalcMatchScore(), -160);
}

TEST(PatternMatch, PositionsKeepOnlyAscendingLeaves)
{
    struct Case {
        std::vector<int> positions, leaves;
        std::vector<int> keptPositions, keptLeaves;
    } cases[] = {
        {{5, 1, 3, 7}, {2, 0, 3, 1}, {1, 3}, {0, 3}},
        // Compared with the last position kept, not the dropped neighbour.
        {{0, 1, 2, 3}, {0, 5, 3, 4}, {0, 1}, {0, 5}},
        {{4, 2, 0}, {2, 2, 1}, {0, 2, 4}, {1, 2, 2}},
        {{0, 3, 6}, {0, 1, 2}, {0, 3, 6}, {0, 1, 2}},
        // Not recorded (no leaf per position): left as it is.
        {{6, 2}, {}, {6, 2}, {}},
        {{}, {}, {}, {}},
    };
    VTRegex r("", 0);
    for (const Case& c : cases) {
        RegexCharMatchPositionsAndScoreInfo result;
        for (int p : c.positions) {
            PositionAndRankAndDiffCmpToRegex pos;
            pos.position = p;
            pos.ranks = {p % 3};
            pos.diffCmpToRegex = p;
            result.positions.push_back(pos);
        }
        result.leafIndices = c.leaves;
        r.DealWithPositionsAndScoreInfo(result);
        std::vector<int> positions;
        for (const auto& pos : result.positions) {
            positions.push_back(pos.position);
            // The rest of each record travels with its position.
            EXPECT_EQ(pos.ranks, std::vector<int>{pos.position % 3});
            EXPECT_EQ(pos.diffCmpToRegex, pos.position);
        }
        EXPECT_EQ(positions, c.keptPositions);
        EXPECT_EQ(result.leafIndices, c.keptLeaves);
    }
    // A recorded result of a run is already in order.
    VTRef<VTRegex> ab = matcher("AB\\d{2}");
    ASSERT_TRUE(ab->ExecuteCorrection(line("AB12"), true));
    RegexCharMatchPositionsAndScoreInfo best = ab->GetRegexCharMatchPositionsAndScore()[0];
    ASSERT_EQ(best.leafIndices, (std::vector<int>{0, 1}));
    ab->DealWithPositionsAndScoreInfo(best);
    EXPECT_EQ(best.leafIndices, (std::vector<int>{0, 1}));
    EXPECT_EQ(best.positions.size(), 2u);
}

TEST(PatternMatch, RelativeModeFindsTheTextAnywhereAndCutsItOut)
{
    VTRef<VTRegex> r = matcher("AB\\d{2}");
    RecognitionResult recognised = line("xxAB12yy");
    ASSERT_TRUE(r->ExecuteCorrection(recognised, false));
    EXPECT_FALSE(r->IsAbsoluteMode());
    const auto& best = r->GetRegexCharMatchPositionsAndScore()[0];
    ASSERT_EQ(best.positions.size(), 2u);
    EXPECT_EQ(best.positions[0].position, 2);
    EXPECT_EQ(best.maxDiff, 0);
    // Two leading characters go, and the text ends after four.
    EXPECT_EQ(r->CheckRecognitionResultStartEndPositionByFixedRegEx(best, 4), std::make_pair(2, 6));

    // In absolute mode the anchors are only looked for near their offsets.
    ASSERT_TRUE(r->ExecuteCorrection(line("xxxxxAB12"), true));
    EXPECT_TRUE(r->GetRegexCharMatchPositionsAndScore()[0].positions.empty());
}
