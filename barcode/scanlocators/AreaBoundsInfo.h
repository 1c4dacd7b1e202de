#pragma once

#include "api/KJQ_CodeArea.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "scanlocators/BoundTypes.h"

namespace veltrosan {
namespace kjq {

// The four sides of one code area as the bound adjusters move them, read and
// written through the zone when there is one. Built on a single line and a
// direction it stands for side 0 of a record without zone. The zone is not
// owned.
class VT_API AreaBoundsInfo {
public:
    explicit AreaBoundsInfo(KJQ_CodeArea* zone);
    AreaBoundsInfo(const VT_LineSegmentEnhanced& line, SearchDirection direction);

    void Reset(const VT_LineSegmentEnhanced& line, SearchDirection direction);

    // Side k (the flatter edge at the topmost vertex) looks up, then right,
    // down and left clockwise; returns k.
    int CalcSearchDirs();
    static int CalcSearchDirection(const VT_LineSegmentEnhanced* edges, SearchDirection* dirs);
    // Renumbers the zone's vertices so that vertex shift (1..3) comes first,
    // with the search directions, the initial edges and the QR finder
    // patterns following; other values do nothing.
    void ReOrder(int shift);

    VT_LineSegmentEnhanced* GetEdges();
    BarcodeFormatContainer& GetCodeAreaLocatedFormat();
    const BarcodeFormatContainer& GetCodeAreaLocatedFormat() const;
    // -1 without zone.
    float GetCodeAreaMoudleSize() const;
    // 0 without zone.
    int GetLocalizationMode() const;
    // Four BorderConfStatus values, then four confidence scores.
    int* GetBdsConf();
    int* GetBdsConfScore();

    KJQ_CodeArea* codeArea;
    SearchDirection searchDirs[4] = {SD_UNSET, SD_UNSET, SD_UNSET, SD_UNSET};
    VT_LineSegmentEnhanced initEdges[4];
    BarcodeFormatContainer ownFormat;
    VT_LineSegmentEnhanced ownEdges[4];
    int ownBdsConf[4] = {0, 0, 0, 0};
    int ownBdsConfScore[4] = {0, 0, 0, 0};

private:
    void ClearOwn();
};

}  // namespace kjq
}  // namespace veltrosan
