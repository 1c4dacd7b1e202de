#pragma once

#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Where a candidate bound line lies against the code.
enum LinePositionStatus : int {
    LPS_ON_BOUNDARY = 1,
    LPS_INSIDE_CODE = 2,   // the line must go outward
    LPS_OUTSIDE_CODE = 3,  // the line must come back
    LPS_ON_FEATURE_BOUNDARY = 4,
};

// The target-pixel counts of one probe line beside a candidate bound line.
struct BdProbeLineResultInfo {
    int firstHalfCount = 0;
    int secondHalfCount = 0;
    int middleThirdCount = 0;
    float firstHalfRatio = 0.0f;
    float secondHalfRatio = 0.0f;
    int firstHalfRuns = 0;
    int secondHalfRuns = 0;
    int reservedInt = 0;
    bool reservedFlag = false;
    int reservedCounts[3] = {0, 0, 0};
    float reservedScore = -1.0f;

    void Init() { *this = BdProbeLineResultInfo(); }
};

// One candidate line with the probes one pixel inward and outward of it.
struct BoundLineInfo {
    VTPoint_<int> first{-1, -1};
    VTPoint_<int> second{-1, -1};
    LinePositionStatus status = LPS_ON_BOUNDARY;
    int reservedValues[2] = {0, 0};
    BdProbeLineResultInfo inward;
    BdProbeLineResultInfo outward;
    BdProbeLineResultInfo farProbe;  // counts only
    BdProbeLineResultInfo spare;
    float reservedScore = -1.0f;

    float InwardSum() const { return inward.firstHalfRatio + inward.secondHalfRatio; }
    float OutwardSum() const { return outward.firstHalfRatio + outward.secondHalfRatio; }
    // Near 2 on the edge of solid code with clean quiet zone beyond.
    float Score() const { return InwardSum() - OutwardSum(); }
    void InitProbes()
    {
        inward.Init();
        outward.Init();
        farProbe.Init();
        spare.Init();
    }
};

}  // namespace kjq
}  // namespace veltrosan
