#pragma once

#include <cstdint>
#include <vector>

#include "falvex/VTContourImg.h"
#include "falvex/VTSpatialIndexOfLines.h"
#include "localization/IdAndDistanceAndDirection.h"
#include "localization/KJQBarcodeZoneLocatorBase.h"
#include "localization/NearbyLinePropety.h"

namespace veltrosan {
namespace kjq {

// One mark byte per line of a region, shared by the line-based locators.
// A mark of 16 or more with bit 0 clear means the line is settled.
enum LineMark : unsigned char {
    LINE_MARK_ALSO = 0x01,       // retyped later, for the DataMatrix test only
    LINE_MARK_BAR = 0x02,        // a 1D or postal bar edge
    LINE_MARK_QR_SIDE = 0x04,    // a QR finder side
    LINE_MARK_DM_SIDE = 0x08,    // a DataMatrix finder side (an L corner)
    LINE_MARK_REJECTED = 0x10,
    LINE_MARK_IN_LINEAR = 0x20,  // inside a 1D, PDF417 or postal zone
    LINE_MARK_IN_QR = 0x40,
    LINE_MARK_IN_DM = 0x80,
    LINE_MARK_CLAIMED = 0xFF,    // held by the group being assembled
};

inline bool IsLineSettled(unsigned char mark)
{
    return (mark & 0xF0) != 0 && (mark & LINE_MARK_ALSO) == 0;
}

// Up to four lines meeting the main line's end (0 start, 1 end) at about a
// right angle, from the nine cells around cell and a short walk along the
// contour. False on four neighbours or a time-out (lineId becomes -1).
VT_API bool GetOtherPerpendicularLinesInNineNeighborhoodsOfMainLine(VTContourImg* image, const VTPoint_<int>& cell,
                                                                    int& lineId, int end,
                                                                    std::vector<NearbyLinePropety>& found,
                                                                    bool vectorLine);
// 0x02 bar, 0x04 QR finder side, 0x08 DataMatrix side, 0x10 rejected; the
// neighbours kept for the type go to nearby[0] (start) and nearby[1] (end).
VT_API unsigned char GetBarcodeTypeOfLine(VTContourImg* image, int& lineId, NearbyLinePropety* nearby,
                                          bool vectorLine);
// Share 0..100 of the points close to line (within tolerance), weighted by closeness.
VT_API float CalFitLineScore(const VT_LineSegmentEnhanced& line, const std::vector<VTPoint_<int>>& points,
                             float tolerance);

// What the line-based locators share: the line index of the contour image,
// the formats searched and the caller's mark array.
class VT_API KJQLineSegsLocatorBase : public virtual KJQBarcodeZoneLocatorBase {
public:
    KJQLineSegsLocatorBase(VTContourImg* image, unsigned char* lineMarks, std::uint64_t formats);
    ~KJQLineSegsLocatorBase() override;

    // Grows a group of parallel bar lines across the bars from the seed.
    // Returns the median-length line, -1 when the group never reached ten
    // lines, 0 for a seed under 10 pixels; seed becomes -1 on a time-out.
    // acrossCodewords: a group of a few lines looks once as far as a
    // MicroPDF417 codeword is wide.
    static int IteratedAssemble1DOrPostalCodeLine(VTContourImg* image, int& seed, int level,
                                                  std::vector<IdAndDistanceAndDirection>& positions,
                                                  VTPoint_<int>* corners, bool acrossCodewords, bool,
                                                  unsigned char* lineMarks);
    // Sorts the positions across the bars and pairs the two edges of each bar.
    static int GetPairedRelationForAssembledContourLine(VTContourImg* image,
                                                        std::vector<IdAndDistanceAndDirection>& positions);
    // Marks the lines of the zone; false on a time-out.
    bool MarkLinesTypeInCodeArea(const VTPoint_<int>* corners, unsigned char mark, bool alsoFlag);
    // Share of light (0) pixels inside the quadrilateral.
    float CalcBlackRatioInQuad(const VTPoint_<int>* corners);

protected:
    VTSpatialIndexOfLines* m_lineSpatialIndex = nullptr;
    std::uint64_t m_formats = 0;
    unsigned char* m_lineMarks = nullptr;
};

}  // namespace kjq
}  // namespace veltrosan
