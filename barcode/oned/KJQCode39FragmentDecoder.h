#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

class KJQOnedDecoderBase;

// Code 39 characters without the start/stop character: 43 rows of 9
// elements (1 narrow, 3 wide), in the order of kCode39Characters.
constexpr int kCode39Rows = 43;
constexpr int kCode39Elements = 9;
extern const int CODE39_MIDDLE_PATTERNS[kCode39Rows * kCode39Elements];
extern const char kCode39Characters[kCode39Rows + 1];
// Row by wide-element mask (bit 8 - i set for a wide element i), -1 for none.
constexpr int kCode39HashSize = 449;
extern const std::array<int, kCode39HashSize> CODE39_MIDDLE_HASH;

// How a Code 39 row is read: Full ASCII, plain, or Full ASCII unless the
// data shows a prefix character that pairs with nothing.
struct Code39Interpretation {
    bool fullAscii = false;
    bool plain = false;
    bool automatic = false;
};

// Reads Code 39 and Code 39 Extended (Full ASCII): the three wide elements of
// a character pick its row directly; a valid text may turn out to be Code 32.
class KJQCode39FragmentDecoder : public KJQIFragmentDecoder {
public:
    void GetPatternTab(PatternTable& out, bool second, bool) override;
    void SetStartOrEndPattern(DecodeFragmentInfo& info, OnedPattern& p, bool isStart) override;
    long long GetStartOrEndPatternRange(const Segments& runs, int first, int last, bool fromStart,
                                        std::uint64_t format, int divisor) override;
    bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool& parityFlag,
                             bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit& secondUnit) override;
    bool TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                         std::vector<OnedPattern>& scratch, OnedPattern& pattern, int* widths, int* barWidths,
                         int count, int* order, int key, bool* fullSearch) override;
    // rawCh = the table character; with extended, ch = the Full ASCII value
    // of (prev, rawCh) where that pair is defined.
    void PatternToChar(OnedPattern& p, int codeSet, bool extended, char prev) override;
    bool TryGetDecodeResultStr(void* decoder, std::string& text, std::string& rawText, std::vector<int>* choices,
                               std::vector<int>& widthsOut, bool& flagOut, int& confidence,
                               int& averageScore) override;

    // Turns text into a Code 32 result ("A" and nine digits, format Code 32)
    // when Code 32 is enabled and rawText is a base-32 number passing its
    // check digit; otherwise leaves both alone.
    void CheckIsCode32(std::string& rawText, std::string& text, void* decoder);

    // The reading the decoder's formats and settings ask for; may set or
    // clear the decoder's Full ASCII flag.
    static Code39Interpretation Interpret(KJQOnedDecoderBase& decoder);
    // The row whose wide elements form mask, -1 for none.
    static int RowOfWideMask(int mask);
};

extern KJQCode39FragmentDecoder* const Code39FragmentDecoder;

}  // namespace kjq
}  // namespace veltrosan
