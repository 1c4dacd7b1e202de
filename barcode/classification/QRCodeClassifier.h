#pragma once

#include <vector>

#include "classification/SingleFormatClassifier.h"
#include "falvex/ProbeLineFeature.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "falvex/VT_TaskSettingBase.h"
#include "ostrune/VTQuad.h"
#include "twod/common/QRLocationPattern.h"

namespace veltrosan {
namespace kjq {

// Confirms a QR Code or Micro QR candidate: takes the locator's finder and
// timing patterns from the zone, searches the corners and sides still
// missing, decides how the parts fit together and writes it all back.
class VT_API QRCodeClassifier : public SingleFormatClassifier {
public:
    // Lower is better; a group rejected by validation gets 3.
    enum StatusOfQRCodeFinderPatternProbeLine : int {
        QR_SLICE_EXACT = 0,        // five runs 1:1:3:1:1
        QR_SLICE_MERGED = 1,       // outer run pairs two modules wide each
        QR_SLICE_SPLIT_CENTRE = 2, // centre broken into several runs
        QR_GROUP_REJECTED = 3,
    };

    // Searches one corner (vertex 0 of its quad) for a finder pattern: lines
    // parallel to edge 0 give 1:1:3:1:1 run windows, windows of neighbouring
    // lines are grouped, and the best group is confirmed by cross lines.
    // Positions are in 1/10000: across the quad for a line, along the line
    // for a window.
    class VT_API FinderPatternScanner {
    public:
        struct VT_API PotentialQRCodeFinderPatternSlice {
            PotentialQRCodeFinderPatternSlice(StatusOfQRCodeFinderPatternProbeLine status, bool isPrimary,
                                              int linePosition, const VT_BinaryImageProbeLine& line, int lineIndex,
                                              int firstSegment, int endSegment, int score);

            int status;
            bool isPrimary;  // parallel to edge 0; false for cross lines
            int linePosition;
            int startPosition;
            int centerPosition;
            std::vector<VT_BinaryImageProbeLine::SegmentInfo> segments;
            int patternLength;  // pixels
            int lineIndex;
            int firstSegment;
            int endSegment;  // exclusive
            int score;
        };
        using Slices = std::vector<PotentialQRCodeFinderPatternSlice>;

        struct VT_API PotentialQRCodeFinderPatternSliceGroup {
            PotentialQRCodeFinderPatternSliceGroup(const Slices& slices, int index);

            void AddMember(const Slices& slices, int index);
            bool IsSameGroup(const Slices& slices, int index, int lengthA, int lengthB) const;
            void UpdateReliabilityScore(const Slices& slices, int lengthA, int lengthB);
            bool operator<(const PotentialQRCodeFinderPatternSliceGroup& other) const;
            bool CheckIsValidPattern(const VTMatrix& image, const VT_Quad& quad, bool centredCrossProbe,
                                     std::vector<VT_BinaryImageProbeLine>& probeLines, Slices& slices,
                                     QRLocationPattern& pattern);

            std::vector<int> primaryMembers;  // ascending linePosition
            int firstLinePosition;
            int meanCenterPosition;
            float meanModuleSize;
            int status;
            std::vector<int> crossMembers;  // in arrival order
            int reliabilityScore = 0;
        };
        using Groups = std::vector<PotentialQRCodeFinderPatternSliceGroup>;

        FinderPatternScanner(const VTMatrix* image, const VT_Quad& quad);
        FinderPatternScanner(FinderPatternScanner&&) = default;
        FinderPatternScanner& operator=(FinderPatternScanner&&) = default;

        // The whole search; true when a pattern was confirmed into pattern.
        // centredCrossProbe must be false.
        bool ScanForQRCodeFinderPattern(int maxLineIndex, bool centredCrossProbe, QRLocationPattern& pattern);

        static bool IdentifyQRCodeFinderPatternSlice(const VT_BinaryImageProbeLine& line, int lineIndex,
                                                     bool isPrimary, int linePosition, Slices& slices);
        // Groups are sorted best first; equal ones keep their order.
        static void GroupPotentialQRCodeFinderPatternSlice(const Slices& slices, int lenA, int lenB, Groups& groups);

        const VTMatrix* image;
        VT_Quad searchQuad;
        std::vector<VT_BinaryImageProbeLine> probeLines;
        Slices slices;
        Groups sliceGroups;
    };

    struct PatternSlot {
        int patternStatus = 2;  // 0 from the zone, 1 found here, 2 missing
        QRLocationPattern pattern;
    };
    // Statuses: 0 found between two finder patterns, 1 from the zone or
    // found leaving one pattern, 2 missing.
    struct TimingSlot {
        int nextSideStatus = 2;
        QRTimingPatternInfo nextSideTiming;
        int previousSideStatus = 2;
        QRTimingPatternInfo previousSideTiming;
    };

    QRCodeClassifier(VTMatrix* image, const KJQ_CodeArea& zone, VT_TaskSettingBase* taskSetting);
    ~QRCodeClassifier() override = default;

    void Classify() override;
    bool ExportResult(KJQ_CodeArea& zone) override;
    void VisualizeResult(VTMatrix*) override {}

    void ScanForMissingFinderPatterns();
    void ScanForMissingTimingPatterns();
    void IdentifyQRStructralMode();

    // Probes start to end of parameters, moved by the offsets in turn (and
    // turned when half of a line looks regular), until a line is judged
    // regular (3) or dominated by one run (2); info then holds that
    // judgement. constraintLines is null or two segments the line is laid
    // between.
    static void IsTimingPattern(VT_BinaryImageProbeLine::ParameterObject& parameters, ProbeLineFeatureInfo& info,
                                const int* offsets, int count, const VT_LineSegment* constraintLines);

    const PatternSlot& GetPatternSlot(int corner) const { return patternSlots[corner]; }
    const TimingSlot& GetTimingSlot(int corner) const { return timingSlots[corner]; }
    int GetFoundPatternCount() const { return foundPatternCount; }
    int GetTimingSideCount() const { return timingSideCount; }
    int GetStructuralMode() const { return structuralMode; }
    int GetStructuralModeScore() const { return structuralModeScore; }
    int GetOrientationCorner() const { return orientationCorner; }
    const std::vector<FinderPatternScanner>& GetFinderPatternScanners() const { return finderPatternScanners; }

protected:
    PatternSlot patternSlots[4];
    int foundPatternCount = 0;
    TimingSlot timingSlots[4];
    int timingSideCount = 0;
    int cornerCounts[4] = {0, 0, 0, 0};
    int structuralMode = 6;  // 0..5; 6 undetermined
    int structuralModeScore = 0;
    int orientationCorner = -1;  // the corner without a finder pattern
    std::vector<FinderPatternScanner> finderPatternScanners;
    bool zoneHadQR;
    bool zoneHadMicroQR;
    VT_TaskSettingBase* taskSetting;
};

}  // namespace kjq
}  // namespace veltrosan
