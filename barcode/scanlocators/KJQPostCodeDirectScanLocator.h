#pragma once

#include <optional>
#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"
#include "scanlocators/KJQDirectScanLocatorBase.h"

namespace veltrosan {
namespace kjq {

// Confirms a row of equal bars at a constant pitch as a postal code: finds
// the line over the most bars, the bounds of the tracker band and whether
// bars reach out on one side (two-state) or both (four-state).
class VT_API KJQPostCodeDirectScanLocator : public KJQDirectScanLocatorBase {
public:
    explicit KJQPostCodeDirectScanLocator(VTContourImg* image);
    ~KJQPostCodeDirectScanLocator() override;

    // xStart..xEnd: the scanner's eight runs on row.
    bool StrengthenVerificationOfCodeCharacterOfPostalCode(int row, int xStart, int xEnd);
    // The same for the eight runs the scanner holds, a bar first, whose
    // first six span sixRuns pixels: the probe along them is not read again.
    bool StrengthenVerificationOfCodeCharacterOfPostalCode(int row, int xStart, int xEnd, int sixRuns);
    // Extends line both ways over bars and spaces of the given mean widths;
    // ends and the counts follow. Returns the new pitch.
    float ExtendProbeLineToFindBlackBarWithSameWidth(VT_BinaryImageProbeLine& line,
                                                     VT_BinaryImageProbeLine::ParameterObject& parameters,
                                                     VTPoint_<int> ends[2], int& barCount, int& spaceCount,
                                                     float meanBar, float meanSpace);
    // The band's two bound lines around line (ends in bounds[side]).
    bool LocateBoundOfPostCodeMiddleArea(VTPoint_<int> bounds[2][2], const VTPoint_<int> line[2], int& barCount);

    // One row scan of the driver. Windows side by side on a row often reach
    // the same bars at the first widening; from there the search depends on
    // those bars alone, so a search that failed is not run again. Nothing is
    // kept past the scan: the image may change between scans.
    class RowScan {
    public:
        explicit RowScan(KJQPostCodeDirectScanLocator* locator);
        ~RowScan();
        RowScan(const RowScan&) = delete;
        RowScan& operator=(const RowScan&) = delete;

    private:
        KJQPostCodeDirectScanLocator* m_locator;
    };

private:
    // The search from the probe along row from xStart to xEnd, which shows
    // B bars at pitch p.
    bool SearchFromRowProbe(int row, int xStart, int xEnd, int B, float p);

    // Where a search stood after its first widening: the ends the line was
    // stretched from, the bars and the pitch.
    struct Widened {
        VTPoint_<int> ends[2];
        int bars = 0;
        float pitch = 0.0f;
        bool operator==(const Widened& other) const
        {
            return ends[0] == other.ends[0] && ends[1] == other.ends[1] && bars == other.bars &&
                   pitch == other.pitch;
        }
    };
    // ExtendProbeLineToFindBlackBarWithSameWidth over the runs s of a line
    // laid with parameters; the walks' runs go through walked.
    static float ExtendOverBars(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& s,
                                const VT_BinaryImageProbeLine::ParameterObject& parameters, VTPoint_<int> ends[2],
                                int& barCount, int& spaceCount, float meanBar, float meanSpace,
                                std::vector<VT_BinaryImageProbeLine::SegmentInfo>& walked);

    // The verifier's probe line, relaid for each line it judges, the runs of
    // the lines it reads off a row and those of its walks: their buffers
    // outlive the call.
    std::optional<VT_BinaryImageProbeLine> m_probe;
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> m_rowRuns, m_walkRuns;
    // The last search of the row scan that failed after its first widening.
    std::optional<Widened> m_failedSearch;
    bool m_inRowScan = false;
};

namespace postalscan {
// The runs the verifier's bar probe of the line from a to b cuts (the first
// a bar followed back to its start, the one cut at b left out), read off
// the image when both ends lie inside it and written over those in out;
// false, with out left alone, for other lines, which are probed.
bool BarRuns(const VTMatrix* bin, const VTPoint_<int>& a, const VTPoint_<int>& b,
             std::vector<VT_BinaryImageProbeLine::SegmentInfo>& out);
// Whether the tracker band's two bound lines, by their angles 0 to 359, run
// the same way (the same direction across 0 included).
bool AreBoundsParallel(int first, int second);
}  // namespace postalscan

}  // namespace kjq
}  // namespace veltrosan
