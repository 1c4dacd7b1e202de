// Writing the template document back as JSON.
#include <memory>

#include "falvex/VT_QVLParameter.h"

namespace veltrosan {

namespace {

const char* sectionKey(VT_TemplateJsonKey id)
{
    return PARAEXPORT_sVTTemplateJsonKeys[id];
}

// A template because the maps hold different object types. An empty map gives an empty array,
// which putSection then leaves out.
template <typename Map>
Json::Value mapJson(const Map& map, bool flag)
{
    Json::Value out(Json::arrayValue);
    for (const auto& named : map)
        out.append(named.second->GenerateJson(flag));
    return out;
}

// A section with nothing in it is left out.
void putSection(Json::Value& out, VT_TemplateJsonKey id, const Json::Value& array)
{
    if (array.isArray() && !array.empty())
        out[sectionKey(id)] = array;
}

VTRef<VT_ParameterFieldBase> findIn(const VTParameterMap& map, const std::string& name)
{
    auto it = map.find(name);
    return it == map.end() ? VTRef<VT_ParameterFieldBase>() : it->second;
}

// The document's own map is searched first, so a specification in it hides a default of the same
// name.
VTRef<VT_ParameterFieldBase> findSpecification(const VTParameterMap& map, const VTParameterList& defaults,
                                               const std::string& name)
{
    if (VTRef<VT_ParameterFieldBase> found = findIn(map, name))
        return found;
    for (const VTRef<VT_ParameterFieldBase>& spec : defaults) {
        if (spec && spec->GetName() == name)
            return spec;
    }
    return VTRef<VT_ParameterFieldBase>();
}

// Keeps the output complete: an object that builds on another is written with a reference to it,
// so the base has to be written as well. Callers pass the list they are walking, and so loop by
// index.
void addBaseName(std::vector<std::string>& names, const VT_ParameterFieldBase& object)
{
    const std::string base = object.GetBaseName();
    if (!base.empty())
        addName(names, base);
}

}  // namespace

// The name "*" writes everything that is loaded. Another name writes that template plus what can
// be reached from it, found by collecting names section by section: definitions, then tasks, then
// image parameters and specifications, then character models. An unknown template gives an empty
// string and not an empty document.
std::string VT_QVLParameter::GetTemplate(const std::string& name, bool flag) const
{
    Json::Value out(Json::objectValue);
    if (name == "*") {
        putSection(out, TJK_LUMIVEX_TEMPLATES, mapJson(m_lumivexSettings, flag));
        putSection(out, TJK_IMAGE_SOURCE_OPTIONS, mapJson(m_imageSources, flag));
        putSection(out, TJK_SEMANTIC_PROCESSING_OPTIONS, mapJson(m_semanticSettings, flag));
        putSection(out, TJK_TARGET_ROI_DEF_OPTIONS, mapJson(m_targetROIDefs, flag));
        putSection(out, TJK_LABEL_RECOGNIZER_TASK_SETTING_OPTIONS, mapJson(m_labelTaskSettings, flag));
        putSection(out, TJK_BARCODE_READER_TASK_SETTING_OPTIONS, mapJson(m_barcodeTaskSettings, flag));
        putSection(out, TJK_DOCUMENT_NORMALIZER_TASK_SETTING_OPTIONS, mapJson(m_documentTaskSettings, flag));
        putSection(out, TJK_IMAGE_PARAMETER_OPTIONS, mapJson(m_imageParameters, flag));
        // Loaded and default specifications are held apart but share one section in the output.
        Json::Value textLines = mapJson(m_textLineSpecifications, flag);
        for (const VTRef<VT_ParameterFieldBase>& spec : m_defaultTextLineSpecifications)
            textLines.append(spec->GenerateJson(flag));
        putSection(out, TJK_TEXT_LINE_SPECIFICATION_OPTIONS, textLines);
        Json::Value formats = mapJson(m_barcodeFormatSpecifications, flag);
        for (const VTRef<VT_ParameterFieldBase>& spec : m_defaultBarcodeFormatSpecifications)
            formats.append(spec->GenerateJson(flag));
        putSection(out, TJK_BARCODE_FORMAT_SPECIFICATION_OPTIONS, formats);
        putSection(out, TJK_CHARACTER_MODEL_OPTIONS, mapJson(m_characterModels, flag));
    } else {
        VTRef<VT_LumivexSetting> setting = GetParameter<VT_LumivexSetting>(name);
        if (!setting)
            return std::string();
        Json::Value templates(Json::arrayValue);
        templates.append(setting->GenerateJson(flag));
        putSection(out, TJK_LUMIVEX_TEMPLATES, templates);

        // If the name has no entry, the section is simply not written.
        auto source = m_imageSources.find(setting->GetImageSourceName());
        if (source != m_imageSources.end()) {
            Json::Value sources(Json::arrayValue);
            sources.append(source->second->GenerateJson(flag));
            putSection(out, TJK_IMAGE_SOURCE_OPTIONS, sources);
        }

        // Both lists are filled from the semantic settings first and from the template afterwards,
        // and that is also the order of the entries in the output arrays.
        std::vector<std::string> definitionNames;
        std::vector<std::string> taskNames;
        Json::Value semantics(Json::arrayValue);
        for (const std::string& semanticName : setting->GetSemanticProcessingNameArray()) {
            auto semantic = m_semanticSettings.find(semanticName);
            if (semantic == m_semanticSettings.end())
                continue;
            if (VTRef<VT_ReferenceObjectFilter> filter = semantic->second->GetReferenceObjectFilter())
                addNames(definitionNames, filter->GetReferenceTargetROIDefNameArray());
            addNames(taskNames, semantic->second->GetTaskSettingNameArray());
            semantics.append(semantic->second->GenerateJson(flag));
        }
        putSection(out, TJK_SEMANTIC_PROCESSING_OPTIONS, semantics);

        addNames(definitionNames, setting->GetImageROIProcessingNameArray());
        // Follows bases and filters to the end by adding to the list it walks. If the template
        // lists A, A's base is B and B's filter names C, the list becomes A, B, C.
        for (std::size_t i = 0; i < definitionNames.size(); ++i) {
            auto definition = m_targetROIDefs.find(definitionNames[i]);
            if (definition == m_targetROIDefs.end())
                continue;
            addBaseName(definitionNames, *definition->second);
            if (const VTRef<VT_ReferenceObjectFilter>& filter = definition->second->GetLocation().GetReferenceObjectFilter())
                addNames(definitionNames, filter->GetReferenceTargetROIDefNameArray());
        }
        Json::Value definitions(Json::arrayValue);
        // A separate pass, because the list is complete by now: only taskNames grows here, so
        // plain iteration over definitionNames holds.
        for (const std::string& definitionName : definitionNames) {
            auto definition = m_targetROIDefs.find(definitionName);
            if (definition == m_targetROIDefs.end())
                continue;
            addNames(taskNames, definition->second->GetTaskSettingNameArray());
            definitions.append(definition->second->GenerateJson(flag));
        }
        putSection(out, TJK_TARGET_ROI_DEF_OPTIONS, definitions);

        // Finds a task in two steps, its type by name and then its setting in the map of that
        // type. The setting comes back empty if either step fails, as for a type without a map,
        // and the loops below skip such tasks.
        auto taskOf = [this](const std::string& taskName) {
            auto type = m_taskTypes.find(taskName);
            if (type == m_taskTypes.end())
                return std::make_pair(TT_UNKNOWN, VTRef<VT_ParameterFieldBase>());
            const VTParameterMap* tasks = GetTaskMapPointer(type->second);
            return std::make_pair(type->second, tasks ? findIn(*tasks, taskName) : VTRef<VT_ParameterFieldBase>());
        };
        // Has to finish before the tasks are written, so that a base task found late still gets
        // into the output.
        for (std::size_t i = 0; i < taskNames.size(); ++i) {
            VTRef<VT_ParameterFieldBase> task = taskOf(taskNames[i]).second;
            if (task)
                addBaseName(taskNames, *task);
        }
        Json::Value labelTasks(Json::arrayValue);
        Json::Value barcodeTasks(Json::arrayValue);
        Json::Value documentTasks(Json::arrayValue);
        std::vector<std::string> imageParameterNames;
        std::vector<std::string> formatNames;
        std::vector<std::string> textLineNames;
        std::vector<std::string> unusedNames;
        for (const std::string& taskName : taskNames) {
            auto task = taskOf(taskName);
            if (!task.second)
                continue;
            // Each type gathers its specification names in a list of its own, so that formats and
            // text lines can be looked up in different maps later. Nothing is written from the
            // list passed for TT_TABLE tasks.
            if (task.first == TT_BARCODE)
                addTaskOption(barcodeTasks, formatNames, imageParameterNames, task.second, flag);
            else if (task.first == TT_TEXT)
                addTaskOption(labelTasks, textLineNames, imageParameterNames, task.second, flag);
            else if (task.first == TT_TABLE)
                addTaskOption(documentTasks, unusedNames, imageParameterNames, task.second, flag);
        }
        putSection(out, TJK_LABEL_RECOGNIZER_TASK_SETTING_OPTIONS, labelTasks);
        putSection(out, TJK_BARCODE_READER_TASK_SETTING_OPTIONS, barcodeTasks);
        putSection(out, TJK_DOCUMENT_NORMALIZER_TASK_SETTING_OPTIONS, documentTasks);

        // Adds the bases of the image parameters the tasks named; they are written in a second
        // loop once the list is final.
        for (std::size_t i = 0; i < imageParameterNames.size(); ++i) {
            auto parameter = m_imageParameters.find(imageParameterNames[i]);
            if (parameter != m_imageParameters.end())
                addBaseName(imageParameterNames, *parameter->second);
        }
        for (std::size_t i = 0; i < textLineNames.size(); ++i) {
            if (VTRef<VT_ParameterFieldBase> spec = findIn(m_textLineSpecifications, textLineNames[i]))
                addBaseName(textLineNames, *spec);
        }
        Json::Value imageParameters(Json::arrayValue);
        for (const std::string& parameterName : imageParameterNames) {
            auto parameter = m_imageParameters.find(parameterName);
            if (parameter != m_imageParameters.end())
                imageParameters.append(parameter->second->GenerateJson(flag));
        }
        putSection(out, TJK_IMAGE_PARAMETER_OPTIONS, imageParameters);

        Json::Value formats(Json::arrayValue);
        // Writes and extends in one loop, so a base comes after the format that named it: F with
        // base G gives F, G.
        for (std::size_t i = 0; i < formatNames.size(); ++i) {
            VTRef<VT_ParameterFieldBase> spec =
                findSpecification(m_barcodeFormatSpecifications, m_defaultBarcodeFormatSpecifications, formatNames[i]);
            if (!spec)
                continue;
            formats.append(spec->GenerateJson(flag));
            addBaseName(formatNames, *spec);
        }
        putSection(out, TJK_BARCODE_FORMAT_SPECIFICATION_OPTIONS, formats);

        Json::Value textLines(Json::arrayValue);
        std::vector<std::string> modelNames;
        for (std::size_t i = 0; i < textLineNames.size(); ++i) {
            VTRef<VT_ParameterFieldBase> spec =
                findSpecification(m_textLineSpecifications, m_defaultTextLineSpecifications, textLineNames[i]);
            if (!spec)
                continue;
            // The character model name is read from the JSON just generated, as the specification
            // is held here only through its base type. The value is const so that looking up an
            // absent name does not add a null member.
            const Json::Value written = spec->GenerateJson(flag);
            textLines.append(written);
            addBaseName(textLineNames, *spec);
            const Json::Value& model = written["CharacterModelName"];
            if (model.isString() && !model.asString().empty())
                addName(modelNames, model.asString());
        }
        putSection(out, TJK_TEXT_LINE_SPECIFICATION_OPTIONS, textLines);

        Json::Value models(Json::arrayValue);
        for (const std::string& modelName : modelNames) {
            // A model that is named but not loaded is left out, while the text line that names it
            // is still written.
            if (VTRef<VT_ParameterFieldBase> model = findIn(m_characterModels, modelName))
                models.append(model->GenerateJson(flag));
        }
        putSection(out, TJK_CHARACTER_MODEL_OPTIONS, models);
    }

    // Written for a single template as well as for "*", since the global parameter belongs to no
    // template.
    if (m_globalParameter)
        out[sectionKey(TJK_GLOBAL_PARAMETER)] = m_globalParameter->GenerateJson(flag);

    // This section is kept as text, so it is parsed again to become part of the document. It is
    // written whole, even when one template was asked for. If the text does not parse or lacks the
    // key, the section is omitted.
    if (!m_codeParserSetting.empty()) {
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value parsed;
        std::string errors;
        const char* begin = m_codeParserSetting.data();
        const char* key = sectionKey(TJK_CODE_PARSER_TASK_SETTING_OPTIONS);
        if (reader->parse(begin, begin + m_codeParserSetting.size(), &parsed, &errors) && parsed.isObject() &&
            parsed.isMember(key))
            out[key] = parsed[key];
    }
    // JsonCpp keeps object members sorted by key, so the order of the putSection calls does not
    // affect the text; the order inside the arrays is kept.
    return out.toStyledString();
}

}  // namespace veltrosan
