#include "oned/KJQCode11FragmentDecoder.h"

#include <algorithm>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/PatternFormatInfo.h"

namespace veltrosan {
namespace kjq {

const int CODE11_PATTERNS[kCode11Rows * kCode11Elements] = {
    1, 1, 1, 1, 3,  // 0
    3, 1, 1, 1, 3,  // 1
    1, 3, 1, 1, 3,  // 2
    3, 3, 1, 1, 1,  // 3
    1, 1, 3, 1, 3,  // 4
    3, 1, 3, 1, 1,  // 5
    1, 3, 3, 1, 1,  // 6
    1, 1, 1, 3, 3,  // 7
    3, 1, 1, 3, 1,  // 8
    3, 1, 1, 1, 1,  // 9
    1, 1, 3, 1, 1,  // -
};

namespace {

// The Code 11 and MSI tables carry format 4.
const PatternTable kCode11Table = {CODE11_PATTERNS, kCode11Rows, kCode11Elements, 4,
                                   nullptr,         nullptr,     nullptr,         nullptr};

constexpr int kStartRow = 10;
constexpr int kStopRow = 8;
constexpr int kCandidateFloor = 55;
// An element whose width lies more than this share of the narrow-to-wide gap
// away from both widths (the middle fifth of the gap) is unclear.
constexpr float kUnclearShare = 0.4f;

KJQCode11FragmentDecoder* MakeCode11()
{
    static KJQCode11FragmentDecoder decoder;
    RegisterFamilyFragmentDecoder(FragmentDecoderFamily::Code11, &decoder);
    return &decoder;
}

int ValueOf(char c)
{
    return c == '-' ? 10 : c - '0';
}

// Weighted sum mod 11 of text[0..count), weights 1..maxWeight from the right.
int CheckValue(const std::string& text, size_t count, int maxWeight)
{
    int sum = 0;
    int weight = 1;
    for (size_t i = count; i-- > 0;) {
        sum += weight * ValueOf(text[i]);
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum % 11;
}

// Whether the widths leave the pattern as their only reading. An element
// near the middle between the measured narrow and wide widths could be
// either; most Code 11 characters (and the stop) are one element away from
// another one, and the scores lean to the wide reading of such a width (its
// deviation counts against the larger width), so where flipping the unclear
// elements reaches another pattern the character is a toss.
bool OnlyReading(const int* widths, const int* pattern, int narrow, int wide)
{
    static const int kStop[kCode11Elements] = {1, 1, 3, 3, 1};
    const float gap = static_cast<float>(wide - narrow);
    const float narrowTop = narrow + kUnclearShare * gap;
    const float wideBottom = wide - kUnclearShare * gap;
    const auto fits = [&](const int* row) {
        for (int e = 0; e < kCode11Elements; ++e)
            if (row[e] <= 1 ? widths[e] >= wideBottom : widths[e] <= narrowTop)
                return false;
        return true;
    };
    if (!fits(pattern))
        return false;
    for (int row = 0; row <= kCode11Rows; ++row) {
        const int* other = row < kCode11Rows ? CODE11_PATTERNS + row * kCode11Elements : kStop;
        if (!std::equal(other, other + kCode11Elements, pattern) && fits(other))
            return false;
    }
    return true;
}

bool ChecksVerified(const DecodeFragmentInfo& info)
{
    const KJQ_BarcodeFormatSpecification* spec =
        info.decoder != nullptr ? info.decoder->GetBarcodeFormatSpecification() : nullptr;
    return spec != nullptr && spec->GetVerifyCheckDigit();
}

OnedPattern RowCandidate(int row, int score, const int* widths)
{
    OnedPattern p;
    p.score = p.matchScore = score;
    p.elementCount = kCode11Elements;
    p.refPattern = CODE11_PATTERNS + row * kCode11Elements;
    p.charIdx = row;
    for (int e = 0; e < kCode11Elements; ++e)
        p.widths[e] = widths[e];
    return p;
}

}  // namespace

KJQCode11FragmentDecoder* const Code11FragmentDecoder = MakeCode11();

void KJQCode11FragmentDecoder::GetPatternTab(PatternTable& out, bool, bool)
{
    out = kCode11Table;
}

void KJQCode11FragmentDecoder::SetStartOrEndPattern(DecodeFragmentInfo&, OnedPattern& p, bool isStart)
{
    p.charIdx = isStart ? kStartRow : kStopRow;
}

bool KJQCode11FragmentDecoder::DecodeFragmentInner(DecodeFragmentInfo& info, int*, int* widths, bool&, bool&,
                                                   int& charCount, OnedUnit& unit, OnedUnit&)
{
    PatternFormatInfo* f = info.formatInfo;
    if (f == nullptr)
        return false;
    std::vector<OnedPattern> candidates;
    for (int row = 0; row < kCode11Rows; ++row) {
        const int* reference = CODE11_PATTERNS + row * kCode11Elements;
        const int s = patternMatchVariance(info, widths, kCode11Elements, reference);
        if (s > kCandidateFloor)
            candidates.push_back(RowCandidate(row, s, reference));
    }
    if (candidates.empty()) {
        // Retry '0' and '-' against a wide width of three narrow ones.
        const int wide = f->wideWidth;
        f->wideWidth = 3 * f->narrowWidth;
        static const int kZero[kCode11Elements] = {1, 1, 1, 1, 3};
        static const int kDash[kCode11Elements] = {1, 1, 3, 1, 1};
        int s = patternMatchVariance(info, widths, kCode11Elements, CODE11_PATTERNS);
        if (s > 0) {
            candidates.push_back(RowCandidate(0, s, kZero));
        } else {
            s = patternMatchVariance(info, widths, kCode11Elements, CODE11_PATTERNS + 10 * kCode11Elements);
            if (s > 0)
                candidates.push_back(RowCandidate(10, s, kDash));
        }
        f->wideWidth = wide;
    }
    if (candidates.empty())
        return false;
    SortPatternsByScore(candidates);
    // Without a verified check digit nothing catches a toss, so an unclear
    // character fails here rather than giving the row a guessed one (judged
    // on the measured widths, the retry's included). A verified check digit
    // catches any one wrong character. Deblurred widths are module counts.
    if (!f->deblurred && !ChecksVerified(info) &&
        !OnlyReading(widths, candidates[0].refPattern, f->narrowWidth, f->wideWidth))
        return false;
    KeepCandidatesAboveHalf(candidates.data(), candidates.size(), unit);
    ++charCount;
    return true;
}

void KJQCode11FragmentDecoder::PatternToChar(OnedPattern& p, int, bool, char)
{
    if (p.charIdx >= 0 && p.charIdx <= 9)
        p.ch = static_cast<char>('0' + p.charIdx);
    else if (p.charIdx == 10)
        p.ch = '-';
    else
        p.ch = '\n';
}

bool KJQCode11FragmentDecoder::TryGetDecodeResultStr(void* decoderPtr, std::string& text, std::string& rawText,
                                                     std::vector<int>* choices, std::vector<int>& widthsOut, bool&,
                                                     int& confidence, int& averageScore)
{
    text.clear();
    widthsOut.clear();
    const ResultUnits units(decoderPtr);
    if (units.empty())
        return false;
    KJQOnedDecoderBase* decoder = units.decoder();
    const PathTally tally = ReadCharacterPath(units, choices, text, widthsOut);
    if (!ResultCheckSuccess(decoder, text, 0) || tally.minimum <= 14) {
        widthsOut.clear();
        return false;
    }
    rawText = text;
    CloseCharacterPath(units, tally.lastScore, widthsOut);
    const int average = tally.sum / (units.size() - 2);
    averageScore = average;
    confidence = static_cast<int>(0.3 * average + 0.7 * tally.minimum);
    return !text.empty();
}

bool KJQCode11FragmentDecoder::ResultCheckSuccess(void* decoderPtr, std::string& text, int)
{
    auto* decoder = static_cast<KJQOnedDecoderBase*>(decoderPtr);
    const KJQ_BarcodeFormatSpecification* spec = decoder != nullptr ? decoder->GetBarcodeFormatSpecification() : nullptr;
    if (spec == nullptr || !spec->GetVerifyCheckDigit())
        return true;
    return CheckDigitsHold(text);
}

bool KJQCode11FragmentDecoder::CheckDigitsHold(const std::string& text)
{
    const size_t length = text.size();
    if (length < 2)
        return false;
    for (char c : text)
        if (c != '-' && (c < '0' || c > '9'))
            return false;
    if (length < 12)
        return CheckValue(text, length - 1, 10) == ValueOf(text[length - 1]);
    return CheckValue(text, length - 2, 10) == ValueOf(text[length - 2]) &&
           CheckValue(text, length - 1, 9) == ValueOf(text[length - 1]);
}

}  // namespace kjq
}  // namespace veltrosan
