#include "api/KJQ_BarcodeReaderTaskSetting.h"

#include <algorithm>
#include <climits>

#include "api/KJQParameterReaders.h"

namespace veltrosan {

namespace {

const char* const kFormatIdsKey = "BarcodeFormatIds";
const char* const kSpecificationNamesKey = "BarcodeFormatSpecificationNameArray";

}  // namespace

KJQ_BarcodeReaderTaskSetting::KJQ_BarcodeReaderTaskSetting(VT_QVLParameter* document)
    : VT_TaskSettingBase(document),
      m_expectedCountBounds(0, INT_MAX),
      m_localizationModes{LocalizationModeStruct(LM_CONNECTED_BLOCKS), LocalizationModeStruct(LM_SCAN_DIRECTLY),
                          LocalizationModeStruct(LM_STATISTICS), LocalizationModeStruct(LM_LINES)},
      m_dpmCodeReadingModes{DPMCodeReadingModeStruct(DPMCRM_SKIP)},
      m_complementModes{BarcodeComplementModeStruct(BCM_SKIP)},
      m_deformationResistingModes{DeformationResistingModeStruct(DRM_SKIP, DeformationResistingModeStruct::kDefaultLevel)},
      m_textResultOrderModes{TextResultOrderModeStruct(TROM_CONFIDENCE), TextResultOrderModeStruct(TROM_POSITION),
                             TextResultOrderModeStruct(TROM_FORMAT)}
{
    m_name = GetDefaultName();
}

VTRef<KJQ_BarcodeReaderTaskSetting> KJQ_BarcodeReaderTaskSetting::Copy() const
{
    return MakeRef<KJQ_BarcodeReaderTaskSetting>(*this);
}

const std::string& KJQ_BarcodeReaderTaskSetting::GetDefaultName()
{
    static const std::string name = "kjq_task_default";
    return name;
}

void KJQ_BarcodeReaderTaskSetting::init()
{
    VT_TaskSettingBase::init();
    initModeArray("DeblurModes", &m_deblurModes, true);
    initModeArray("LocalizationModes", &m_localizationModes, false);
    initModeArray("DPMCodeReadingModes", &m_dpmCodeReadingModes, false);
    initModeArray("BarcodeColourModes", &m_colourModes, true);
    initModeArray("BarcodeComplementModes", &m_complementModes, false);
    initModeArray("DeformationResistingModes", &m_deformationResistingModes, false);
    initModeArray("TextResultOrderModes", &m_textResultOrderModes, false);
    InitStringArrayMembers({kSpecificationNamesKey}, {&m_specificationNames}, {false});
    InitStringMembers({"BaseBarcodeReaderTaskSettingName"}, {&m_baseName});
    static const std::vector<std::string> intKeys = {"ExpectedBarcodesCount", "ReturnBarcodeZoneClarity"};
    InitIntMembers(intKeys, {&m_expectedBarcodesCount, &m_returnBarcodeZoneClarity},
                   {m_expectedCountBounds.first, 0}, {m_expectedCountBounds.second, 1});
}

int KJQ_BarcodeReaderTaskSetting::ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys)
{
    const int code = m_formats.ReadJson(json, errorText);
    if (code != EC_OK)
        return code;
    VTSkipKeys handled = skipKeys;
    handled.push_back(kFormatIdsKey);
    return VT_TaskSettingBase::ReadJson(json, errorText, handled);
}

Json::Value KJQ_BarcodeReaderTaskSetting::GenerateJson(bool flag) const
{
    Json::Value out = VT_TaskSettingBase::GenerateJson(flag);
    out["ExpectedBarcodesCount"] = m_expectedBarcodesCount;
    out[kFormatIdsKey] = m_formats.GenerateJson(flag)[kFormatIdsKey];
    out["DeblurModes"] = GenerateRecordListJson(m_deblurModes, flag);
    const std::vector<std::string> names = GetSpecificationNameArray();
    if (!names.empty())
        out[kSpecificationNamesKey] = VT_ParameterFieldBase::GenerateJson<std::string>(names, flag);
    out["LocalizationModes"] = GenerateRecordListJson(m_localizationModes, flag);
    out["DPMCodeReadingModes"] = GenerateRecordListJson(m_dpmCodeReadingModes, flag);
    out["BarcodeColourModes"] = GenerateRecordListJson(m_colourModes, flag);
    out["BarcodeComplementModes"] = GenerateRecordListJson(m_complementModes, flag);
    out["DeformationResistingModes"] = GenerateRecordListJson(m_deformationResistingModes, flag);
    out["ReturnBarcodeZoneClarity"] = m_returnBarcodeZoneClarity;
    out["TextResultOrderModes"] = GenerateRecordListJson(m_textResultOrderModes, flag);
    return out;
}

std::vector<std::string> KJQ_BarcodeReaderTaskSetting::GetSpecificationNameArray() const
{
    std::vector<std::string> names = m_specificationNames;
    for (const KJQ_BarcodeFormatSpecification* fallback : m_defaultSpecifications) {
        const std::uint64_t wanted = fallback->GetBarcodeFormatIds();
        // A template written back lists the built-in names itself.
        bool covered = std::find(names.begin(), names.end(), fallback->GetName()) != names.end();
        for (auto it = m_specificationNames.begin(); !covered && it != m_specificationNames.end(); ++it) {
            const std::string& name = *it;
            const KJQ_BarcodeFormatSpecification* given = FindBarcodeFormatSpecification(m_document, name);
            covered = given && (given->GetBarcodeFormatIds() & wanted) == wanted;
        }
        if (!covered)
            names.push_back(fallback->GetName());
    }
    return names;
}

std::vector<KJQ_BarcodeFormatSpecification*>& KJQ_BarcodeReaderTaskSetting::GetBarcodeFormatSpecificationArray()
{
    if (!m_resolvedSpecifications.empty() || !m_document)
        return m_resolvedSpecifications;
    for (const std::string& name : GetSpecificationNameArray()) {
        KJQ_BarcodeFormatSpecification* found = FindBarcodeFormatSpecification(m_document, name);
        for (auto it = m_defaultSpecifications.begin(); !found && it != m_defaultSpecifications.end(); ++it) {
            if ((*it)->GetName() == name)
                found = *it;
        }
        if (found)
            m_resolvedSpecifications.push_back(found);
    }
    return m_resolvedSpecifications;
}

KJQ_BarcodeFormatSpecification* KJQ_BarcodeReaderTaskSetting::GetBarcodeFormatSpecification(std::uint64_t format)
{
    const std::vector<KJQ_BarcodeFormatSpecification*>& resolved = GetBarcodeFormatSpecificationArray();
    for (KJQ_BarcodeFormatSpecification* specification : resolved) {
        if (specification->GetBarcodeFormatIds() & format)
            return specification;
    }
    return resolved.empty() ? nullptr : resolved.back();
}

int KJQ_BarcodeReaderTaskSetting::GetMinResultConfidence(std::uint64_t format)
{
    const KJQ_BarcodeFormatSpecification* specification = GetBarcodeFormatSpecification(format);
    return specification ? specification->GetMinResultConfidence()
                         : KJQ_BarcodeFormatSpecification::kDefaultMinResultConfidence;
}

void KJQ_BarcodeReaderTaskSetting::AddDefaultFormatSpecification(KJQ_BarcodeFormatSpecification* specification)
{
    if (specification)
        m_defaultSpecifications.push_back(specification);
}

std::vector<SectionType> KJQ_BarcodeReaderTaskSetting::getAllSectionTypes() const
{
    return {ST_REGION_PREDETECTION, ST_BARCODE_LOCALIZATION, ST_BARCODE_DECODING};
}

}  // namespace veltrosan
