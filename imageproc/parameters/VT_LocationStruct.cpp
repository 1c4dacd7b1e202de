/*
 * Describes a location as an offset plus an optional filter on reference objects, and reads and
 * writes both as nested JSON objects. The filter is held by reference and created on demand, so
 * copying has to duplicate it.
 */
#include "falvex/VT_LocationStruct.h"

namespace veltrosan {

// The filter is copied through its own Copy(), so a later change to one location's filter does not
// show in the other. A missing filter stays missing.
VT_LocationStruct::VT_LocationStruct(const VT_LocationStruct& other)
    : VT_ParameterFieldBase(other),
      m_filter(other.m_filter ? other.m_filter->Copy() : VTRef<VT_ReferenceObjectFilter>()),
      m_offset(other.m_offset)
{
}

VT_LocationStruct& VT_LocationStruct::operator=(const VT_LocationStruct& other)
{
    if (this == &other)
        return *this;
    VT_ParameterFieldBase::operator=(other);
    m_filter = other.m_filter ? other.m_filter->Copy() : VTRef<VT_ReferenceObjectFilter>();
    m_offset = other.m_offset;
    return *this;
}

void VT_LocationStruct::init()
{
    // No "Name" and no library keys here.
    RegisterReader("ReferenceObjectFilter", [this](const Json::Value& object, std::string& errorText) {
        const Json::Value& value = object["ReferenceObjectFilter"];
        // A JSON null leaves the filter as it is, and none is created.
        if (value.isNull())
            return static_cast<int>(EC_OK);
        // An existing filter is reused, not replaced by a new one.
        if (!m_filter)
            m_filter = MakeRef<VT_ReferenceObjectFilter>();
        return m_filter->ReadJson(value, errorText, VTSkipKeys());
    });
    RegisterReader("Offset", [this](const Json::Value& object, std::string& errorText) {
        return m_offset.ReadJson(object["Offset"], errorText, VTSkipKeys());
    });
}

Json::Value VT_LocationStruct::GenerateJson(bool flag) const
{
    Json::Value out(Json::objectValue);
    // The key is left out when there is no filter.
    if (m_filter)
        out["ReferenceObjectFilter"] = m_filter->GenerateJson(flag);
    out["Offset"] = m_offset.GenerateJson(flag);
    return out;
}

}  // namespace veltrosan
