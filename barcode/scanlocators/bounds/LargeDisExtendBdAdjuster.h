#pragma once

#include <utility>
#include <vector>

#include "scanlocators/bounds/LargeDisBdExtendProbeLines.h"
#include "scanlocators/bounds/SmallStepBoundAdjuster.h"

namespace veltrosan {
namespace kjq {

// Moves borders that lie well inside their code (a linear code found from a
// few of its bars, a PDF417 from some rows) out to where the code texture
// ends, in one jump measured by probe lines, then refines them with the
// small-step search; pulls them back when they went too far.
class VT_API LargeDisExtendBdAdjuster : public SmallStepBoundAdjuster {
public:
    LargeDisExtendBdAdjuster(AreaBoundsInfo* info, const VTMatrix* binaryImage);
    ~LargeDisExtendBdAdjuster() override = default;

    // Starts a round: the edges to return to, no side lists, no step limits.
    void ResetLargeDisExtend();
    void CalcMaxInterval(bool laterRound);
    // Appends each side to the needing or the other list; returns the first.
    std::vector<int>& GetNeedLargeDisExtendIndex();
    std::vector<int>& GetNotNeedLargeDisExtendIndex() { return notNeedExtendSides; }
    void CalcMaxExtendStep();
    // Extends one side; edges are the four edges at the start of the pass.
    // Returns how far the side's middle moved.
    int PerpExtendBound(int side, VT_LineSegmentEnhanced* edges);
    void RetractOverExtendedBoundLines();

    // The first window of from..to neighbouring sorted entries whose
    // distances differ by less than 4.
    static bool AlignExtendLines(const PerpProbeLine* lines, ExtensionDisInfo* const* sorted, int count, int from,
                                 int to, int& line, int& distance, VTPoint_<int>* points);
    // Pairs (first, last line) of groups of close distances.
    static void DivideLine(std::vector<std::pair<int, int>>& pairs, ExtensionDisInfo* const* sorted, int count);
    // A jump of D is kept within the zone's proportions (the mean length of
    // the sides not extended against the side's own) and the side's limit;
    // a capped jump drops the reference direction.
    static int CapExtendDistance(int D, int otherSides, int sideLength, int maxStep, bool& keepReference);
    // Turns line about its middle to run parallel to reference.
    static void RotateLineByMinAngle(VT_LineSegmentEnhanced& line, const VT_LineSegmentEnhanced& reference);

    float maxInterval[4] = {5.0f, 5.0f, 5.0f, 5.0f};
    float longRunLength[4] = {5.0f, 5.0f, 5.0f, 5.0f};
    std::vector<int> needExtendSides;
    std::vector<int> notNeedExtendSides;
    int maxExtendStep[4] = {-1, -1, -1, -1};
    VT_LineSegmentEnhanced savedEdges[4];

private:
    // Module size between the side and its opposite, at least 3; 5 with no side.
    int CalculateMaxInterval(int side, int* widest = nullptr);
    int MeanLengthOfSides(const std::vector<int>& sides) const;
    // Moves an edge outward, away from the zone.
    void MoveOutward(VT_LineSegmentEnhanced& edge, int side, int distance) const;
    // The small-step search from a line; its confidence score.
    int SearchFrom(VT_LineSegmentEnhanced line, int side);
};

}  // namespace kjq
}  // namespace veltrosan
