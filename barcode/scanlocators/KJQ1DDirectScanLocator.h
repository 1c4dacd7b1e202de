#pragma once

#include <utility>
#include <vector>

#include "oned/WidthHistogram.h"
#include "scanlocators/KJQDirectScanLocatorBase.h"
#include "scanlocators/OneDBaseLineSegmentsInfo.h"

namespace veltrosan {
namespace kjq {

// One accepted fan attempt of the stacked extension on one side: where the
// side's two probe lines stopped and where their agreeing runs ended.
struct TryExtendInfo {
    VTPoint_<int> stops[2];
    VTPoint_<int> matchEnds[2];
    int count = 0;
    int offset = 0;
};

// Confirms that six runs of a scanned row belong to a linear code by finding
// the same proportions on other rows.
class VT_API KJQ1DDirectScanLocator : public KJQDirectScanLocatorBase {
public:
    KJQ1DDirectScanLocator(VTContourImg* image, bool pdf417Enabled, bool dataBarEnabled);
    ~KJQ1DDirectScanLocator() override;

    // The row scanner's hand-over: six runs of its ring from firstRunIndex,
    // the first at column offset + scanStart.
    CodeCharactersEnum VerifyIsOneD(int* runWidths, int offset, int scanStart, int firstRunIndex, int eightRunWidth,
                                    int row, bool firstRunIsBar, bool checkExtensionRatios);
    // Confirms the six runs xStart..xEnd of row on rows above and below,
    // builds the zone and extends it to the code's ends.
    CodeCharactersEnum StrengthenVerificationOfCodeCharacterOfOneD(int row, int xStart, int xEnd,
                                                                   const OneDBaseLineSegmentsInfo& info);

    // Whether six consecutive runs of row within [xFrom, xTo], starting with
    // the reference's first colour, match the reference's proportions. range
    // receives the first and last column of the best six, widths (when given)
    // their widths. refStart / refEnd (-1: none) favour windows on those
    // columns. Relaxed accepts weaker matches; strict ones below 0.85 must
    // also agree over the runs to their left.
    bool IsScanRowSatisfyOneDCodeCharacter(int row, int xFrom, int xTo, int* range, const OneDBaseLineSegmentsInfo& info,
                                           bool relaxed, int* widths, int refStart, int refEnd);
    // Confirms a weak match by up to 18 runs leftwards of both windows; x is
    // the column just left of the candidate window, ring its eight runs.
    bool ExpandOneDComparedScope(const OneDBaseLineSegmentsInfo& info, int row, int x, const int* ring,
                                 int candidateWidth, int candidateFirstIndex);
    // Mean closeness of the runs of a to those of b scaled by sumA / sumB; b
    // holds at least as many runs as a.
    static float CalcOneDRatioRelationCloseRatioByVector(const std::vector<int>& a, int sumA, const std::vector<int>& b,
                                                         int sumB);
    // The same over the first n runs of a and of b.
    static float CloseRatioOfRuns(const int* a, size_t n, int sumA, const int* b, int sumB);

    // Follows two rows from their six core runs outward to the quiet zones.
    // ranges[k] holds the core's first and last column on rows[k], widths[k]
    // its six widths. fail on entry asks for the bar/space ratio check and on
    // return tells that the candidate is to be rejected. On success the
    // ranges reach the code's ends and rowRuns, directDecodeRowEnds hold the
    // rows' runs and ends.
    bool HorizontalExtendOneDShortBoundary(int ranges[2][2], const int rows[2], std::vector<std::vector<int>>& rowRuns,
                                           const int widths[2][6], int threshold, bool& fail, bool firstRunIsBar);
    // Tilted codes: follows probe lines from the corners (first line start,
    // first line end, second line end, second line start) of two core
    // segments outward to the quiet zones; widths[k] are the core widths of
    // line k. angles (null: the lines continue the core segments) gives the
    // directions from corners 0 and 3 and from corners 1 and 2. realigned
    // tells that the stops of a side had to be paired anew by more than four
    // segments; fail as for the horizontal extension.
    bool ExtendOneDShortBoundaryByAngle(VTPoint_<int> corners[4], std::vector<std::vector<int>>& rowRuns,
                                        const int widths[2][6], int threshold, bool firstRunIsBar, bool& realigned,
                                        bool& fail, const int* angles);
    // Stacked mode: fans probe lines out from the corners (top start, top
    // end, bottom end, bottom start) along angle, fits the code's two ends
    // and moves the corners onto them; rowRuns, directDecodeRowEnds follow.
    bool CalcExtendAreaPtsMutiStackOneDMode(VTPoint_<int> corners[4], std::vector<std::vector<int>>& rowRuns,
                                            int threshold, int angle);
    // Turns the lines a->ends[0], b->ends[1] by 3 degrees (more when that
    // does not move them, at most 29) towards direction and re-ends them on
    // the image border; height and width are the last row and column.
    static bool UpdateEndPointTmp(VTPoint_<int> ends[2], const VTPoint_<int>& a, const VTPoint_<int>& b,
                                  int direction, int height, int width);
    // Whether the stops (segment indexes, -1 none) of two lines of one side
    // end within tolerance along their lines; otherwise searches pairs two
    // segments back at a time and sets searched when a pair agreed.
    static bool FindSameStopPositionInAngleScan(const VT_BinaryImageProbeLine* lines, int stops[2], int tolerance,
                                                bool& searched);
    // The bar (0) and space (1) counts reset with room for the widths up to
    // threshold and the twelve core widths, which they then hold.
    static void CountCoreWidths(const int widths[2][6], int threshold, WidthHistogram counts[2], bool firstRunIsBar);
    // Whether the bar and space widths are too regular for a code.
    static bool CheckIsUnNormSegmentsLength(const WidthHistogram counts[2]);

    bool pdf417Enabled;
    bool dataBarEnabled;
    // Top row, bottom row, left column, right column of areas where no
    // linear zone may start; written by the driver's owner.
    std::vector<std::vector<int>> restrictedAreas;
    // Start and end of the two rows a decoder may read the code along.
    std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>> directDecodeRowEnds;
    // Candidates found too uniform so far in this scan.
    int uniformPatternCount = 0;
    bool isOneDStacked = false;

private:
    // A candidate whose bar and space widths are too regular is counted, and
    // every one after the first of the scan is rejected.
    bool RejectsUniformCandidate(const WidthHistogram counts[2]);
    // Whether both rows run into a space longer than threshold (or the
    // image border) beyond both ends of their ranges.
    bool EndsInQuietZones(const int ranges[2][2], const int rows[2], int threshold) const;
    // The last row up (step -1) or down (+1) from (x, row) that the bar
    // there still covers, followed perRow columns a row and a column aside
    // where it steps.
    int BarEndAlong(int x, int row, float perRow, int step) const;
    // The zone of a tilted code: two probe lines along its long sides,
    // extended by angle; distance is the spacing of the confirming rows.
    // False when no zone was built.
    bool FollowSlantedCode(KJQ_CodeArea& zone, const OneDBaseLineSegmentsInfo& info, int distance);
    // Runs leftwards from x on row appended to the count runs of list, up to
    // kComparedRuns; the new count (the old one when the row is outside the
    // image).
    static constexpr int kComparedRuns = 18;
    int CollectLeftRuns(int row, int x, int windowTotal, int list[kComparedRuns], int count, int& total) const;
    // The reference window's runs with those to its left, as the strict
    // probe rows of one verification compare with them; count -1 until read.
    struct ReferenceRuns {
        int list[kComparedRuns];
        int count = -1;
        int total = 0;
    };
    // Set while a OneReference lives, null otherwise.
    ReferenceRuns* m_referenceRuns = nullptr;

public:
    // While one lives, ExpandOneDComparedScope reads the reference side
    // once and keeps it: the probe rows of one verification share its info.
    class OneReference {
    public:
        explicit OneReference(KJQ1DDirectScanLocator& locator)
            : m_locator(locator), m_before(locator.m_referenceRuns)
        {
            locator.m_referenceRuns = &m_runs;
        }
        ~OneReference() { m_locator.m_referenceRuns = m_before; }
        OneReference(const OneReference&) = delete;
        OneReference& operator=(const OneReference&) = delete;

    private:
        KJQ1DDirectScanLocator& m_locator;
        ReferenceRuns* m_before;
        ReferenceRuns m_runs;
    };

    // Room of the horizontal extension, kept between candidates: the runs of
    // each row's two sides, the bar and space widths and the runs on which
    // the two rows match.
    std::vector<int> m_extensionRuns[2][2];
    WidthHistogram m_extensionCounts[2];
    std::vector<int> m_matchedRuns[2];
    // The run ends of a probe row being judged, kept between rows.
    std::vector<int> m_probeRowEnds;
};

}  // namespace kjq
}  // namespace veltrosan
