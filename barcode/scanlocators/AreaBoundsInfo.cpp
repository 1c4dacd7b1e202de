/*
 * Gives the bound search one view of four sides, whether they belong to a zone or to the object
 * itself. While codeArea is set, the edge, format and confidence getters return references or
 * pointers into the zone, so writes through them change it directly; otherwise they reach the own
 * fields. The zone constructor also keeps a copy of the sides as first seen, which ReOrder must
 * turn together with the zone.
 */
#include "scanlocators/AreaBoundsInfo.h"

#include <algorithm>
#include <cstdlib>

namespace veltrosan {
namespace kjq {

AreaBoundsInfo::AreaBoundsInfo(KJQ_CodeArea* zone) : codeArea(zone)
{
    ClearOwn();
    if (!zone)
        return;
    CalcSearchDirs();
    for (int k = 0; k < 4; ++k)
        initEdges[k] = zone->GetEdge(k);
}

AreaBoundsInfo::AreaBoundsInfo(const VT_LineSegmentEnhanced& line, SearchDirection direction) : codeArea(nullptr)
{
    Reset(line, direction);
}

void AreaBoundsInfo::Reset(const VT_LineSegmentEnhanced& line, SearchDirection direction)
{
    codeArea = nullptr;
    ClearOwn();
    initEdges[0] = line;
    ownEdges[0] = line;
    searchDirs[0] = direction;
}

void AreaBoundsInfo::ClearOwn()
{
    ownFormat = BarcodeFormatContainer();
    for (int k = 0; k < 4; ++k) {
        ownBdsConf[k] = 0;
        ownBdsConfScore[k] = 0;
    }
}

int AreaBoundsInfo::CalcSearchDirs()
{
    return CalcSearchDirection(GetEdges(), searchDirs);
}

// Vertex i is the start point of edge i, so edges top and top + 3 meet at the vertex with the
// smallest y, the first one on a tie. For (0,0), (100,10), (90,60), (-10,50) top is 0, the slopes
// are 0.1 and 5, and edge 0 becomes SD_UP, edge 1 SD_RIGHT.
int AreaBoundsInfo::CalcSearchDirection(const VT_LineSegmentEnhanced* edges, SearchDirection* dirs)
{
    VTPoint_<int> p[4];
    int top = 0;
    for (int i = 0; i < 4; ++i) {
        p[i] = edges[i].startPoint;
        if (p[i].y < p[top].y)
            top = i;
    }
    const VTPoint_<int>& at = p[top];
    const VTPoint_<int>& next = p[(top + 1) % 4];
    const VTPoint_<int>& prev = p[(top + 3) % 4];
    int k = top;
    // A vertical edge has no finite slope, so both x differences are tested before the divisions.
    if (next.x == at.x) {
        k = top + 3;
    } else if (prev.x != at.x) {
        const double slopeNext = std::abs(static_cast<double>(next.y - at.y) / (next.x - at.x));
        const double slopePrev = std::abs(static_cast<double>(prev.y - at.y) / (prev.x - at.x));
        if (slopeNext > slopePrev)
            k = top + 3;
    }
    k %= 4;
    const SearchDirection order[4] = {SD_UP, SD_RIGHT, SD_DOWN, SD_LEFT};
    for (int i = 0; i < 4; ++i)
        dirs[(k + i) % 4] = order[i];
    return k;
}

void AreaBoundsInfo::ReOrder(int shift)
{
    if (!codeArea || shift < 1 || shift > 3)
        return;
    codeArea->ReorderVertices(static_cast<VT_Quad_Vertex_Index>(shift));
    CalcSearchDirs();
    VTPoint_<int> corners[4];
    for (int k = 0; k < 4; ++k)
        corners[k] = initEdges[k].startPoint;
    VT_Quad initial(corners);
    initial.ReorderVertices(static_cast<VT_Quad_Vertex_Index>(shift));
    // Shift 1 moves pattern 1 to slot 0 and pattern 0 to slot 3; the temporary array keeps slots
    // from being overwritten before they are read.
    QRLocationPattern patterns[4];
    for (int k = 0; k < 4; ++k) {
        initEdges[k] = initial.GetEdge(k);
        patterns[k] = codeArea->qrFinderPatterns[(k + shift) % 4];
    }
    std::copy(patterns, patterns + 4, codeArea->qrFinderPatterns);
}

VT_LineSegmentEnhanced* AreaBoundsInfo::GetEdges()
{
    return codeArea ? codeArea->GetEdges() : ownEdges;
}

BarcodeFormatContainer& AreaBoundsInfo::GetCodeAreaLocatedFormat()
{
    return codeArea ? codeArea->formatContainer : ownFormat;
}

const BarcodeFormatContainer& AreaBoundsInfo::GetCodeAreaLocatedFormat() const
{
    return codeArea ? codeArea->formatContainer : ownFormat;
}

float AreaBoundsInfo::GetCodeAreaMoudleSize() const
{
    return codeArea ? codeArea->moduleSize : -1.0f;
}

int AreaBoundsInfo::GetLocalizationMode() const
{
    return codeArea ? codeArea->locationMode : 0;
}

int* AreaBoundsInfo::GetBdsConf()
{
    return codeArea ? codeArea->boundStates : ownBdsConf;
}

int* AreaBoundsInfo::GetBdsConfScore()
{
    return codeArea ? codeArea->boundStates + 4 : ownBdsConfScore;
}

}  // namespace kjq
}  // namespace veltrosan
