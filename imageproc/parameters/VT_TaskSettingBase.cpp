#include "falvex/VT_TaskSettingBase.h"

#include <algorithm>
#include <map>

#include "falvex/VT_QVLParameter.h"
#include "ostrune/QVLParameterBase.h"

namespace veltrosan {

VT_TaskSettingBase::VT_TaskSettingBase(VT_QVLParameter* document)
    : m_threadLowerBound(1),
      m_threadUpperBound(256),
      m_startSection(ST_REGION_PREDETECTION),
      m_maxThreadsInOneTask(kDefaultMaxThreadsInOneTask),
      m_document(document)
{
}

void VT_TaskSettingBase::init()
{
    VT_ParameterFieldBase::init();
    static const std::vector<std::string> keys = {"MaxThreadsInOneTask"};
    static const std::vector<int> minimums = {m_threadLowerBound};
    static const std::vector<int> maximums = {m_threadUpperBound};
    InitIntMembers(keys, {&m_maxThreadsInOneTask}, minimums, maximums);
    initModeArray("SectionImageParameterArray", &m_sectionImageParameters, true);
    InitEnumMemberReader("StartSection", &m_startSection, sVTSectionTypes, sVTSectionTypes_ST, iVTSectionTypes,
                         kSectionTypeCount);
    RegisterReader("TerminateSetting", [this](const Json::Value& object, std::string& errorText) {
        return m_terminateSetting.ReadJson(object["TerminateSetting"], errorText, VTSkipKeys());
    });
}

int VT_TaskSettingBase::ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys)
{
    const int code = VT_ParameterFieldBase::ReadJson(json, errorText, skipKeys);
    fillSectionImageParameters();
    if (!CheckTerminateSetting(m_terminateSetting)) {
        errorText = "Invalid TerminateSetting";
        return EC_JSON_VALUE_INVALID;
    }
    return code;
}

Json::Value VT_TaskSettingBase::GenerateJson(bool flag) const
{
    fillSectionImageParameters();
    Json::Value out = VT_ParameterFieldBase::GenerateJson(flag);
    out["StartSection"] =
        VT_CommonFunc::ConvertEnumToJsonValue<int>(m_startSection, sVTSectionTypes_ST, kSectionTypeCount, iVTSectionTypes);
    out["TerminateSetting"] = m_terminateSetting.GenerateJson(flag);
    out["MaxThreadsInOneTask"] = m_maxThreadsInOneTask;
    Json::Value sections(Json::arrayValue);
    for (const VTLX_SectionImageParameterStruct& entry : m_sectionImageParameters)
        sections.append(entry.GenerateJson(flag));
    out["SectionImageParameterArray"] = sections;
    return out;
}

void VT_TaskSettingBase::SetTerminateSetting(const VTLX_TerminateSettingStruct& setting)
{
    m_terminateSetting.section = setting.section;
    m_terminateSetting.stage = setting.stage;
}

void VT_TaskSettingBase::fillSectionImageParameters() const
{
    // Completes the list rather than only filling an empty one, so that a
    // template naming some sections still gets the others.
    const std::vector<SectionType> sections = getAllSectionTypes();
    auto has = [&](SectionType section) {
        return std::find(sections.begin(), sections.end(), section) != sections.end();
    };
    TaskType kind = TT_BARCODE;
    if (has(ST_TEXT_LINE_LOCALIZATION))
        kind = TT_TEXT;
    else if (has(ST_DOCUMENT_DETECTION))
        kind = TT_TABLE;
    const std::string& name = VT_ImageParameter::GetDefaultName(kind);
    for (SectionType section : sections) {
        const bool listed = std::any_of(m_sectionImageParameters.begin(), m_sectionImageParameters.end(),
                                        [&](const VTLX_SectionImageParameterStruct& e) { return e.section == section; });
        if (listed)
            continue;
        VTLX_SectionImageParameterStruct entry;
        entry.section = section;
        entry.imageParameterName = name;
        m_sectionImageParameters.push_back(entry);
    }
}

std::vector<VTLX_SectionImageParameterStruct>& VT_TaskSettingBase::GetSectionImageParameters()
{
    fillSectionImageParameters();
    return m_sectionImageParameters;
}

VTRef<VT_ImageParameter> VT_TaskSettingBase::GetImageParameter(SectionType section)
{
    fillSectionImageParameters();
    if (!m_document)
        return VTRef<VT_ImageParameter>();
    for (const VTLX_SectionImageParameterStruct& entry : m_sectionImageParameters) {
        if (entry.section == section)
            return m_document->GetParameter<VT_ImageParameter>(entry.imageParameterName);
    }
    return VTRef<VT_ImageParameter>();
}

VTRef<VT_ImageParameter> VT_TaskSettingBase::getImageParaForSimplifiedSetting()
{
    const std::vector<VTLX_SectionImageParameterStruct>& entries = GetSectionImageParameters();
    if (!m_document || entries.empty())
        return VTRef<VT_ImageParameter>();
    for (const VTLX_SectionImageParameterStruct& entry : entries) {
        if (entry.imageParameterName != entries.front().imageParameterName)
            return VTRef<VT_ImageParameter>();
    }
    return m_document->GetParameter<VT_ImageParameter>(entries.front().imageParameterName);
}

int VT_TaskSettingBase::readIntFromSimplifiedSettings(int value, int& target, const std::pair<int, int>& range,
                                                      std::string& text, char* errorMessage, int errorMessageLength)
{
    if (value >= range.first && value <= range.second) {
        target = value;
        return EC_OK;
    }
    text += OQ_GetErrorString(EC_PARAMETER_VALUE_INVALID);
    QVLParameterBase::CopyStringToBuffer(text, errorMessage, errorMessageLength);
    return EC_PARAMETER_VALUE_INVALID;
}

bool VT_TaskSettingBase::CheckTerminateSetting(const VTLX_TerminateSettingStruct& setting)
{
    using Stages = std::vector<IntermediateResultUnitType>;
    static const std::map<SectionType, Stages> allowed = {
        {ST_REGION_PREDETECTION,
         {IRUT_COLOUR_IMAGE, IRUT_SCALED_DOWN_COLOUR_IMAGE, IRUT_GRAYSCALE_IMAGE, IRUT_TRANSFORMED_GRAYSCALE_IMAGE,
          IRUT_PREDETECTED_REGIONS}},
        {ST_BARCODE_LOCALIZATION,
         {IRUT_COLOUR_IMAGE, IRUT_SCALED_DOWN_COLOUR_IMAGE, IRUT_GRAYSCALE_IMAGE, IRUT_TRANSFORMED_GRAYSCALE_IMAGE,
          IRUT_ENHANCED_GRAYSCALE_IMAGE, IRUT_BINARY_IMAGE, IRUT_TEXTURE_DETECTION_RESULT,
          IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE, IRUT_TEXTURE_REMOVED_BINARY_IMAGE, IRUT_TEXT_ZONES,
          IRUT_TEXT_REMOVED_BINARY_IMAGE, IRUT_CONTOURS, IRUT_LINE_SEGMENTS, IRUT_CANDIDATE_BARCODE_ZONES,
          IRUT_LOCALIZED_BARCODES}},
        {ST_BARCODE_DECODING,
         {IRUT_COLOUR_IMAGE, IRUT_GRAYSCALE_IMAGE, IRUT_TRANSFORMED_GRAYSCALE_IMAGE,
          IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE, IRUT_COMPLEMENTED_BARCODE_IMAGE, IRUT_SCALED_UP_BARCODE_IMAGE,
          IRUT_DECODED_BARCODES}},
        {ST_TEXT_LINE_LOCALIZATION,
         {IRUT_COLOUR_IMAGE, IRUT_SCALED_DOWN_COLOUR_IMAGE, IRUT_GRAYSCALE_IMAGE, IRUT_TRANSFORMED_GRAYSCALE_IMAGE,
          IRUT_ENHANCED_GRAYSCALE_IMAGE, IRUT_BINARY_IMAGE, IRUT_TEXTURE_DETECTION_RESULT,
          IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE, IRUT_TEXTURE_REMOVED_BINARY_IMAGE, IRUT_TEXT_ZONES,
          IRUT_TEXT_REMOVED_BINARY_IMAGE, IRUT_LOCALIZED_TEXT_LINES}},
        {ST_TEXT_LINE_RECOGNITION,
         {IRUT_COLOUR_IMAGE, IRUT_GRAYSCALE_IMAGE, IRUT_TRANSFORMED_GRAYSCALE_IMAGE, IRUT_RECOGNIZED_TEXT_LINES}},
        {ST_DOCUMENT_DETECTION,
         {IRUT_COLOUR_IMAGE, IRUT_SCALED_DOWN_COLOUR_IMAGE, IRUT_GRAYSCALE_IMAGE, IRUT_TRANSFORMED_GRAYSCALE_IMAGE,
          IRUT_ENHANCED_GRAYSCALE_IMAGE, IRUT_BINARY_IMAGE, IRUT_TEXTURE_DETECTION_RESULT,
          IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE, IRUT_TEXTURE_REMOVED_BINARY_IMAGE, IRUT_TEXT_ZONES,
          IRUT_TEXT_REMOVED_BINARY_IMAGE, IRUT_CONTOURS, IRUT_LINE_SEGMENTS, IRUT_LONG_LINES, IRUT_CORNERS,
          IRUT_CANDIDATE_QUAD_EDGES, IRUT_DETECTED_QUADS}},
        {ST_DOCUMENT_NORMALIZATION, {IRUT_NORMALIZED_IMAGES}},
    };
    if (setting.stage == IRUT_NULL)
        return true;
    if (setting.section == ST_NULL)
        return false;
    auto it = allowed.find(setting.section);
    if (it == allowed.end())
        return false;
    return std::find(it->second.begin(), it->second.end(), setting.stage) != it->second.end();
}

void addTaskOption(Json::Value& array, std::vector<std::string>& specificationNames,
                   std::vector<std::string>& imageParameterNames, const VTRef<VT_ParameterFieldBase>& setting, bool flag)
{
    if (!setting)
        return;
    array.append(setting->GenerateJson(flag));
    auto* task = dynamic_cast<VT_TaskSettingBase*>(setting.get());
    if (!task)
        return;
    addNames(specificationNames, task->GetSpecificationNameArray());
    for (const VTLX_SectionImageParameterStruct& entry : task->GetSectionImageParameters())
        addName(imageParameterNames, entry.imageParameterName);
}

}  // namespace veltrosan
