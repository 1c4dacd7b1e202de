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

class ContinousOnedUnit;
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
    virtual bool FindAllstartOrEnd(const Segments& runs, void* decoder, int first, int last,
                                   std::vector<int>& unitsOut, bool isStart);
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
};

}  // namespace kjq
}  // namespace veltrosan
