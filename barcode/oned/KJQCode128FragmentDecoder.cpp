/*
 * Finds the start and stop guards of a Code 128 symbol and matches each group of six widths
 * between them against the pattern rows. A start match keeps its row number, which later fixes the
 * code set. For a character, DecodeFragmentInner derives a key from the widths and the module
 * size, and TableMatchInner uses it to pick a few rows that it filters and scores. The module size
 * sits in the shared format info, so an estimate made for one character also serves the ones after
 * it. A separate step adds near-fitting rows to a candidate list and rescores the whole list.
 */
#include "oned/KJQCode128FragmentDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "falvex/BarcodeFormats.h"
#include "oned/EdgeRowScores.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/OnedStartStopPatterns.h"
#include "oned/PatternFormatInfo.h"
#include "oned/RegeneratedCandidates.h"
#include "oned/SharedGuardRows.h"
#include "oned/StrictKeyFeatures.h"

namespace veltrosan {
namespace kjq {

namespace {

// The stop and Start A both have row number 3, so the number alone does not tell them apart;
// isStart does.
constexpr int kStopRow = 3;
constexpr int kFirstStartRow = 3;  // Start A, B, C are rows 3..5

// The decoder is a function-local static, so the registered pointer and the exported one name the
// same object. Registration happens as a side effect of initialising Code128FragmentDecoder.
KJQCode128FragmentDecoder* MakeCode128()
{
    static KJQCode128FragmentDecoder decoder;
    RegisterFamilyFragmentDecoder(FragmentDecoderFamily::Code128, &decoder);
    return &decoder;
}

// Rows lie end to end in one flat array: with six elements a row, row 2 starts at index 12. The
// caller must keep row below patternCount.
const int* RowOf(const PatternTable& table, int row)
{
    return table.patterns + row * table.elementCount;
}

// Sets each guard match's module from its own widths.
void SetGuardModules(std::vector<OnedPattern>& found, size_t from, const int* widths, int modules)
{
    // Starting at from leaves matches of earlier searches untouched. The division drops the
    // remainder: a stop of 13 modules whose widths add up to 400 gets module 30.
    for (size_t k = from; k < found.size(); ++k) {
        int sum = 0;
        for (int e = 0; e < found[k].elementCount; ++e)
            sum += widths[found[k].startIdx + e];
        found[k].moduleSize = sum / modules;
    }
}

bool IsCandidate(const std::vector<OnedPattern>& candidates, int row)
{
    for (const OnedPattern& c : candidates)
        if (c.charIdx == row)
            return true;
    return false;
}

}  // namespace

KJQCode128FragmentDecoder* const Code128FragmentDecoder = MakeCode128();

void KJQCode128FragmentDecoder::GetPatternTab(PatternTable& out, bool, bool)
{
    out = Code128Table;
}

void KJQCode128FragmentDecoder::SetStartOrEndPattern(DecodeFragmentInfo&, OnedPattern& p, bool isStart)
{
    // A start tries Start A, B and C itself.
    if (!isStart)
        p.charIdx = kStopRow;
}

bool KJQCode128FragmentDecoder::FindStartOrEndInner(DecodeFragmentInfo& info, int* widths, int* barWidths, int count,
                                                    OnedPattern& pattern, std::vector<OnedPattern>& found,
                                                    int direction, bool isStart, int* sizes, int* startRows)
{
    // found may already hold matches from earlier calls. base marks where this call's own begin,
    // so that only these are sorted and given a module.
    const size_t base = found.size();
    // The search runs forward from the first width or backward from the last. Moving by two
    // elements keeps the guard on the same colour, since bars and spaces alternate.
    const int origin = direction > 0 ? 0 : count - 1;
    const int step = 2 * (direction > 0 ? 1 : -1);
    const bool deblurred = info.formatInfo != nullptr && info.formatInfo->deblurred;
    if (!isStart) {
        // The stop slides as a guard row of its own, scored by edges.
        const bool slid = deblurred ? KJQIFragmentDecoder::FindStartOrEndInner(info, widths, barWidths, count, pattern,
                                                                              found, direction, isStart, sizes,
                                                                              startRows)
                                    : ResolveGuardPattern(info, pattern, isStart, sizes) &&
                                          SlideGuardRowsByEdges(*this, info, widths, count, origin, step, &pattern, 1,
                                                                found);
        if (!slid)
            return false;
        // A stop is 13 modules wide (2+3+3+1+1+1+2), two more than a start or a data character.
        SetGuardModules(found, base, widths, 13);
        return true;
    }
    const auto slide = [&](OnedPattern& guard) {
        if (deblurred)
            DeblurPatternMatch(info, widths, barWidths, count, origin, &guard, found, step, true);
        else
            StartEndPatternMatch(info, widths, count, origin, &guard, found, step);
    };
    if (info.useCustomPatterns && info.customStart.size() > 0) {
        if (info.customStart.size() > OnedPattern::kMaxElements)
            return false;
        OnedPattern guard = pattern;
        // The guard borrows the storage of info.customStart, so that vector must not change while
        // the guard slides.
        guard.refPattern = &info.customStart[0];
        guard.elementCount = info.customStart.size();
        guard.charIdx = info.customStartChar;
        slide(guard);
    } else {
        OnedPattern guards[3];
        for (int k = 0; k < 3; ++k) {
            const int row = kFirstStartRow + k;
            // Each guard starts from what the caller set in pattern and then gets its own row. The
            // charIdx of 3, 4 or 5 stays with the match and later selects code set A, B or C.
            guards[k] = pattern;
            guards[k].refPattern = START_PATTERNS[row];
            guards[k].elementCount = allStartPatternSize[row];
            guards[k].charIdx = row;
        }
        if (deblurred) {
            for (OnedPattern& guard : guards)
                slide(guard);
        } else {
            SlideGuardRowsByEdges(*this, info, widths, count, origin, step, guards, 3, found);
        }
    }
    // Matches of all three start rows share one list, so sorting lets the best start lead this
    // call's part of it, whichever row it came from.
    SortPatternsByScore(found, base);
    if (found.size() == base)
        return false;
    SetGuardModules(found, base, widths, kCode128Modules);
    return true;
}

bool KJQCode128FragmentDecoder::DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool&,
                                                    bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit&)
{
    PatternFormatInfo* f = info.formatInfo;
    if (f == nullptr || widths == nullptr)
        return false;
    int order[kCode128Elements];
    SortedBarAndSpaceIdx(widths, 3, 3, order);
    // The estimate is stored in the format info, not just used here. With eleven modules to a
    // character, widths adding up to 335 give 30; a sum below 11 gives 0 and the read fails below.
    if (f->moduleSize <= 0) {
        moduleEstimated = true;
        int sum = 0;
        for (int e = 0; e < kCode128Elements; ++e)
            sum += widths[e];
        f->moduleSize = sum / kCode128Modules;
    }
    // An unknown module gives no key.
    if (f->moduleSize <= 0)
        return false;
    const int key = Code128Key(widths, static_cast<float>(f->moduleSize));
    if (!PatternTableMatch(info, barWidths, widths, kCode128Elements, unit, order, key))
        return false;
    for (int s = 0; s < 3; ++s)
        if (unit.candidates[s].score > 0)
            unit.candidates[s].moduleSize = f->moduleSize;
    ++charCount;
    return true;
}

// fullSearch works both ways: true on entry skips the key bucket, and true on return says that no
// candidate was found. The return value only tells whether the tables, arguments and key could be
// used, so true with an empty list is a normal outcome.
bool KJQCode128FragmentDecoder::TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                                                std::vector<OnedPattern>& scratch, OnedPattern&, int* widths,
                                                int* barWidths, int count, int* order, int key, bool* fullSearch)
{
    const PatternTable* table = info.table;
    PatternFormatInfo* f = info.formatInfo;
    if (table == nullptr || table->posHash == nullptr || table->hash == nullptr || table->hexHash == nullptr ||
        table->keyFeature == nullptr || fullSearch == nullptr || order == nullptr || count < kCode128Elements)
        return false;
    const int index = Code128CompressedIndex(key);
    if (index >= kCode128PosHashSize)
        return false;
    const bool deblurred = f != nullptr && f->deblurred;
    // posHash turns the compressed key into a bucket number; a negative one means there is no
    // bucket to look in.
    const int bucket = table->posHash[index];
    if (bucket < 0) {
        *fullSearch = true;
    } else if (!*fullSearch) {
        *fullSearch = true;
        // Below three pixels a module, only decisive features filter.
        const int pixel = f != nullptr && f->pixelScale > 0 ? f->pixelScale : 10;
        // At the default scale of 10, a module of 29 is tolerant and one of 30 is not.
        const bool tolerant = f != nullptr && f->moduleSize < 3 * pixel;
        // The table's own features may filter by their masks.
        const bool byMasks = !tolerant && table->keyFeature == code128_KeyFeature;
        const std::uint32_t positions = FeaturePositions(order);
        // A bucket is a pair of parallel arrays: rows[0] holds the number of entries, and from
        // slot 1 on rows[e] is a pattern row and keys[e] its full key. Different keys can share a
        // bucket, hence the comparison with the full key.
        const int* rows = table->hash + bucket * kCode128BucketInts;
        const int* keys = table->hexHash + bucket * kCode128BucketInts;
        // The entries of the full key first, without a branch on each: the
        // keys of a bucket match at random, and buckets differ in length, so
        // every slot of the bucket is compared and the length masks them.
        const int entries = std::min(std::max(rows[0], 0), kCode128BucketInts - 1);
        std::uint32_t matching = 0;
        for (int e = 1; e < kCode128BucketInts; ++e)
            matching |= static_cast<std::uint32_t>(keys[e] == key) << e;
        // Keeps bits 1 to entries: three entries give 16 - 2 = 14, binary 1110, and no entries
        // give 0. A chance match beyond the last entry is dropped this way.
        matching &= (2u << entries) - 2u;
        // Each pass takes the lowest set bit as the slot and then clears it, so rows are tried in
        // bucket order. The loop condition also keeps 0 away from __builtin_ctz, whose result
        // would be undefined.
        for (; matching != 0; matching &= matching - 1) {
            const int e = __builtin_ctz(matching);
            const int r = rows[e];
            // By masks, a row survives only if it allows every position found in the widths; one
            // missing bit filters it out. The masks belong to code128_KeyFeature, so a table with
            // other features goes through FilterPattern.
            const bool filtered =
                byMasks ? (code128_StrictFeatureMask[r] & positions) != positions
                        : FilterPattern(table->keyFeature + r * kCode128KeyFeatureInts, order, RowOf(*table, r), tolerant);
            if (filtered)
                continue;
            if (AppendTableRowMatch(info, widths, barWidths, count, RowOf(*table, r), table->elementCount, r,
                                    scratch, candidates))
                *fullSearch = false;
        }
    }

    // One or two candidates whose edges stray by half a module: rows that
    // score nearly as well by edges join them.
    if (f != nullptr && !f->estimateModule && (candidates.size() == 1 || candidates.size() == 2)) {
        // The best is read in place: most characters keep to its edges and
        // add no row, and the list is sorted once more by the caller.
        const size_t top = candidates.size() == 2 && ComparePatternsScore(candidates[1], candidates[0]) ? 1 : 0;
        const float m = static_cast<float>(f->moduleSize);
        int* edgeWidths = deblurred && barWidths != nullptr ? barWidths : widths;
        for (int i = 0; i < 4; ++i) {
            const std::int8_t* modules = candidates[top].widths;
            // With a module of 30 and neighbours of 2 and 1 modules, 90 is expected: 105 still
            // passes and 106 strays. One straying pair is enough to rescore the rows, and the loop
            // then ends.
            const float expected = static_cast<float>(modules[i] + modules[i + 1]) * m;
            if (std::fabs(static_cast<float>(widths[i] + widths[i + 1]) - expected) <= 0.5f * m)
                continue;
            SortPatternsByScore(candidates);
            // A copy, because push_back below may move the vector's storage and leave a reference
            // dangling.
            const OnedPattern best = candidates.front();
            // Every row at the same module: the widths are judged once for
            // all, and a row that scores 0 joins only if 0 would do.
            const EdgeRowScores byEdges(*f, *table, edgeWidths, kCode128Elements);
            // True only when the best score is negative. Otherwise a row that MayScore rules out
            // can be skipped without scoring it.
            const bool zeroJoins = 0 > 0.8f * best.score;
            for (int j = 0; j < table->patternCount; ++j) {
                if ((!zeroJoins && !byEdges.MayScore(j)) || IsCandidate(candidates, j))
                    continue;
                const int* reference = RowOf(*table, j);
                // A row must beat 80 percent of the best score: against a best of 80, 65 goes on
                // and 64 does not.
                const int o = std::min(byEdges.Score(j), 100);
                if (!(o > 0.8f * best.score))
                    continue;
                // Edges alone do not admit a row; its element widths must also give a positive
                // match.
                if (patternMatchVariance(info, widths, kCode128Elements, reference) <= 0)
                    continue;
                OnedPattern added = TableRowPattern(*table, j);
                added.score = added.matchScore = o;
                // The added row is another reading of the same elements, so it takes over the best
                // row's position.
                added.startIdx = best.startIdx;
                added.endIdx = best.endIdx;
                candidates.push_back(added);
            }
            break;
        }
    }
    if (!candidates.empty())
        *fullSearch = false;
    return true;
}

// Adds the rows that nearly fit and only then rescores, so added rows go through the same
// penalties as those already in the list.
void KJQCode128FragmentDecoder::updateAllCandidatePatterns(std::vector<OnedPattern>& candidates,
                                                           DecodeFragmentInfo& info, const std::vector<DeblurResultBar>&,
                                                           int* widths, int, int defaultScore, int* existing,
                                                           float* pairWidths, bool)
{
    const PatternFormatInfo* f = info.formatInfo;
    if (f == nullptr || widths == nullptr)
        return;
    const int m = f->moduleSize;
    const bool hadCandidate = !candidates.empty();
    // Copied before the loop, since adding candidates may move the list's storage while this one
    // is still needed for each new row.
    const OnedPattern first = hadCandidate ? candidates.front() : OnedPattern();
    const int fallbackScore = defaultScore != 0 ? defaultScore : 50;
    for (int i = 0; i < kCode128Rows && m > 0; ++i) {
        if (existing != nullptr && (existing[0] == i || existing[1] == i || existing[2] == i))
            continue;
        const int* row = CODE128_MIDDLE_PATTERNS + i * kCode128Elements;
        int sum = 0;
        int previous = 0;
        bool fits = true;
        for (int j = 0; j < kCode128Elements && fits; ++j) {
            int d = widths[j] - m * row[j];
            if (std::abs(d) >= 2 * m) {
                fits = false;
                break;
            }
            // The deviation is kept as measured, before it may be zeroed, for comparison with the
            // next element. With a module of 10 and elements of 2 and 1 modules, widths 26 and 4
            // deviate by 6 and -6: the pair costs 6 instead of 12 and stays within the limit of
            // one module.
            const int raw = d;
            // An edge shifted between two elements moves no module.
            if (j > 0 && previous != 0 && d == -previous) {
                // Between elements of 3 and 1 modules such a shift rules the row out.
                if (std::abs(row[j] - row[j - 1]) == 2)
                    fits = false;
                d = 0;
            }
            previous = raw;
            sum += std::abs(d);
            if (sum > m)
                fits = false;
        }
        if (!fits)
            continue;
        candidates.push_back(RegeneratedCandidate(Code128Table, i, hadCandidate ? &first : nullptr, fallbackScore));
    }

    // Widths here are tenths of a module.
    for (OnedPattern& c : candidates) {
        const int s = c.score;
        const int penalised = HasMisreadPair(c, widths, kCode128Elements) ? s - 2 : s;
        int adjusted = penalised;
        if (pairWidths != nullptr) {
            float d = 0.0f;
            for (int j = 0; j + 1 < kCode128Elements; ++j)
                d += std::fabs(static_cast<float>(c.widths[j] + c.widths[j + 1]) - pairWidths[j]);
            // If the five pair sums are off by 1.5 modules in total, a score of 80 becomes 60
            // here, and averaging with an unpenalised 80 gives 70. Beyond 6 modules this share is
            // 0, which halves the score.
            const int byPairs = d > 6.0f ? 0 : static_cast<int>((1.0f - d / 6.0f) * s);
            adjusted = static_cast<int>(byPairs * 0.5f + penalised * 0.5f);
        }
        c.score = c.matchScore = adjusted;
    }
}

// Compares whole module counts without tolerance, so measured widths have to be converted to
// modules first. Elements after the sixth are ignored.
int KJQCode128FragmentDecoder::GetPatternMatchedCharIdx(const int* modules, int count)
{
    if (modules == nullptr || count < kCode128Elements)
        return -1;
    for (int r = 0; r < kCode128Rows; ++r)
        if (std::equal(modules, modules + kCode128Elements, CODE128_MIDDLE_PATTERNS + r * kCode128Elements))
            return r;
    return -1;
}

}  // namespace kjq
}  // namespace veltrosan
