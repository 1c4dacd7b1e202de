/*
 * Keeps the process's single hook table in a function-local static, built on the first call, once
 * even when threads race; callers share it and may change it.
 */
#include "decode/DecodeDriverHooks.h"

#include "decode/OnedEntryFunctions.h"
#include "scanlocators/MarkMatrixBoundDetectorObject.h"

namespace veltrosan {
namespace kjq {

DecodeDriverHooks& GetDecodeDriverHooks()
{
    static DecodeDriverHooks hooks = [] {
        DecodeDriverHooks bound;
        bound.decodePharmacode = &DecodePharmacodeZone;
        bound.makeMarkMatrixBoundDetector = &MakeMarkMatrixBoundDetector;
        return bound;
    }();
    return hooks;
}

}  // namespace kjq
}  // namespace veltrosan
