#pragma once

#include <vector>

#include "oned/SpareUnitList.h"

namespace veltrosan {
namespace kjq {

struct KeptStretchStep;

// The thread objects the stretch of each row of an extension step asks
// for, looked up once for the step instead of once for every row. A step
// whose rows find nothing to read pays the two looks for nothing, but the
// rows of most steps read: a test for a first look in every row cost more.
struct StepThreadObjects {
    KeptStretchStep* keptStretch;
    std::vector<int>* spareUnits;
};

// Makes a step's objects the ones its decoder's stretches find, for the
// scope's life; a nested step keeps the outer one's.
template <typename Decoder>
class StepThreadObjectsScope {
public:
    StepThreadObjectsScope(Decoder& d, KeptStretchStep& kept)
        : mDecoder(d), mOuter(d.mStepObjects), mOwn{&kept, &SpareUnitList::ThreadKept()}
    {
        if (mOuter == nullptr)
            d.mStepObjects = &mOwn;
    }
    ~StepThreadObjectsScope() { mDecoder.mStepObjects = mOuter; }
    StepThreadObjectsScope(const StepThreadObjectsScope&) = delete;
    StepThreadObjectsScope& operator=(const StepThreadObjectsScope&) = delete;

private:
    Decoder& mDecoder;
    StepThreadObjects* const mOuter;
    StepThreadObjects mOwn;
};

}  // namespace kjq
}  // namespace veltrosan
