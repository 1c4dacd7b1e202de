#pragma once

#include <string>
#include <vector>

#include "falvex/VTLX_FilteringConditionStructs.h"
#include "falvex/VT_ParameterFieldBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Kinds of results a reference object filter looks at.
enum AtomicResultType : int {
    ART_TEXT_LINE = 0,
    ART_BARCODE = 1,
    ART_FRAME = 2,
    ART_TABLE_CELL = 3,
    ART_GEOMETRY_LINE = 4,
    ART_CORNER = 5,
    ART_COLOUR_REGION = 6,
};

// Which results of other target ROI definitions serve as reference regions:
// the definitions, the kinds of results and a condition per kind.
class VT_API VT_ReferenceObjectFilter : public VT_ParameterFieldBase {
public:
    VT_ReferenceObjectFilter();

    std::string GetParaName() const override { return "ReferenceObjectFilter"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    std::vector<std::string>& GetReferenceTargetROIDefNameArray() { return m_referenceTargetROIDefNames; }
    const std::vector<std::string>& GetReferenceTargetROIDefNameArray() const { return m_referenceTargetROIDefNames; }
    std::vector<AtomicResultType>& GetAtomicResultTypeArray() { return m_atomicResultTypes; }
    const std::vector<AtomicResultType>& GetAtomicResultTypeArray() const { return m_atomicResultTypes; }
    VTRef<VTLX_BarcodeFilteringConditionStruct> GetBarcodeFilteringCondition() const { return m_barcodeCondition; }
    VTRef<VTLX_FrameFilteringConditionStruct> GetFrameFilteringCondition() const { return m_frameCondition; }
    VTRef<VTLX_TableCellFilteringConditionStruct> GetTabelCellFilteringCondition() const { return m_tableCellCondition; }
    VTRef<VTLX_TextLineFilteringConditionStruct> GetTextLineFilteringCondition() const { return m_textLineCondition; }
    VTRef<VTLX_ColourRegionFilteringConditionStruct> GetColourRegionFilteringCondition() const
    {
        return m_colourRegionCondition;
    }

    // An independent filter: the same lists and a copy of each condition.
    VTRef<VT_ReferenceObjectFilter> Copy() const;

private:
    template <typename T>
    void registerCondition(const std::string& key, VTRef<T>* condition);

    std::vector<std::string> m_referenceTargetROIDefNames;
    std::vector<AtomicResultType> m_atomicResultTypes;
    VTRef<VTLX_BarcodeFilteringConditionStruct> m_barcodeCondition;
    VTRef<VTLX_FrameFilteringConditionStruct> m_frameCondition;
    VTRef<VTLX_TableCellFilteringConditionStruct> m_tableCellCondition;
    VTRef<VTLX_TextLineFilteringConditionStruct> m_textLineCondition;
    VTRef<VTLX_ColourRegionFilteringConditionStruct> m_colourRegionCondition;
};

VT_API extern const char* const sVTAtomicResultTypes[];
VT_API extern const int iVTAtomicResultTypes[];
VT_API extern const int kAtomicResultTypeCount;

}  // namespace veltrosan
