#pragma once

#include "falvex/DP_TextFilteringImage.h"
#include "falvex/DW_TextZone.h"
#include "ostrune/TextRemovedBinaryImageUnit.h"

namespace veltrosan {

// The binary image the contour stages work on, text erased when asked.
class VT_API DW_TextRemovedBinaryImage
    : public DW_UnitTemplate<DW_TextRemovedBinaryImage, intermediate_results::CTextRemovedBinaryImageUnit,
                             DP_TextFilteringImage, DW_TextZone> {
public:
    DW_TextRemovedBinaryImage(const std::string& dataId, VTImageData* sourceImage, bool eraseTextZone,
                              bool hasBrother);
    DW_TextRemovedBinaryImage(const DW_TextRemovedBinaryImage& other);

    IntermediateResultUnitType GetType() const override { return IRUT_TEXT_REMOVED_BINARY_IMAGE; }
    const basic_structures::CImageData* GetImageData() const override { return ProcessImage(); }
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

    // Set by the stage node; used once, when the process is created.
    void SetBrother(DW_TextRemovedBinaryImage* unit) { m_brother = unit; }

protected:
    void CreateData() override;

private:
    bool m_eraseTextZone;
    bool m_hasBrother;
    DW_TextRemovedBinaryImage* m_brother = nullptr;
};

}  // namespace veltrosan
