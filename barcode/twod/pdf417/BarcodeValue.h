#pragma once

#include <map>
#include <utility>
#include <vector>

#include "ostrune/VTObjectBase.h"
#include "twod/pdf417/PDF417Common.h"

namespace zxing {
namespace pdf417 {

using PositionList = std::vector<std::pair<int, int>>;

// Vote table of one codeword position or one metadata item.
class BarcodeValue : public veltrosan::VTObjectBase {
public:
    // Counts one reading of value at image position (x, y).
    void setValue(std::pair<int, int> valuePattern, int x, int y);
    // The same as one setValue per position, in their order.
    void setValues(std::pair<int, int> valuePattern, const PositionList& positions);
    // Adds the stored count of value into entry and stores entry.
    void setValue(int value, std::pair<int, int>& entry, const PositionList* positions);
    // Candidates with more than half of the best vote count, most votes first
    // (ties in ascending value); fills out (and outPositions) when given,
    // else returns the (value, pattern) pairs. With movePositions the
    // candidates' positions move out of the cell instead of being copied.
    std::vector<std::pair<int, int>> getValue(CandidateList* out, std::vector<PositionList>* outPositions,
                                              bool movePositions = false);
    std::map<int, std::pair<int, int>> getCandidateValue() const;
    int getConfidence(int value);
    int getScore(int value);
    int getScore(int value, int total);
    void combineValues(const CandidateList& values);
    void replaceMaxValue(int oldValue, int newValue);

    // One value's vote count, first pattern read and image positions.
    struct Vote {
        int count = 0;
        int pattern = 0;
        PositionList positions;
    };
    // (value, vote) in ascending value.
    using Votes = std::vector<std::pair<int, Vote>>;
    const Votes& votes() const { return m_votes; }
    // Null for a value without votes.
    const Vote* findVote(int value) const;
    // (vote count, pattern) by value.
    std::map<int, std::pair<int, int>> getVotes() const;
    // Empty for a value without votes.
    const PositionList& getPositions(int value) const;

private:
    // The vote of value, made empty in its place when there is none.
    Vote& voteOf(int value);
    // The entry of value, or the end.
    Votes::iterator entryOf(int value);
    Votes::const_iterator entryOf(int value) const;

    // Both tables of a cell in one, kept in a list: a symbol's cells mostly
    // hold one value, and a cleared cell keeps its room for the next symbol.
    Votes m_votes;
};

}  // namespace pdf417
}  // namespace zxing
