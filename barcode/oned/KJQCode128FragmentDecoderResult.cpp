// Code 128 characters by code set and the assembly of a result through the
// code sets, SHIFT, FNC1 and FNC4.
#include <algorithm>

#include "oned/FragmentCandidateSlots.h"
#include "oned/KJQCode128FragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kStartValueBase = 100;  // Start A, B, C rows 3..5 are values 103..105
// Both limits are exclusive: 70 is low and 71 is not. A score of 35 counts as low and as very low.
constexpr int kLowScore = 71;
constexpr int kVeryLowScore = 36;
// text gets these four visible characters while rawText gets the single byte 29, so the two
// strings differ in length once a separator is written.
const char kGroupSeparatorText[] = "{GS}";
constexpr char kGroupSeparator = 29;

// Any other row gives 0, for which PatternToChar has no branch and leaves the pattern as it was.
int CodeSetOfStart(int startRow)
{
    switch (startRow) {
    case 3:
        return kCode128SetA;
    case 4:
        return kCode128SetB;
    case 5:
        return kCode128SetC;
    default:
        return 0;
    }
}

// The line feed is only a filler. Row 74 in set A is a real line feed, so charKind, not ch, tells
// functions from characters.
void SetFunction(OnedPattern& p, int kind)
{
    p.charKind = kind;
    p.ch = '\n';
    p.rawCh = '\n';
}

void SetCharacter(OnedPattern& p, int value, bool high)
{
    p.charKind = C128_ORDINARY;
    p.ch = static_cast<char>(value + (high ? 128 : 0));
    p.rawCh = '\n';
}

}  // namespace

// One row reads differently in each set: row 65 is the control character 1 in A, 'a' in B and the
// digits 65 in C. A row outside the set's range leaves p unchanged.
void KJQCode128FragmentDecoder::PatternToChar(OnedPattern& p, int codeSet, bool high, char)
{
    const int c = p.charIdx;
    if (codeSet == kCode128SetA) {
        static const int kKinds[7] = {C128_FNC3, C128_FNC2, C128_SHIFT, C128_CODE_C, C128_CODE_B, C128_FNC4_A, C128_FNC1};
        if (c >= 0 && c < 64)
            SetCharacter(p, c + 32, high);
        else if (c >= 64 && c < 96)
            SetCharacter(p, c - 64, high);
        else if (c >= 96 && c <= 102)
            SetFunction(p, kKinds[c - 96]);
    } else if (codeSet == kCode128SetB) {
        // Rows 100 and 101 differ from set A: the set's own number stands for FNC4, and the other
        // one switches sets.
        static const int kKinds[7] = {C128_FNC3, C128_FNC2, C128_SHIFT, C128_CODE_C, C128_FNC4_B, C128_CODE_A, C128_FNC1};
        if (c >= 0 && c < 96)
            SetCharacter(p, c + 32, high);
        else if (c >= 96 && c <= 102)
            SetFunction(p, kKinds[c - 96]);
    } else if (codeSet == kCode128SetC) {
        static const int kKinds[3] = {C128_CODE_B, C128_CODE_A, C128_FNC1};
        if (c >= 0 && c < 100) {
            p.charKind = C128_ORDINARY;
            // Set C packs two digits into one row, so rawCh carries the second: row 42 gives '4'
            // and '2'.
            p.ch = static_cast<char>('0' + c / 10);
            p.rawCh = static_cast<char>('0' + c % 10);
        } else if (c >= 100 && c <= 102) {
            SetFunction(p, kKinds[c - 100]);
        }
    }
}

// Walks the units in order: start, characters, check character, stop. Set changes, SHIFT and FNC4
// act on later characters, so their state is computed after the current one is converted. When the
// result is false, text and rawText may hold a partial reading.
bool KJQCode128FragmentDecoder::TryGetDecodeResultStr(void* decoderPtr, std::string& text, std::string& rawText,
                                                      std::vector<int>* choices, std::vector<int>& widthsOut,
                                                      bool& flagOut, int& confidence, int& averageScore)
{
    text.clear();
    rawText.clear();
    widthsOut.clear();
    const std::vector<int>* list = ResultUnitIndexes(decoderPtr);
    if (list == nullptr)
        return false;
    auto* decoder = static_cast<KJQOnedDecoderBase*>(decoderPtr);
    const std::vector<int>& indexes = *list;
    const int n = static_cast<int>(indexes.size());
    const auto unitAt = [&](int k) -> OnedUnit& {
        return decoder->mUnitPool[static_cast<size_t>(indexes[static_cast<size_t>(k)])];
    };
    const OnedUnit& startUnit = unitAt(0);
    if (startUnit.status != OUS_START)
        return false;
    const OnedPattern& start = startUnit.candidates[0];
    const OnedPattern& stop = unitAt(n - 1).candidates[0];
    int minimum = std::min(start.score, stop.score);
    // The start and the n - 2 units after it have six widths each, the stop has seven.
    widthsOut.reserve(static_cast<size_t>(kCode128Elements * (n - 1) + 7));
    for (int e = 0; e < kCode128Elements; ++e)
        widthsOut.push_back(start.widths[e]);

    int codeSet = CodeSetOfStart(start.charIdx);
    int setBeforeShift = codeSet;
    bool shifted = false;  // the current character is read in the shifted set
    bool fnc4Pending = false;
    bool extended = false;  // FNC4 FNC4 latched extended ASCII
    bool high = false;
    bool gs1 = false;
    size_t cursor = 0;
    int total = 0, low = 0, veryLow = 0;
    int checksum = 0, checkValue = -1, checkScore = 0;
    for (int i = 1; i <= n - 2; ++i) {
        OnedUnit& unit = unitAt(i);
        const int slot = ChooseUsableSlot(unit, choices, cursor);
        // A next candidate that matches very poorly is no reading of the
        // character; taking it only gives the check one more chance to pass by luck.
        if (slot < 0 || (slot != BestUsableSlot(unit) && unit.candidates[slot].score < kVeryLowScore)) {
            widthsOut.clear();
            return false;
        }
        OnedPattern& p = unit.candidates[slot];
        PatternToChar(p, codeSet, high, '\0');
        minimum = std::min(minimum, p.score);
        total += p.score;
        low += p.score < kLowScore;
        veryLow += p.score < kVeryLowScore;
        widthsOut.insert(widthsOut.end(), p.widths, p.widths + kCode128Elements);
        if (i == n - 2) {
            // The check character counts towards the scores but adds no text and no weighted term.
            // The start adds its value without a weight, for example row 4 as 104.
            checkScore = p.score;
            checkValue = p.charIdx;
            checksum += kStartValueBase + start.charIdx;
            break;
        }

        const int kind = p.charKind;
        int nextSet = codeSet;
        bool nextShifted = false;
        if (kind == C128_SHIFT) {
            nextShifted = true;
            // A SHIFT right after a SHIFT must not overwrite setBeforeShift, or the way back to
            // the original set would be lost.
            if (!shifted) {
                setBeforeShift = codeSet;
                nextSet = codeSet == kCode128SetA ? kCode128SetB : kCode128SetA;
            }
        } else if (kind == C128_CODE_A || kind == C128_CODE_B || kind == C128_CODE_C) {
            nextSet = kind == C128_CODE_A ? kCode128SetA : (kind == C128_CODE_B ? kCode128SetB : kCode128SetC);
            // Position n - 3 is the last before the check character, so this marks a set change
            // that no data follows. The flag is never cleared here; the caller has to initialise
            // it.
            if (i == n - 3)
                flagOut = true;
        } else {
            if (kind == C128_FNC4_A || kind == C128_FNC4_B) {
                // A single FNC4 inverts the extended state for one character, and two in a row
                // latch the inversion. In set B, FNC4 followed by row 73 ('i', 105) gives 233.
                if (fnc4Pending) {
                    extended = !extended;
                    fnc4Pending = false;
                } else {
                    fnc4Pending = true;
                }
            }
            if (shifted)
                nextSet = setBeforeShift;
        }
        // Rows from 96 on leave a pending FNC4 waiting, so a SHIFT may stand between it and its
        // character.
        if (p.charIdx < 96)
            fnc4Pending = false;
        high = extended != fnc4Pending;

        if (kind == C128_FNC1) {
            // Only an FNC1 in first position turns separators on. It writes one itself, as does
            // each later FNC1; without it, an FNC1 adds nothing to the text.
            gs1 = gs1 || i == 1;
            if (gs1) {
                text += kGroupSeparatorText;
                rawText.push_back(kGroupSeparator);
            }
        }
        // Functions and set changes are weighted like characters. Start B followed by row 33 gives
        // 104 + 33 * 1 = 137, and 137 % 103 = 34 must be the check row.
        checksum += p.charIdx * i;
        if (kind == C128_ORDINARY) {
            text.push_back(p.ch);
            rawText.push_back(p.ch);
            if (codeSet == kCode128SetC) {
                text.push_back(p.rawCh);
                rawText.push_back(p.rawCh);
            }
        } else {
            p.charKind = C128_ORDINARY;
        }
        // The new set takes effect only now, because the test for a second digit above needs the
        // set in which p was read.
        codeSet = nextSet;
        shifted = nextShifted;
    }
    // checkValue is still -1 if there was nothing between start and stop, so this return also
    // keeps the average below from dividing by zero.
    if (checkValue < 0 || checksum % 103 != checkValue) {
        widthsOut.clear();
        return false;
    }

    // Short results lean on the check character: with fewer than 11 units, a check score of 80
    // gives a factor of 1.4.
    decoder->mScoreFactor = n < 11 ? checkScore / 100.0f * 0.5f + 1.0f : 1.0f;
    for (int e = 0; e < 7; ++e)
        widthsOut.push_back(stop.widths[e]);
    const int characters = n - 2;
    const int average = total / characters;
    averageScore = average;
    int c = minimum;
    if (n < 15) {
        // Short results with few poor characters get a bonus. A minimum of 55 becomes 75, and with
        // an average of 90 the mix is 27 + 52.5, cut to 79.
        if (veryLow < 2 && low < characters && c > 10)
            c += 20;
        c = static_cast<int>(0.3 * average + 0.7 * c);
    }
    // Confidences stay within 0..100.
    c = std::min(c, 100);
    // Low scores cost up to 40 percent in proportion to their share: 79 with 2 low characters and
    // n = 11 loses 6.32 and ends at 72.
    confidence = static_cast<int>(c - static_cast<double>(low) / (n - 1) * c * 0.4);
    return !text.empty();
}

// The check character is the unit just before the stop, and its first candidate is what counts
// here. A value of 137 needs row 34 there.
bool KJQCode128FragmentDecoder::ResultCheckSuccess(void* decoderPtr, std::string&, int value)
{
    const auto* decoder = static_cast<const KJQOnedDecoderBase*>(decoderPtr);
    if (decoder == nullptr)
        return false;
    const std::vector<int>& indexes = decoder->mDecodeResultUnitIndexes;
    if (indexes.size() < 2)
        return false;
    const int check = indexes[indexes.size() - 2];
    if (check < 0 || check >= static_cast<int>(decoder->mUnitPool.size()))
        return false;
    return value % 103 == decoder->mUnitPool[static_cast<size_t>(check)].candidates[0].charIdx;
}

}  // namespace kjq
}  // namespace veltrosan
