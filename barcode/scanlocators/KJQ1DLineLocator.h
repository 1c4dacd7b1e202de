#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "localization/IdAndDistanceAndDirection.h"
#include "localization/KJQLineSegsLocatorBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// One bar of a line group: its width plus one and the lines at its edges.
struct DistanceAndTowLinesID {
    float distance = 0.0f;
    int firstLineId = -1;
    int secondLineId = -1;
};

inline bool CmpByDIsInLines(const DistanceAndTowLinesID& a, const DistanceAndTowLinesID& b)
{
    return a.distance < b.distance;
}

// Tells a group of parallel lines assembled around one seed apart as a 1D,
// PDF417 or MicroPDF417 code, or as ruled lines, a table or text, and builds
// the zones of the codes it accepts.
class VT_API KJQ1DLineLocator : public KJQLineSegsLocatorBase {
public:
    KJQ1DLineLocator(VTContourImg* image, unsigned char* lineMarks, unsigned long long formats);
    ~KJQ1DLineLocator() override;

    // lines: the group in any order (sorted, gaps and flags written in
    // place); initialCorners: two points on each of two lines across the
    // group. True when a zone was appended and marked; seedLineId becomes -1
    // on a time-out.
    bool IsOneDOrPdf417(std::vector<VTRef<KJQ_CodeArea>>& zones, std::vector<IdAndDistanceAndDirection>& lines,
                        const VTPoint_<int>* initialCorners, int& seedLineId, bool isExtractedLines,
                        int referenceLineId);

    // Whether the gaps around the middle one are nearly all equal (ruled
    // lines, not bars); the distance fields hold the gaps.
    bool CheckEqualDistanceBewteenLines(std::vector<IdAndDistanceAndDirection>& lines);
    // Spaces far wider than the bars (bars sorted by width); sorts spaces.
    bool CheckIsTable(std::vector<float>& spaces, std::vector<DistanceAndTowLinesID>& bars);
    // Ink share of the segment between the middles of two lines.
    float CalcWhiteRatioBetweenTwoLines(int first, int second);

    // PDF417 by its columns: 2 or -2 (the majority polarity of the column
    // edges), 1 otherwise. lines are sorted, their distance fields gaps.
    int JudgeIsPdf417ByGroupDistance(std::vector<IdAndDistanceAndDirection>& lines, float span, float& wide,
                                     float& narrow, int& first, int& last, int seedPixelLength, float seedLength);
    // The second column test, over groups that may hold several columns;
    // lastWide is the position of the last wide group.
    int CheckSuspectedPdf417Groups(const std::vector<std::pair<int, float>>& groups,
                                   const std::vector<IdAndDistanceAndDirection>& lines, float span, float& wide,
                                   float& narrow, int& first, int& last, int lastWide);

    // Whether a small candidate zone is a patch of text; the contour index
    // must exist.
    bool CheckIsChar(KJQ_CodeArea& zone, std::vector<DistanceAndTowLinesID> bars);
    // Five or six lines, or more that cluster too thinly for a zone: a
    // MicroPDF417 zone when long straight row-address edges bound a wide data
    // region. False only on a time-out.
    bool DealWithSmallCountLinesOfMicroPdf417(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                              std::vector<IdAndDistanceAndDirection>& lines,
                                              const VT_LineSegmentEnhanced& seed);

    bool PdfColumnsSeen() const { return m_pdf417ColumnsSeen; }

private:
    // Writes each line's polarity from the ink beside it.
    void AssignPolarity(std::vector<IdAndDistanceAndDirection>& lines, const VT_LineSegmentEnhanced& seed) const;
    void MarkAll(const std::vector<IdAndDistanceAndDirection>& lines, unsigned char mark);
    // In pixels, the widest band blank over the whole length of the lines
    // between two edges gap pixels apart.
    float BlankBandWidth(int first, int second, float gap);
    // Leaves out, sorted, the lines beyond the nearest band on either side of
    // the seed that is blank and wider than any element of a code row: a
    // neighbour's, left for a seed of their own. referenceLineId becomes -1
    // when it is left out. False when nothing is.
    bool KeepSeedSideOfBlankBands(std::vector<IdAndDistanceAndDirection>& lines, int seedLineId,
                                  int& referenceLineId);
    // Whether the column test takes the lines (a copy, in any order) for a
    // PDF417.
    bool IsPdf417Group(std::vector<IdAndDistanceAndDirection> lines, const VT_ContourLine& seed);
    void LogZone(const KJQ_CodeArea& zone);

    VTRef<VTMatrix> m_debugImage;
    bool m_wantPdf417 = false;
    bool m_wantMicroPdf417 = false;
    bool m_wantOneD = true;
    bool m_wantDataBar = false;
    bool m_pdf417ColumnsSeen = false;
};

// The verifier in the zone line locator's slot form.
VT_API bool IsOneDOrPdf417LineGroup(VTContourImg* image, unsigned char* marks, std::uint64_t formats,
                                    std::vector<VTRef<KJQ_CodeArea>>& zones,
                                    std::vector<IdAndDistanceAndDirection>& positions, VTPoint_<int>* corners,
                                    int& lineId, bool vectorLine, int medianId);

}  // namespace kjq
}  // namespace veltrosan
