#pragma once

#include <string>

#include "falvex/VTLX_LocationOffsetStruct.h"
#include "falvex/VT_ReferenceObjectFilter.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// "Location" of a target ROI definition: the whole image (no filter) or
// regions derived from other definitions' results through a filter, moved
// by the offset. Has no "Name".
class VT_API VT_LocationStruct : public VT_ParameterFieldBase {
public:
    VT_LocationStruct() = default;
    // Copies own their filter: definitions never share one.
    VT_LocationStruct(const VT_LocationStruct& other);
    VT_LocationStruct& operator=(const VT_LocationStruct& other);

    std::string GetParaName() const override { return "Location"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    // May be empty.
    const VTRef<VT_ReferenceObjectFilter>& GetReferenceObjectFilter() const { return m_filter; }
    void SetReferenceObjectFilter(const VTRef<VT_ReferenceObjectFilter>& filter) { m_filter = filter; }
    VTLX_LocationOffsetStruct& GetOffset() { return m_offset; }
    const VTLX_LocationOffsetStruct& GetOffset() const { return m_offset; }

private:
    VTRef<VT_ReferenceObjectFilter> m_filter;
    VTLX_LocationOffsetStruct m_offset;
};

}  // namespace veltrosan
