#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "falvex/RecognitionResult.h"
#include "falvex/RegexElement.h"
#include "falvex/RegexMatchRecords.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTObjectBase.h"

namespace veltrosan {

class VTRegexPattern;

// One recognition pattern of a text-line specification, matched fuzzily
// against recognised lines whose positions carry ranked candidates. The
// matcher finds anchors (fixed characters and class changes) in the line,
// combines them into units and trees of units, and scores and corrects the
// line from the best assignment. One thread at a time.
class VT_API VTRegex : public VTObjectBase {
public:
    VTRegex(const std::string& pattern, int patternIndex);
    ~VTRegex() override;
    VTRegex(const VTRegex&) = delete;
    VTRegex& operator=(const VTRegex&) = delete;

    void SetRegExStr(const std::string& pattern);

    // False only when absolute mode rejects the line's length.
    bool ExecuteCorrection(const RecognitionResult& line, bool absolute);
    // The results of the best unit; the first entry always exists.
    std::vector<RegexCharMatchPositionsAndScoreInfo>& GetRegexCharMatchPositionsAndScore();

    // -100..100; appends the correction items of the line.
    float CheckRecognitionResultUsingRegEx(const RegexCharMatchPositionsAndScoreInfo& result,
                                           std::vector<UnMatchRegExCharPositionInfo>& items);
    // (leading characters to drop, position where the text ends); -1 each
    // when not determined.
    std::pair<int, int> CheckRecognitionResultStartEndPositionByFixedRegEx(
        const RegexCharMatchPositionsAndScoreInfo& result, int maxLen);
    void GetRegexCharUnMatchPositionsInfo(std::vector<RegexCharUnMatchPositionsInfo>& out);

    int GetLocalizationNotConsistInFixElementNum() const;

    // Alternative anchor and unit builders beside the ones a pattern uses.
    // Appends to the anchors every element that stands for one string, or
    // only for strings of two or more characters, exactly once, and looks
    // inside the groups of the others.
    void ExtractFixedCharacterElements(const std::vector<RegexElement>& list);
    // Appends one unit per run of anchors on neighbouring leaves, and the
    // two parts of every split of such a run, each scored by the sum of its
    // anchors; then orders the units as the pattern's own units are ordered.
    void CalcFixedRegexCombinationVec();
    // 20 per entry of the anchor list of the best result (end markers
    // included) minus 200, scaled down for a line of a length outside the
    // character range; -1 when the length is far off.
    int CalcMatchScore();
    // Orders the result's positions by line position and drops every one
    // whose leaf lies before the leaf of the last position kept, so that
    // the leaves ascend. A result without one leaf per position is left
    // as it is.
    void DealWithPositionsAndScoreInfo(RegexCharMatchPositionsAndScoreInfo& result) const;

    const std::vector<RegexElement>& GetElements() const { return elements; }
    const std::vector<RegexElement>& GetLeaves() const { return leaves; }
    const std::vector<RegexElement>& GetAnchors() const { return anchors; }
    const std::vector<RegexCombinationUnit>& GetUnits() const { return units; }
    RelativePosition GetRelativePosition(int fromLeaf, int toLeaf) const;
    int GetPatternIndex() const { return patternIndex; }
    int GetBestUnit() const { return bestUnit; }
    bool IsAbsoluteMode() const { return absoluteMode; }
    void SetCharRange(int minCount, int maxCount) { minChars = minCount; maxChars = maxCount; }
    int GetMinChars() const { return minChars; }
    int GetMaxChars() const { return maxChars; }

private:
    using Results = std::vector<RegexCharMatchPositionsAndScoreInfo>;
    using MatchNodes = std::vector<std::unique_ptr<RegexCharMatchNode>>;
    using Anchors = std::vector<PositionAndRankAndRegExIndex>;

    // Anchors, offsets and units of the parsed pattern.
    void CalcTotSubRegexElements(const std::vector<RegexElement>& list);
    void CalcDiffRegexElementStatusPositionsAsFixedElements();
    bool appendClassChange(size_t index, int runMin, int runMax);
    void CalcFixedRelativePosition();
    void CalcCombinationUnits();
    int TryCombine(size_t next, int score, RegexCombinationUnit& unit);
    int CalculateCombinationElementsScore(int score, size_t anchor, const RelativePosition& offsets) const;
    void sortUnits();

    // Anchors of one unit in the line.
    void FindCharPositionInRecognitionResult(MatchNodes& nodes, const RegexElement& first);
    void FindNextCharByRegexNode(RegexCharMatchNode& node, const std::vector<RegexElement>& unitAnchors, size_t k);
    void FindNextCharAccordingToRelativePositions(MatchNodes& nodes, RegexCharMatchNode& parent, int position,
                                                  const RelativePosition& offsets, const RegexElement& next);
    bool CalcMatchStringResult(const RegexElement& anchor, MatchNodes& nodes, int position,
                               RegexCharMatchNode* parent);
    bool CalcMatchStringResultByFixedElement(const RegexElement& anchor, MatchNodes& nodes, int position,
                                             RegexCharMatchNode* parent);
    bool CalcMatchStringResultBySplitPoint(const RegexElement& anchor, MatchNodes& nodes, int position,
                                           RegexCharMatchNode* parent);
    void GetAllPossiblePositionsAndRanksByRegexTree(Results& results, const RegexCharMatchNode& first) const;
    void UpdateDiffCmpToRegExToRelativePosition(Results& results) const;
    // The largest deviation of the positions from start on, placed in order
    // on the unit's anchors; -1 when some position fits none. Record sorts
    // those positions and appends their leaves.
    int PlacedAnchorsDeviation(RegexCharMatchPositionsAndScoreInfo& result, int unit, size_t start, bool record);
    bool JudgePositionsMatchRegex(RegexCharMatchPositionsAndScoreInfo& result, int unit, size_t start, bool record);
    void computeUnitContent(int unit);

    // Trees of units and the matching run.
    bool BuildSpecifyRegexCombinationTree(RegexCombinationIndexNode& node, RegexCombinationIndexNode& root,
                                          std::vector<int>& used, int minLeaf, int maxLeaf, int depth, bool isLeft,
                                          int minPos, int maxPos);
    int CalcRegexCombinationIndexNodePositionDiffCmpToRegex(const RegexCombinationIndexNode& node) const;
    void CalcRegexCombinationTreeScoreByRootNode(RegexCombinationIndexNode& node) const;
    void CalcAllPossiblePositionsAndScoreByRootNode(const RegexCombinationIndexNode& node, Results& results,
                                                    bool isLeft, bool check, const std::vector<int>* limits);

    // Scoring and correction.
    void CalcFixedPositionAndRankAndRegExIndexVec(const RegexCharMatchPositionsAndScoreInfo& result,
                                                  Anchors& out) const;
    void UpdatePositionAndRankAndRegExIndexVecBySplitPoint(Anchors& list) const;
    void MatchSmallRegexByThresholdElement(Anchors& list, int startPos, int firstLeaf, int endLeaf) const;
    int CheckNonFixedRegExInfoBetweenFixedRegEx(const PositionAndRankAndRegExIndex& first,
                                                const PositionAndRankAndRegExIndex& second,
                                                std::vector<UnMatchRegExCharPositionInfo>& items);
    bool ReduceCharNumToMatch(int count, int position, const RegexElement& leaf, int chunk,
                              std::vector<UnMatchRegExCharPositionInfo>& items, std::vector<int>& ignored) const;
    bool lengthFits(int n) const { return n >= minChars && n <= maxChars; }
    // For a length outside the range: 1 less the distance to the nearer
    // bound relative to the range's middle.
    float lengthFactor(int n) const;
    // The engine's expression of leaves [firstLeaf, endLeaf), built from
    // their parsed candidates and repetition; compiled once.
    const VTRegexPattern& leafExpression(int firstLeaf, int endLeaf);

    const std::vector<char>* candidatesAt(int position) const;
    char topAt(int position) const;

    std::vector<RegexElement> elements;
    std::vector<RegexElement> leaves;
    std::string pattern;
    int minChars;
    int maxChars;
    int patternIndex;
    bool absoluteMode;
    int bestUnit;

    std::vector<RegexElement> anchors;
    std::map<int, std::map<int, RelativePosition>> relativePositions;
    std::vector<RegexCombinationUnit> units;

    std::vector<RecognitionCharResult> recognisedChars;
    std::vector<RegexCombinationNodeContent> unitContents;
    std::vector<Results> unitResults;

    std::map<std::pair<int, int>, std::unique_ptr<VTRegexPattern>> m_expressions;
};

}  // namespace veltrosan
