#pragma once

#include <vector>

#include "scanlocators/KJQDirectScanLocatorBase.h"

namespace veltrosan {
namespace kjq {

// Confirms a MaxiCode bull's-eye seen on a row with equal rings across the
// row and along both diagonals.
class VT_API KJQMaxicodeDirectScanLocator : public KJQDirectScanLocatorBase {
public:
    explicit KJQMaxicodeDirectScanLocator(VTContourImg* image);
    ~KJQMaxicodeDirectScanLocator() override;

    bool StrengthenVerificationOfCodeCharacterOfMaxicodeByNonEqualRatio(int centreX, int row, int halfLength);
    // runs, s, extraRuns, n as for the Aztec verifier; to is not needed.
    bool StrengthenVerificationOfCodeCharacterOfMaxicodeByEqualRatio(int row, int from, int to, const int* runs, int s,
                                                                     const std::vector<int>& extraRuns, int n,
                                                                     float module);

private:
    // The run sequence of a verification, its room kept between them.
    std::vector<int> m_sequence;
};

}  // namespace kjq
}  // namespace veltrosan
