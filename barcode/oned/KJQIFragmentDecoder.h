#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"
#include "oned/DecodeFragmentInfo.h"
#include "oned/OnedPattern.h"
#include "oned/OnedUnit.h"
#include "oned/PatternTable.h"
#include "ostrune/VTObjectBase.h"

namespace veltrosan {
namespace kjq {

// Scratch lists of the character matches (PatternTableMatch): reused from
// one character to the next, a warm match allocates nothing.
struct FragmentMatchLists {
    std::vector<OnedPattern> candidates;
    std::vector<OnedPattern> scratch;
    // The pattern argument of TableMatchInner: no decoder reads or writes
    // it, so one record serves every character.
    OnedPattern pattern;
    // The second unit of DecodeFragment's one-character steps: never kept,
    // and no decoder of one-character steps writes it, so one blank record
    // serves every call.
    OnedUnit spare;
};
// The calling thread's lists.
FragmentMatchLists& ThreadFragmentMatchLists();

// Work lists of the start and stop search, and the calling thread's.
struct StartStopLists;
StartStopLists& ThreadStartStopLists();

class ContinousOnedUnit;
struct TwoWidthLimits;
struct TableRowsByModules;
class KJQOnedDecoderBase;
struct oneDIntermediateResultInfo;

// The character decoder of one symbology family: a stateless process-wide
// singleton that turns stretches of a row's segments into units of the
// calling decoder's pool. The virtual operations keep their slot order.
class KJQIFragmentDecoder : public VTObjectBase {
public:
    using Segments = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

    ~KJQIFragmentDecoder() override = default;

    virtual bool FindStartOrEnd(DecodeFragmentInfo& info, int first, int last, std::vector<int>& unitsOut,
                                std::vector<int>& extra, bool isStart, bool reversed);
    // FindStartOrEnd's guard search without the pool records: its matches,
    // turned into runs, go to matches, for a caller that makes a record
    // (AddGuardUnit) only for the one it takes. In the no-start/stop mode the
    // fragment's decoded units still go to unitsOut.
    bool FindStartOrEndMatches(DecodeFragmentInfo& info, int first, int last, std::vector<int>& unitsOut,
                               bool isStart, bool reversed, std::vector<OnedPattern>& matches);
    // A pool record of the decoder for a start or stop match; its index.
    static int AddGuardUnit(KJQOnedDecoderBase& decoder, const OnedPattern& match, bool isStart);
    virtual bool FindAllstartOrEnd(const Segments& runs, void* decoder, int first, int last,
                                   std::vector<int>& unitsOut, bool isStart);
    // FindAllstartOrEnd's search without the pool records: its matches, each
    // what a record's first candidate would hold, appended to matches for a
    // caller that makes records (AddGuardUnit) only for those it takes.
    bool FindAllStartOrEndMatches(const Segments& runs, const KJQOnedDecoderBase& decoder, int first, int last,
                                  std::vector<OnedPattern>& matches, bool isStart);
    virtual bool FindStartOrEndInner(DecodeFragmentInfo& info, int* widths, int* barWidths, int count,
                                     OnedPattern& pattern, std::vector<OnedPattern>& found, int direction,
                                     bool isStart, int* sizes, int* startRows);
    virtual bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool& parityFlag,
                                     bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit& secondUnit) = 0;
    virtual bool TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                                 std::vector<OnedPattern>& scratch, OnedPattern& pattern, int* widths,
                                 int* barWidths, int count, int* order, int key, bool* fullSearch) = 0;
    virtual void GetPatternTab(PatternTable& out, bool second, bool) = 0;
    // True when the decoder's result begins with a start unit and ends with a stop unit.
    virtual bool JudgeDecodeResultsLength(void* decoder);
    virtual void updateAllCandidatePatterns(std::vector<OnedPattern>& candidates, DecodeFragmentInfo& info,
                                            const std::vector<struct DeblurResultBar>& bars, int* widths, int count,
                                            int defaultScore, int* existing, float* pairWidths, bool reversed);
    // '0' + table row mod 10.
    virtual void PatternToChar(OnedPattern& p, int codeSet, bool flag, char prev);
    virtual bool TryGetDecodeResultStr(void* decoder, std::string& text, std::string& rawText,
                                       std::vector<int>* choices, std::vector<int>& widthsOut, bool& flagOut,
                                       int& confidence, int& averageScore);
    virtual bool ResultCheckSuccess(void* decoder, std::string& text, int value);
    virtual void SetStartOrEndPattern(DecodeFragmentInfo& info, OnedPattern& p, bool isStart) = 0;
    // The searched range packed as low | high << 32; -1 when there is none.
    virtual long long GetStartOrEndPatternRange(const Segments& runs, int first, int last, bool fromStart,
                                                std::uint64_t format, int divisor);
    virtual void CalculateStartAndEndScore(Segments& runs, oneDIntermediateResultInfo& info, std::uint64_t format);
    virtual void CalStartAndEndId(Segments& runs, std::vector<std::pair<int, int>> ids);

    // Decodes characters over segments first..last in direction (1 or -1),
    // appending the pool indexes of the new units to run.
    bool DecodeFragment(DecodeFragmentInfo& info, bool reversed, int first, int last, ContinousOnedUnit& run,
                        int direction, int stopCount, bool continueAfterFirst);

    // Fills unit's candidate slots from the table (pre-selection, then a full
    // scan when the pre-selection asks for one). keyRowsNone: the caller
    // scored the pre-selection's rows already and none matched, so the full
    // scan follows straight away. byModules: the table's rows by module
    // counts, where the caller keeps them, to judge rows out at once.
    bool PatternTableMatch(DecodeFragmentInfo& info, int* barWidths, int* widths, int count, OnedUnit& unit,
                           int* order, int key, bool keyRowsNone = false,
                           const TableRowsByModules* byModules = nullptr);
    // PatternTableMatch of the n table rows listed (three at most) where they
    // all score in place, the matches ranked straight into unit's slots;
    // false where they do not or none matches (unit then is as it was).
    bool MatchRowsInPlace(DecodeFragmentInfo& info, int* widths, int count, const int* rows, int n, OnedUnit& unit);
    // Slide pattern's reference row over widths from start by step.
    bool PatternMatch(DecodeFragmentInfo& info, int* widths, int count, int start, OnedPattern* pattern,
                      std::vector<OnedPattern>& found, int step);
    bool StartEndPatternMatch(DecodeFragmentInfo& info, int* widths, int count, int start, OnedPattern* pattern,
                              std::vector<OnedPattern>& found, int step);
    bool DeblurPatternMatch(DecodeFragmentInfo& info, int* widths, int* barWidths, int count, int start,
                            OnedPattern* pattern, std::vector<OnedPattern>& found, int step, bool isStartStop);
    // Scores 0..100 of count widths against one reference row (0 = reject).
    int patternMatchVariance(DecodeFragmentInfo& info, int* widths, int count, const int* reference);
    // The module patternMatchVariance measures count widths at against any
    // row of refSum modules, when it judges every element there before
    // scoring (by JudgeElements); 0 otherwise.
    static int SharedModule(const PatternFormatInfo* f, const int* widths, int count, int refSum);
    // patternMatchVariance of a two-width format info (limits of it, valid)
    // for count widths the caller found to fit them.
    static int ScoreFittingTwoWidths(const DecodeFragmentInfo& info, const TwoWidthLimits& limits, const int* widths,
                                     int count, const int* reference);
    // patternMatchVariance for a format info that is neither two-width,
    // deblurred nor exact, against a reference row of refSum (> 0) modules
    // the caller summed once.
    static int ScoreAtOwnModule(const DecodeFragmentInfo& info, const int* widths, int count, const int* reference,
                                int refSum);
    // ScoreAtOwnModule of widths the caller summed to widthSum (read only
    // where the module is measured from the widths).
    static int ScoreAtOwnModuleOfSum(const DecodeFragmentInfo& info, const int* widths, int count,
                                     const int* reference, int refSum, int widthSum);
    // How that judgement takes each of count widths (at most 32) against
    // `modules` at module m: bit i of rejects set where width i is rejected,
    // of outliers where it passes only as the one outlier the format allows.
    static void JudgeElements(const PatternFormatInfo& f, const int* widths, int count, int modules, int m,
                              unsigned& rejects, unsigned& outliers);
    // The module patternMatchVariance scores deblurred widths at, which come
    // in tenths of a module (unless exactOnce measures it from them).
    static constexpr int kDeblurredModule = 10;
    // patternMatchVariance at the format's own module m of widths the caller
    // found within their tolerances there.
    static int ScoreFittingWidths(const DecodeFragmentInfo& info, const int* widths, int count, const int* reference,
                                  int m);
    int patternMatchVarianceByEdges(DecodeFragmentInfo& info, int* widths, int count, const int* reference);
    int GetPatternMatchScore(DecodeFragmentInfo& info, int* widths, int patternIndex);
    // A run's width as characters are matched: the row's bar and space
    // amendments applied (a bar under the mean module only when widened).
    static int MatchedWidth(const VT_BinaryImageProbeLine::SegmentInfo& run, const PatternFormatInfo& f,
                            float averModule);
    // Two-width formats score against the row's narrow and wide widths,
    // scaled by the first run's pixels; false while those are unknown.
    static bool PrepareTwoWidthScoring(PatternFormatInfo& f, const VT_BinaryImageProbeLine::SegmentInfo& first);
    // Runs one step of a fragment reads: an ITF step holds two interleaved
    // digits, an Industrial 2 of 5 step one digit in its five bars and five spaces.
    static int StepElements(const PatternTable& table, std::uint64_t format);
    // Score of widths against reference at a fixed module.
    static int CalculateMatchScore(int module, int* widths, int count, const int* reference, int maxOutliers);
    // True when the character does not fit the pattern's key features.
    static bool FilterPattern(const int* keyFeature, const int* order, const int* reference, bool tolerant);
    static void SortIdx(const int* values, int n, int* order);
    static void SortedBarAndSpaceIdx(const int* widths, int bars, int spaces, int* order);
    static bool CompareCounters(const std::pair<int, int>& a, const std::pair<int, int>& b);
    static bool ComparePatternsScore(const OnedPattern& a, const OnedPattern& b);
    // Stable sort by descending score: equal scores keep insertion order.
    static void SortPatternsByScore(std::vector<OnedPattern>& patterns, size_t from = 0);
    // Makes unit a character of sorted's best score (sorted best first, count
    // > 0) holding up to three of them while above half that score.
    static void KeepCandidatesAboveHalf(const OnedPattern* sorted, size_t count, OnedUnit& unit);
    void SetOneUnitAndCandidatePatternsInfo(OnedUnit& unit, int previousScore, bool itfFirst, bool itfSecond,
                                            bool parity);
    static const int* getMIDDLE_PATTERN();
    bool GetCandidateIdx(void*, int&, int&, std::vector<int>*) { return false; }
    // The first of rowCount rows (elements module widths each) equal to modules, -1 for none.
    static int TableRowOf(const int* rows, int rowCount, int elements, const int* modules);

    // Packing of GetStartOrEndPatternRange's answer.
    static long long PackRange(int low, int high)
    {
        return static_cast<long long>(static_cast<unsigned int>(low)) |
               static_cast<long long>(static_cast<unsigned long long>(static_cast<unsigned int>(high)) << 32);
    }
    static int RangeLow(long long range) { return static_cast<int>(static_cast<unsigned int>(range & 0xFFFFFFFFLL)); }
    static int RangeHigh(long long range) { return static_cast<int>(range >> 32); }

protected:
    // The decoder's result units when there are at least three and every
    // index lies in its pool, else null.
    static const std::vector<int>* ResultUnitIndexes(void* decoder);
    // The candidate slot a result takes for unit: the next entry of choices
    // when the unit has more than one candidate (slot 0 for an entry beyond them).
    static int ChooseCandidateSlot(const OnedUnit& unit, const std::vector<int>* choices, size_t& cursor);

    // The decoder's result units by position (start 0, stop size() - 1):
    // empty unless ResultUnitIndexes accepts them.
    class ResultUnits {
    public:
        explicit ResultUnits(void* decoder);
        bool empty() const { return indexes_ == nullptr; }
        int size() const { return indexes_ != nullptr ? static_cast<int>(indexes_->size()) : 0; }
        OnedUnit& operator[](int k) const;
        KJQOnedDecoderBase* decoder() const { return decoder_; }

    private:
        KJQOnedDecoderBase* decoder_ = nullptr;
        const std::vector<int>* indexes_ = nullptr;
    };
    // The result units of decoder, with the text, raw text and widths a
    // result string builds emptied first.
    static ResultUnits BeginResult(void* decoder, std::string& text, std::string& rawText,
                                   std::vector<int>& widthsOut);

    // Points pattern at the info's non-standard guard when it has one, else at
    // its row (charIdx) of the shared start or stop table; false when neither fits.
    static bool ResolveGuardPattern(const DecodeFragmentInfo& info, OnedPattern& pattern, bool isStart,
                                    const int* sizes);

    // The character path of Code 11 and MSI results: the start's first two
    // widths, then every scored unit's chosen candidate (choices as for
    // ChooseCandidateSlot) as its character and widths. The minimum starts
    // at the smaller of the start's and the stop's scores; weak counts
    // candidates under 50; lastScore is the unit before the stop's.
    struct PathTally {
        int minimum = 0;
        int sum = 0;
        int weak = 0;
        int lastScore = 0;
    };
    PathTally ReadCharacterPath(const ResultUnits& units, const std::vector<int>* choices, std::string& text,
                                std::vector<int>& widthsOut);
    // A path that passed: the stop's first three widths, and the decoder's
    // score factor from the last character's score.
    static void CloseCharacterPath(const ResultUnits& units, int lastScore, std::vector<int>& widthsOut);

    // Slides table row `row` (elements module widths at reference) over a
    // character's widths from position 0, by the deblurred form when the
    // info says so; the best match, charIdx the row, goes to match.
    bool MatchTableRow(DecodeFragmentInfo& info, int* widths, int* barWidths, int count, const int* reference,
                       int elements, int row, std::vector<OnedPattern>& scratch, OnedPattern& match);
    // MatchTableRow appending its match to `to`.
    bool AppendTableRowMatch(DecodeFragmentInfo& info, int* widths, int* barWidths, int count, const int* reference,
                             int elements, int row, std::vector<OnedPattern>& scratch, std::vector<OnedPattern>& to);
    // AppendTableRowMatch of a row scored in place whose elements the caller
    // found within their tolerances at the format's own module m.
    static bool AppendFittingRowMatch(const DecodeFragmentInfo& info, const int* widths, const int* reference,
                                      int elements, int row, int m, std::vector<OnedPattern>& to);

private:
    // Whether MatchTableRow scores its one position directly (not deblurred,
    // count leaving no second position), how, and the match it makes.
    static bool ScoresInPlace(const DecodeFragmentInfo& info, const int* widths, int count, const int* reference,
                              int elements);
    int ScoreInPlace(DecodeFragmentInfo& info, int* widths, const int* reference, int elements);
    static void FillRowMatch(OnedPattern& match, const int* reference, int elements, int row, int score);

    // Checks the units a deblurred decode appended against the runs' module
    // counts and re-ranks those whose best candidate does not fit them.
    void VerifyDeblurredUnits(DecodeFragmentInfo& info, bool reversed, ContinousOnedUnit& run, size_t firstAppended,
                              const std::vector<int>& fallbacks);
    bool SlideReference(DecodeFragmentInfo& info, int* widths, int count, int start, OnedPattern* pattern,
                        std::vector<OnedPattern>& found, int step, bool guard);
};

// Inline: every row of a character's bucket is filtered.
inline bool KJQIFragmentDecoder::FilterPattern(const int* keyFeature, const int* order, const int* reference,
                                               bool tolerant)
{
    // Groups: widest bar, narrowest bar, widest space, narrowest space. When
    // tolerant a group decides only where its reference widths stand apart.
    const int element[4] = {order[0], order[2], order[3], order[5]};
    for (int g = 0; g < 4; ++g) {
        const int type = keyFeature[3 * g];
        if (type < 0)
            continue;
        if (tolerant) {
            const int widest = g < 2 ? 0 : 3;
            const int k = widest + g % 2;
            const int top = reference[order[widest]];
            if (top != 4 && reference[order[k]] - reference[order[k + 1]] < 2)
                continue;
        }
        const int a = keyFeature[3 * g + 1];
        const int b = keyFeature[3 * g + 2];
        const bool fits = (tolerant || type == 0) ? (element[g] == a || element[g] == b) : element[g] == a;
        if (!fits)
            return true;
    }
    return false;
}

// Formats sharing behaviour across the fragment decoders.
constexpr std::uint64_t kTwoWidthFormats = 0x1000200219ULL;  // Code 39, Codabar, ITF, Ind. 2 of 5, Code 11, Matrix 2 of 5
constexpr std::uint64_t kGapFormats = 0x1000200009ULL;       // characters separated by a gap
constexpr std::uint64_t kAddOnFormats = 0xC00000ULL;

int CalcPatternVarScore(unsigned v);
// A guard's score lowered by how far from the search origin it lies.
int CalcStartEndPatternMatchScore(DecodeFragmentInfo& info, int score, int distance, int range);
int CacUnitMatchScore(int average, int minimum, float weight, float deviation);

}  // namespace kjq
}  // namespace veltrosan
