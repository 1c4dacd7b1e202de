#pragma once

#include "oned/ContinousOnedUnit.h"
#include "oned/KJQIFragmentDecoder.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

struct KeptStretchStep;

// The thread objects the stretch of each row of an extension step asks
// for, looked up once for the step instead of once for every row. A step
// whose rows find nothing to read pays the three looks for nothing, but the
// rows of most steps read: a test for a first look in every row cost more.
struct StepThreadObjects {
    KeptStretchStep* keptStretch;
    // The run a row's character is decoded into: one kept record where a
    // fresh one would build and destroy its base out of line at every row.
    // Only the character search of one row holds it at a time.
    ContinousOnedUnit* run;
    // The character matches' lists of every stretch the step decodes.
    FragmentMatchLists* matchLists;
};

// The thread's run for the character searches of its steps.
struct StepRun {
    ContinousOnedUnit run;
};

// Makes a step's objects the ones its decoder's stretches find, for the
// scope's life; a nested step keeps the outer one's and looks nothing up, so
// a run of steps looks them up once in a scope around it.
template <typename Decoder>
class StepThreadObjectsScope {
public:
    explicit StepThreadObjectsScope(Decoder& d) : mDecoder(d), mOuter(d.mStepObjects)
    {
        if (mOuter == nullptr) {
            mOwn = {&PerThread<KeptStretchStep>(), &PerThread<StepRun>().run, &ThreadFragmentMatchLists()};
            d.mStepObjects = &mOwn;
        }
    }
    ~StepThreadObjectsScope() { mDecoder.mStepObjects = mOuter; }
    StepThreadObjectsScope(const StepThreadObjectsScope&) = delete;
    StepThreadObjectsScope& operator=(const StepThreadObjectsScope&) = delete;

private:
    Decoder& mDecoder;
    StepThreadObjects* const mOuter;
    StepThreadObjects mOwn{nullptr, nullptr, nullptr};
};

}  // namespace kjq
}  // namespace veltrosan
