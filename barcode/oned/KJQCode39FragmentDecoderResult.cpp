// Code 39 result assembly: the plain or Full ASCII reading and Code 32.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "api/CImageParameters.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "oned/Code32Table.h"
#include "oned/FullAsciiPairs.h"
#include "oned/KJQCode39FragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

namespace {

// The formats of the run-time image parameters: the low word (its top bit
// standing for every bit above) and the high word.
std::uint64_t ImageFormats(const CImageParameters* params)
{
    if (params == nullptr)
        return 0;
    const std::uint64_t low = static_cast<std::uint64_t>(static_cast<std::int64_t>(params->getBarcodeFormat()));
    const std::uint64_t high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(params->getExtendedBarcodeFormat()));
    return low | (high << 32);
}

// The digit sum of 2d.
int DoubledDigitSum(int d)
{
    const int v = 2 * d;
    return v / 10 + v % 10;
}

// A data character among the nine widths of a guard unit: set when a row
// printed without start/stop characters lent its first or last character.
bool GuardIsDataCharacter(OnedPattern& guard)
{
    int modules[kCode39Elements];
    std::copy(guard.widths, guard.widths + kCode39Elements, modules);
    const int row = guard.elementCount == kCode39Elements
                        ? KJQIFragmentDecoder::TableRowOf(CODE39_MIDDLE_PATTERNS, kCode39Rows, kCode39Elements, modules)
                        : -1;
    if (row < 0) {
        guard.ch = '*';
        return false;
    }
    guard.charIdx = row;
    return true;
}

// Full ASCII reading of one character after pending (0 for none): a prefix
// that pairs with nothing stands for itself; a new prefix waits for the next.
void AppendFullAscii(KJQCode39FragmentDecoder& decoder, OnedPattern& p, char& pending, std::string& text,
                     std::string& rawText)
{
    decoder.PatternToChar(p, 0, true, pending != 0 ? pending : ' ');
    const bool combined = pending != 0 && p.ch != p.rawCh;
    if (pending != 0 && !combined)
        text.push_back(pending);
    pending = 0;
    rawText.push_back(p.rawCh);
    if (!combined && IsFullAsciiPrefix(p.rawCh))
        pending = p.rawCh;
    else
        text.push_back(p.ch);
}

}  // namespace

Code39Interpretation KJQCode39FragmentDecoder::Interpret(KJQOnedDecoderBase& decoder)
{
    Code39Interpretation r;
    if (!decoder.mIgnoreStartStop) {
        const std::uint64_t m = ImageFormats(decoder.mImageParameters);
        if ((m & BF_CODE_39) != 0 && (m & BF_CODE_39_EXTENDED) != 0) {
            r.automatic = r.fullAscii = true;
            decoder.mIsCode39Extended = true;
        } else if ((m & BF_CODE_39_EXTENDED) != 0) {
            r.fullAscii = true;
        } else {
            r.fullAscii = decoder.mIsCode39Extended;
            r.plain = m == BF_CODE_39;
        }
        return r;
    }
    const KJQ_BarcodeFormatSpecification* plain = decoder.GetBarcodeFormatSpecificationByFormat(BF_CODE_39);
    const KJQ_BarcodeFormatSpecification* extended =
        decoder.GetBarcodeFormatSpecificationByFormat(BF_CODE_39_EXTENDED);
    if (plain == nullptr || extended == nullptr) {
        r.fullAscii = extended != nullptr;
        if (extended == nullptr)
            decoder.mIsCode39Extended = false;
        return r;
    }
    r.plain = !plain->GetRequireStartStopChars();
    r.fullAscii = !extended->GetRequireStartStopChars();
    if (!r.fullAscii)
        decoder.mIsCode39Extended = false;
    if (r.fullAscii && r.plain) {
        r.automatic = true;
        r.plain = false;
    }
    return r;
}

bool KJQCode39FragmentDecoder::TryGetDecodeResultStr(void* decoderPtr, std::string& text, std::string& rawText,
                                                     std::vector<int>* choices, std::vector<int>& widthsOut, bool&,
                                                     int& confidence, int& averageScore)
{
    const ResultUnits units = BeginResult(decoderPtr, text, rawText, widthsOut);
    if (units.empty())
        return false;
    KJQOnedDecoderBase* decoder = units.decoder();
    const int n = units.size();

    Code39Interpretation mode = Interpret(*decoder);
    OnedUnit& first = units[0];
    OnedUnit& last = units[n - 1];
    int minimum = std::min(first.score, last.score);
    for (int e = 0; e < kCode39Elements; ++e)
        widthsOut.push_back(first.candidates[0].widths[e]);
    widthsOut.push_back(1);

    // Rows read without start/stop characters begin and end with data
    // characters: they belong to the text like the others.
    OnedPattern* leading = GuardIsDataCharacter(first.candidates[0]) ? &first.candidates[0] : nullptr;
    OnedPattern* trailing = GuardIsDataCharacter(last.candidates[0]) ? &last.candidates[0] : nullptr;
    if (trailing != nullptr)
        PatternToChar(*trailing, 0, true, ' ');
    // Visits the characters in reading order; middle units bring their score.
    const auto forEachCharacter = [&](auto&& visit) {
        size_t cursor = 0;
        if (leading != nullptr && !visit(*leading, nullptr))
            return;
        for (int k = 1; k <= n - 2; ++k) {
            OnedUnit& unit = units[k];
            if (unit.candidates[0].score == 0)
                continue;
            if (!visit(unit.candidates[ChooseCandidateSlot(unit, choices, cursor)], &unit))
                return;
        }
        if (trailing != nullptr)
            visit(*trailing, nullptr);
    };

    if (mode.automatic) {
        // Full ASCII unless a prefix pairs with nothing; then this symbol reads plainly.
        char pending = 0;
        forEachCharacter([&](OnedPattern& p, OnedUnit*) {
            PatternToChar(p, 0, true, pending != 0 ? pending : ' ');
            if (pending != 0 && p.ch == p.rawCh) {
                decoder->mIsCode39Extended = false;
                mode.plain = true;
                return false;
            }
            pending = pending == 0 && IsFullAsciiPrefix(p.rawCh) ? p.rawCh : 0;
            return true;
        });
    }

    const bool fullAscii = mode.fullAscii && !mode.plain;
    int sum = 0;
    int low = 0;
    char pending = 0;
    forEachCharacter([&](OnedPattern& p, OnedUnit* unit) {
        if (unit != nullptr) {
            minimum = std::min(minimum, p.score);
            sum += p.score;
            if (p.score < 50)
                ++low;
            for (int e = 0; e < kCode39Elements; ++e)
                widthsOut.push_back(p.widths[e]);
            widthsOut.push_back(1);
        }
        if (fullAscii) {
            AppendFullAscii(*this, p, pending, text, rawText);
        } else {
            PatternToChar(p, 0, false, ' ');
            text.push_back(p.ch);
            rawText.push_back(p.rawCh);
        }
        return true;
    });
    // A prefix closing the text pairs with nothing and stands for itself.
    if (pending != 0)
        text.push_back(pending);

    if (!ResultCheckSuccess(decoder, text, 0)) {
        widthsOut.clear();
        return false;
    }
    CheckIsCode32(rawText, text, decoder);
    for (int e = 0; e < kCode39Elements; ++e)
        widthsOut.push_back(last.candidates[0].widths[e]);
    const int average = sum / (n - 2);
    averageScore = average;
    const int c = static_cast<int>(0.7 * minimum + 0.3 * average);
    confidence = static_cast<int>(c - c * (static_cast<double>(low) / (n - 1)) * 0.5);
    return !text.empty();
}

void KJQCode39FragmentDecoder::CheckIsCode32(std::string& rawText, std::string& text, void* decoderPtr)
{
    auto* decoder = static_cast<KJQOnedDecoderBase*>(decoderPtr);
    // Nine digits always take six base-32 characters (leading zeros kept);
    // a shorter Code 39 text would pass the check digit one time in ten.
    if (decoder == nullptr || rawText.size() != 6)
        return;
    std::uint64_t enabled = 0;
    if (decoder->mImageParameters != nullptr)
        enabled = ImageFormats(decoder->mImageParameters);
    else if (decoder->mDecodeUnitSettings != nullptr)
        enabled = decoder->mDecodeUnitSettings->formats;
    if ((enabled & BF_CODE_32) == 0)
        return;
    std::uint64_t value = 0;
    for (char c : rawText) {
        const char* at = c != '\0' ? std::strchr(Code32Table, c) : nullptr;
        if (at == nullptr)
            return;
        value = value * 32 + static_cast<std::uint64_t>(at - Code32Table);
        if (value > 999999999ULL)
            return;
    }
    char digits[10];
    for (int i = 8; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    digits[9] = '\0';
    const auto d = [&](int k) { return digits[k - 1] - '0'; };
    const int check = d(1) + d(3) + d(5) + d(7) + DoubledDigitSum(d(2)) + DoubledDigitSum(d(4)) +
                      DoubledDigitSum(d(6)) + DoubledDigitSum(d(8));
    if (check % 10 != d(9))
        return;
    text = std::string("A") + digits;
    decoder->SetBarcodeFormat(BF_CODE_32);
}

}  // namespace kjq
}  // namespace veltrosan
