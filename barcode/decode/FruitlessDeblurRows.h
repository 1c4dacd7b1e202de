#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "oned/DeblurResultBar.h"
#include "oned/DeblurResultUnit.h"

namespace veltrosan {
namespace kjq {

// What one deblur attempt of a band hands the row reader: its module counts,
// their alternatives and bars, the direction and target format they are
// read with, and how many entries the band's format list holds by then.
struct DeblurRowInput {
    std::vector<DeblurResultUnit> units;
    std::vector<DeblurResultCandidateUnit> candidates;
    std::vector<DeblurResultBar> bars;
    int wideNarrow = 0;
    int direction = 0;
    std::uint64_t target = 0;
    std::size_t formatCount = 0;
};

// Alike in every value the reading looks at; edges compare by their bits.
bool SameDeblurRowInput(const DeblurRowInput& a, const DeblurRowInput& b);

// The inputs of one band that gave no read. Reading one again gives none
// again and adds nothing to the format list: the schedule's attempt kinds
// often settle on the same counts.
class FruitlessDeblurRows {
public:
    bool Holds(const DeblurRowInput& input) const;
    void Add(DeblurRowInput input) { mInputs.push_back(std::move(input)); }

private:
    std::vector<DeblurRowInput> mInputs;
};

}  // namespace kjq
}  // namespace veltrosan
