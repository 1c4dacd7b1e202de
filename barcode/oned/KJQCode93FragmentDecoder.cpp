#include "oned/KJQCode93FragmentDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "falvex/BarcodeFormats.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/FullAsciiPairs.h"
#include "localization/KJQCalculatorCommon.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/PatternFormatInfo.h"
#include "oned/StrictKeyFeatures.h"

namespace veltrosan {
namespace kjq {

constexpr int CODE93_MIDDLE_PATTERNS[kCode93Rows * kCode93Elements] = {
    1, 3, 1, 1, 1, 2,  // 0
    1, 1, 1, 2, 1, 3,  // 1
    1, 1, 1, 3, 1, 2,  // 2
    1, 1, 1, 4, 1, 1,  // 3
    1, 2, 1, 1, 1, 3,  // 4
    1, 2, 1, 2, 1, 2,  // 5
    1, 2, 1, 3, 1, 1,  // 6
    1, 1, 1, 1, 1, 4,  // 7
    1, 3, 1, 2, 1, 1,  // 8
    1, 4, 1, 1, 1, 1,  // 9
    2, 1, 1, 1, 1, 3,  // A
    2, 1, 1, 2, 1, 2,  // B
    2, 1, 1, 3, 1, 1,  // C
    2, 2, 1, 1, 1, 2,  // D
    2, 2, 1, 2, 1, 1,  // E
    2, 3, 1, 1, 1, 1,  // F
    1, 1, 2, 1, 1, 3,  // G
    1, 1, 2, 2, 1, 2,  // H
    1, 1, 2, 3, 1, 1,  // I
    1, 2, 2, 1, 1, 2,  // J
    1, 3, 2, 1, 1, 1,  // K
    1, 1, 1, 1, 2, 3,  // L
    1, 1, 1, 2, 2, 2,  // M
    1, 1, 1, 3, 2, 1,  // N
    1, 2, 1, 1, 2, 2,  // O
    1, 3, 1, 1, 2, 1,  // P
    2, 1, 2, 1, 1, 2,  // Q
    2, 1, 2, 2, 1, 1,  // R
    2, 1, 1, 1, 2, 2,  // S
    2, 1, 1, 2, 2, 1,  // T
    2, 2, 1, 1, 2, 1,  // U
    2, 2, 2, 1, 1, 1,  // V
    1, 1, 2, 1, 2, 2,  // W
    1, 1, 2, 2, 2, 1,  // X
    1, 2, 2, 1, 2, 1,  // Y
    1, 2, 3, 1, 1, 1,  // Z
    1, 2, 1, 1, 3, 1,  // -
    3, 1, 1, 1, 1, 2,  // .
    3, 1, 1, 2, 1, 1,  // space
    3, 2, 1, 1, 1, 1,  // $
    1, 1, 2, 1, 3, 1,  // /
    1, 1, 3, 1, 2, 1,  // +
    2, 1, 1, 1, 3, 1,  // %
    1, 2, 1, 2, 2, 1,  // ($)
    3, 1, 2, 1, 1, 1,  // (%)
    3, 1, 1, 1, 2, 1,  // (/)
    1, 2, 2, 2, 1, 1,  // (+)
};

constexpr char kCode93Characters[kCode93Rows + 1] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd";

namespace {

constexpr int kGuardRow = 2;
constexpr int kFirstShift = 43;
constexpr int kModulesPerCharacter = 9;

constexpr int BalanceBit(float e)
{
    const float clamped = e < -3.0f ? -3.0f : (e > 1.0f ? 1.0f : e);
    return static_cast<int>((2.0f - clamped) / 2.0f);
}

// Bars minus spaces and first half minus second half, in modules.
constexpr int KeyOf(const int* w, float module)
{
    const float bars = static_cast<float>(w[0] + w[2] + w[4] - w[1] - w[3] - w[5]) / module;
    const float halves = static_cast<float>(w[0] + w[1] + w[2] - w[3] - w[4] - w[5]) / module;
    return (1 << BalanceBit(bars)) + 8 * (1 << BalanceBit(halves));
}

// Rows listed a second time, under a key their widths reach when a
// character's balance falls near a bucket edge.
constexpr int kSecondListings[][2] = {{9, 10}, {6, 36}};

struct Buckets {
    std::array<int, kCode93KeyCount> posHash{};
    std::array<int, kCode93Buckets * kCode93BucketSize> hash{};
};

constexpr bool ListedUnder(int row, int key)
{
    if (KeyOf(CODE93_MIDDLE_PATTERNS + row * kCode93Elements, 1.0f) == key)
        return true;
    for (const auto& listing : kSecondListings)
        if (listing[0] == row && listing[1] == key)
            return true;
    return false;
}

// Buckets in increasing key, rows in increasing value.
constexpr Buckets MakeBuckets()
{
    Buckets b;
    for (int& entry : b.posHash)
        entry = -1;
    int bucket = 0;
    for (int key = 0; key < kCode93KeyCount; ++key) {
        int count = 0;
        for (int row = 0; row < kCode93Rows; ++row)
            if (ListedUnder(row, key) && bucket < kCode93Buckets && count < kCode93BucketSize - 1)
                b.hash[static_cast<size_t>(bucket * kCode93BucketSize + 1 + count++)] = row;
        if (count > 0 && bucket < kCode93Buckets) {
            b.hash[static_cast<size_t>(bucket * kCode93BucketSize)] = count;
            b.posHash[static_cast<size_t>(key)] = bucket++;
        }
    }
    return b;
}

// Positions first, first + 2, first + 4 by descending width, ties in position order.
constexpr void OrderOfThree(const int* row, int first, int* o)
{
    o[0] = first, o[1] = first + 2, o[2] = first + 4;
    for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && row[o[j]] > row[o[j - 1]]; --j) {
            const int t = o[j];
            o[j] = o[j - 1];
            o[j - 1] = t;
        }
}

constexpr std::array<int, kCode93Rows * 12> MakeKeyFeatures()
{
    std::array<int, kCode93Rows * 12> features{};
    for (int r = 0; r < kCode93Rows; ++r) {
        const int* row = CODE93_MIDDLE_PATTERNS + r * kCode93Elements;
        int* out = features.data() + r * 12;
        for (int kind = 0; kind < 2; ++kind) {  // bars, then spaces
            int o[3] = {};
            OrderOfThree(row, kind, o);
            int* widest = out + 6 * kind;
            int* narrowest = widest + 3;
            const bool allEqual = row[o[0]] == row[o[2]];
            if (allEqual) {
                widest[0] = widest[1] = widest[2] = -1;
                narrowest[0] = narrowest[1] = narrowest[2] = -1;
                continue;
            }
            widest[0] = row[o[0]] == row[o[1]] ? 0 : 1;
            widest[1] = o[0];
            widest[2] = o[1];
            narrowest[0] = row[o[1]] == row[o[2]] ? 0 : 1;
            narrowest[1] = o[2];
            narrowest[2] = o[1];
        }
    }
    return features;
}

constexpr Buckets kBuckets = MakeBuckets();

}  // namespace

constexpr std::array<int, kCode93KeyCount> code93_posHash = kBuckets.posHash;
constexpr std::array<int, kCode93Buckets * kCode93BucketSize> code93_hash = kBuckets.hash;
constexpr std::array<int, kCode93Rows * 12> code93_KeyFeature = MakeKeyFeatures();

namespace {

// The rows' key features as masks (StrictKeyFeatures.h).
constexpr std::array<std::uint32_t, kCode93Rows> MakeStrictMasks()
{
    std::array<std::uint32_t, kCode93Rows> masks{};
    for (int r = 0; r < kCode93Rows; ++r)
        masks[static_cast<size_t>(r)] = StrictFeatureMask(code93_KeyFeature.data() + r * 12);
    return masks;
}

constexpr std::array<std::uint32_t, kCode93Rows> kStrictMasks = MakeStrictMasks();

// The strict filter's verdicts by bucket and by the positions of the widest
// and narrowest bar (0, 2 or 4) and space (1, 3 or 5) a character has, as
// FeaturePositions reads them: bit k - 1 is set for each row k of the
// bucket the filter keeps.
constexpr int kPositionCodes = 81;

struct KeptRows {
    std::array<std::uint16_t, kCode93Buckets * kPositionCodes> rows{};
};

constexpr KeptRows MakeKeptRows()
{
    KeptRows kept;
    for (int bucket = 0; bucket < kCode93Buckets; ++bucket) {
        const int* rows = code93_hash.data() + bucket * kCode93BucketSize;
        for (int code = 0; code < kPositionCodes; ++code) {
            const int order[6] = {2 * (code % 3), 0, 2 * (code / 3 % 3), 2 * (code / 9 % 3) + 1, 0, 2 * (code / 27) + 1};
            const std::uint32_t positions = FeaturePositions(order);
            std::uint16_t bits = 0;
            for (int k = 1; k <= rows[0]; ++k)
                if ((kStrictMasks[static_cast<size_t>(rows[k])] & positions) == positions)
                    bits = static_cast<std::uint16_t>(bits | 1u << (k - 1));
            kept.rows[static_cast<size_t>(bucket * kPositionCodes + code)] = bits;
        }
    }
    return kept;
}

constexpr KeptRows kKeptRows = MakeKeptRows();

// The rows of a bucket the strict filter keeps for a character's order, or
// all of them (-1) when the order is not that of three bars and three spaces.
int KeptRowsOf(int bucket, const int* order)
{
    const int a = order[0], b = order[2], c = order[3], d = order[5];
    const bool bars = (a == 0 || a == 2 || a == 4) && (b == 0 || b == 2 || b == 4);
    const bool spaces = (c == 1 || c == 3 || c == 5) && (d == 1 || d == 3 || d == 5);
    if (!bars || !spaces)
        return -1;
    return kKeptRows.rows[static_cast<size_t>(bucket * kPositionCodes + a / 2 + 3 * (b / 2) + 9 * (c / 2) + 27 * (d / 2))];
}

constexpr int kMaxModules = 4;

// Whether the variance score of a character's rows first judges every
// element against its tolerance at the format's own module and fails the
// row on any element beyond it: a row can then be judged by module masks.
bool JudgedAtOwnModule(const PatternFormatInfo& f, int count)
{
    return f.format == BF_CODE_93 && f.fixedWidthMode != 1 && !f.estimateModule && !f.deblurred && !f.exactOnce &&
           !f.allowOneOutlier && f.moduleSize > 0 && f.moduleSize <= (1 << 26) && count >= kCode93Elements &&
           count <= kCode93Elements + 1;
}

// An element's tolerance and expected width by its modules, 1 to
// kMaxModules, at one module m.
struct ModuleLimits {
    explicit ModuleLimits(int m)
    {
        for (int r = 1; r <= kMaxModules; ++r) {
            int unused = 0;
            KJQCalculatorCommon::CalcOneSegmentVarCoefficient(r, m, tolerance[r], unused);
            expected[r] = r * m;
        }
    }
    // Whether every element of a row lies within its tolerance: a row that
    // does not scores 0. All elements are judged, without a branch on each
    // that the characters' random widths would mispredict.
    bool Fit(const int* widths, const int* reference) const
    {
        bool fit = true;
        for (int e = 0; e < kCode93Elements; ++e) {
            const int r = reference[e];
            fit &= std::abs(widths[e] - expected[r]) <= tolerance[r];
        }
        return fit;
    }
    int tolerance[kMaxModules + 1] = {};
    int expected[kMaxModules + 1] = {};
};

const PatternTable kCode93Table = {CODE93_MIDDLE_PATTERNS, kCode93Rows,           kCode93Elements,
                                   4,                      code93_KeyFeature.data(), code93_posHash.data(),
                                   code93_hash.data(),     nullptr};

KJQCode93FragmentDecoder* MakeCode93()
{
    static KJQCode93FragmentDecoder decoder;
    RegisterFamilyFragmentDecoder(FragmentDecoderFamily::Code93, &decoder);
    return &decoder;
}

struct CharacterValues {
    std::array<signed char, 128> values{};
};

constexpr CharacterValues MakeCharacterValues()
{
    CharacterValues v;
    for (auto& value : v.values)
        value = -1;
    for (int i = 0; i < kCode93Rows; ++i)
        v.values[static_cast<size_t>(kCode93Characters[i])] = static_cast<signed char>(i);
    return v;
}

constexpr CharacterValues kCharacterValues = MakeCharacterValues();

// The value 0..46 of a character of kCode93Characters, -1 for any other.
int ValueOf(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 128 ? kCharacterValues.values[u] : -1;
}

// The Full ASCII prefix a shift character stands for.
char PrefixOfShift(char shift)
{
    switch (shift) {
    case 'a':
        return '$';
    case 'b':
        return '%';
    case 'c':
        return '/';
    case 'd':
        return '+';
    default:
        return '\0';
    }
}

}  // namespace

KJQCode93FragmentDecoder* const Code93FragmentDecoder = MakeCode93();

int KJQCode93FragmentDecoder::BalanceKey(const int* widths, int module)
{
    return module > 0 ? KeyOf(widths, static_cast<float>(module)) : -1;
}

void KJQCode93FragmentDecoder::GetPatternTab(PatternTable& out, bool, bool)
{
    out = kCode93Table;
}

void KJQCode93FragmentDecoder::SetStartOrEndPattern(DecodeFragmentInfo&, OnedPattern& p, bool)
{
    p.charIdx = kGuardRow;
}

bool KJQCode93FragmentDecoder::DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool&,
                                                   bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit&)
{
    PatternFormatInfo* f = info.formatInfo;
    if (f == nullptr)
        return false;
    int order[kCode93Elements];
    SortedBarAndSpaceIdx(widths, 3, 3, order);
    if (f->moduleSize <= 0) {
        moduleEstimated = true;
        int sum = 0;
        for (int e = 0; e < kCode93Elements; ++e)
            sum += widths[e];
        f->moduleSize = sum / kModulesPerCharacter;
    }
    const int key = BalanceKey(widths, f->moduleSize);
    if (!PatternTableMatch(info, barWidths, widths, kCode93Elements, unit, order, key))
        return false;
    ++charCount;
    return true;
}

bool KJQCode93FragmentDecoder::TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                                               std::vector<OnedPattern>& scratch, OnedPattern&, int* widths,
                                               int* barWidths, int count, int* order, int key, bool* fullSearch)
{
    if (fullSearch == nullptr || info.formatInfo == nullptr || key < 0 || key >= kCode93KeyCount)
        return false;
    const int bucket = code93_posHash[static_cast<size_t>(key)];
    if (bucket < 0) {
        *fullSearch = true;
        return true;
    }
    if (*fullSearch)
        return true;
    *fullSearch = true;
    const bool tolerant = info.formatInfo->moduleSize < 3;
    const std::uint32_t positions = FeaturePositions(order);
    // Rows failing on an element are passed over without their scoring.
    const bool judged = JudgedAtOwnModule(*info.formatInfo, count);
    const ModuleLimits limits(judged ? info.formatInfo->moduleSize : 1);
    const int* rows = code93_hash.data() + bucket * kCode93BucketSize;
    const int kept = tolerant ? -1 : KeptRowsOf(bucket, order);
    // The bucket's rows by bit k - 1, those the filter keeps when known.
    for (unsigned left = kept >= 0 ? static_cast<unsigned>(kept) : (1u << rows[0]) - 1; left != 0; left &= left - 1) {
        const int row = rows[1 + __builtin_ctz(left)];
        const int* reference = CODE93_MIDDLE_PATTERNS + row * kCode93Elements;
        const bool filtered = kept < 0 && (tolerant ? FilterPattern(code93_KeyFeature.data() + row * 12, order,
                                                                    reference, true)
                                                    : (kStrictMasks[static_cast<size_t>(row)] & positions) != positions);
        if (filtered || (judged && !limits.Fit(widths, reference)))
            continue;
        const bool matched =
            judged ? AppendFittingRowMatch(info, widths, reference, kCode93Elements, row, info.formatInfo->moduleSize,
                                           candidates)
                   : AppendTableRowMatch(info, widths, barWidths, count, reference, kCode93Elements, row, scratch,
                                         candidates);
        if (matched)
            *fullSearch = false;
    }
    return true;
}

void KJQCode93FragmentDecoder::PatternToChar(OnedPattern& p, int, bool, char prev)
{
    p.ch = p.charIdx >= 0 && p.charIdx < kCode93Rows ? kCode93Characters[p.charIdx] : '\n';
    p.rawCh = p.ch;
    const int value = FullAsciiPairValue(PrefixOfShift(prev), p.ch);
    if (value >= 0)
        p.ch = static_cast<char>(value);
}

bool KJQCode93FragmentDecoder::TryGetDecodeResultStr(void* decoderPtr, std::string& text, std::string& rawText,
                                                     std::vector<int>* choices, std::vector<int>& widthsOut, bool&,
                                                     int& confidence, int& averageScore)
{
    const ResultUnits units = BeginResult(decoderPtr, text, rawText, widthsOut);
    if (units.empty())
        return false;
    KJQOnedDecoderBase* decoder = units.decoder();
    const int n = units.size();
    // Six widths a unit and the stop's seventh, in one allocation.
    widthsOut.reserve(static_cast<size_t>(kCode93Elements * n + 1));

    OnedUnit& start = units[0];
    OnedUnit& stop = units[n - 1];
    int minimum = std::min(start.score, stop.score);
    decoder->mScoreFactor = 2.0f;
    for (int e = 0; e < kCode93Elements; ++e)
        widthsOut.push_back(start.candidates[0].widths[e]);
    start.candidates[0].ch = stop.candidates[0].ch = '*';

    // The slot each data character took; rows rarely hold more than 64 units.
    int inlineSlots[64];
    std::vector<int> heapSlots;
    int* slots = inlineSlots;
    if (n > 64) {
        heapSlots.resize(static_cast<size_t>(n));
        slots = heapSlots.data();
    }
    std::fill(slots, slots + n, -1);
    size_t cursor = 0;
    int sum = 0;
    int low = 0;
    int check = -1;
    for (int i = 1; i <= n - 2; ++i) {
        OnedUnit& unit = units[i];
        if (unit.candidates[0].score <= 0)
            continue;
        const int slot = ChooseCandidateSlot(unit, choices, cursor);
        OnedPattern& p = unit.candidates[slot];
        minimum = std::min(minimum, p.score);
        sum += p.score;
        if (p.score <= 49)
            ++low;
        widthsOut.insert(widthsOut.end(), p.widths, p.widths + kCode93Elements);
        PatternToChar(p, 0, false, '\0');
        if (i < n - 3)
            slots[i] = slot;
        if (i == n - 2) {
            check = p.charIdx;
            break;
        }
        text.push_back(p.ch);
    }
    if (!ResultCheckSuccess(decoder, text, check)) {
        widthsOut.clear();
        return false;
    }
    const OnedPattern& stopPattern = stop.candidates[0];
    for (int e = 0; e < kCode93Elements + 1; ++e)
        widthsOut.push_back(stopPattern.widths[e]);

    // The data without C and K, each shift resolved with the character after it.
    text.clear();
    for (int i = 1; i <= n - 4; ++i) {
        const int slot = slots[i];
        if (slot < 0)
            continue;
        OnedPattern& p = units[i].candidates[slot];
        PatternToChar(p, 0, false, '\0');
        int next = i + 1;
        while (next <= n - 4 && slots[next] < 0)
            ++next;
        if (p.charIdx >= kFirstShift && next <= n - 4) {
            OnedPattern& q = units[next].candidates[slots[next]];
            PatternToChar(q, 0, false, p.ch);
            text.push_back(q.ch);
            i = next;
            continue;
        }
        text.push_back(p.ch);
    }
    rawText = text;
    const int average = sum / (n - 2);
    averageScore = average;
    const int c = static_cast<int>(0.4 * minimum + 0.3 * average + 0.3 * ((start.score + stop.score) >> 1));
    confidence = static_cast<int>(c - (static_cast<double>(low) / (n - 1)) * c * 0.5);
    return !text.empty();
}

bool KJQCode93FragmentDecoder::ResultCheckSuccess(void* decoder, std::string& text, int value)
{
    // The list is 0, the data, C, K, 0: C stands at the text's length, K after it.
    const int c = static_cast<int>(text.size());
    return CODE93CheckSum(decoder, text, c, value, 20) && CODE93CheckSum(decoder, text, c + 1, value, 15);
}

bool KJQCode93FragmentDecoder::CODE93CheckSum(void*, const std::string& text, int index, int value, int maxWeight)
{
    const int size = static_cast<int>(text.size()) + 3;
    if (index < 1 || index >= size - 1 || maxWeight <= 0 || value < 0 || value >= kCode93Rows)
        return false;
    const auto at = [&](int k) { return k <= static_cast<int>(text.size()) ? ValueOf(text[static_cast<size_t>(k - 1)]) : value; };
    int sum = 0;
    int weight = 1;
    for (int k = index - 1; k >= 1; --k) {
        const int v = at(k);
        if (v < 0)
            return false;
        sum += weight * v;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    const int expected = at(index);
    return expected >= 0 && sum % 47 == expected;
}

int KJQCode93FragmentDecoder::GetPatternMatchedCharIdx(const int* modules, int)
{
    return TableRowOf(CODE93_MIDDLE_PATTERNS, kCode93Rows, kCode93Elements, modules);
}

}  // namespace kjq
}  // namespace veltrosan
