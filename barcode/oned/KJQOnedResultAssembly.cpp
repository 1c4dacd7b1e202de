// Turning the result list into text: characters from patterns and the
// search over ambiguous units.
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "falvex/VTDataPriorIterater.h"
#include "oned/ChoiceScores.h"
#include "oned/FragmentCandidateSlots.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQMSICodeFragmentDecoder.h"
#include "oned/KJQOnedDecoderBase.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kEanUpcMask = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;  // 0x1E0
constexpr std::uint64_t kExpandedMask = BF_GS1_DATABAR_EXPANDED | BF_GS1_DATABAR_EXPANDED_STACKED;
constexpr int kMaxCombinations = 16;
// Candidates whose scores together fall short of the best by no more than
// this are as likely a reading as it.
constexpr int kEvenRivalMargin = 6;

// The ambiguous units of a result being assembled: made for every result,
// kept per thread instead.
struct AmbiguityLists {
    std::vector<AmbiguousIndexValuesInfo> infos;
};
// The search over the ambiguous units' choices: the ordinal of each result
// unit's record, the first combination's words, the choices and widths of
// the reading tried and of the rival readings looked for beside it, and the
// rivals' candidate scores.
struct ChoiceSearchLists {
    std::vector<int> ordinals;
    std::vector<int> firstWords;
    std::vector<int> tryChoices, tryWidths;
    std::vector<int> rivalChoices, rivalWidths;
    ChoiceScores rivalScores;
};

// The ambiguous units' combinations in priority order. The first takes each
// unit's first candidate and most searches end at it: the walk past it is
// set up when a step is first asked for, from the records as they were.
class CombinationWalk {
public:
    CombinationWalk(int levels, std::vector<AmbiguousIndexValuesInfo>& infos, std::vector<int>& firstWords)
        : mLevels(levels), mInfos(infos), mFirstWords(firstWords)
    {
        // The words the walk lays down before it orders the records.
        mFirstWords.clear();
        for (const AmbiguousIndexValuesInfo& info : infos)
            mFirstWords.push_back(info.values.empty() ? 0 : info.values[0]);
    }

    const std::vector<int>& Words() const { return mWalk ? mWalk->curWords : mFirstWords; }

    bool Next()
    {
        if (!mWalk)
            mWalk.emplace(mLevels, &mInfos);
        return mWalk->UpdateCurAmbiguousWordsArray();
    }

private:
    int mLevels;
    std::vector<AmbiguousIndexValuesInfo>& mInfos;
    std::vector<int>& mFirstWords;
    std::optional<VTDataPriorIterater> mWalk;
};

// A single check digit catches any one wrong digit, so one doubtful unit
// can be settled by it; two or more wrong digits pass it by luck one time in
// ten. MSI's two-width digits are read wrongly as easily as rightly on a poor
// row, so with fewer than two check digits it allows one doubtful unit.
std::size_t AmbiguousUnitLimit(const KJQOnedDecoderBase& decoder, std::uint64_t format)
{
    if (format != BF_MSI_CODE)
        return std::numeric_limits<std::size_t>::max();
    const int mode = KJQMSICodeFragmentDecoder::CheckMode(&decoder);
    return KJQMSICodeFragmentDecoder::CheckDigitCount(mode) == 1 ? 1 : std::numeric_limits<std::size_t>::max();
}

// Each further reading of a Code 128 row gives its mod-103 check another
// chance, about one in a hundred, to pass a wrong text by luck, and so does
// each further reading of a DataBar Expanded symbol its mod-211 check. With
// several doubtful units the readings multiply: there only the best reading
// counts.
std::size_t AlternativeUnitLimit(std::uint64_t format)
{
    const bool weakCheck =
        format == BF_CODE_128 || format == BF_GS1_DATABAR_EXPANDED || format == BF_GS1_DATABAR_EXPANDED_STACKED;
    return weakCheck ? 1 : std::numeric_limits<std::size_t>::max();
}

// How many doubtful units one reading may take a next candidate for. Code
// 93's two check characters pass a wrong text about once in 2200 readings,
// but a row with more than three doubtful characters is poor throughout, and
// readings there that take several next candidates were such luck: correct
// ones took one (a row of characters scoring 10 to 55 read three wrong).
std::size_t ChangedUnitLimit(std::uint64_t format, std::size_t doubtful)
{
    return format == BF_CODE_93 && doubtful > 3 ? 1 : std::numeric_limits<std::size_t>::max();
}

bool IsEanUpc(std::uint64_t format)
{
    return format != 0 && (format & ~kEanUpcMask) == 0;
}

bool IsGuard(const OnedUnit& unit)
{
    return unit.status == OUS_START || unit.status == OUS_STOP;
}

bool HasCharacter(const OnedUnit& unit, char c)
{
    int slots[OnedUnit::kCandidateSlots];
    const int n = UsableCandidateSlots(unit, slots);
    for (int k = 0; k < n; ++k)
        if (unit.candidates[slots[k]].ch == c)
            return true;
    return false;
}

int Blend(int deblurScore, int score)
{
    return static_cast<int>(0.5 * deblurScore + 0.5 * score);
}

}  // namespace

void KJQOnedDecoderBase::ParseDecodeUnitsToChar(int codeSet, bool flag)
{
    if (mFragmentDecoder == nullptr || (mBarcodeFormat & (BF_CODE_39 | BF_CODE_128 | BF_CODE_93)) != 0)
        return;
    if ((mBarcodeFormat & kAddOnFormats) && !mDecodeResultUnitIndexes.empty())
        mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes.back())].status = OUS_FURTHER_CHARACTER;
    const bool codabar = mBarcodeFormat == BF_CODABAR;
    for (int index : mDecodeResultUnitIndexes) {
        OnedUnit& unit = mUnitPool[static_cast<size_t>(index)];
        if (!codabar && (unit.status == OUS_START || unit.status == OUS_MIDDLE))
            continue;
        if (!codabar && unit.status == OUS_STOP)
            break;
        for (int set = 0; set < OnedUnit::kCandidateSlots; set += 3)
            for (int s = set; s < set + 3; ++s)
                if (unit.candidates[s].score > 0)
                    mFragmentDecoder->PatternToChar(unit.candidates[s], codeSet, flag, '\0');
    }
}

bool KJQOnedDecoderBase::GetFinalResult(std::string& text, std::string& secondText, std::vector<int>& widths,
                                        const std::vector<DeblurResultBar>& deblurBars, bool flag, int& score,
                                        bool& isComposite, bool checkWithBars,
                                        const std::vector<SegmentInfo>* barSegments)
{
    if (mFragmentDecoder == nullptr || !mFragmentDecoder->JudgeDecodeResultsLength(this))
        return false;
    int maxCandidates = 0;
    PerThreadLoan<AmbiguityLists> loan;
    std::vector<AmbiguousIndexValuesInfo>& infos = loan.value.infos;
    GetAmbiguousIndexValuesInfo(maxCandidates, infos);
    return TryAmbiguousIndexDecode(infos, text, secondText, widths, deblurBars, flag, maxCandidates, score,
                                   isComposite, checkWithBars, barSegments);
}

void KJQOnedDecoderBase::GetAmbiguousIndexValuesInfo(int& maxCandidates, std::vector<AmbiguousIndexValuesInfo>& infos)
{
    maxCandidates = 0;
    mAmbiguousUnitPositions.clear();
    // The records a list held before are written over, their candidate
    // lists keeping their storage; those left over are dropped at the end.
    std::size_t used = 0;
    // At most one record per result unit: sized once, not grown unit by unit.
    infos.reserve(mDecodeResultUnitIndexes.size());
    mAmbiguousUnitPositions.reserve(mDecodeResultUnitIndexes.size());
    const int threshold = (mBarcodeFormat & (BF_CODE_128 | BF_CODE_93)) ? 72 : 60;
    const bool eanUpc = IsEanUpc(mBarcodeFormat);
    for (size_t k = 0; k < mDecodeResultUnitIndexes.size(); ++k) {
        OnedUnit& unit = mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes[k])];
        if (IsGuard(unit))
            continue;
        const OnedPattern& first = unit.candidates[0];
        if ((mBarcodeFormat & kExpandedMask) && first.elementCount == 5)
            continue;
        int slots[OnedUnit::kCandidateSlots];
        const int n = UsableCandidateSlots(unit, slots);
        maxCandidates = std::max(maxCandidates, n);
        if (n < 2)
            continue;
        bool raised = false;
        if (eanUpc) {
            const char c = first.ch;
            const bool pair17 = HasCharacter(unit, '1') && HasCharacter(unit, '7');
            const bool pair28 = HasCharacter(unit, '2') && HasCharacter(unit, '8');
            raised = (pair17 || pair28) && (c == '1' || c == '7' || c == '2' || c == '8');
        }
        if (raised || first.score < threshold) {
            if (used == infos.size())
                infos.emplace_back();
            AmbiguousIndexValuesInfo& info = infos[used];
            info.values.resize(static_cast<size_t>(n));
            for (int c = 0; c < n; ++c)
                info.values[static_cast<size_t>(c)] = c;
            info.confidence = std::max(100 - first.score, 1) + (raised ? 100 : 0);
            info.position = static_cast<int>(used);
            ++used;
            mAmbiguousUnitPositions.push_back(static_cast<int>(k));
            continue;
        }
        // A sure unit keeps its best candidate only.
        for (int s = 1; s < 3; ++s) {
            unit.candidates[s] = OnedPattern();
            unit.candidates[s].value = 0;
            unit.candidates[s].charKind = 0;
        }
    }
    infos.erase(infos.begin() + static_cast<std::ptrdiff_t>(used), infos.end());
}

bool KJQOnedDecoderBase::TryAmbiguousIndexDecode(std::vector<AmbiguousIndexValuesInfo>& infos, std::string& text,
                                                 std::string& secondText, std::vector<int>& widths,
                                                 const std::vector<DeblurResultBar>& deblurBars, bool,
                                                 int maxCandidates, int& score, bool& isComposite,
                                                 bool checkWithBars, const std::vector<SegmentInfo>* barSegments)
{
    const bool eanUpc = IsEanUpc(mBarcodeFormat);
    int deblurScore = 0;
    if (infos.empty()) {
        const bool ok = mFragmentDecoder->TryGetDecodeResultStr(this, text, secondText, nullptr, widths, isComposite,
                                                                score, deblurScore);
        if ((eanUpc || checkWithBars) && !deblurBars.empty())
            score = Blend(deblurScore, score);
        return ok;
    }

    if (infos.size() > AmbiguousUnitLimit(*this, mBarcodeFormat))
        return false;

    // The iterator's words are indexed by the records' ordinals.
    PerThreadLoan<ChoiceSearchLists> searchLoan;
    ChoiceSearchLists& lists = searchLoan.value;
    std::vector<int>& ordinalOf = lists.ordinals;
    ordinalOf.assign(mDecodeResultUnitIndexes.size(), -1);
    for (size_t r = 0; r < mAmbiguousUnitPositions.size(); ++r) {
        const size_t k = static_cast<size_t>(mAmbiguousUnitPositions[r]);
        if (k < ordinalOf.size())
            ordinalOf[k] = static_cast<int>(r);
    }
    CombinationWalk iterator(maxCandidates, infos, lists.firstWords);
    if (eanUpc && !deblurBars.empty())
        checkWithBars = true;
    const std::uint64_t formatBefore = mBarcodeFormat;

    // Each unit with a choice takes one entry, in list order. Written into
    // a list the search keeps, not a new one per combination.
    const auto choicesFor = [&](const std::vector<int>& words, std::vector<int>& choices) -> std::vector<int>& {
        choices.clear();
        for (size_t k = 0; k < mDecodeResultUnitIndexes.size(); ++k) {
            const OnedUnit& unit = mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes[k])];
            int slots[OnedUnit::kCandidateSlots];
            if (IsGuard(unit) || UsableCandidateSlots(unit, slots) < 2)
                continue;
            const int ordinal = ordinalOf[k];
            choices.push_back(ordinal >= 0 && ordinal < static_cast<int>(words.size())
                                  ? words[static_cast<size_t>(ordinal)]
                                  : 0);
        }
        return choices;
    };

    const auto scoreOf = [&](const std::vector<int>& choices) {
        int sum = 0;
        size_t cursor = 0;
        for (int index : mDecodeResultUnitIndexes) {
            const OnedUnit& unit = mUnitPool[static_cast<size_t>(index)];
            if (IsGuard(unit))
                continue;
            const int slot = ChooseUsableSlot(unit, &choices, cursor);
            sum += slot >= 0 ? unit.candidates[slot].score : 0;
        }
        return sum;
    };
    // Whether the reading by these choices keeps to the measured bars.
    const auto fitsBars = [&](const std::vector<int>& choices) {
        if (barSegments == nullptr)
            return true;
        int mismatches = 0, confusions = 0;
        size_t element = 0;
        size_t cursor = 0;
        const size_t units = mDecodeResultUnitIndexes.size();
        for (size_t k = 0; k < units; ++k) {
            const OnedUnit& unit = mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes[k])];
            int slot = 0;
            int slots[OnedUnit::kCandidateSlots];
            const int usable = UsableCandidateSlots(unit, slots);
            if (!IsGuard(unit) && usable > 1 && cursor < choices.size()) {
                const int c = choices[cursor++];
                slot = c >= 0 && c < usable ? slots[c] : slots[0];
            }
            const OnedPattern& p = unit.candidates[slot];
            const size_t first = element;
            element += static_cast<size_t>(std::max(0, p.elementCount));
            if (k == 0 || k + 1 == units)
                continue;
            bool mismatch = false, confused = false;
            for (int e = 0; e < p.elementCount && e < OnedPattern::kMaxElements; ++e) {
                const size_t at = first + static_cast<size_t>(e);
                if (at >= barSegments->size())
                    break;
                const int measured = (*barSegments)[at].normalizedLength;
                const int expected = p.widths[e] * 10;
                if (measured == expected)
                    continue;
                mismatch = true;
                const bool swapped = (p.widths[e] == 1 && measured == 20) || (p.widths[e] == 2 && measured == 10);
                const bool nextMatches = e + 1 >= p.elementCount || at + 1 >= barSegments->size() ||
                                         (*barSegments)[at + 1].normalizedLength == p.widths[e + 1] * 10;
                if (swapped && nextMatches)
                    confused = true;
            }
            mismatches += mismatch ? 1 : 0;
            confusions += confused ? 1 : 0;
        }
        int allowedConfusions = 2;
        if (mBarcodeFormat == BF_EAN_8)
            allowedConfusions = 2;
        else if (mBarcodeFormat == BF_CODE_128 && units < 5)
            allowedConfusions = 1;
        int allowedMismatches = allowedConfusions;
        if (mBarcodeFormat == BF_EAN_13 || mBarcodeFormat == BF_UPC_A || mBarcodeFormat == BF_UPC_E)
            allowedMismatches = 3;
        else if (mBarcodeFormat == BF_EAN_8)
            allowedMismatches = 2;
        return confusions <= allowedConfusions && mismatches <= allowedMismatches;
    };
    // One check digit settles one doubtful digit only: with two, another
    // pair of candidates passes it just as well, and taking the first of two
    // even readings gives a wrong text half the time. Ends the search.
    const auto evenRival = [&](int tried, const std::string& found) {
        // Lists kept over the combinations, emptied before each reading.
        std::vector<int>& choices = lists.rivalChoices;
        std::vector<int>& w = lists.rivalWidths;
        // Read again after every reading, which may change the units.
        ChoiceScores& scores = lists.rivalScores;
        scores.Read(mUnitPool, mDecodeResultUnitIndexes, ordinalOf);
        // Most readings lead every later combination by more than the
        // margin: none of them is read, nor need they be walked.
        if (scores.FirstChoicesLeadBy(iterator.Words(), infos, kEvenRivalMargin))
            return false;
        const int foundScore = scores.Of(iterator.Words());
        std::string t, t2;
        const std::uint64_t format = mBarcodeFormat;
        const float factor = mScoreFactor;
        bool rival = false;
        for (int combination = tried; combination < kMaxCombinations && !rival; ++combination) {
            if (!iterator.Next())
                break;
            if (scores.Of(iterator.Words()) < foundScore - kEvenRivalMargin)
                continue;
            choicesFor(iterator.Words(), choices);
            t.clear();
            t2.clear();
            w.clear();
            bool composite = false;
            int s = 0, d = 0;
            rival = mFragmentDecoder->TryGetDecodeResultStr(this, t, t2, &choices, w, composite, s, d) &&
                    t != found && (!checkWithBars || fitsBars(choices));
            SetBarcodeFormat(format);
            mScoreFactor = factor;
            scores.Read(mUnitPool, mDecodeResultUnitIndexes, ordinalOf);
        }
        return rival;
    };

    bool kept = false;
    int bestValue = -1;
    // The texts read with the bars and their candidates' scores.
    std::vector<std::pair<std::string, int>> readings;
    size_t bestReading = 0;
    std::string bestText, bestSecond;
    std::vector<int> bestWidths;
    bool bestComposite = false;
    std::vector<int>& tryChoices = lists.tryChoices;
    std::vector<int>& tryWidths = lists.tryWidths;
    const int combinations = infos.size() > AlternativeUnitLimit(mBarcodeFormat) ? 1 : kMaxCombinations;
    const std::size_t changedLimit = ChangedUnitLimit(mBarcodeFormat, infos.size());
    for (int combination = 0; combination < combinations; ++combination) {
        const auto changed = static_cast<std::size_t>(
            std::count_if(iterator.Words().begin(), iterator.Words().end(), [](int word) { return word != 0; }));
        if (changed > changedLimit) {
            if (!iterator.Next())
                break;
            continue;
        }
        std::vector<int>& choices = choicesFor(iterator.Words(), tryChoices);
        std::string t, t2;
        std::vector<int>& w = tryWidths;
        w.clear();
        bool composite = false;
        int s = score;
        int d = 0;
        const bool built = mFragmentDecoder->TryGetDecodeResultStr(this, t, t2, &choices, w, composite, s, d);
        if (!checkWithBars) {
            if (built) {
                if (eanUpc && evenRival(combination + 1, t)) {
                    SetBarcodeFormat(formatBefore);
                    return false;
                }
                text = t;
                secondText = t2;
                widths = w;
                isComposite = composite;
                score = s;
                return true;
            }
            SetBarcodeFormat(formatBefore);
        } else if (built) {
            if (!fitsBars(choices)) {
                if (!iterator.Next())
                    break;
                continue;
            }
            const bool fullLength = (mBarcodeFormat == BF_EAN_13 || mBarcodeFormat == BF_UPC_A) && w.size() == 59;
            if (w.size() != deblurBars.size() && !fullLength)
                break;
            const int value = std::max(0, Blend(d, s));
            readings.emplace_back(t, scoreOf(choices));
            if (value > bestValue) {
                bestValue = value;
                bestReading = readings.size() - 1;
                bestText = t;
                bestSecond = t2;
                bestWidths = w;
                bestComposite = composite;
                kept = true;
            }
            if (value > 60) {
                if (eanUpc && evenRival(combination + 1, t))
                    return false;
                break;
            }
        }
        if (!iterator.Next())
            break;
    }
    if (!kept)
        return false;
    if (eanUpc)
        for (const auto& reading : readings)
            if (reading.first != bestText && reading.second >= readings[bestReading].second - kEvenRivalMargin)
                return false;
    text = bestText;
    secondText = bestSecond;
    widths = bestWidths;
    isComposite = bestComposite;
    score = bestValue;
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
