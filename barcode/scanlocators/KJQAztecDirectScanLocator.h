#pragma once

#include <vector>

#include "scanlocators/KJQDirectScanLocatorBase.h"

namespace veltrosan {
namespace kjq {

// Confirms an Aztec bull's-eye seen on a row, by a run of equal rings or by
// its outer ring proportions, and builds the zone around its core.
class VT_API KJQAztecDirectScanLocator : public KJQDirectScanLocatorBase {
public:
    explicit KJQAztecDirectScanLocator(VTContourImg* image);
    ~KJQAztecDirectScanLocator() override;

    // runs, s: the row scanner's ring of eight runs and its oldest index;
    // extraRuns, n: the equal runs after it (ExtendToFindEqualRatio).
    bool StrengthenVerificationOfCodeCharacterOfAztecByEqualRatio(int row, int from, int to, const int* runs, int s,
                                                                  const std::vector<int>& extraRuns, int n,
                                                                  float module);
    // line: across the row through the middle of a ring group.
    bool CalcInitCodeAreaByAztecOuterRatio(const VT_LineSegmentEnhanced& line, float module);

private:
    // The run sequence of a verification, its room kept between them.
    std::vector<int> m_sequence;
};

}  // namespace kjq
}  // namespace veltrosan
