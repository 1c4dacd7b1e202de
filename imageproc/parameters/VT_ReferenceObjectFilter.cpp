#include "falvex/VT_ReferenceObjectFilter.h"

namespace veltrosan {

const char* const sVTAtomicResultTypes[] = {"ART_TEXT_LINE",     "ART_BARCODE", "ART_FRAME",        "ART_TABLE_CELL",
                                            "ART_GEOMETRY_LINE", "ART_CORNER",  "ART_COLOUR_REGION"};
const int iVTAtomicResultTypes[] = {ART_TEXT_LINE,     ART_BARCODE, ART_FRAME,        ART_TABLE_CELL,
                                    ART_GEOMETRY_LINE, ART_CORNER,  ART_COLOUR_REGION};
const int kAtomicResultTypeCount = 7;

VT_ReferenceObjectFilter::VT_ReferenceObjectFilter()
    : m_atomicResultTypes{ART_TEXT_LINE, ART_BARCODE, ART_TABLE_CELL, ART_FRAME}
{
}

template <typename T>
void VT_ReferenceObjectFilter::registerCondition(const std::string& key, VTRef<T>* condition)
{
    RegisterReader(key, [key, condition](const Json::Value& object, std::string& errorText) {
        // A second read updates the condition already there.
        if (!*condition)
            *condition = MakeRef<T>();
        return (*condition)->ReadJson(object[key], errorText, VTSkipKeys());
    });
}

void VT_ReferenceObjectFilter::init()
{
    RegisterReader("ReferenceTargetROIDefNameArray", [this](const Json::Value& object, std::string& errorText) {
        std::vector<std::string> names;
        int code = ReadStringArray(object, "ReferenceTargetROIDefNameArray", names, errorText);
        if (code != EC_OK)
            return code;
        m_referenceTargetROIDefNames = std::move(names);
        return static_cast<int>(EC_OK);
    });
    RegisterReader("AtomicResultTypeArray", [this](const Json::Value& object, std::string& errorText) {
        std::vector<std::string> names;
        int code = ReadStringArray(object, "AtomicResultTypeArray", names, errorText);
        if (code != EC_OK)
            return code;
        std::vector<AtomicResultType> types;
        for (const std::string& name : names) {
            const int value = VT_CommonFunc::ConvertJsonValueToEnum<int>(sVTAtomicResultTypes, kAtomicResultTypeCount,
                                                                        name, iVTAtomicResultTypes, -999);
            if (value == -999)
                return VTHandleError(EC_JSON_VALUE_INVALID, GetParaName(), " AtomicResultTypeArray", errorText);
            types.push_back(static_cast<AtomicResultType>(value));
        }
        m_atomicResultTypes = std::move(types);
        return static_cast<int>(EC_OK);
    });
    registerCondition("BarcodeFilteringCondition", &m_barcodeCondition);
    registerCondition("FrameFilteringCondition", &m_frameCondition);
    registerCondition("TableCellFilteringCondition", &m_tableCellCondition);
    registerCondition("TextLineFilteringCondition", &m_textLineCondition);
    registerCondition("ColourRegionFilteringCondition", &m_colourRegionCondition);
}

Json::Value VT_ReferenceObjectFilter::GenerateJson(bool flag) const
{
    Json::Value out(Json::objectValue);
    out["ReferenceTargetROIDefNameArray"] = VT_ParameterFieldBase::GenerateJson<std::string>(m_referenceTargetROIDefNames, flag);
    Json::Value types(m_referenceTargetROIDefNames.empty() ? Json::nullValue : Json::arrayValue);
    for (AtomicResultType type : m_atomicResultTypes) {
        types.append(VT_CommonFunc::ConvertEnumToJsonValue<int>(type, sVTAtomicResultTypes, kAtomicResultTypeCount,
                                                                iVTAtomicResultTypes));
    }
    out["AtomicResultTypeArray"] = types;
    if (m_barcodeCondition)
        out["BarcodeFilteringCondition"] = m_barcodeCondition->GenerateJson(flag);
    if (m_frameCondition)
        out["FrameFilteringCondition"] = m_frameCondition->GenerateJson(flag);
    if (m_tableCellCondition)
        out["TableCellFilteringCondition"] = m_tableCellCondition->GenerateJson(flag);
    if (m_textLineCondition)
        out["TextLineFilteringCondition"] = m_textLineCondition->GenerateJson(flag);
    if (m_colourRegionCondition)
        out["ColourRegionFilteringCondition"] = m_colourRegionCondition->GenerateJson(flag);
    return out;
}

namespace {

template <typename T>
VTRef<T> copyOf(const VTRef<T>& condition)
{
    return condition ? MakeRef<T>(*condition) : VTRef<T>();
}

}  // namespace

VTRef<VT_ReferenceObjectFilter> VT_ReferenceObjectFilter::Copy() const
{
    VTRef<VT_ReferenceObjectFilter> copy = MakeRef<VT_ReferenceObjectFilter>();
    copy->m_name = m_name;
    copy->m_libraryFileName = m_libraryFileName;
    copy->m_libraryParameters = m_libraryParameters;
    copy->m_referenceTargetROIDefNames = m_referenceTargetROIDefNames;
    copy->m_atomicResultTypes = m_atomicResultTypes;
    copy->m_barcodeCondition = copyOf(m_barcodeCondition);
    copy->m_frameCondition = copyOf(m_frameCondition);
    copy->m_tableCellCondition = copyOf(m_tableCellCondition);
    copy->m_textLineCondition = copyOf(m_textLineCondition);
    copy->m_colourRegionCondition = copyOf(m_colourRegionCondition);
    return copy;
}

}  // namespace veltrosan
