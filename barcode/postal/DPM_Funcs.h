#pragma once

namespace veltrosan {
namespace kjq {

// Criterion counts of the direct-part-mark quality judgement: the grey-level
// criteria and three more on the module grid.
class DPM_Funcs {
public:
    static constexpr int numberOfGrayCriterion_ = 11;
    static const int numberOfAllCriterion_;
};

}  // namespace kjq
}  // namespace veltrosan
