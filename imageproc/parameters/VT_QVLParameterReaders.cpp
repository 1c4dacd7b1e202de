// Section readers of the template document.
#include <set>

#include "falvex/VT_QVLParameter.h"

namespace veltrosan {

namespace {

const char* const kNameKey = "Name";

bool hasStringName(const Json::Value& entry)
{
    return entry.isObject() && entry[kNameKey].isString();
}

}  // namespace

int VT_QVLParameter::CreateTaskTypeMap(const Json::Value& root, std::string& errorText)
{
    static const std::vector<std::pair<VT_TemplateJsonKey, TaskType>> sections = {
        {TJK_BARCODE_READER_TASK_SETTING_OPTIONS, TT_BARCODE},
        {TJK_LABEL_RECOGNIZER_TASK_SETTING_OPTIONS, TT_TEXT},
        {TJK_DOCUMENT_NORMALIZER_TASK_SETTING_OPTIONS, TT_TABLE},
        {TJK_CODE_PARSER_TASK_SETTING_OPTIONS, TT_CODEPARSER}};
    static const std::vector<std::pair<std::string, TaskType>> defaults = {
        {"kjq_task_default", TT_BARCODE}, {"lvz_task_default", TT_TEXT}, {"pgz_task_default", TT_TABLE}};

    for (const auto& section : sections) {
        const std::string sectionKey = PARAEXPORT_sVTTemplateJsonKeys[section.first];
        const Json::Value& value = root[sectionKey];
        if (value.isArray()) {
            for (const Json::Value& entry : value) {
                if (!hasStringName(entry))
                    continue;
                const std::string name = entry[kNameKey].asString();
                if (m_taskTypes.count(name))
                    return VTHandleError(EC_JSON_NAME_VALUE_DUPLICATED, sectionKey, name, errorText);
                m_taskTypes[name] = section.second;
            }
        } else if (!value.isNull()) {
            return VTHandleError(EC_JSON_TYPE_INVALID, sectionKey, "", errorText);
        }
    }
    for (const auto& task : defaults) {
        if (!m_taskTypes.count(task.first))
            m_taskTypes[task.first] = task.second;
    }
    return EC_OK;
}

std::vector<std::string> VT_QVLParameter::GetTaskNames(const Json::Value& value)
{
    std::vector<std::string> names;
    if (!value.isArray())
        return names;
    for (const Json::Value& entry : value) {
        if (hasStringName(entry))
            names.push_back(entry[kNameKey].asString());
    }
    return names;
}

bool VT_QVLParameter::CheckHasDuplicatedName(const Json::Value& array)
{
    if (!array.isArray())
        return false;
    std::set<std::string> seen;
    for (const Json::Value& entry : array) {
        if (hasStringName(entry) && !seen.insert(entry[kNameKey].asString()).second)
            return true;
    }
    return false;
}

bool VT_QVLParameter::CheckIsValidBaseName(const Json::Value& value, const std::string& baseNameKey)
{
    if (!value.isArray())
        return true;
    std::map<std::string, std::string> bases;
    for (const Json::Value& entry : value) {
        if (!entry.isObject() || !entry[kNameKey].isString() || !entry[baseNameKey].isString())
            continue;
        const std::string name = entry[kNameKey].asString();
        const std::string base = entry[baseNameKey].asString();
        if (name.empty() || base.empty())
            continue;
        if (name == base)
            return false;
        bases[name] = base;
    }
    // Each name is walked once: a walk stops at a name an earlier walk
    // finished, and fails at one the current walk has passed.
    enum class Walk { kOnPath, kDone };
    std::map<std::string, Walk> state;
    std::vector<const std::string*> path;
    for (const auto& start : bases) {
        path.clear();
        for (auto current = bases.find(start.first); current != bases.end(); current = bases.find(current->second)) {
            auto seen = state.find(current->first);
            if (seen != state.end()) {
                if (seen->second == Walk::kOnPath)
                    return false;
                break;
            }
            state.emplace(current->first, Walk::kOnPath);
            path.push_back(&current->first);
        }
        for (const std::string* passed : path)
            state[*passed] = Walk::kDone;
    }
    return true;
}

int VT_QVLParameter::CreateImageParameters(const Json::Value& value, std::string& errorText)
{
    return CreateParameters<VT_ImageParameter>(value, errorText, m_imageParameters, "Name", "BaseImageParameterName",
                                               PARAEXPORT_sVTTemplateJsonKeys[TJK_IMAGE_PARAMETER_OPTIONS]);
}

int VT_QVLParameter::CreateTargetROIDefs(const Json::Value& value, std::string& errorText)
{
    const int code = CreateParameters<VT_TargetROIDef>(value, errorText, m_targetROIDefs, "Name",
                                                       "BaseTargetROIDefName",
                                                       PARAEXPORT_sVTTemplateJsonKeys[TJK_TARGET_ROI_DEF_OPTIONS]);
    for (auto& named : m_targetROIDefs)
        named.second->GetTaskTypeMap() = m_taskTypes;
    return code;
}

int VT_QVLParameter::CreateLumivexs(const Json::Value& array, std::string& errorText)
{
    if (CheckHasDuplicatedName(array)) {
        errorText = "Lumivex has duplicated name";
        return EC_JSON_NAME_VALUE_DUPLICATED;
    }
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
        const Json::Value& entry = array[i];
        const std::string subject = "Lumivex[" + std::to_string(i) + "]";
        if (!entry.isObject())
            return VTHandleError(EC_JSON_TYPE_INVALID, subject, errorText, errorText);
        if (i == 0) {
            const Json::Value& name = entry[kNameKey];
            if (name.isString()) {
                m_firstName = name.asString();
            } else if (!name.isNull()) {
                errorText = "Name inValid";
                return VTHandleError(EC_JSON_TYPE_INVALID, subject, "Name inValid", errorText);
            }
        }
        const int code = CreateParameter<VT_LumivexSetting>(entry, errorText, m_lumivexSettings);
        if (code != EC_OK)
            return code;
    }
    return EC_OK;
}

int VT_QVLParameter::CreateSemanticSettings(const Json::Value& array, std::string& errorText)
{
    if (CheckHasDuplicatedName(array)) {
        errorText = "SemanticSettings has duplicated name";
        return EC_JSON_NAME_VALUE_DUPLICATED;
    }
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
        const Json::Value& entry = array[i];
        if (!entry.isObject())
            return VTHandleError(EC_JSON_TYPE_INVALID, "SemanticProcessing[" + std::to_string(i) + "]", errorText,
                                 errorText);
        const int code = CreateParameter<VT_SemanticSetting>(entry, errorText, m_semanticSettings);
        if (code != EC_OK)
            return code;
    }
    return EC_OK;
}

int VT_QVLParameter::CreateImageSources(const Json::Value& array, std::string& errorText)
{
    if (CheckHasDuplicatedName(array)) {
        errorText = "ImageSourceOption has duplicated name";
        return EC_JSON_NAME_VALUE_DUPLICATED;
    }
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
        const Json::Value& entry = array[i];
        if (!entry.isObject())
            return VTHandleError(EC_JSON_TYPE_INVALID, "ImageSourceOption[" + std::to_string(i) + "]", errorText,
                                 errorText);
        const Json::Value& type = entry["Type"];
        if (!type.isString())
            return VTHandleError(EC_JSON_TYPE_INVALID, "ImageSourceOption Type", errorText, errorText);
        const int value = VT_CommonFunc::ConvertJsonValueToEnum<int>(
            sVTImageSourceTypes, VT_IMAGESOURCETYPE_KEY_COUNT, type.asString(), iVTImageSourceTypes, -999);
        // Only directory fetchers are built; cameras and scanners are not.
        if (value != IST_DIRECTORY_FETCHER) {
            errorText = " ImageSoure type is not support yet";
            return VTHandleError(EC_JSON_VALUE_INVALID, type.asString(), errorText, errorText);
        }
        const int code = CreateParameter<VT_DirectoryFetcherSetting>(entry, errorText, m_imageSources);
        if (code != EC_OK)
            return code;
    }
    return EC_OK;
}

}  // namespace veltrosan
