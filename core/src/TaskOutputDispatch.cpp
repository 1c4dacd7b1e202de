/*
 * Handles at most one task result per call: the first present, unhandled one is announced to the
 * definition's listeners if it has a region, then marked handled. False means no unhandled result
 * was found.
 */
#include "ostrune/TaskOutputDispatch.h"

#include "ostrune/TargetROIDefEvent.h"

namespace veltrosan {

bool HandleNextTaskResult(VTTaskOutput& output, VTTargetROIDef* def, EventOutputStruct* events)
{
    const int count = output.GetResultCount();
    for (int j = 0; j < count; ++j) {
        VTRef<VTTaskOutputAtomResult> atom = output.GetTaskResult(j);
        if (!atom || atom->IsHandled())
            continue;
        if (atom->GetRegion() && def) {
            TargetROIDefEvent event(TRDE_SINGLE_REGION_COMPLETE, def,
                                    const_cast<VTRef<VTRegionObject>*>(&atom->GetRegion()), events);
            def->NotifyListeners(&event);
        }
        // Marked even when no listener was told, so that the next call moves on to a later result.
        atom->SetHandled();
        return true;
    }
    return false;
}

}  // namespace veltrosan
