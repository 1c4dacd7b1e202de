#pragma once

#include "falvex/ContourImgAndTextFilter.h"
#include "falvex/DP_DetectTextZone.h"

namespace veltrosan {

// The binary image for the contour stages, with text erased when asked (and
// possible), as the contour image and text filter pair. A stage with a
// brother shares the brother's pair when the brother has computed one.
class VT_API DP_TextFilteringImage : public DP_Template<ContourImgAndTextFilter, DP_DetectTextZone> {
public:
    DP_TextFilteringImage(DP_DetectTextZone* parent, bool eraseText, bool useBrother);

    void CalcEntityData() override;
    void DeletePreData() override;
    // The contour image's binary image; null without an entity.
    VTMatrix* OutputImageData() const;
    bool IsEraseText() const { return m_eraseText; }
    bool IsUseBrother() const { return m_useBrother; }

    void SetBrotherData(DP_TextFilteringImage* brother);
    // Clears the widened quadrilateral of every text-marked contour of set
    // in a copy of binary, which then replaces it; false when nothing was.
    static bool EraseTextZoneOnBinImage(VTRef<VTMatrix>& binary, VTRef<ContourptsAndHierarchySet>& set);
    VTRef<DP_TextFilteringImage> GetBrotherData();

private:
    bool m_eraseText;
    bool m_useBrother;
    VTRef<DP_TextFilteringImage> m_brother;
};

}  // namespace veltrosan
