#pragma once

#include <cstdint>
#include <vector>

#include "classification/AztecLocationPattern.h"
#include "classification/SingleFormatClassifier.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

// Decides whether a zone holds an Aztec symbol by its bull's-eye: rows over
// the middle of the zone give 1:1:3:1:1 (compact) or 1:1:1:1:3:1:1:1:1
// (full range) run windows just beside the centre; the best group of them
// is confirmed by columns, by the ring around the eye and by lines through
// it. Positions are in 1/10000: across the zone for a line, along the line
// for a window.
class VT_API AztecCodeClassifier : public SingleFormatClassifier {
public:
    struct VT_API PotentialAztecCodeFinderPatternSlice {
        PotentialAztecCodeFinderPatternSlice(StatusOfAztecCodeFinderPatternProbeLine status, bool isHorizontal,
                                             int linePosition, const VT_BinaryImageProbeLine& line, int lineIndex,
                                             int firstSegment, int endSegment, int score);

        int status;
        bool isHorizontal;  // from edge 3 to edge 1; false from edge 0 to edge 2
        int linePosition;
        int startPosition;
        int centerPosition;
        // The window's runs with up to two more on either side: how many,
        // and the lengths of the first two and the last two of them (all a
        // full-range test reads, kept without a list per slice).
        int spanRunCount;
        int outerRunLengths[4];
        int patternLength;  // pixels
        int moduleCount;    // 11 full range, 7 compact
        float moduleSize;
        int lineIndex;
        int firstSegment;
        int endSegment;  // exclusive
        int score;
    };
    using Slices = std::vector<PotentialAztecCodeFinderPatternSlice>;

    struct VT_API PotentialAztecCodeFinderPatternSliceGroup {
        PotentialAztecCodeFinderPatternSliceGroup(const Slices& slices, int index);

        bool IsSameGroup(const Slices& slices, int sliceIndex, int horizontalLength, int verticalLength) const;
        void AddMember(const Slices& slices, int sliceIndex);
        // A compact group whose members all show the outer rings too
        // becomes full range.
        void CheckIsFullRange(const Slices& slices);
        bool CheckIsValidPattern(const VTMatrix& image, const VT_Quad& zone,
                                 std::vector<VT_BinaryImageProbeLine>& probeLines, Slices& slices,
                                 AztecLocationPattern& out);
        bool operator<(const PotentialAztecCodeFinderPatternSliceGroup& other) const;

        std::vector<int> horizontalMembers;  // ascending linePosition
        int firstLinePosition;
        int meanCenterPosition;
        float meanModuleSize;
        int status;  // 2 after a failed validation
        std::vector<int> verticalMembers;  // in order of addition
        int totalScore;
    };
    using Groups = std::vector<PotentialAztecCodeFinderPatternSliceGroup>;

    AztecCodeClassifier(VTMatrix* image, const KJQ_CodeArea& zone);
    ~AztecCodeClassifier() override = default;

    void Classify() override;
    bool ExportResult(KJQ_CodeArea& zone) override;
    void VisualizeResult(VTMatrix*) override {}

    static bool IdentifyAztecCodeFinderPatternSlice(const VT_BinaryImageProbeLine& line, int lineIndex,
                                                    bool isHorizontal, int linePosition, Slices& slices,
                                                    bool checkOuterRuns);
    // Groups are sorted best first; equal ones keep their order.
    static void GroupPotentialAztecCodeFinderPatternSlice(const Slices& slices, int horizontalLength,
                                                          int verticalLength, Groups& groups);

    const AztecLocationPattern& GetLocationPattern() const { return locationPattern; }
    std::uint8_t GetConfidence() const { return confidence; }
    // The lines that hold slices: one without any is given back once probed.
    const std::vector<VT_BinaryImageProbeLine>& GetProbeLines() const { return probeLines; }
    // Whether the last search laid any line.
    bool Probed() const { return probed; }
    const Slices& GetSlices() const { return slices; }
    const Groups& GetSliceGroups() const { return sliceGroups; }

private:
    // Looks for the eye with lines along the sides of zone; true when found.
    bool ScanFrame(const VT_Quad& zone);

    AztecLocationPattern locationPattern;
    std::uint8_t confidence = 0;
    std::vector<VT_BinaryImageProbeLine> probeLines;
    bool probed = false;
    Slices slices;
    Groups sliceGroups;
};

}  // namespace kjq
}  // namespace veltrosan
