#include "oned/KJQEanUpcFragmentDecoder.h"

#include <algorithm>

#include "falvex/BarcodeFormats.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KeptFragmentStep.h"
#include "oned/OnedStartStopPatterns.h"
#include "oned/PatternFormatInfo.h"
#include "oned/RegeneratedCandidates.h"
#include "oned/SharedGuardRows.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kAddOnStartRow = 12;

KJQEanUpcFragmentDecoder* MakeEanUpc()
{
    static KJQEanUpcFragmentDecoder decoder;
    RegisterFamilyFragmentDecoder(FragmentDecoderFamily::EanUpc, &decoder);
    return &decoder;
}

KJQEanUpcAddOnFragmentDecoder* MakeEanUpcAddOn()
{
    static KJQEanUpcAddOnFragmentDecoder decoder;
    RegisterFamilyFragmentDecoder(FragmentDecoderFamily::EanUpcAddOn, &decoder);
    return &decoder;
}

std::uint64_t DecoderFormat(const DecodeFragmentInfo& info)
{
    return info.decoder != nullptr ? info.decoder->mBarcodeFormat : 0;
}

// Below this many modules a space is an add-on separator, not a quiet zone.
constexpr float kSeparatorBound = 2.5f;

// The summed widths of a match's elements.
float CharacterWidth(const int* widths, const OnedPattern& p)
{
    int sum = 0;
    for (int k = p.startIdx; k <= p.endIdx; ++k)
        sum += widths[k];
    return static_cast<float>(sum);
}

// The table's rows of key (their count first), or null where it has none.
const int* KeyRows(const PatternTable* table, int key)
{
    if (table == nullptr || table->posHash == nullptr || table->hash == nullptr || key < 0 || key >= kUpcEanKeyCount)
        return nullptr;
    const int bucket = table->posHash[key];
    return bucket < 0 ? nullptr : table->hash + bucket * kUpcEanBucketInts;
}

// The digit table's rows by module counts, for the table match's full scan.
const TableRowsByModules* DigitRowsByModules(const PatternTable& table)
{
    static const TableRowsByModules left(UPCEANLeftTable);
    static const TableRowsByModules right(UPCEANRightTable);
    if (table.patterns == UPCEANLeftTable.patterns)
        return &left;
    return table.patterns == UPCEANRightTable.patterns ? &right : nullptr;
}

// Slots 0..2 of a table match, each row once (the better score kept).
void Collect(const OnedUnit& trial, std::vector<OnedPattern>& collected)
{
    for (int s = 0; s < 3; ++s) {
        const OnedPattern& p = trial.candidates[s];
        if (p.score <= 0)
            continue;
        auto same = std::find_if(collected.begin(), collected.end(),
                                 [&p](const OnedPattern& c) { return c.charIdx == p.charIdx; });
        if (same == collected.end())
            collected.push_back(p);
        else if (same->score < p.score)
            *same = p;
    }
}

// A digit's best candidates, best first, and whether it was read.
struct DigitReading {
    static constexpr int kKept = 3;
    bool read = false;
    int kept = 0;
    OnedPattern candidates[kKept];
};

// What a digit is read with besides its widths and record: the decoder
// reading it, its table (rows and keys in constant storage) and whether the
// zone's modules are large (no borderline element splits the search then).
struct DigitTable {
    const void* fragment = nullptr;
    PatternTable table;
    bool largeModules = false;

    bool operator==(const DigitTable& o) const
    {
        const PatternTable& a = table;
        const PatternTable& b = o.table;
        return fragment == o.fragment && largeModules == o.largeModules && a.patterns == b.patterns &&
               a.patternCount == b.patternCount && a.elementCount == b.elementCount &&
               a.tableFormat == b.tableFormat && a.keyFeature == b.keyFeature && a.posHash == b.posHash &&
               a.hash == b.hash && a.hexHash == b.hexHash;
    }
};

using KeptDigit = KeptFragmentStep<kUpcEanElements, DigitReading, DigitTable>;

}  // namespace

KJQEanUpcFragmentDecoder* const EanUpcFragmentDecoder = MakeEanUpc();
KJQEanUpcAddOnFragmentDecoder* const EanUpcAddOnFragmentDecoder = MakeEanUpcAddOn();

void KJQEanUpcFragmentDecoder::GetPatternTab(PatternTable& out, bool second, bool)
{
    out = second ? UPCEANRightTable : UPCEANLeftTable;
}

void KJQEanUpcFragmentDecoder::SetStartOrEndPattern(DecodeFragmentInfo& info, OnedPattern& p, bool)
{
    p.charIdx = (DecoderFormat(info) & BF_UPC_E) != 0 ? 1 : 0;
}

bool KJQEanUpcFragmentDecoder::DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths,
                                                   bool& parityFlag, bool& moduleEstimated, int& charCount,
                                                   OnedUnit& unit, OnedUnit&)
{
    PatternFormatInfo* f = info.formatInfo;
    if (f == nullptr || info.table == nullptr || widths == nullptr)
        return false;
    const float averModule = info.averModuleKnown    ? info.averModule
                             : info.decoder != nullptr ? info.decoder->GetAverModuleSize(-1, -1)
                                                       : 0.0f;
    if (info.table->patternCount == kUpcEanLeftRows) {
        f->leftTable = true;
        parityFlag = true;
    }
    const int sum = widths[0] + widths[1] + widths[2] + widths[3];
    if (!f->deblurred || f->moduleSize < 1) {
        const int previous = f->moduleSize;
        f->moduleSize = sum / kUpcEanModules;
        moduleEstimated = true;
        if (previous > 0 && f->moduleSize > 2.5f * previous) {
            f->moduleSize = previous;
            return false;
        }
    }
    const int module = f->moduleSize;
    if (module <= 0)
        return false;

    // One-module elements set the key; of the others, the one closest to a
    // module (within 3.8 .. 3.9 modules of the rest) is borderline and splits
    // the search, on small modules of widths not deblurred.
    const bool largeModules = averModule > 3.0f;
    const auto match = [&](OnedUnit& into) {
        int key = 0;
        int borderline = -1;
        int bound = static_cast<int>(3.8f * module);
        for (int i = 3; i >= 0; --i) {
            const int s = sum - 2 * widths[i];
            if (s > 3.9f * module) {
                key |= 1 << i;
            } else if (s > bound) {
                borderline = i;
                bound = s;
            }
        }
        const int split = borderline < 0 || largeModules || f->deblurred ? -1 : borderline;
        return MatchDigit(info, barWidths, widths, key, split, into);
    };
    // Deblurred widths score by the bars' widths: read each time. Only a
    // table of four-element rows scores the widths in place, which gives
    // every match a score.
    KeptDigit* kept = barWidths == nullptr && !f->deblurred && info.table->elementCount == kUpcEanElements
                          ? KeptDigit::For(info)
                          : nullptr;
    if (kept == nullptr) {
        if (!match(unit))
            return false;
        ++charCount;
        return true;
    }
    // The key and the borderline element follow from the widths and the
    // module, both kept with the step.
    DigitReading& reading = kept->reading;
    if (!kept->Holds(widths, info, DigitTable{this, *info.table, largeModules})) {
        OnedUnit read;
        reading.read = match(read);
        // The slots a match fills come first.
        reading.kept = 0;
        while (reading.read && reading.kept < DigitReading::kKept && read.candidates[reading.kept].score > 0) {
            reading.candidates[reading.kept] = read.candidates[reading.kept];
            ++reading.kept;
        }
    }
    if (!reading.read)
        return false;
    for (int s = 0; s < reading.kept; ++s)
        unit.candidates[s] = reading.candidates[s];
    unit.status = OUS_CHARACTER;
    unit.score = reading.candidates[0].score;
    ++charCount;
    return true;
}

bool KJQEanUpcFragmentDecoder::MatchDigit(DecodeFragmentInfo& info, int* barWidths, int* widths, int key,
                                          int borderline, OnedUnit& unit)
{
    // A key's rows scored in place, as most digits' are, or else the table
    // match rank the slots of into. The table match finds nothing for a key
    // without rows, and where the rows were scored in place and none matched
    // it would only score them again before its full scan (three rows at
    // most are scored in place).
    const bool inPlace = widths != nullptr && !(info.formatInfo != nullptr && info.formatInfo->deblurred);
    const auto matchKey = [&](int k, OnedUnit& into) {
        const int* rows = KeyRows(info.table, k);
        if (rows == nullptr)
            return false;
        return MatchRowsInPlace(info, widths, kUpcEanElements, rows + 1, rows[0], into) ||
               PatternTableMatch(info, barWidths, widths, kUpcEanElements, into, nullptr, k,
                                 inPlace && rows[0] <= 3, DigitRowsByModules(*info.table));
    };
    if (borderline < 0)
        return matchKey(key, unit);
    thread_local std::vector<OnedPattern> collected;
    collected.clear();
    for (int k : {key, key | (1 << borderline)}) {
        OnedUnit trial;
        if (matchKey(k, trial))
            Collect(trial, collected);
    }
    if (collected.empty())
        return false;
    SortPatternsByScore(collected);
    for (size_t s = 0; s < 3 && s < collected.size(); ++s)
        unit.candidates[s] = collected[s];
    unit.status = OUS_CHARACTER;
    unit.score = collected.front().score;
    return true;
}

bool KJQEanUpcFragmentDecoder::TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                                               std::vector<OnedPattern>& scratch, OnedPattern&, int* widths,
                                               int* barWidths, int count, int*, int key, bool* fullSearch)
{
    const PatternTable* table = info.table;
    const int* rows = KeyRows(table, key);
    if (rows == nullptr)
        return false;
    for (int e = 1; e <= rows[0]; ++e)
        AppendTableRowMatch(info, widths, barWidths, count, table->patterns + rows[e] * table->elementCount,
                            table->elementCount, rows[e], scratch, candidates);
    if (candidates.empty() && fullSearch != nullptr)
        *fullSearch = true;
    return true;
}

void KJQEanUpcFragmentDecoder::updateAllCandidatePatterns(std::vector<OnedPattern>& candidates,
                                                          DecodeFragmentInfo& info, const std::vector<DeblurResultBar>&,
                                                          int* widths, int, int defaultScore, int* existing, float*,
                                                          bool)
{
    const PatternTable* table = info.table;
    if (table == nullptr || table->patterns == nullptr || widths == nullptr)
        return;
    const bool hadCandidate = !candidates.empty();
    const OnedPattern first = hadCandidate ? candidates.front() : OnedPattern();
    // Widths here are tenths of a module.
    for (int i = 0; i < table->patternCount; ++i) {
        if (existing != nullptr && (existing[0] == i || existing[1] == i || existing[2] == i))
            continue;
        const int* row = table->patterns + i * kUpcEanElements;
        int sum = 0;
        int previous = 0;
        for (int j = 0; j < kUpcEanElements && sum < 11; ++j) {
            int d = widths[j] - 10 * row[j];
            // An edge shifted between two elements moves no module.
            if (j > 0 && d == -previous)
                d = 0;
            previous = d;
            sum += std::abs(d);
        }
        if (sum >= 11)
            continue;
        candidates.push_back(RegeneratedCandidate(*table, i, hadCandidate ? &first : nullptr, defaultScore));
    }
    for (OnedPattern& c : candidates)
        if (HasMisreadPair(c, widths, kUpcEanElements)) {
            c.score -= 2;
            c.matchScore -= 2;
        }
}

bool KJQEanUpcFragmentDecoder::JudgeDecodeResultsLength(void* decoderPtr)
{
    if (!KJQIFragmentDecoder::JudgeDecodeResultsLength(decoderPtr))
        return false;
    const auto* decoder = static_cast<const KJQOnedDecoderBase*>(decoderPtr);
    const std::vector<int>& indexes = decoder->mDecodeResultUnitIndexes;
    const size_t n = indexes.size();
    const auto status = [&](size_t k) {
        const int index = k < n ? indexes[k] : -1;
        return index >= 0 && index < static_cast<int>(decoder->mUnitPool.size())
                   ? decoder->mUnitPool[static_cast<size_t>(index)].status
                   : OUS_UNDECODED;
    };
    // With several formats allowed (0xE0) the row needs the layout of one of them.
    const std::uint64_t format = decoder->mBarcodeFormat;
    bool constrained = false;
    bool fits = false;
    if (format & (BF_EAN_13 | BF_UPC_A)) {
        constrained = true;
        fits = fits || (n == 15 && status(7) == OUS_MIDDLE);
    }
    if (format & BF_EAN_8) {
        constrained = true;
        fits = fits || (n == 11 && status(5) == OUS_MIDDLE);
    }
    if (format & BF_UPC_E) {
        constrained = true;
        fits = fits || n == 8;
    }
    return !constrained || fits;
}

int KJQEanUpcFragmentDecoder::GetPatternMatchedCharIdx(const int* modules)
{
    if (modules == nullptr)
        return -1;
    for (int r = 0; r < kUpcEanLeftRows; ++r)
        if (std::equal(modules, modules + kUpcEanElements, UPCEAN_L_G_PATTERNS + r * kUpcEanElements))
            return r;
    return -1;
}

void KJQEanUpcAddOnFragmentDecoder::GetPatternTab(PatternTable& out, bool, bool)
{
    out = UPCEANLeftTable;
}

void KJQEanUpcAddOnFragmentDecoder::SetStartOrEndPattern(DecodeFragmentInfo&, OnedPattern& p, bool isStart)
{
    p.charIdx = isStart ? kAddOnStartRow : 0;
}

bool KJQEanUpcAddOnFragmentDecoder::FindStartOrEndInner(DecodeFragmentInfo& info, int* widths, int*, int count,
                                                        OnedPattern& pattern, std::vector<OnedPattern>& found,
                                                        int direction, bool isStart, int*, int*)
{
    const int origin = direction > 0 ? 0 : count - 1;
    const int step = 2 * (direction > 0 ? 1 : -1);
    const size_t base = found.size();
    if (isStart) {
        OnedPattern guard = pattern;
        guard.refPattern = START_PATTERNS[kAddOnStartRow];
        guard.elementCount = allStartPatternSize[kAddOnStartRow];
        guard.charIdx = kAddOnStartRow;
        // The guard opens the row past the gap, so matches farther in rank
        // lower: blurred, the first digit's bars can fit 1 1 2 better.
        StartEndPatternMatch(info, widths, count, origin, &guard, found, step);
    } else {
        SlideTableRowsAtOwnModule(*this, info, widths, count, origin, step, *DigitRowsByModules(UPCEANLeftTable),
                                  found);
        // Only the quiet zone follows an add-on's last digit. A narrow space
        // after a match is a separator: the match lies on a character that is
        // not the last one, or over the separator and half of the last digit.
        found.erase(std::remove_if(found.begin() + static_cast<long>(base), found.end(),
                                   [widths, count](const OnedPattern& p) {
                                       return p.endIdx + 1 < count &&
                                              kUpcEanModules * widths[p.endIdx + 1] <
                                                  kSeparatorBound * CharacterWidth(widths, p);
                                   }),
                    found.end());
    }
    return found.size() > base;
}

bool KJQEanUpcAddOnFragmentDecoder::JudgeDecodeResultsLength(void* decoderPtr)
{
    const auto* decoder = static_cast<const KJQOnedDecoderBase*>(decoderPtr);
    if (decoder == nullptr)
        return false;
    const size_t n = decoder->mDecodeResultUnitIndexes.size();
    return n == 3 || n == 6;
}

}  // namespace kjq
}  // namespace veltrosan
