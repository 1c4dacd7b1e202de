/*
 * Checks how pattern text becomes the model that matching works on, without scoring a recognised
 * line. Each test builds a pattern and reads the result in the order it is derived: elements and
 * their leaves, anchors taken from those elements, units combined from the anchors. The last test
 * goes another way and turns the leaves back into an expression for the regex engine. Most
 * expectations are tables of cases, and the pattern is printed on failure, so a new rule usually
 * means a new row. The two execution checks cover a line that is too short and a pattern without
 * anchors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "RegexEngineExpression.h"
#include "RegexParser.h"
#include "falvex/VTRegExCorrector.h"
#include "falvex/VTRegex.h"
#include "falvex/VTRegexPattern.h"
#include "ostrune/VTRef.h"

using namespace veltrosan;

namespace {

// Leaves, anchors and units are read by reference from the object held here. Keep the holder in a
// named variable when a reference is used in later statements; a temporary lasts just to the end
// of its expression.
VTRef<VTRegex> matcher(const std::string& pattern)
{
    return VTRef<VTRegex>(new VTRegex(pattern, 0));
}

}  // namespace

// Start offsets count characters from 0 and add up the shortest and longest text before the leaf.
// In \d{1,3}A the A can start at 1 to 3. For the fixed characters listed, the score is 100 less
// that spread: 100 - (3 - 1) = 98.
TEST(PatternModel, ElementOffsetsAndScores)
{
    struct Case {
        const char* pattern;
        size_t leaf;
        size_t candidates;
        int minStart, maxStart, score;
    } cases[] = {
        {"AB\\d{2}", 0, 1, 0, 0, 100}, {"AB\\d{2}", 1, 1, 1, 1, 100}, {"AB\\d{2}", 2, 10, 2, 2, 93},
        {"\\d{1,3}A", 1, 1, 1, 3, 98}, {"[A-Z]{2,4}", 0, 26, 0, 0, 75},  {"\\w", 0, 63, 0, 0, 52},
        {"[^0-9]", 0, 55, 0, 0, 58},   {"\\d+", 0, 10, 0, 0, 63},        {"[(1-12)]", 0, 12, 0, 0, 92},
        {"(AB|C)X", 1, 1, 1, 2, 99}, {"(\\d{3}[A-Z]){(4,5)}-", 2, 1, 4, 5, 99},
    };
    for (const Case& c : cases) {
        VTRef<VTRegex> r = matcher(c.pattern);
        // Indexing past the last leaf would be undefined behaviour, so a wrong leaf count has to
        // end the test before the next line.
        ASSERT_LT(c.leaf, r->GetLeaves().size()) << c.pattern;
        const RegexElement& e = r->GetLeaves()[c.leaf];
        EXPECT_EQ(e.candidates.size(), c.candidates) << c.pattern;
        EXPECT_EQ(e.minStart, c.minStart) << c.pattern;
        EXPECT_EQ(e.maxStart, c.maxStart) << c.pattern;
        EXPECT_EQ(e.score, c.score) << c.pattern;
        EXPECT_EQ(e.leafIndex, static_cast<int>(c.leaf)) << c.pattern;
    }
    VTRef<VTRegex> d = matcher("AB\\d{2}");
    EXPECT_EQ(d->GetLeaves()[2].minRepeat, 2);
    EXPECT_EQ(d->GetLeaves()[2].maxRepeat, 2);
    EXPECT_EQ(d->GetLeaves()[2].text, "\\d{2}");
}

TEST(PatternModel, NumericListsGroupsAndClasses)
{
    // Numbers are padded with zeros to the width of the largest, so 8 becomes "08" because 10 has
    // two digits. A single "8" is no candidate.
    EXPECT_EQ(matcher("[(8-10)]")->GetLeaves()[0].candidates, (std::vector<std::string>{"08", "09", "10"}));
    VTRef<VTRegex> monthList = matcher("[(1-12)]");
    const RegexElement& months = monthList->GetLeaves()[0];
    EXPECT_EQ(months.candidates.front(), "01");
    EXPECT_EQ(months.candidates.back(), "12");
    EXPECT_EQ(months.candidateLength, 2);

    VTRef<VTRegex> group = matcher("(AB|C)X");
    ASSERT_EQ(group->GetLeaves().size(), 2u);
    EXPECT_EQ(group->GetLeaves()[0].candidates, (std::vector<std::string>{"AB", "C"}));
    // The length stays 2 although C has one character, so it can't be taken as the length of every
    // candidate.
    EXPECT_EQ(group->GetLeaves()[0].candidateLength, 2);

    // The group stays one element at the top level, while its parts appear separately among the
    // leaves: \d{3}, [A-Z] and the final hyphen. The length 4 to 5 comes from the {(4,5)}
    // notation, not from the contents, which add up to exactly 4.
    VTRef<VTRegex> nested = matcher("(\\d{3}[A-Z]){(4,5)}-");
    ASSERT_EQ(nested->GetElements().size(), 2u);
    EXPECT_EQ(nested->GetElements()[0].groupMinLength, 4);
    EXPECT_EQ(nested->GetElements()[0].groupMaxLength, 5);
    ASSERT_EQ(nested->GetLeaves().size(), 3u);
    EXPECT_EQ(nested->GetLeaves()[0].text, "\\d{3}");

    // The range gives letters alone: 26 + 26 = 52. In ASCII, A to z also spans six punctuation
    // characters, which are left out.
    EXPECT_EQ(matcher("[A-z]")->GetLeaves()[0].candidates.size(), 52u);
    EXPECT_EQ(matcher("[A-Z]")->GetLeaves()[0].classFlags, 2);
    // The flags combine as bits: 13 is 8 + 4 + 1, without the 2 that [A-Z] gives.
    EXPECT_EQ(matcher("[a-z0-9-]")->GetLeaves()[0].classFlags, 13);
}

TEST(PatternModel, EscapedPunctuationIsThatLiteral)
{
    VTRef<VTRegex> dot = matcher("A\\.B");
    ASSERT_EQ(dot->GetLeaves().size(), 3u);
    EXPECT_EQ(dot->GetLeaves()[1].candidates, (std::vector<std::string>{"."}));
    // The backslash takes no place in the text: A is at 0, the dot at 1 and B at 2.
    EXPECT_EQ(dot->GetLeaves()[2].minStart, 2);
    VTRef<VTRegex> paren = matcher("\\(\\d\\)");
    ASSERT_EQ(paren->GetLeaves().size(), 3u);
    EXPECT_EQ(paren->GetLeaves()[0].candidates, (std::vector<std::string>{"("}));
    EXPECT_EQ(paren->GetLeaves()[2].candidates, (std::vector<std::string>{")"}));
}

TEST(PatternModel, TopLevelBarsSeparateAlternatives)
{
    bool alternation = false;
    int runMin = 0, runMax = 0, leaves = 0;
    std::vector<RegexElement> out;
    SplitRegex("(AB)|(CD)", runMin, runMax, out, leaves, 0, &alternation);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_TRUE(alternation);

    // Both spellings must give the same model. Brackets around a whole alternative don't keep it
    // together as one leaf, so (AB) still yields the two leaves A and B.
    for (const char* pattern : {"AB|CD", "(AB)|(CD)"}) {
        VTRegExCorrector corrector;
        std::vector<int> counts;
        corrector.SetRegExStr(pattern, counts);
        ASSERT_EQ(corrector.GetPatterns().size(), 2u) << pattern;
        EXPECT_EQ(corrector.GetPatterns()[0]->GetLeaves().size(), 2u) << pattern;
        EXPECT_EQ(corrector.GetPatterns()[1]->GetLeaves()[0].candidates[0] +
                      corrector.GetPatterns()[1]->GetLeaves()[1].candidates[0],
                  "CD")
            << pattern;
        EXPECT_EQ(corrector.GetPatterns()[1]->GetPatternIndex(), 1);
    }
    // A bar inside a group or escaped is no alternation.
    EXPECT_EQ(SplitTopLevelAlternatives("(A|B)C").size(), 1u);
    EXPECT_EQ(SplitTopLevelAlternatives("A\\|B").size(), 1u);
}

// A range written as {(6,6)} is returned by the corrector and also set on the pattern of that
// alternative, where it limits the line length.
TEST(PatternModel, CorrectorTakesLengthRangesFromTheGroupNotation)
{
    VTRegExCorrector corrector;
    std::vector<int> counts;
    auto ranges = corrector.SetRegExStr("(\\d{6}){(6,6)}|([A-Z]{2}\\d{4}){(6,6)}", counts);
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{6, 6}, {6, 6}}));
    EXPECT_EQ(counts.size(), 2u);
    ASSERT_EQ(corrector.GetPatterns().size(), 2u);
    for (const auto& p : corrector.GetPatterns()) {
        EXPECT_EQ(p->GetMinChars(), 6);
        EXPECT_EQ(p->GetMaxChars(), 6);
        RecognitionResult five;
        five.chars.resize(5, RecognitionCharResult{{'1'}, {100}});
        // Five characters are below the minimum of 6. Absolute mode refuses such a line, while
        // relative mode still runs on it.
        EXPECT_FALSE(p->ExecuteCorrection(five, true));
        EXPECT_TRUE(p->ExecuteCorrection(five, false));
    }
}

TEST(PatternAnchors, AnchorsOffsetsAndUnits)
{
    VTRef<VTRegex> ab = matcher("AB\\d{2}");
    ASSERT_EQ(ab->GetAnchors().size(), 2u);
    EXPECT_EQ(ab->GetRelativePosition(0, 1).minOffset, 1);
    EXPECT_EQ(ab->GetRelativePosition(0, 1).maxOffset, 1);
    std::vector<int> scores;
    for (const auto& unit : ab->GetUnits())
        scores.push_back(unit.score);
    // Building the pattern already makes units: the pair of A and B with 110 comes first, then
    // each anchor alone with 100.
    EXPECT_EQ(scores, (std::vector<int>{110, 100, 100}));
    EXPECT_EQ(ab->GetUnits()[0].elements.size(), 2u);

    // With no fixed character to hold on to, the change from digits to letters serves as the
    // anchor. It has no candidates; it is described by the runs of 2 on either side. Its start is
    // 1, the offset of the last digit, and its leaf is the one left of the change.
    VTRef<VTRegex> change = matcher("\\d{2}[A-Z]{2}\\d");
    ASSERT_EQ(change->GetAnchors().size(), 1u);
    const RegexElement& c = change->GetAnchors()[0];
    EXPECT_TRUE(c.candidates.empty());
    EXPECT_EQ(c.leftRun, 2);
    EXPECT_EQ(c.rightRun, 2);
    EXPECT_EQ(c.minStart, 1);
    EXPECT_EQ(c.leafIndex, 0);

    VTRef<VTRegex> longRun = matcher("[AB]{6,9}[C-Z]{3}");
    ASSERT_EQ(longRun->GetAnchors().size(), 1u);
    EXPECT_EQ(longRun->GetAnchors()[0].leftRun, 6);
    EXPECT_EQ(longRun->GetAnchors()[0].rightRun, -2);

    // Two neighbouring digit leaves show no change of class, so nothing can anchor the line.
    // Execution still succeeds and leaves one result without positions, so reading the first
    // result stays valid.
    VTRef<VTRegex> none = matcher("\\d{3}\\d{2}");
    EXPECT_TRUE(none->GetAnchors().empty());
    EXPECT_TRUE(none->GetUnits().empty());
    RecognitionResult line;
    line.chars.resize(5, RecognitionCharResult{{'4'}, {100}});
    EXPECT_TRUE(none->ExecuteCorrection(line, true));
    ASSERT_EQ(none->GetRegexCharMatchPositionsAndScore().size(), 1u);
    EXPECT_TRUE(none->GetRegexCharMatchPositionsAndScore()[0].positions.empty());
}

TEST(PatternAnchors, FixedCharacterElementsOfAnElementList)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> texts;
    } cases[] = {
        {"AB\\d{2}", {"A", "B"}},
        // Alternatives and numeric lists of two-character strings, once.
        {"(AB|CD)X{2}", {"(AB|CD)"}},
        {"[(10-12)]A?", {"[(10-12)]"}},
        // Strings of mixed lengths, several single characters, repetition.
        {"(AB|C)[XY]Z+", {}},
        // Groups without alternatives are looked into, however deep.
        {"((A)\\dB)-", {"A", "B", "-"}},
        {"(\\d{3}[A-Z]){(4,5)}7", {"7"}},
    };
    for (const Case& c : cases) {
        VTRef<VTRegex> source = matcher(c.pattern);
        // A separate receiver collects the elements, because source has already built anchors of
        // its own, which would mix with the extracted ones.
        VTRef<VTRegex> r = matcher("");
        r->ExtractFixedCharacterElements(source->GetElements());
        std::vector<std::string> texts;
        for (const RegexElement& a : r->GetAnchors())
            texts.push_back(a.text);
        EXPECT_EQ(texts, c.texts) << c.pattern;
    }
    // Appended after the anchors already there, as full copies.
    VTRef<VTRegex> twice = matcher("A\\d");
    // A is already an anchor from construction. Extraction doesn't look for duplicates, so running
    // it on the pattern's own elements lists A twice.
    twice->ExtractFixedCharacterElements(twice->GetElements());
    ASSERT_EQ(twice->GetAnchors().size(), 2u);
    EXPECT_EQ(twice->GetAnchors()[1].candidates, std::vector<std::string>{"A"});
    EXPECT_EQ(twice->GetAnchors()[1].score, 100);
}

TEST(PatternAnchors, UnitsFromRunsOfNeighbouringAnchorsAndTheirSplits)
{
    // Leaves: (AB|CD) 99, E 100, \d{1,3}, F G H 98 each.
    VTRef<VTRegex> r = matcher("");
    // The source pattern is gone after this statement, so the anchors must be copies for the unit
    // building below to use them.
    r->ExtractFixedCharacterElements(matcher("(AB|CD)E\\d{1,3}FGH")->GetElements());
    ASSERT_EQ(r->GetAnchors().size(), 5u);
    r->CalcFixedRegexCombinationVec();
    using Unit = std::tuple<int, int, int, size_t>;  // score, first, last, anchors
    std::vector<Unit> units;
    for (const RegexCombinationUnit& u : r->GetUnits())
        units.emplace_back(u.score, u.firstIndex, u.lastIndex, u.elements.size());
    // The descending order has to be checked before the sort below destroys it. Sorting both lists
    // then makes the comparison independent of how units with equal scores are ordered.
    for (size_t i = 1; i < units.size(); ++i)
        EXPECT_GE(std::get<0>(units[i - 1]), std::get<0>(units[i]));
    std::sort(units.begin(), units.end());
    std::vector<Unit> expected = {
        {294, 3, 5, 3},                                   // F G H
        {196, 3, 4, 2}, {98, 5, 5, 1},                    // split after G
        {98, 3, 3, 1},  {196, 4, 5, 2},                   // split after F
        {199, 0, 1, 2}, {99, 0, 0, 1},  {100, 1, 1, 1},   // (AB|CD) E and its split
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(units, expected);
    // Inside a unit the anchors are ordered by score: E before the group.
    const auto pair = std::find_if(r->GetUnits().begin(), r->GetUnits().end(),
                                   [](const RegexCombinationUnit& u) { return u.score == 199; });
    ASSERT_NE(pair, r->GetUnits().end());
    EXPECT_EQ(pair->elements[0].text, "E");

    // No anchors, no units; units already there stay.
    VTRef<VTRegex> none = matcher("\\d{3}\\d{2}");
    none->CalcFixedRegexCombinationVec();
    EXPECT_TRUE(none->GetUnits().empty());
    VTRef<VTRegex> ab = matcher("AB\\d{2}");
    ab->CalcFixedRegexCombinationVec();
    std::vector<int> scores;
    for (const auto& unit : ab->GetUnits())
        scores.push_back(unit.score);
    // The three units from construction (110, 100, 100) remain, and the call adds the run A B with
    // 100 + 100 = 200 and its two halves. The merged list is sorted again, so the new pair comes
    // first.
    EXPECT_EQ(scores, (std::vector<int>{200, 110, 100, 100, 100, 100}));
}

// The expression is built from leaves instead of the raw pattern, so an unpaired ")" or a lone
// backslash, which a regex engine would normally reject, becomes a plain literal.
TEST(PatternEngine, ExpressionsComeFromTheParsedLeaves)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"[(1-12)]", "07", true},  {"[(1-12)]", "12", true}, {"[(1-12)]", "13", false}, {"[(1-12)]", "7", false},
        {"A)B", "A)B", true},      {"\\", "\\", true},       {"\\.", ".", true},        {"\\.", "x", false},
        {"\\W", " ", true},        {"\\W", "_", false},      {"(AB|C){2}", "CAB", true}, {"\\d+", "", false},
        {"\\d*X", "X", true},      {"[^0-9]{2,}", "ab_", true}, {"[^0-9]", "5", false},
    };
    for (const Case& c : cases) {
        VTRef<VTRegex> r = matcher(c.pattern);
        const std::string expression =
            BuildEngineExpression(r->GetLeaves(), 0, static_cast<int>(r->GetLeaves().size()));
        VTRegexPattern engine(expression);
        ASSERT_TRUE(engine.IsValid()) << c.pattern << " -> " << expression;
        // The whole text has to fit. For [(1-12)] a single "7" fails because the candidate is
        // "07", and (AB|C){2} reads CAB as C followed by AB.
        EXPECT_EQ(engine.MatchesWholeText(c.text), c.matches) << c.pattern << " on " << c.text;
    }
}
