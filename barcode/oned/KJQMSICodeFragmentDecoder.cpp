/*
 * Turns groups of eight run widths into MSI digits and accepts the finished text only where its
 * check digits hold. For each character, DecodeFragmentInner screens the ten digit rows by their
 * narrow and wide elements, scores those left and hands at most three candidates on to the unit.
 * Once a row's units are complete, TryGetDecodeResultStr joins them into text, tests it under the
 * check digit mode of the decoder's specification and works out a confidence. One static decoder
 * object serves all calls and holds no row state of its own here: that travels in
 * DecodeFragmentInfo, whose format info has its moduleSize rewritten on the way.
 */
#include "oned/KJQMSICodeFragmentDecoder.h"

#include <algorithm>

#include "api/BarcodeModes.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KeptFragmentStep.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

// Each digit is four bits, highest first, and each bit is a pair of elements: 1, 2 for a zero and
// 2, 1 for a one. Digit 6 is 0110, hence 1 2, 2 1, 2 1, 1 2. Every row therefore adds up to twelve
// modules.
const int MSI_PATTERNS[kMsiRows * kMsiElements] = {
    1, 2, 1, 2, 1, 2, 1, 2,  // 0
    1, 2, 1, 2, 1, 2, 2, 1,  // 1
    1, 2, 1, 2, 2, 1, 1, 2,  // 2
    1, 2, 1, 2, 2, 1, 2, 1,  // 3
    1, 2, 2, 1, 1, 2, 1, 2,  // 4
    1, 2, 2, 1, 1, 2, 2, 1,  // 5
    1, 2, 2, 1, 2, 1, 1, 2,  // 6
    1, 2, 2, 1, 2, 1, 2, 1,  // 7
    2, 1, 1, 2, 1, 2, 1, 2,  // 8
    2, 1, 1, 2, 1, 2, 2, 1,  // 9
};

// The Code 11 and MSI tables carry format 4.
const PatternTable MSICodeTable = {MSI_PATTERNS, kMsiRows, kMsiElements, 4, nullptr, nullptr, nullptr, nullptr};

namespace {

// Guard row numbers, the same ones CalculateStartAndEndScore uses for BF_MSI_CODE; the two places
// must change together.
constexpr int kStartRow = 9;
constexpr int kStopRow = 7;
// Four bits of three modules each; the module estimate and the digit screen both divide by this,
// so it must equal the sum of a table row.
constexpr int kModulesPerCharacter = 12;

KJQMSICodeFragmentDecoder* MakeMsi()
{
    static KJQMSICodeFragmentDecoder decoder;
    RegisterFamilyFragmentDecoder(FragmentDecoderFamily::Msi, &decoder);
    return &decoder;
}

// Per digit, bit e set where element e of its row is two modules wide.
const unsigned* WideElementMasks()
{
    // Filled on the first call and shared afterwards. Digit 0 has its wide elements at 1, 3, 5 and
    // 7, giving 0xAA; digit 9 has them at 0, 3, 5 and 6, giving 0x69.
    static const struct Masks {
        unsigned of[kMsiRows] = {};
        Masks()
        {
            for (int digit = 0; digit < kMsiRows; ++digit)
                for (int e = 0; e < kMsiElements; ++e)
                    of[digit] |= MSI_PATTERNS[digit * kMsiElements + e] == 2 ? 1u << e : 0u;
        }
    } masks;
    return masks.of;
}

// Which digits a character's widths may match: every digit row measures
// them at one module, so each element is judged once as narrow and once as
// wide, and a digit the variance would reject on some element is not scored.
struct DigitScreen {
    bool all = true;            // nothing known: score every digit
    int module = 0;             // the module a screened digit is scored at
    unsigned rejects[2] = {};   // elements rejected as narrow, as wide
    unsigned outliers[2] = {};  // elements passing only as the one outlier
    const unsigned* wide = nullptr;

    bool May(int digit) const
    {
        if (all)
            return true;
        const unsigned w = wide[digit];
        // The digit's narrow elements: the complement of w cut to the eight element bits, so 0xAA
        // gives 0x55. Without the cut, bits past the last element would count as narrow.
        const unsigned n = ~w & ((1u << kMsiElements) - 1);
        if (((rejects[0] & n) | (rejects[1] & w)) != 0)
            return false;
        const unsigned odd = (outliers[0] & n) | (outliers[1] & w);
        // Clearing the lowest set bit leaves zero when at most one outlier is present: 0100
        // passes, while 0101 leaves 0100 and the digit is dropped.
        return (odd & (odd - 1)) == 0;
    }
};

DigitScreen ScreenDigits(const PatternFormatInfo& f, const int* widths)
{
    DigitScreen screen;
    const int m = KJQIFragmentDecoder::SharedModule(&f, widths, kMsiElements, kModulesPerCharacter);
    // Without a shared module nothing can be judged, so the screen stays open and the caller runs
    // the full variance match on every digit.
    if (m <= 0)
        return screen;
    screen.all = false;
    screen.module = m;
    screen.wide = WideElementMasks();
    // The index is tied to the width judged: slot 0 holds the verdicts at one module, slot 1 those
    // at two. May relies on this order.
    for (int k = 0; k < 2; ++k)
        KJQIFragmentDecoder::JudgeElements(f, widths, kMsiElements, k + 1, m, screen.rejects[k], screen.outliers[k]);
    return screen;
}

// What a character's widths score as: its best candidates, best first, and
// how many of them are kept (none where no digit matches).
struct CharacterReading {
    // Entries of candidates from kept onwards carry no meaning and must not be read.
    static constexpr int kKept = 3;
    int kept = 0;
    OnedPattern candidates[kKept];
};

using KeptCharacter = KeptFragmentStep<kMsiElements, CharacterReading>;

// True for an empty text as well, so a caller that means real zeros has to test for emptiness
// itself.
bool AllZero(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '0'; });
}

}  // namespace

KJQMSICodeFragmentDecoder* const MSICodeFragmentDecoder = MakeMsi();

void KJQMSICodeFragmentDecoder::GetPatternTab(PatternTable& out, bool, bool)
{
    out = MSICodeTable;
}

void KJQMSICodeFragmentDecoder::SetStartOrEndPattern(DecodeFragmentInfo&, OnedPattern& p, bool isStart)
{
    p.charIdx = isStart ? kStartRow : kStopRow;
}

bool KJQMSICodeFragmentDecoder::DecodeFragmentInner(DecodeFragmentInfo& info, int*, int* widths, bool&,
                                                    bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit&)
{
    PatternFormatInfo* f = info.formatInfo;
    if (f == nullptr || widths == nullptr)
        return false;
    // The module comes from this character's own widths, rounded down: a sum of 40 gives 3. It is
    // set outside readCharacter, so it does not depend on whether the widths are read afresh.
    // Deblurred rows keep the module they came with.
    if (!f->deblurred) {
        int sum = 0;
        for (int e = 0; e < kMsiElements; ++e)
            sum += widths[e];
        f->moduleSize = sum / kModulesPerCharacter;
        moduleEstimated = true;
    }
    const auto readCharacter = [&](CharacterReading& reading) {
        // The matching digits by score, best first (the lower digit first on
        // ties); only the best three can be kept, so only they become patterns.
        int digits[kMsiRows], scores[kMsiRows];
        int found = 0;
        const DigitScreen screen = ScreenDigits(*f, widths);
        for (int digit = 0; digit < kMsiRows; ++digit) {
            if (!screen.May(digit))
                continue;
            // A screened digit passed the variance's judgement already: only its score is left.
            const int* reference = MSI_PATTERNS + digit * kMsiElements;
            const int s = screen.all ? patternMatchVariance(info, widths, kMsiElements, reference)
                                     : ScoreFittingWidths(info, widths, kMsiElements, reference, screen.module);
            if (s <= 0)
                continue;
            int j = found++;
            // The strict comparison is what leaves the lower digit first on ties: 70 for digit 2,
            // 85 for 5 and 70 for 8 end up as 5, 2, 8.
            for (; j > 0 && scores[j - 1] < s; --j) {
                scores[j] = scores[j - 1];
                digits[j] = digits[j - 1];
            }
            scores[j] = s;
            digits[j] = digit;
        }
        reading.kept = std::min(found, CharacterReading::kKept);
        for (int k = 0; k < reading.kept; ++k) {
            const int* reference = MSI_PATTERNS + digits[k] * kMsiElements;
            OnedPattern& p = reading.candidates[k];
            // Resets the fields not set below, in case the reading already held another
            // character's candidates.
            p = OnedPattern();
            std::copy(reference, reference + kMsiElements, p.widths);
            p.elementCount = kMsiElements;
            p.refPattern = reference;
            p.score = p.matchScore = scores[k];
            p.charIdx = digits[k];
        }
    };
    // Deblurred widths may be clamped as they are scored: read each time.
    CharacterReading local;
    const CharacterReading& reading = KeptCharacter::ReadOrKept(!f->deblurred, widths, info, 0, local, readCharacter);
    // Leaves before unit and charCount are touched, so a failed character adds nothing to the
    // result, though moduleSize may have been updated.
    if (reading.kept == 0)
        return false;
    KeepCandidatesAboveHalf(reading.candidates, static_cast<size_t>(reading.kept), unit);
    ++charCount;
    return true;
}

bool KJQMSICodeFragmentDecoder::TryGetDecodeResultStr(void* decoderPtr, std::string& text, std::string& rawText,
                                                      std::vector<int>* choices, std::vector<int>& widthsOut, bool&,
                                                      int& confidence, int&)
{
    const ResultUnits units = BeginResult(decoderPtr, text, rawText, widthsOut);
    if (units.empty())
        return false;
    KJQOnedDecoderBase* decoder = units.decoder();
    const int n = units.size();
    const PathTally tally = ReadCharacterPath(units, choices, text, widthsOut);
    int score = tally.minimum;
    const bool zeros = AllZero(text);
    // The weakest character decides: it must reach 15, or 35 where the text is all zeros. On
    // refusal the return value is what counts, as text is not cleared here.
    if (!ResultCheckSuccess(decoder, text, 0) || score <= (zeros ? 34 : 14)) {
        widthsOut.clear();
        return false;
    }
    rawText = text;
    CloseCharacterPath(units, tally.lastScore, widthsOut);
    // Weak characters take off up to half the score in proportion to their number. With n = 5, two
    // weak ones and a score of 80, the loss is 2 / 4 * 80 * 0.5 = 20, leaving 60.
    score = static_cast<int>(score - static_cast<double>(tally.weak) / (n - 1) * score * 0.5);
    // An all-zero text is halved again, so 60 becomes 30.
    if (!text.empty() && zeros)
        score /= 2;
    confidence = score;
    return !text.empty();
}

bool KJQMSICodeFragmentDecoder::ResultCheckSuccess(void* decoderPtr, std::string& text, int)
{
    return CheckDigitsHold(text, CheckMode(decoderPtr));
}

int KJQMSICodeFragmentDecoder::CheckMode(const void* decoderPtr)
{
    const auto* decoder = static_cast<const KJQOnedDecoderBase*>(decoderPtr);
    const KJQ_BarcodeFormatSpecification* spec =
        decoder != nullptr ? decoder->GetBarcodeFormatSpecification() : nullptr;
    // With no decoder or no specification, one modulo 10 check digit is demanded rather than none.
    return spec != nullptr ? spec->GetMsiCodeCheckDigitCalculation() : MSICCDC_MOD_10;
}

// How many trailing digits of the text are check digits. An unknown mode gives 0 here, yet
// CheckDigitsHold refuses it.
int KJQMSICodeFragmentDecoder::CheckDigitCount(int mode)
{
    switch (mode) {
    case MSICCDC_MOD_10:
    case MSICCDC_MOD_11:
        return 1;
    case MSICCDC_MOD_1010:
    case MSICCDC_MOD_1110:
        return 2;
    default:
        return 0;
    }
}

bool KJQMSICodeFragmentDecoder::CheckDigitsHold(const std::string& text, int mode)
{
    if (mode == MSICCDC_NO_CHECK_DIGIT)
        return true;
    const size_t length = text.size();
    // Also keeps length - 2 below from wrapping around, as size_t is unsigned.
    if (length < 2)
        return false;
    const int last = text[length - 1] - '0';
    const int secondLast = text[length - 2] - '0';
    // In the two-digit modes the last digit also covers the first check digit, so data includes it
    // and head does not. For 123456741 under MSICCDC_MOD_1010, head 1234567 is checked by 4 and
    // data 12345674 by 1.
    std::string data = text.substr(0, length - 1);
    std::string head = text.substr(0, length - 2);
    switch (mode) {
    case MSICCDC_MOD_10:
        return TenCheck(data, last);
    case MSICCDC_MOD_11:
        return ElevenCheck(data, last);
    case MSICCDC_MOD_1010:
        // Two digits alone would leave head empty, and an empty head sums to 0, so without this
        // test 00 would pass.
        return length != 2 && TenCheck(head, secondLast) && TenCheck(data, last);
    case MSICCDC_MOD_1110:
        return length != 2 && ElevenCheck(head, secondLast) && TenCheck(data, last);
    default:
        return false;
    }
}

bool KJQMSICodeFragmentDecoder::TenCheck(std::string& data, int checkDigit)
{
    int sum = 0;
    // Doubling starts at the digit next to the check digit and alternates leftwards, so it doesn't
    // depend on the length. A doubled value above 9 loses 9: 7 becomes 14, then 5. For 1234567 the
    // sum is 26, which needs check digit 4.
    bool doubled = true;
    for (size_t i = data.size(); i-- > 0; doubled = !doubled) {
        const int digit = data[i] - '0';
        if (digit < 0 || digit > 9)
            return false;
        sum += doubled ? (digit >= 5 ? 2 * digit - 9 : 2 * digit) : digit;
    }
    return (sum + checkDigit) % 10 == 0;
}

bool KJQMSICodeFragmentDecoder::ElevenCheck(std::string data, int checkDigit)
{
    int sum = 0;
    int weight = 2;
    // Weights run 2 to 7 from the right and then start over at 2. For 1234567 the sum is 14 + 18 +
    // 20 + 20 + 18 + 14 + 2 = 106, and check digit 4 makes it 110.
    for (size_t i = data.size(); i-- > 0; weight = weight == 7 ? 2 : weight + 1) {
        const int digit = data[i] - '0';
        if (digit < 0 || digit > 9)
            return false;
        sum += weight * digit;
    }
    // A sum that leaves 1 would need a check value of 10, which no single digit supplies, so such
    // a text is refused.
    return (sum + checkDigit) % 11 == 0;
}

}  // namespace kjq
}  // namespace veltrosan
