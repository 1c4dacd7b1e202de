#pragma once

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <json/json.h>

#include "falvex/TemplateJsonKeys.h"
#include "falvex/VT_DirectoryFetcherSetting.h"
#include "falvex/VT_GlobalParameter.h"
#include "falvex/VT_ImageParameter.h"
#include "falvex/VT_LumivexSetting.h"
#include "falvex/VT_SemanticSetting.h"
#include "falvex/VT_TargetROIDef.h"
#include "falvex/VT_TaskSettingBase.h"
#include "ostrune/QVLParameterBase.h"
#include "ostrune/TaskType.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

template <typename T>
using VTNamedMap = std::map<std::string, VTRef<T>>;
// Task settings and specifications of the product libraries.
using VTParameterMap = VTNamedMap<VT_ParameterFieldBase>;
using VTParameterList = std::vector<VTRef<VT_ParameterFieldBase>>;

// The parsed template document: every named object of a template text, one
// map per section, ordered by name. This library reads its own sections;
// the product libraries read theirs from GetRoot() and fill their maps.
// No lock: one caller changes it at a time.
class VT_API VT_QVLParameter : public QVLParameterBase {
public:
    // Reset state, completed from the preset files beside the core library.
    VT_QVLParameter();
    ~VT_QVLParameter() override;

    // Resets, then reads the text (null: the root already held). 0 or the
    // first error code, with its text.
    int InitParameterFromString(const char* content, std::string& errorText) override;
    // Merges a text into the root only; -10030, -10031, -10033, -10035 or
    // -10002 (null) leave the root unchanged.
    int AppendParameterContent(const char* content) override;
    // Empties every map and puts the built-in defaults back; keeps the root.
    void Reset();

    // JSON text of one capture template with everything it uses ("" = the
    // first template), or of the whole document ("*"); "" for an unknown
    // template.
    std::string GetTemplate(const std::string& name, bool flag = false) const;

    // T: VT_LumivexSetting (the empty name gives the first template),
    // VT_ImageSourceSetting, VT_SemanticSetting, VT_TargetROIDef or
    // VT_ImageParameter. Empty when there is none.
    template <typename T>
    VTRef<T> GetParameter(const std::string& name) const
    {
        const VTNamedMap<T>& map = mapOf(static_cast<T*>(nullptr));
        const std::string& key = std::is_same<T, VT_LumivexSetting>::value && name.empty() ? m_firstName : name;
        auto it = map.find(key);
        return it == map.end() ? VTRef<T>() : it->second;
    }

    std::vector<VTRef<VT_TargetROIDef>> GetTargetROIDefArray() const;
    // The definitions the template processes, in name order.
    std::vector<VTRef<VT_TargetROIDef>> GetTargetROIDefArray(const std::string& templateName) const;
    // The template's task settings of that kind, through its definitions
    // and their reference filters; listed once per definition using them.
    VTParameterList GetTaskSettings(const std::string& templateName, TaskType type) const;
    VTRef<VT_ParameterFieldBase> GetTaskSetting(TaskType type, const std::string& name) const;
    // TT_TEXT, TT_BARCODE, TT_TABLE; null for other kinds.
    VTParameterMap* GetTaskMapPointer(TaskType type);
    const VTParameterMap* GetTaskMapPointer(TaskType type) const;
    VTParameterList GetDefaultSpecifications(TaskType type) const;
    const std::string& GetCodeParserSetting() const { return m_codeParserSetting; }
    const std::string& GetFirstQVLName() const { return m_firstName; }

    // Registers a task setting on a definition; false for an unknown
    // definition, or a non-empty setting of a kind without a map.
    bool AddTaskSetting(const std::string& definitionName, const std::string& taskName, TaskType type,
                        const VTRef<VT_ParameterFieldBase>& setting);
    // The same on "roi_default" while it is the built-in one.
    void AddTaskSetting(const std::string& taskName, TaskType type, const VTRef<VT_ParameterFieldBase>& setting);
    // -10037 for the first entry naming no image parameter.
    int CheckIsValidImageParameterName(const std::vector<VTLX_SectionImageParameterStruct>& entries,
                                       std::string& errorText) const;

    // What the product libraries read and fill.
    const Json::Value& GetRoot() const { return m_root; }
    VTParameterMap& GetTextLineSpecificationMap() { return m_textLineSpecifications; }
    VTParameterMap& GetBarcodeFormatSpecificationMap() { return m_barcodeFormatSpecifications; }
    const VTParameterMap& GetBarcodeFormatSpecificationMap() const { return m_barcodeFormatSpecifications; }
    VTParameterMap& GetCharacterModelMap() { return m_characterModels; }
    VTParameterList& GetDefaultTextLineSpecifications() { return m_defaultTextLineSpecifications; }
    VTParameterList& GetDefaultBarcodeFormatSpecifications() { return m_defaultBarcodeFormatSpecifications; }
    const std::map<std::string, TaskType>& GetTaskTypes() const { return m_taskTypes; }
    VTRef<VT_GlobalParameter> GetGlobalParameter() const { return m_globalParameter; }
    const VTNamedMap<VT_LumivexSetting>& GetLumivexSettings() const { return m_lumivexSettings; }
    const VTNamedMap<VT_ImageSourceSetting>& GetImageSources() const { return m_imageSources; }
    const VTNamedMap<VT_SemanticSetting>& GetSemanticSettings() const { return m_semanticSettings; }
    const VTNamedMap<VT_ImageParameter>& GetImageParameters() const { return m_imageParameters; }
    const VTNamedMap<VT_TargetROIDef>& GetTargetROIDefs() const { return m_targetROIDefs; }

    // Section readers.
    int CreateTaskTypeMap(const Json::Value& root, std::string& errorText);
    static std::vector<std::string> GetTaskNames(const Json::Value& value);
    static bool CheckHasDuplicatedName(const Json::Value& array);
    static bool CheckIsValidBaseName(const Json::Value& value, const std::string& baseNameKey);

    // Reads a section whose entries may start from a base entry of the
    // same section (or an object already in the map).
    template <typename T, typename Map>
    int CreateParameters(const Json::Value& value, std::string& errorText, Map& map, const std::string& nameKey,
                         const std::string& baseNameKey, const std::string& sectionKey);
    template <typename T, typename Map>
    int CreateParameter(const std::string& name, const std::map<std::string, Json::Value>& entries,
                        std::string& errorText, Map& map, const std::string& baseNameKey, const std::string& sectionKey);
    // A product library's reader of its own section for its type T: each
    // product library defines the specialisations it needs.
    template <typename T>
    int CreateParameters(std::string& errorText);
    // One entry without inheritance, stored under the name it reads.
    template <typename T, typename Map>
    int CreateParameter(const Json::Value& entry, std::string& errorText, Map& map);

    int CreateImageParameters(const Json::Value& value, std::string& errorText);
    int CreateTargetROIDefs(const Json::Value& value, std::string& errorText);
    int CreateLumivexs(const Json::Value& array, std::string& errorText);
    int CreateSemanticSettings(const Json::Value& array, std::string& errorText);
    int CreateImageSources(const Json::Value& array, std::string& errorText);

private:
    const VTNamedMap<VT_LumivexSetting>& mapOf(VT_LumivexSetting*) const { return m_lumivexSettings; }
    const VTNamedMap<VT_ImageSourceSetting>& mapOf(VT_ImageSourceSetting*) const { return m_imageSources; }
    const VTNamedMap<VT_SemanticSetting>& mapOf(VT_SemanticSetting*) const { return m_semanticSettings; }
    const VTNamedMap<VT_ImageParameter>& mapOf(VT_ImageParameter*) const { return m_imageParameters; }
    const VTNamedMap<VT_TargetROIDef>& mapOf(VT_TargetROIDef*) const { return m_targetROIDefs; }

    template <typename T>
    VTRef<T> newObject()
    {
        VTRef<T> object = MakeRef<T>();
        if constexpr (std::is_base_of<VT_TaskSettingBase, T>::value)
            object->SetQVLParameter(this);
        return object;
    }

    int readSections(const char* content, std::string& errorText);
    int checkReferences(std::string& errorText);

    Json::Value m_root;
    VTNamedMap<VT_LumivexSetting> m_lumivexSettings;
    VTNamedMap<VT_ImageSourceSetting> m_imageSources;
    VTNamedMap<VT_SemanticSetting> m_semanticSettings;
    VTNamedMap<VT_ImageParameter> m_imageParameters;
    VTNamedMap<VT_TargetROIDef> m_targetROIDefs;
    VTRef<VT_GlobalParameter> m_globalParameter;
    VTParameterMap m_barcodeTaskSettings;
    VTParameterMap m_labelTaskSettings;
    VTParameterMap m_documentTaskSettings;
    VTParameterMap m_textLineSpecifications;
    VTParameterMap m_barcodeFormatSpecifications;
    VTParameterMap m_characterModels;
    VTParameterList m_defaultTextLineSpecifications;
    VTParameterList m_defaultBarcodeFormatSpecifications;
    std::string m_codeParserSetting;
    std::map<std::string, TaskType> m_taskTypes;
    std::string m_firstName;
};

template <typename T, typename Map>
int VT_QVLParameter::CreateParameters(const Json::Value& value, std::string& errorText, Map& map,
                                      const std::string& nameKey, const std::string& baseNameKey,
                                      const std::string& sectionKey)
{
    if (!CheckIsValidBaseName(value, baseNameKey))
        return VTHandleError(EC_PARAMETER_VALUE_INVALID, sectionKey, " invalid baseName", errorText);
    std::map<std::string, Json::Value> entries;
    if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            const Json::Value& entry = value[i];
            const std::string subject = sectionKey + "[" + std::to_string(i) + "] ";
            const std::string nameSubject = subject + nameKey;
            if (!entry.isObject())
                return VTHandleError(EC_JSON_TYPE_INVALID, subject, OQ_GetErrorString(EC_JSON_TYPE_INVALID), errorText);
            const Json::Value& name = entry[nameKey];
            if (name.isNull())
                return VTHandleError(EC_JSON_NAME_KEY_MISSING, nameSubject, OQ_GetErrorString(EC_JSON_NAME_KEY_MISSING),
                                     errorText);
            if (!name.isString())
                return VTHandleError(EC_JSON_TYPE_INVALID, nameSubject, OQ_GetErrorString(EC_JSON_TYPE_INVALID),
                                     errorText);
            if (name.asString().empty())
                return VTHandleError(EC_JSON_VALUE_INVALID, nameSubject, OQ_GetErrorString(EC_JSON_VALUE_INVALID),
                                     errorText);
            if (!entries.emplace(name.asString(), entry).second)
                return VTHandleError(EC_JSON_NAME_VALUE_DUPLICATED, nameSubject,
                                     OQ_GetErrorString(EC_JSON_NAME_VALUE_DUPLICATED), errorText);
        }
    }
    for (const auto& named : entries) {
        const int code = CreateParameter<T>(named.first, entries, errorText, map, baseNameKey, sectionKey);
        if (code != EC_OK)
            return code;
    }
    return EC_OK;
}

template <typename T, typename Map>
int VT_QVLParameter::CreateParameter(const std::string& name, const std::map<std::string, Json::Value>& entries,
                                     std::string& errorText, Map& map, const std::string& baseNameKey,
                                     const std::string& sectionKey)
{
    // The entry and the bases it still needs, each base after the entry based
    // on it; walked in a loop so that a long chain costs no stack. The chain
    // can hold each entry once: a longer one has come back to itself.
    std::vector<std::map<std::string, Json::Value>::const_iterator> chain;
    for (std::string current = name;;) {
        auto found = entries.find(current);
        if (found == entries.end())
            return VTHandleError(EC_JSON_VALUE_INVALID, current, OQ_GetErrorString(EC_JSON_VALUE_INVALID), errorText);
        if (chain.size() == entries.size())
            return VTHandleError(EC_PARAMETER_VALUE_INVALID, sectionKey, " invalid baseName", errorText);
        chain.push_back(found);
        const Json::Value& baseName = found->second[baseNameKey];
        if (!baseName.isString() || baseName.asString().empty() || map.find(baseName.asString()) != map.end())
            break;
        current = baseName.asString();
    }
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        const std::string& entryName = (*link)->first;
        const Json::Value& entry = (*link)->second;
        const Json::Value& baseName = entry[baseNameKey];
        const T* base = nullptr;
        if (baseName.isString() && !baseName.asString().empty()) {
            base = dynamic_cast<const T*>(map[baseName.asString()].get());
        } else if (!baseName.isNull() && !baseName.isString()) {
            return VTHandleError(EC_JSON_TYPE_INVALID, sectionKey + "[" + entryName + "]." + baseNameKey,
                                 OQ_GetErrorString(EC_JSON_TYPE_INVALID), errorText);
        }
        VTRef<T> object = base ? MakeRef<T>(*base) : newObject<T>();
        if constexpr (std::is_base_of<VT_TaskSettingBase, T>::value)
            object->SetQVLParameter(this);
        const int code = object->ReadJson(entry, errorText, VTSkipKeys());
        if (code != EC_OK)
            return code;
        map[entryName] = object;
    }
    return EC_OK;
}

template <typename T, typename Map>
int VT_QVLParameter::CreateParameter(const Json::Value& entry, std::string& errorText, Map& map)
{
    VTRef<T> object = newObject<T>();
    const int code = object->ReadJson(entry, errorText, VTSkipKeys());
    if (code != EC_OK)
        return code;
    map[object->GetName()] = object;
    return EC_OK;
}

}  // namespace veltrosan
