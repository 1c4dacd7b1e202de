#pragma once

namespace veltrosan {
namespace kjq {

// One step of the small-step border search.
struct StepAdjustAmount {
    int step = 0;    // pixels, positive outward
    int rotate = 0;  // chord the moving end travels, pixels; the sign is the sense
    bool moveStart = true;
    bool moveEnd = true;  // both: about the middle
    int targetLine[4] = {-1, -1, -1, -1};  // x1 < 0: no jump
};

inline void InitStepAdjustAmount(StepAdjustAmount& amount)
{
    amount = StepAdjustAmount();
}

}  // namespace kjq
}  // namespace veltrosan
