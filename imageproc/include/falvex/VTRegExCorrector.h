#pragma once

#include <string>
#include <utility>
#include <vector>

#include "falvex/RecognitionResult.h"
#include "falvex/RegexMatchRecords.h"
#include "falvex/VTRegex.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// The pattern of one text-line specification: one matcher per top-level
// alternative, run in turn; the best one is remembered until the caller
// resets currentIndex to -1. One thread at a time.
class VT_API VTRegExCorrector : public VTObjectBase {
public:
    VTRegExCorrector();
    ~VTRegExCorrector() override;

    // Returns the (min, max) length range of every alternative written with
    // the group length notation "{(m,n)}" and appends its count of fixed
    // separator characters to counts.
    std::vector<std::pair<int, int>> SetRegExStr(const std::string& pattern, std::vector<int>& counts);

    // -100..100: 100 without patterns, 0 when the chosen alternative rejects
    // the line, -100 when none accepts it. items receive the corrections of
    // the best alternative; they refer into its matcher. deferred
    // alternatives are tried after all others, in their order.
    float ExecuteCorrection(const RecognitionResult& line, std::vector<UnMatchRegExCharPositionInfo>& items,
                            bool absolute, const std::vector<int>* deferred = nullptr);

    const std::vector<VTRef<VTRegex>>& GetPatterns() const { return patterns; }
    int currentIndex;

private:
    VTRef<VTRegex> patternWithIndex(int index) const;

    std::vector<VTRef<VTRegex>> patterns;
};

}  // namespace veltrosan
