/*
 * Loads a JSON template document and turns it into maps of named parameter objects that other code
 * looks up by name. AppendParameterContent merges texts into the shared m_root, while
 * InitParameterFromString empties the maps, optionally replaces m_root, and has readSections build
 * the objects from it. The checks on names that cross sections run last, in checkReferences,
 * because they need the maps filled. Merging alone does not change the maps: the new content shows
 * only after an InitParameterFromString call with null content. Failures come back as EC_ codes.
 */
#include "falvex/VT_QVLParameter.h"

#include <algorithm>
#include <memory>
#include <set>

#include "ostrune/FileContent.h"
#include "ostrune/PathHelper.h"

namespace veltrosan {

namespace {

// Merged in this order, which matters: the first file with a global parameter wins, and a later
// file that repeats a held entry name is rejected as a whole.
const char* const kPresetFiles[] = {"KJQ-PresetTemplates.json", "LVZ-PresetTemplates.json",
                                    "PGZ-PresetTemplates.json"};

// Returns the section name as a std::string, so that lookups need not build one each time. The id
// is the index into the table and has to lie between 0 and PARAEXPORT_TEMPLATE_JSON_KEY_COUNT - 1.
const std::string& key(VT_TemplateJsonKey id)
{
    static const std::vector<std::string> keys(PARAEXPORT_sVTTemplateJsonKeys,
                                               PARAEXPORT_sVTTemplateJsonKeys + PARAEXPORT_TEMPLATE_JSON_KEY_COUNT);
    return keys[id];
}

// The reader configuration, set up once: building it fills a settings
// object of its own, which costs more than reading a small template.
// Readers are made from it through const calls only.
struct ReaderSettings {
    ReaderSettings()
    {
        builder["allowComments"] = true;
        // Without this the reader stops after the first value and accepts what follows, so {"a":1}
        // x would parse.
        builder["failIfExtra"] = true;
    }
    Json::CharReaderBuilder builder;
};

// Nothing but "{}" and blanks, as in the shipped presets.
bool isEmptyObjectText(const char* text)
{
    // Captures text by reference, so it moves the function's own pointer. It cannot run past the
    // end, as the terminator is not one of the four blanks.
    auto skipBlanks = [&text] {
        while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
            ++text;
    };
    skipBlanks();
    if (*text != '{')
        return false;
    ++text;
    skipBlanks();
    if (*text != '}')
        return false;
    ++text;
    skipBlanks();
    return *text == '\0';
}

// Parses with comments allowed and nothing but blanks after the value; the
// reader's messages go to errors. The reader throws on nesting deeper than
// its limit, which counts as a failed parse.
bool parseJson(const char* content, Json::Value& value, std::string& errors)
{
    // An empty object needs no reader; setting one up costs more than every
    // other step of loading the presets.
    if (isEmptyObjectText(content)) {
        // Has to be an empty object and not a null value, since InitParameterFromString takes a
        // null root to mean that nothing was loaded.
        value = Json::Value(Json::objectValue);
        errors.clear();
        return true;
    }
    // Built on the first call that gets past the shortcut above and kept for later ones; the
    // reader is made anew for each parse.
    static const ReaderSettings settings;
    std::unique_ptr<Json::CharReader> reader(settings.builder.newCharReader());
    const std::string text(content);
    try {
        return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    } catch (const Json::Exception& error) {
        // The exception can come when part of the tree is already filled in, so value is set back
        // to null.
        value = Json::Value();
        errors = error.what();
        return false;
    }
}

// A present section that is neither the wanted type nor null.
bool wrongType(const Json::Value& value, bool wantArray)
{
    // Covers a missing section too, because a const lookup of an absent key yields null. With
    // wantArray set, {} and "x" are wrong, while [], null and a missing key are not.
    if (value.isNull())
        return false;
    return wantArray ? !value.isArray() : !value.isObject();
}

}  // namespace

// Merges the presets that can be read, then builds the objects from the result. A preset that
// fails to merge does not stop the others. If none merges, the root stays null and the object
// keeps the built-in defaults that Reset puts in.
VT_QVLParameter::VT_QVLParameter()
{
    std::string directory;
    PathHelper::GetDLLDirectory("Ostrune", directory);
    std::string text;
    for (const char* file : kPresetFiles) {
        // A file that cannot be read, a directory say, gives no text to merge.
        if (ReadFileContent((directory + file).c_str(), text))
            AppendParameterContent(text.c_str());
    }
    std::string scratch;
    InitParameterFromString(nullptr, scratch);
}

VT_QVLParameter::~VT_QVLParameter() = default;

// Works in two passes over the known section names: the first only looks for conflicts, the second
// copies. A rejected text therefore leaves the root as it was. Sections with names outside the
// table are ignored.
int VT_QVLParameter::AppendParameterContent(const char* content)
{
    if (!content)
        return EC_NULL_POINTER;
    Json::Value parsed;
    std::string errors;
    if (!parseJson(content, parsed, errors))
        return EC_JSON_PARSE_FAILED;
    // The reader also accepts a bare array or number as a document, so a successful parse does not
    // yet mean there are sections to look up.
    if (!parsed.isObject())
        return EC_JSON_VALUE_INVALID;
    // A text without sections (as the shipped presets are) merges nothing:
    // the root only becomes an object.
    const bool merges = !parsed.empty();
    // Check everything before changing anything; read the text and the root
    // through const references so that looking does not add members.
    const Json::Value& text = parsed;
    const Json::Value& root = m_root;
    for (int i = 0; merges && i < PARAEXPORT_TEMPLATE_JSON_KEY_COUNT; ++i) {
        const std::string& k = PARAEXPORT_sVTTemplateJsonKeys[i];
        const Json::Value& added = text[k];
        // Before the first merge the root is null, and every section then counts as not held.
        const Json::Value& held = root.isObject() ? root[k] : Json::Value::nullSingleton();
        if (!added.isArray())
            continue;
        // A section the root holds in another form would be overwritten.
        if (!held.isNull() && !held.isArray())
            return EC_JSON_TYPE_INVALID;
        // With nothing held there are no names to clash with, so the entries of such a section go
        // in without being looked at.
        if (!held.isArray())
            continue;
        for (const Json::Value& entry : added) {
            if (!entry.isObject())
                return EC_JSON_TYPE_INVALID;
            const Json::Value& name = entry["Name"];
            if (!name.isString())
                continue;  // nothing to compare
            for (const Json::Value& existing : held) {
                // Names are compared exactly: with "A" held, an added "A" rejects the whole text,
                // while "a" passes.
                if (existing.isObject() && existing["Name"].isString() && existing["Name"].asString() == name.asString())
                    return EC_JSON_NAME_VALUE_DUPLICATED;
            }
        }
    }
    // Done only after the checks. If a rejected first text turned the null root into an object, a
    // later InitParameterFromString with null content would no longer report that nothing is
    // loaded.
    if (!m_root.isObject())
        m_root = Json::Value(Json::objectValue);
    for (int i = 0; merges && i < PARAEXPORT_TEMPLATE_JSON_KEY_COUNT; ++i) {
        const std::string& k = PARAEXPORT_sVTTemplateJsonKeys[i];
        const Json::Value& added = text[k];
        if (PARAEXPORT_iVTTemplateJsonKeys[i] == TJK_GLOBAL_PARAMETER) {
            // The first global parameter merged stays.
            if (!m_root.isMember(k) && added.isObject())
                m_root[k] = added;
            continue;
        }
        if (!added.isArray())
            continue;
        // Tests through the const view of the same root, because m_root[k] would create the
        // member. With two entries held and three added, the section ends up with five, the held
        // ones first; a section not yet held is copied whole.
        if (root[k].isArray()) {
            for (const Json::Value& entry : added)
                m_root[k].append(entry);
        } else {
            m_root[k] = added;
        }
    }
    return EC_OK;
}

// Drops the built objects but leaves m_root alone, which is what lets InitParameterFromString
// rebuild from merged texts.
void VT_QVLParameter::Reset()
{
    m_lumivexSettings.clear();
    m_imageSources.clear();
    m_semanticSettings.clear();
    m_imageParameters.clear();
    m_targetROIDefs.clear();
    m_barcodeTaskSettings.clear();
    m_labelTaskSettings.clear();
    m_documentTaskSettings.clear();
    m_textLineSpecifications.clear();
    m_barcodeFormatSpecifications.clear();
    m_characterModels.clear();
    m_defaultTextLineSpecifications.clear();
    m_defaultBarcodeFormatSpecifications.clear();
    m_codeParserSetting.clear();
    m_taskTypes.clear();
    m_firstName = VT_LumivexSetting::GetDefaultName();
    // These built-in objects stand in for sections the document lacks. Two of them are
    // provisional: readSections can drop this setting and checkReferences the definition below,
    // once the document supplies its own.
    m_lumivexSettings[VT_LumivexSetting::GetDefaultName()] = MakeRef<VT_LumivexSetting>();
    m_targetROIDefs[VT_TargetROIDef::GetDefaultName()] = MakeRef<VT_TargetROIDef>();
    m_imageParameters[VT_ImageParameter::GetDefaultName(TT_BARCODE)] = MakeRef<VT_ImageParameter>();
    m_globalParameter = MakeRef<VT_GlobalParameter>();
}

// Text given here replaces the root, whereas null content rebuilds from what has been merged so
// far. The old objects are gone from the first line on, so after a failure the maps hold the
// defaults plus whatever was read before the error.
int VT_QVLParameter::InitParameterFromString(const char* content, std::string& errorText)
{
    Reset();
    errorText = OQ_GetErrorString(EC_OK);
    if (content) {
        Json::Value value;
        std::string errors;
        if (parseJson(content, value, errors)) {
            // Valid JSON of another type, such as [1], returns here with the previous root still
            // in place; text that does not parse sets the root to null.
            if (!value.isObject()) {
                errorText = "content is not a object";
                return EC_JSON_VALUE_INVALID;
            }
            m_root = value;
        } else {
            m_root = Json::Value();
            errorText = std::string(OQ_GetErrorString(EC_JSON_PARSE_FAILED)) + ":" + errors;
            return EC_JSON_PARSE_FAILED;
        }
    }
    // Only null content gets here with a null root, as given text has by now either returned or
    // been stored as an object. The message keeps the form of a parse error, with nothing after
    // the colon.
    if (m_root.isNull()) {
        errorText = std::string(OQ_GetErrorString(EC_JSON_PARSE_FAILED)) + ":";
        return EC_JSON_PARSE_FAILED;
    }
    return readSections(content, errorText);
}

// Goes through the sections one by one and stops at the first error. A section that is missing or
// null is passed over, and one of the wrong type is an error that names its key.
int VT_QVLParameter::readSections(const char* content, std::string& errorText)
{
    // Const access: looking up a section must not add it to the root.
    const Json::Value& root = m_root;
    int code = CreateTaskTypeMap(root, errorText);
    if (code != EC_OK)
        return code;

    const Json::Value& global = root[key(TJK_GLOBAL_PARAMETER)];
    if (global.isObject()) {
        // A fresh object, so a value that the section leaves out is not carried over from an
        // earlier one.
        m_globalParameter = MakeRef<VT_GlobalParameter>();
        code = m_globalParameter->ReadJson(global, errorText, VTSkipKeys());
        if (code != EC_OK)
            return code;
    } else if (wrongType(global, false)) {
        return VTHandleError(EC_JSON_TYPE_INVALID, key(TJK_GLOBAL_PARAMETER), "", errorText);
    }

    const Json::Value& imageParameters = root[key(TJK_IMAGE_PARAMETER_OPTIONS)];
    if (imageParameters.isArray()) {
        code = CreateImageParameters(imageParameters, errorText);
        if (code != EC_OK)
            return code;
    } else if (wrongType(imageParameters, true)) {
        return VTHandleError(EC_JSON_TYPE_INVALID, key(TJK_IMAGE_PARAMETER_OPTIONS), "", errorText);
    }

    const Json::Value& templates = root[key(TJK_LUMIVEX_TEMPLATES)];
    if (templates.isArray()) {
        code = CreateLumivexs(templates, errorText);
        if (code != EC_OK)
            return code;
        // A template text with its own templates drops the built-in one;
        // the merged presets (null text) do not.
        auto it = m_lumivexSettings.find(VT_LumivexSetting::GetDefaultName());
        // The name alone does not settle it, since a template in the text may use the default name
        // itself; IsDefault() tells the built-in one apart.
        if (content && it != m_lumivexSettings.end() && it->second->IsDefault())
            m_lumivexSettings.erase(it);
    } else if (wrongType(templates, true)) {
        return VTHandleError(EC_JSON_TYPE_INVALID, key(TJK_LUMIVEX_TEMPLATES), "", errorText);
    }

    // Looked up once per task name a definition or setting names.
    std::set<std::string> taskNames;
    const Json::Value& definitions = root[key(TJK_TARGET_ROI_DEF_OPTIONS)];
    if (definitions.isArray()) {
        code = CreateTargetROIDefs(definitions, errorText);
        if (code != EC_OK)
            return code;
        // Names from all four task sections go into one set, so a definition may refer to a task
        // of whatever kind. They come from the JSON and not from the task maps, because code
        // parser tasks are kept as text and have no map.
        for (VT_TemplateJsonKey section : {TJK_BARCODE_READER_TASK_SETTING_OPTIONS, TJK_LABEL_RECOGNIZER_TASK_SETTING_OPTIONS,
                                           TJK_DOCUMENT_NORMALIZER_TASK_SETTING_OPTIONS,
                                           TJK_CODE_PARSER_TASK_SETTING_OPTIONS}) {
            if (root.isMember(key(section))) {
                const std::vector<std::string> names = GetTaskNames(root[key(section)]);
                taskNames.insert(names.begin(), names.end());
            }
        }
        for (const auto& named : m_targetROIDefs) {
            for (const std::string& task : named.second->GetTaskSettingNameArray()) {
                // If definition "A" names task "T1" and the sections hold only "T2", loading ends
                // here with a message that gives both "T1" and "A".
                if (taskNames.count(task) == 0) {
                    errorText = "Task name : " + task + " referenced in TargetROIDef : " + named.first + " is undefined";
                    return EC_JSON_NAME_REFERENCE_INVALID;
                }
            }
        }
    } else if (wrongType(definitions, true)) {
        return VTHandleError(EC_JSON_TYPE_INVALID, key(TJK_TARGET_ROI_DEF_OPTIONS), "", errorText);
    }

    const Json::Value& semantics = root[key(TJK_SEMANTIC_PROCESSING_OPTIONS)];
    if (semantics.isArray()) {
        code = CreateSemanticSettings(semantics, errorText);
        if (code != EC_OK)
            return code;
        // Uses the set gathered with the definitions above, so this check has to stay after that
        // one.
        for (const auto& named : m_semanticSettings) {
            for (const std::string& task : named.second->GetTaskSettingNameArray()) {
                if (taskNames.count(task) == 0) {
                    errorText =
                        "Task name : " + task + " referenced in Semantic Setting : " + named.first + " is undefined";
                    return EC_JSON_NAME_REFERENCE_INVALID;
                }
            }
        }
    } else if (wrongType(semantics, true)) {
        return VTHandleError(EC_JSON_TYPE_INVALID, key(TJK_SEMANTIC_PROCESSING_OPTIONS), "", errorText);
    }

    const Json::Value& sources = root[key(TJK_IMAGE_SOURCE_OPTIONS)];
    if (sources.isArray()) {
        code = CreateImageSources(sources, errorText);
        if (code != EC_OK)
            return code;
    } else if (wrongType(sources, true)) {
        return VTHandleError(EC_JSON_TYPE_INVALID, key(TJK_IMAGE_SOURCE_OPTIONS), "", errorText);
    }

    const Json::Value& codeParser = root[key(TJK_CODE_PARSER_TASK_SETTING_OPTIONS)];
    if (codeParser.isArray()) {
        // The array is wrapped in an object under its own key before it becomes text, and
        // GetTemplate looks for that key when it parses the text back.
        Json::Value section(Json::objectValue);
        section[key(TJK_CODE_PARSER_TASK_SETTING_OPTIONS)] = codeParser;
        m_codeParserSetting = section.toStyledString();
    } else if (wrongType(codeParser, true)) {
        return VTHandleError(EC_JSON_TYPE_INVALID, key(TJK_CODE_PARSER_TASK_SETTING_OPTIONS), "", errorText);
    }

    // Has to come last: templates, semantic settings and definitions name one another across
    // sections, so a check made earlier would miss names that are still to be read.
    return checkReferences(errorText);
}

// Resolves the names that link templates to image sources, target ROI definitions and semantic
// settings, and those in reference filters. It also removes the built-in definition when nothing
// uses it, so it changes the map as well as checking it.
int VT_QVLParameter::checkReferences(std::string& errorText)
{
    // Names are checked in the order they are collected in, so the first
    // unknown one is reported; none is looked for in a list.
    const std::string& builtIn = VT_TargetROIDef::GetDefaultName();
    bool builtInReferenced = false;
    bool anyUnknown = false;
    std::string unknown;
    // Does two jobs in one pass: it notes whether the built-in definition is named anywhere, and
    // keeps the first name that has no definition.
    auto checkDefinitions = [&](const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            builtInReferenced = builtInReferenced || name == builtIn;
            if (!anyUnknown && m_targetROIDefs.find(name) == m_targetROIDefs.end()) {
                anyUnknown = true;
                unknown = name;
            }
        }
    };
    for (const auto& named : m_lumivexSettings) {
        const std::string& source = named.second->GetImageSourceName();
        // An empty name means that the template sets no image source, which is allowed.
        if (!source.empty() && m_imageSources.find(source) == m_imageSources.end()) {
            errorText = source + " is an invalid ImageSource name";
            return EC_NO_IMAGE_SOURCE;
        }
        checkDefinitions(named.second->GetImageROIProcessingNameArray());
    }
    for (const auto& named : m_semanticSettings) {
        if (VTRef<VT_ReferenceObjectFilter> filter = named.second->GetReferenceObjectFilter())
            checkDefinitions(filter->GetReferenceTargetROIDefNameArray());
    }
    for (const auto& named : m_targetROIDefs) {
        if (const VTRef<VT_ReferenceObjectFilter>& filter = named.second->GetLocation().GetReferenceObjectFilter())
            checkDefinitions(filter->GetReferenceTargetROIDefNameArray());
    }
    // Reported only after all lists are collected, so a bad image source in a later template takes
    // precedence over an unknown definition in an earlier one.
    if (anyUnknown) {
        errorText = unknown + " is an invalid TargetROIDef name.";
        return EC_JSON_NAME_REFERENCE_INVALID;
    }
    auto roi = m_targetROIDefs.find(builtIn);
    // All three conditions count. If the document defines "A" and its template lists only "A", the
    // built-in definition goes; if a template or filter names it, it stays, as removing it would
    // leave that reference without a target.
    if (roi != m_targetROIDefs.end() && roi->second->IsDefault() && !builtInReferenced)
        m_targetROIDefs.erase(roi);

    for (const auto& named : m_lumivexSettings) {
        for (const std::string& name : named.second->GetSemanticProcessingNameArray()) {
            if (m_semanticSettings.find(name) == m_semanticSettings.end()) {
                errorText = name + " is an invalid SemanticSetting name.";
                return EC_JSON_NAME_REFERENCE_INVALID;
            }
        }
    }
    return EC_OK;
}

std::vector<VTRef<VT_TargetROIDef>> VT_QVLParameter::GetTargetROIDefArray() const
{
    std::vector<VTRef<VT_TargetROIDef>> out;
    for (const auto& named : m_targetROIDefs)
        out.push_back(named.second);
    return out;
}

// The result follows the order of the map and not that of the template's list. A definition listed
// twice comes back once, listed names without a definition are left out, and an unknown template
// gives an empty list.
std::vector<VTRef<VT_TargetROIDef>> VT_QVLParameter::GetTargetROIDefArray(const std::string& templateName) const
{
    std::vector<VTRef<VT_TargetROIDef>> out;
    VTRef<VT_LumivexSetting> setting = GetParameter<VT_LumivexSetting>(templateName);
    if (!setting)
        return out;
    const std::vector<std::string>& listed = setting->GetImageROIProcessingNameArray();
    const std::set<std::string> names(listed.begin(), listed.end());
    for (const auto& named : m_targetROIDefs) {
        if (names.count(named.first) != 0)
            out.push_back(named.second);
    }
    return out;
}

// Collects the tasks of one type that a template reaches through its definitions, including
// definitions reached only through reference filters. A task named by two definitions appears
// twice in the result.
VTParameterList VT_QVLParameter::GetTaskSettings(const std::string& templateName, TaskType type) const
{
    VTParameterList out;
    VTRef<VT_LumivexSetting> setting = GetParameter<VT_LumivexSetting>(templateName);
    const VTParameterMap* tasks = GetTaskMapPointer(type);
    if (!setting || !tasks)
        return out;
    std::vector<std::string> names = setting->GetImageROIProcessingNameArray();
    std::set<std::string> listed(names.begin(), names.end());
    // The list grows while it is walked, hence the index and the size read anew on each turn. If
    // the template lists A and A's filter names B, names goes from {A} to {A, B} and B is then
    // visited too. Definitions that refer to each other end the loop only as long as addNames
    // skips what is already in listed.
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto it = m_targetROIDefs.find(names[i]);
        if (it == m_targetROIDefs.end())
            continue;
        if (const VTRef<VT_ReferenceObjectFilter>& filter = it->second->GetLocation().GetReferenceObjectFilter())
            addNames(names, listed, filter->GetReferenceTargetROIDefNameArray());
    }
    for (const std::string& name : names) {
        auto it = m_targetROIDefs.find(name);
        if (it == m_targetROIDefs.end())
            continue;
        for (const std::string& task : it->second->GetTaskSettingNameArray()) {
            auto found = tasks->find(task);
            // The type comes from the definition and the setting from the map of that type; a task
            // that fails either test is skipped without an error.
            if (it->second->GetTaskType(task) == type && found != tasks->end())
                out.push_back(found->second);
        }
    }
    return out;
}

VTParameterMap* VT_QVLParameter::GetTaskMapPointer(TaskType type)
{
    // The cast only takes back the const added for the call: this overload runs on a non-const
    // object, so its maps may be changed.
    return const_cast<VTParameterMap*>(static_cast<const VT_QVLParameter*>(this)->GetTaskMapPointer(type));
}

// Returns null for a type that has no map of its own, so callers must test the result before using
// it.
const VTParameterMap* VT_QVLParameter::GetTaskMapPointer(TaskType type) const
{
    switch (type) {
    case TT_TEXT:
        return &m_labelTaskSettings;
    case TT_BARCODE:
        return &m_barcodeTaskSettings;
    case TT_TABLE:
        return &m_documentTaskSettings;
    default:
        return nullptr;
    }
}

// A type without a map and a name that is not found both give an empty reference, so the caller
// cannot tell the two apart.
VTRef<VT_ParameterFieldBase> VT_QVLParameter::GetTaskSetting(TaskType type, const std::string& name) const
{
    const VTParameterMap* tasks = GetTaskMapPointer(type);
    if (!tasks)
        return VTRef<VT_ParameterFieldBase>();
    auto it = tasks->find(name);
    return it == tasks->end() ? VTRef<VT_ParameterFieldBase>() : it->second;
}

VTParameterList VT_QVLParameter::GetDefaultSpecifications(TaskType type) const
{
    if (type == TT_TEXT)
        return m_defaultTextLineSpecifications;
    if (type == TT_BARCODE)
        return m_defaultBarcodeFormatSpecifications;
    return VTParameterList();
}

// Registers a task with an existing definition. An empty setting records just the name and type,
// and a setting already stored under the name is replaced. Both failures return before anything
// has changed.
bool VT_QVLParameter::AddTaskSetting(const std::string& definitionName, const std::string& taskName, TaskType type,
                                     const VTRef<VT_ParameterFieldBase>& setting)
{
    auto definition = m_targetROIDefs.find(definitionName);
    if (definition == m_targetROIDefs.end())
        return false;
    if (setting) {
        VTParameterMap* tasks = GetTaskMapPointer(type);
        if (!tasks)
            return false;
        (*tasks)[taskName] = setting;
    }
    m_taskTypes[taskName] = type;
    definition->second->AddTaskSettingName(taskName);
    // GetTaskSettings asks the definition itself for a task's type, so this definition needs the
    // updated table; other definitions keep the one they have.
    definition->second->GetTaskTypeMap() = m_taskTypes;
    return true;
}

void VT_QVLParameter::AddTaskSetting(const std::string& taskName, TaskType type,
                                     const VTRef<VT_ParameterFieldBase>& setting)
{
    auto definition = m_targetROIDefs.find(VT_TargetROIDef::GetDefaultName());
    // Does nothing once the built-in definition is gone, as after a load in which checkReferences
    // removed it, or when a definition that is not the default holds its name.
    if (definition == m_targetROIDefs.end() || !definition->second->IsDefault())
        return;
    AddTaskSetting(VT_TargetROIDef::GetDefaultName(), taskName, type, setting);
}

// Stops at the first entry whose name is not among the loaded image parameters; an empty list is
// valid.
int VT_QVLParameter::CheckIsValidImageParameterName(const std::vector<VTLX_SectionImageParameterStruct>& entries,
                                                    std::string& errorText) const
{
    for (const VTLX_SectionImageParameterStruct& entry : entries) {
        if (m_imageParameters.find(entry.imageParameterName) == m_imageParameters.end()) {
            errorText = entry.imageParameterName + " is an invalid ImageParameter name.";
            return EC_JSON_NAME_REFERENCE_INVALID;
        }
    }
    return EC_OK;
}

}  // namespace veltrosan
