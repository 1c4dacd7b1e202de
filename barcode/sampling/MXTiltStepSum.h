#pragma once

namespace veltrosan {
namespace kjq {

// The prefixes of the falling and rising steps at a cut, side by side: a
// row writes one place per cut instead of one in each of two tables. Left
// unset when made, as a table of them is filled whole right after.
struct StepSum {
    StepSum() {}
    int fall;
    int rise;
};

}  // namespace kjq
}  // namespace veltrosan
