#include "falvex/StageTypeName.h"

#include "falvex/VTLX_TerminateSettingStruct.h"

namespace veltrosan {

const char* GetStageTypeName(IntermediateResultUnitType type)
{
    // The template model's table: IRUT_NULL and the 27 single-bit types.
    for (int i = 0; i < 28; ++i) {
        if (iVTIntermediateResultUnitTypes[i] == static_cast<unsigned long long>(type))
            return sVTIntermediateResultUnitTypes[i];
    }
    return sVTIntermediateResultUnitTypes[0];
}

}  // namespace veltrosan
