#pragma once

#include "falvex/DP_ProcessLineSet.h"
#include "falvex/DW_Contours.h"
#include "ostrune/LineSegmentsUnit.h"

namespace veltrosan {

// The line segments extracted from a region's contours.
class VT_API DW_LineSegments
    : public DW_UnitTemplate<DW_LineSegments, intermediate_results::CLineSegmentsUnit, DP_ProcessLineSet,
                             DW_Contours> {
public:
    DW_LineSegments(const std::string& dataId, VTImageData* sourceImage, VTLX_LineExtractionModeStruct* mode,
                    int maxThreads);
    DW_LineSegments(const DW_LineSegments& other);

    IntermediateResultUnitType GetType() const override { return IRUT_LINE_SEGMENTS; }
    int GetCount() const override;
    const basic_structures::CLineSegment* GetLineSegment(int index) const override;
    void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) override;

    // Set by the stage node; used once, when the process is created.
    void SetTransformedGrayscaleImage(DW_TransformedGrayscaleImage* unit) { m_transformed = unit; }

protected:
    void PrepareRequiredData() override;
    void CreateData() override;

private:
    // The entity's lines; null without an entity or a line set.
    VTVector<VT_ContourLine>* Lines() const;

    VTLX_LineExtractionModeStruct* m_mode;
    int m_maxThreads;
    DW_TransformedGrayscaleImage* m_transformed = nullptr;
};

}  // namespace veltrosan
