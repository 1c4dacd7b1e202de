#pragma once

#include <cstdint>
#include <queue>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTContourImg.h"
#include "localization/AssemblingQRPatternInfo.h"
#include "localization/KJQQRLineLocator.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// The lines localization mode: types every line of the region once and
// hands bar lines to the 1D and postal assembly, QR finder sides to the QR
// line locator and L corners to the DataMatrix line locator.
class VT_API KJQBarcodeZoneLineLocator {
public:
    explicit KJQBarcodeZoneLineLocator(VTContourImg* image);
    ~KJQBarcodeZoneLineLocator();
    KJQBarcodeZoneLineLocator(const KJQBarcodeZoneLineLocator&) = delete;
    KJQBarcodeZoneLineLocator& operator=(const KJQBarcodeZoneLineLocator&) = delete;

    // Appends the zones found; an abort on a time-out leaves them unsorted.
    void IterateLinesToAssembleCode(std::vector<VTRef<KJQ_CodeArea>>& zones, std::uint64_t formats,
                                    bool vectorLine);
    // Assembles the bar group of the seed; seed becomes -1 on a time-out.
    void LineAssembleForOneDAndPostalcode(std::vector<VTRef<KJQ_CodeArea>>& zones, std::uint64_t formats, int& seed,
                                          int level);
    // Grows QR zones outward from the newest pattern; false on a time-out.
    bool FindAroundQRPatterns(std::vector<VTRef<KJQ_CodeArea>>& zones, std::vector<AssemblingQRPatternInfo>& patterns,
                              int& qrZoneCount);
    // The best match score of a pattern found on that side, or -1.
    int SearchQRPatternInLinesMode(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                   std::vector<AssemblingQRPatternInfo>& patterns, std::queue<int>& toVisit,
                                   int pattern, int side);

private:
    // Types an unmarked-line-or-retyped line of the walk and hands it on;
    // false asks the walk to stop.
    bool HandleLine(std::vector<VTRef<KJQ_CodeArea>>& zones, std::vector<AssemblingQRPatternInfo>& patterns,
                    int& qrZoneCount, int id, int level);
    bool DataMatrixStep(std::vector<VTRef<KJQ_CodeArea>>& zones, NearbyLinePropety* nearby, int id, int& line);
    void MarkWithNeighbours(int id, const NearbyLinePropety* nearby, unsigned char mark);

    unsigned char* m_lineMarks = nullptr;
    VTSpatialIndexOfLines* m_lineSpatialIndex = nullptr;
    std::uint64_t m_formats = 0;
    bool m_hasQR = false;
    bool m_hasDataMatrix = false;
    bool m_hasOneDFamily = false;
    VTContourImg* m_contourImg;
    VTRef<KJQQRLineLocator> m_qrLineLocator;
};

// The lines mode as the decoder entry table calls it.
VT_API void IterateLinesToAssembleCodeArea(VTContourImg* image, std::vector<VTRef<KJQ_CodeArea>>& zones, int formats,
                                           bool vectorLine);

}  // namespace kjq
}  // namespace veltrosan
