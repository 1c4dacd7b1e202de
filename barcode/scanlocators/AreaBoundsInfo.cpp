#include "scanlocators/AreaBoundsInfo.h"

namespace veltrosan {
namespace kjq {

AreaBoundsInfo::AreaBoundsInfo(KJQ_CodeArea* zone) : codeArea(zone)
{
    if (!zone)
        return;
    for (int k = 0; k < 4; ++k)
        borderLines[k] = zone->GetEdge(k);
    formatContainer = zone->formatContainer;
}

}  // namespace kjq
}  // namespace veltrosan
