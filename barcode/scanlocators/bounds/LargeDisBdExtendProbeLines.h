#pragma once

#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTRef.h"
#include "scanlocators/BoundTypes.h"

namespace veltrosan {
namespace kjq {

using ProbeRun = VT_BinaryImageProbeLine::SegmentInfo;

// How far the code texture goes on along one probe line.
struct ExtensionDisInfo {
    int distance = -1;  // pixels along the line; -1 none
    VTPoint_<int> endPoint{-1, -1};
    int segIndex = -1;
    int codeStartIdx = 0;  // first black run long enough to be code; 0 none
    int lineIndex = -1;
    std::vector<std::pair<int, int>> runs;  // (length, start) after noise removal
    std::vector<ProbeRun> segments;          // the same runs, renumbered
};

// One probe line from a point of the border outward to the image edge.
struct PerpProbeLine {
    VTRef<VT_BinaryImageProbeLine> probe;
    float whiteRatio = 0.0f;  // ink share of the code between the two borders
    ExtensionDisInfo extInfo;
    VTPoint_<int> start{-1, -1};
    VTPoint_<int> end{-1, -1};
};

// Merges every run of at most noise pixels with the run after it into the
// run before; returns the number of runs left.
VT_API int EraseNoise(const std::vector<ProbeRun>& segments, std::vector<std::pair<int, int>>& runs,
                      std::vector<ProbeRun>& merged, int noise);
// Larger distance first.
VT_API bool paircompLargeToSmallExtensionDistanceInfoByDistance(const ExtensionDisInfo* a, const ExtensionDisInfo* b);

// Measures, with up to five lines cast outward from one border of a zone,
// how far the code continues beyond it. Binary images hold ink as 255. Built
// for one side at one extension and dropped after it; zone and image are
// borrowed.
class VT_API LargeDisBdExtendProbeLines {
public:
    static constexpr int kLineCount = 5;
    // Lines 0..4 sit at these relative positions along the border.
    static const float kPositions[kLineCount];

    LargeDisBdExtendProbeLines(const KJQ_CodeArea* area, int side, const VT_LineSegmentEnhanced* edges,
                               const VTMatrix* image, SearchDirection dir, int maxBlackInterval, int longRunLength,
                               float* unused);

    // Creates the requested lines; true when one was created now.
    bool ExtendProbeLines(const bool* request);
    void ExtendCommonProbeLines();
    void ExtendExtraProbeLines();
    ExtensionDisInfo** GetCommonExtendDisInfo() { return commonInfos; }
    ExtensionDisInfo** GetExtraExtendDisInfo() { return extraInfos; }

    void CalculateExtensionDistance(int maxBlackInterval, int longRunLength, ExtensionDisInfo** infos, int count,
                                    const PerpProbeLine* lines, bool checkBlackWhite) const;
    // Created lines reaching beyond the widest black run, and the nearest of them.
    int GetExtendsibleLineNum(int& minDistance, int& lineIndex) const;
    // Whether the line of infos[infoIndex] stops near pixelIndex too.
    bool IsTwoProbeLinesSameExtendDis(const PerpProbeLine* lines, ExtensionDisInfo* const* infos, int pixelIndex,
                                      int infoIndex) const;
    // Eight lines between lines a and b confirm the distance.
    bool isExtendCheckLineValid(int lineA, int lineB, int distance) const;
    bool IsExtendDisBlackWhiteValid(const PerpProbeLine& line) const;
    void GetTargetPosDelta(int lineIndex, int distance, int& dx, int& dy) const;
    bool CalculateIntersectionPointWithImageBound(const VTPoint_<int>* pair, SearchDirection dir,
                                                  VTPoint_<int>& out) const;

    PerpProbeLine perpLines[kLineCount];
    bool lineCreated[kLineCount] = {false, false, false, false, false};
    int maxBlackInterval;
    int longRunLength;
    const KJQ_CodeArea* codeArea;
    const VTMatrix* image;
    int imageWidth;
    int imageHeight;
    int border[4];
    int oppositeBorder[4];
    int marginX = 0;
    int marginY = 0;
    SearchDirection searchDir;
    ExtensionDisInfo* commonInfos[3];
    ExtensionDisInfo* extraInfos[3];

private:
    bool InImage(int x, int y) const { return x >= 0 && y >= 0 && x < imageWidth && y < imageHeight; }
    // The start on the border and the far point on the opposite border at t.
    void LineEnds(float t, VTPoint_<int>& start, VTPoint_<int>& far) const;
    VTRef<VT_BinaryImageProbeLine> ProbeSegment(const VTPoint_<int>& a, const VTPoint_<int>& b) const;
    // The ink share of the line from a to b, counted from its first pixel
    // inside the image up to the next one outside; 0 when none is inside.
    float InkRatio(const VTPoint_<int>& a, const VTPoint_<int>& b) const;
    void ExtendGroup(const int* lines, ExtensionDisInfo** infos, const char* logFormat);
    int LocatedFormat() const { return codeArea ? codeArea->formatContainer.locatedType : 0; }
};

}  // namespace kjq
}  // namespace veltrosan
