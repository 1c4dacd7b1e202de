#include "decode/DecodeDriverHooks.h"

#include "decode/OnedEntryFunctions.h"

namespace veltrosan {
namespace kjq {

DecodeDriverHooks& GetDecodeDriverHooks()
{
    static DecodeDriverHooks hooks = [] {
        DecodeDriverHooks bound;
        bound.decodePharmacode = &DecodePharmacodeZone;
        return bound;
    }();
    return hooks;
}

}  // namespace kjq
}  // namespace veltrosan
