#pragma once

#include "falvex/DP_ProcessContour.h"
#include "falvex/DW_TextRemovedBinaryImage.h"
#include "ostrune/ContoursUnit.h"

namespace veltrosan {

// The contours of a region's text-removed binary image.
class VT_API DW_Contours
    : public DW_UnitTemplate<DW_Contours, intermediate_results::CContoursUnit, DP_ProcessContour,
                             DW_TextRemovedBinaryImage> {
public:
    DW_Contours(const std::string& dataId, VTImageData* sourceImage, ContourExtractModeStruct* mode);
    DW_Contours(const DW_Contours& other) = default;

    IntermediateResultUnitType GetType() const override { return IRUT_CONTOURS; }
    // -10002 for a null argument or without contours.
    int GetContours(int* count, const basic_structures::CContour** contours,
                    const basic_structures::CVector4** hierarchy) const override;
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

protected:
    void CreateData() override;

private:
    ContourExtractModeStruct* m_mode;
};

}  // namespace veltrosan
