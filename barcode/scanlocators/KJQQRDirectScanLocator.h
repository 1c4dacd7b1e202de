#pragma once

#include <array>
#include <vector>

#include "localization/AssemblingQRPatternInfo.h"
#include "localization/QRCodeThreePatternsIndex.h"
#include "scanlocators/KJQDirectScanLocatorBase.h"

namespace veltrosan {
namespace kjq {

class KJQQRLocatorBase;

// Confirms a 1:1:3:1:1 row pattern as a QR finder pattern, looks for the
// symbol's other finder patterns beside it and builds the zone from one,
// two or three patterns.
class VT_API KJQQRDirectScanLocator : public KJQDirectScanLocatorBase {
public:
    explicit KJQQRDirectScanLocator(VTContourImg* image);
    ~KJQQRDirectScanLocator() override;

    // The caller's rectangles (first row, last row, first column, last
    // column) of zones already found; the caller keeps the list alive and
    // may grow it between calls. Null: none.
    void SetRestrictedAreas(const std::vector<std::vector<int>>* areas) { restrictedAreas = areas; }

    // from..to: the columns of the pattern's five runs on row.
    bool StrengthenVerificationOfCodeCharacterOfQRCode(int row, int from, int to);
    // 0 three patterns assembled, 1 one more pattern found, 2 none.
    int FindOtherQRPatternsNearBy(KJQQRLocatorBase& assembler, std::vector<AssemblingQRPatternInfo>& patterns,
                                  QRCodeThreePatternsIndex& index);

    const std::vector<std::vector<int>>* restrictedAreas = nullptr;
    // Per rectangle: left edge (upwards), top, right, bottom (leftwards).
    std::vector<std::array<VT_LineSegmentEnhanced, 4>> restrictedAreaEdges;

private:
    void UpdateRestrictedAreaEdges();
    // The search line beyond side of pattern, cut at restricted rectangles.
    bool BuildSearchLine(const AssemblingQRPatternInfo& pattern, int side, VT_LineSegmentEnhanced& line,
                         VT_LineSegmentEnhanced& cross, int& patternWidth);
    void CutAtRestrictedAreas(VT_LineSegmentEnhanced& line) const;
};

}  // namespace kjq
}  // namespace veltrosan
