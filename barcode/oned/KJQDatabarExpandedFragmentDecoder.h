#pragma once

#include <string>
#include <vector>

#include "oned/KJQDatabarFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// Finder value v's five widths in row order: 2f is pattern f (A..F) as
// read forwards, 2f + 1 the same pattern reversed.
extern const int EXPANDED_FINDER_PATTERNS[12][5];
// Checksum weights mod 211 of the right and left character of the pair
// whose finder has value v (row v); the first left character is the check
// character and weighs nothing.
extern const int ELEMENT_WEIGHTS_RIGHT[12][8];
extern const int ELEMENT_WEIGHTS_LEFT[12][8];

// GS1 DataBar Expanded and Expanded Stacked: finders and data characters
// (up to three candidate readings each), the symbol check, and the element
// string of the binary data. A unit's run id is its position: 0 finder,
// 1 right character of a pair (read right to left), 2 left character.
class KJQDatabarExpandedFragmentDecoder : public KJQDatabarFragmentDecoder {
public:
    bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool& parityFlag,
                             bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit& secondUnit) override;
    bool JudgeDecodeResultsLength(void* decoder) override;
    bool TryGetDecodeResultStr(void* decoder, std::string& text, std::string& rawText, std::vector<int>* choices,
                               std::vector<int>& widthsOut, bool& linkage, int& minScore, int& unused) override;
    // The range as given.
    long long GetStartOrEndPatternRange(const Segments& runs, int first, int last, bool fromStart,
                                        std::uint64_t format, int divisor) override;
    int GetcurrentIdx(int group, int evenValue, int oddValue, int position) override;
    const int* GetFinderPatternTable() override;

    // Value and score of one reading of a character's elements.
    bool DecodeOnePossiblePattern(DecodeFragmentInfo& info, int* widths, int* oddSet, int* evenSet, int* elements,
                                  int position, int oddSum, OnedPattern& pattern);
    // Sum of element x weight of pair finderValue's left (position 2) or
    // right character; -1 for a negative finder value.
    static int CalculateOneUnitChecksum(const int* elements, int position, int finderValue);
    // Appends the element string of the binary data (linkage bit first);
    // false when the data are too short for their method or do not read as
    // AIs with their data. An FNC1 outside the numeric mode is taken as a
    // return to it, and only when that reading fails as followed by an
    // explicit latch to numeric.
    static bool GetElementString(std::string& text, const std::string& bits);
    // Appends the compressed fields of method (1, 0, 100, 101, 1100, 1101,
    // 111000 .. 111111) from the bits of its compressed part.
    static void GetCompressedData(std::string& text, const std::string& bits, int method);
    // "{FPA1}", "{FPA2}", "{FPB1}" .. "{FPF2}"; empty for other values.
    static std::string GetFinderPatternNo(int value);

private:
    // The first three readings of a character, and the score of the last.
    struct Candidates {
        OnedPattern items[3];
        int count = 0;
        int lastScore = 0;
        void Add(const OnedPattern& p)
        {
            if (count < 3)
                items[count++] = p;
            lastScore = p.score;
        }
    };

    bool DecodeFinder(DecodeFragmentInfo& info, int* widths, OnedUnit& unit);
    bool DecodeCharacter(DecodeFragmentInfo& info, int* widths, int position, OnedUnit& unit);
    // Candidates from the pair sums, with their half-module alternatives.
    void DecodeByPairSums(DecodeFragmentInfo& info, const int* measured, float module, int position,
                          Candidates& found);
};

extern KJQDatabarExpandedFragmentDecoder* const DatabarExpandedFragmentDecoder;

}  // namespace kjq
}  // namespace veltrosan
