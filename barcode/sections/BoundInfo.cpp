/*
 * Sorts the four sides of a zone, when it is built, into settled ones and ones left to search, for
 * bar formats with a known axis.
 */
#include "sections/BoundInfo.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kBarredFormats = LBF_ONED | LBF_PDF417 | LBF_GS1_DATABAR | LBF_MICRO_PDF417;

}  // namespace

BoundInfo::BoundInfo(KJQ_CodeArea& zone) : zone(&zone)
{
    if ((zone.formatContainer.locatedType & kBarredFormats) == 0)
        return;
    if (zone.barAxis == 1) {
        sideFlags[0] = sideFlags[2] = true;
        // A side skipped here keeps its sideFlags entry false; just its absence from searchSides
        // shows it.
        if (!zone.pdf417Info.hasStopPattern)
            searchSides.push_back(1);
        if (!zone.pdf417Info.hasStartPattern)
            searchSides.push_back(3);
    } else if (zone.barAxis == 2) {
        sideFlags[1] = sideFlags[3] = true;
        searchSides.push_back(0);
        searchSides.push_back(2);
    }
}

}  // namespace kjq
}  // namespace veltrosan
