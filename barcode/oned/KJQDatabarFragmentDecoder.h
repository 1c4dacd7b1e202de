#pragma once

#include <string>
#include <vector>

#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// A character group of ISO/IEC 24724: the sum of its odd elements, the
// widest odd and even element, and the multiplier and base of its values.
struct DataBarCharacterGroup {
    int oddSum;
    int oddWidest;
    int evenWidest;
    int multiplier;
    int base;
};

// combins(n, r) for n 0..17, r 0..5.
extern const int COMBINS[18][6];

// Base of the GS1 DataBar character decoders: the finder search at either
// end of a row, element widths from pair sums and the combinatorial value
// of a width set. Characters and finders are stored as the unit's first
// candidate: charIdx holds the character value (a finder's table row) and
// value its checksum portion (a finder's finder value).
class KJQDatabarFragmentDecoder : public KJQIFragmentDecoder {
public:
    bool FindStartOrEnd(DecodeFragmentInfo& info, int first, int last, std::vector<int>& unitsOut,
                        std::vector<int>& extra, bool fromStart, bool reversed) override;
    bool TableMatchInner(DecodeFragmentInfo&, std::vector<OnedPattern>&, std::vector<OnedPattern>&, OnedPattern&,
                         int*, int*, int, int*, int, bool*) override
    {
        return false;
    }
    void GetPatternTab(PatternTable&, bool, bool) override {}
    void SetStartOrEndPattern(DecodeFragmentInfo&, OnedPattern&, bool) override {}

    // Element 0 at 1, each next element from its pair sum, the last one
    // from totalModules; then shifted so that the narrowest odd-indexed
    // element is 1 (unshifted when it is below 2).
    virtual void GetElementsWidths(int* pairSums, int* widths, int totalModules, int pairCount);
    // The character value of a group's odd and even values; 0 here.
    virtual int GetcurrentIdx(int group, int evenValue, int oddValue, int position);
    // The finder table the search matches against (five widths a row); none here.
    virtual const int* GetFinderPatternTable();

    // The standard's combinatorial value of count widths, each at most
    // maxWidth; 0 beyond the table (more than 19 modules or 7 widths).
    // narrowAllowed counts width sets without a one-module element too (the
    // standard's noNarrow = 1); otherwise such sets are left out.
    static int GetRSSvalue(const int* widths, int count, int maxWidth, bool narrowAllowed);
    // The finder ratio score: 100 for a / b in 5..6.
    static float matchScore(float a, float b);
    // The GTIN check digit of thirteen digits.
    static char GtinCheckDigit(const std::string& digits13);
    // value as 13 digits and their check digit.
    static std::string GtinText(long long value);

protected:
    // A unit taken from the decoder's pool and cleared; its pool index is
    // the answer. References into the pool die when it grows.
    static int TakeUnit(KJQOnedDecoderBase& decoder);
    // Elements of measured widths at a real module, rounded.
    static void RoundElements(const int* widths, int count, float module, int minimum, int* elements);
    // The element of set (even or odd indexes) whose change by d scores
    // best against the measured widths (the later one on equal scores); -1
    // when every change would make an element 0 or less. scores, when
    // given, receives each element's score (-1 skipped).
    int BestCorrection(DecodeFragmentInfo& info, const int* widths, int count, const int* elements, bool oddSet,
                       int d, int* scores);

private:
    bool FindOmnidirectionalFinder(DecodeFragmentInfo& info, int f, int l, bool fromStart, OnedPattern& pattern,
                                   int& from, int& to);
    bool FindExpandedFinder(DecodeFragmentInfo& info, int f, int l, bool fromStart, OnedPattern& pattern, int& from,
                            int& to);
};

}  // namespace kjq
}  // namespace veltrosan
