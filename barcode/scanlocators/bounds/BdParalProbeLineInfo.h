#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Measurements of one probe line parallel to a border: content (255) counts
// by halves and thirds, colour changes and runs. Over n positions the halves
// are i < (n + 1) / 2 and i >= n - (n + 1) / 2, the thirds split at n / 3.
struct VT_API BdParalProbeLineInfo {
    BdParalProbeLineInfo() { Init(); }

    // Forgets every measurement; the run list keeps its capacity.
    void Init();
    // Takes the counts, ratios and first colour measured on a line from
    // other: not the runs, the line's place nor its border mode.
    void CopyCounts(const BdParalProbeLineInfo& other);

    int line[4];
    int contentFirstHalf;
    int contentSecondHalf;
    int contentMiddle;
    int contentByThird[3];
    float ratioFirstHalf;
    float ratioSecondHalf;
    float ratioByThird[3];
    int changesFirstHalf;
    int changesSecondHalf;  // with one for the closing run
    int segmentCount;
    int contentCount;
    std::uint8_t borderModeFlag;
    float meanRunLength;
    std::vector<int> runLengths;
    std::int8_t firstColor;  // -128: nothing measured
};

// The judged state of a border line.
struct VtBoundLineInfo {
    int line[4] = {-1, -1, -1, -1};
    // 1 border at the code boundary, 2 content outside, 3 no usable border,
    // 4 at a format feature border.
    int status = 0;
    int rotateHint = 0;  // +1 the first half sees more outside content, -1 the second
    bool unevenInside = false;  // the hint comes from uneven content inside alone
    int pixScore = 0;
    int featureScore = -1;
    float featureSpacing = -1.0f;
    std::vector<BdParalProbeLineInfo> paralInfos;
    int fixedVertex = -1;  // the end beyond which the outer line opens
};

// "x1,y1,x2,y2", the key of a tried line position.
VT_API std::string GetLinePosId(const VTPoint_<int>& p1, const VTPoint_<int>& p2);

}  // namespace kjq
}  // namespace veltrosan
