#pragma once

#include <memory>
#include <string>
#include <vector>

#include "falvex/RegexElement.h"

namespace veltrosan {

// Characters from the start of one anchor to the start of another.
struct RelativePosition {
    int minOffset = 0;
    int maxOffset = 0;
};

// Neighbouring anchors searched together; elements highest score first.
struct RegexCombinationUnit {
    std::vector<RegexElement> elements;
    int firstIndex = -1;
    int lastIndex = -1;
    int score = 0;
};

// One anchor found in a line.
struct PositionAndRankAndDiffCmpToRegex {
    int position = 0;
    std::vector<int> ranks;  // empty for a class change
    int maxRank = 0;
    int diffCmpToRegex = 0;  // distance outside the allowed offsets
    int leafIndex = 0;
};

struct RegexCharMatchNode {
    PositionAndRankAndDiffCmpToRegex match;
    int score = 0;
    RegexCharMatchNode* parent = nullptr;
    std::vector<std::unique_ptr<RegexCharMatchNode>> leftChildren;
    std::vector<std::unique_ptr<RegexCharMatchNode>> rightChildren;
};

// One assignment of anchors to line positions.
struct RegexCharMatchPositionsAndScoreInfo {
    std::vector<PositionAndRankAndDiffCmpToRegex> positions;
    std::vector<int> leafIndices;
    int maxDiff = 0;
    int score = 0;
    int combinedScore = 0;
    bool invalid = false;
};

struct RegexCombinationNodeContent {
    std::vector<std::unique_ptr<RegexCharMatchNode>> matchNodes;
    std::vector<RegexCharMatchPositionsAndScoreInfo> results;
    bool computed = false;
    bool failed = false;
};

// A node of the tree of units that covers a pattern.
struct RegexCombinationIndexNode {
    int unitIndex = -1;
    RegexCombinationIndexNode* parent = nullptr;
    std::vector<std::shared_ptr<RegexCombinationIndexNode>> leftChildren;
    std::vector<std::shared_ptr<RegexCombinationIndexNode>> rightChildren;
    std::vector<int> resultScores;
    int score = -1;
};

// A line position that should become an expected character.
struct UnMatchRegExCharPositionInfo {
    int position = 0;
    // The strings of the leaf the character belongs to; owned by the matcher
    // that made the item, valid until its pattern changes.
    const std::vector<std::string>* expectedStrings = nullptr;
    std::vector<int> ranks;  // the fitting candidate's rank; empty when none fits
    int offset = 0;          // index inside the leaf's string
};

// A character that does not fit the pattern.
struct RegexCharUnMatchPositionsInfo {
    int position = 0;
    std::vector<int> leafIndices;  // empty for a matched character of a lower rank
    int rank = -1;                 // that rank, -1 when unplaced
};

// An entry of the anchor list of a line.
struct PositionAndRankAndRegExIndex {
    int position = 0;
    std::vector<int> ranks;
    int regexIndex = 0;
    int diffCmpToRegexSum = 0;
};

}  // namespace veltrosan
