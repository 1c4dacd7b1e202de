/*
 * Turns the option sections of a template document into specification and task setting objects and
 * stores them in the document's maps. The two classes bind JSON keys to their members and write
 * them back, and the create functions pass them as type arguments to the document's
 * CreateParameters, together with a root section and a target map. Each create function returns 0
 * on success; at the first failing step it stops, copies the message out through Fail and returns
 * that step's code. The barcode path also adds a fallback task and checks the names its tasks
 * refer to, so it has to create the specifications first.
 */
#pragma once

// In-process stand-ins for what the barcode, label and document libraries
// do to a template document: their task settings, their specifications and
// their create-parameters functions, built on the document's public
// interface only.

#include <algorithm>
#include <string>
#include <vector>

#include "falvex/VT_QVLParameter.h"
#include "falvex/VT_TaskSettingBase.h"

namespace testdoubles {

using namespace veltrosan;

// A specification of a product library: a name, a base name and, for text
// lines, a character model name.
class Specification : public VT_ParameterFieldBase {
public:
    // Set in the constructor, so an object has a name even before init runs.
    Specification() { m_name = "spec_default"; }
    std::string GetParaName() const override { return "Specification"; }
    std::string GetBaseName() const override { return baseName; }
    void init() override
    {
        VT_ParameterFieldBase::init();
        // The two lists are parallel: the first key belongs to baseName, the second to
        // characterModelName. A new member needs its key and its address at the same position in
        // both.
        InitStringMembers({"BaseSpecificationName", "CharacterModelName"}, {&baseName, &characterModelName});
    }
    Json::Value GenerateJson(bool flag = false) const override
    {
        Json::Value out = VT_ParameterFieldBase::GenerateJson(flag);
        out["BaseSpecificationName"] = baseName;
        // The base name is written even when empty, but an empty model name is left out, so a
        // specification without one exports no CharacterModelName key.
        if (!characterModelName.empty())
            out["CharacterModelName"] = characterModelName;
        return out;
    }

    std::string baseName;
    std::string characterModelName;
};

// A task setting of one product: its sections and specification key.
template <SectionType Second, SectionType Third>
class ProductTaskSetting : public VT_TaskSettingBase {
public:
    explicit ProductTaskSetting(VT_QVLParameter* document = nullptr) : VT_TaskSettingBase(document) {}
    std::string GetParaName() const override { return "ProductTaskSetting"; }
    void init() override
    {
        VT_TaskSettingBase::init();
        InitStringMembers({"BaseTaskSettingName"}, {&m_baseName});
        InitStringArrayMembers({"SpecificationNameArray"}, {&m_specificationNames}, {true});
    }
    Json::Value GenerateJson(bool flag = false) const override
    {
        Json::Value out = VT_TaskSettingBase::GenerateJson(flag);
        out["BaseTaskSettingName"] = m_baseName;
        out["SpecificationNameArray"] = VT_ParameterFieldBase::GenerateJson<std::string>(m_specificationNames, flag);
        return out;
    }
    int GetSimplifiedSettings(void*) override { return 0; }
    int UpdateSettings(void*, char*, int) override { return 0; }
    // Region predetection comes first for every product and the template arguments choose only the
    // two stages after it. LabelTaskSetting, for example, lists predetection, text line
    // localization and text line recognition.
    std::vector<SectionType> getAllSectionTypes() const override { return {ST_REGION_PREDETECTION, Second, Third}; }
};

using BarcodeTaskSetting = ProductTaskSetting<ST_BARCODE_LOCALIZATION, ST_BARCODE_DECODING>;
using LabelTaskSetting = ProductTaskSetting<ST_TEXT_LINE_LOCALIZATION, ST_TEXT_LINE_RECOGNITION>;
using DocumentTaskSetting = ProductTaskSetting<ST_DOCUMENT_DETECTION, ST_DOCUMENT_NORMALIZATION>;

// The id is used directly as an index into the key table, so it must be one of the table's
// entries.
inline const char* Key(VT_TemplateJsonKey id)
{
    return PARAEXPORT_sVTTemplateJsonKeys[id];
}

// Hands the code back unchanged, so that a caller can copy the message and leave in a single
// return statement.
inline int Fail(int code, const std::string& text, char* buffer, int length)
{
    QVLParameterBase::CopyStringToBuffer(text, buffer, length);
    return code;
}

// What the barcode library's create-parameters does.
inline int KJQ_CreateParameters(VT_QVLParameter* set, void*, char* errorMessage, int errorMessageLength)
{
    std::string text;
    const Json::Value& root = set->GetRoot();
    int code = set->CreateParameters<Specification>(root[Key(TJK_BARCODE_FORMAT_SPECIFICATION_OPTIONS)], text,
                                                   set->GetBarcodeFormatSpecificationMap(), "Name",
                                                   "BaseSpecificationName", Key(TJK_BARCODE_FORMAT_SPECIFICATION_OPTIONS));
    if (code != 0)
        return Fail(code, text, errorMessage, errorMessageLength);
    VTParameterMap& tasks = *set->GetTaskMapPointer(TT_BARCODE);
    // Tasks are read only into an empty map. A document that already holds barcode tasks keeps
    // them, while the specifications above are read on every call.
    if (tasks.empty()) {
        code = set->CreateParameters<BarcodeTaskSetting>(root[Key(TJK_BARCODE_READER_TASK_SETTING_OPTIONS)], text, tasks,
                                                         "Name", "BaseTaskSettingName",
                                                         Key(TJK_BARCODE_READER_TASK_SETTING_OPTIONS));
        if (code != 0)
            return Fail(code, text, errorMessage, errorMessageLength);
    }
    // The fallback is added after the emptiness test above. Added earlier, it could make the map
    // look filled and keep the document's own tasks from being read.
    VTRef<BarcodeTaskSetting> fallback = MakeRef<BarcodeTaskSetting>(set);
    fallback->SetName("kjq_task_default");
    set->AddTaskSetting("kjq_task_default", TT_BARCODE, fallback);
    for (auto& named : tasks) {
        auto* task = dynamic_cast<VT_TaskSettingBase*>(named.second.get());
        code = set->CheckIsValidImageParameterName(task->GetSectionImageParameters(), text);
        if (code != 0)
            return Fail(code, text, errorMessage, errorMessageLength);
        const VTParameterList defaults = set->GetDefaultSpecifications(TT_BARCODE);
        for (const std::string& spec : task->GetSpecificationNameArray()) {
            // A task may name a built-in specification or one from the document's map. A name
            // found in neither ends the whole call with -10037 and a message that starts with that
            // name.
            const bool builtIn = std::any_of(defaults.begin(), defaults.end(),
                                             [&](const VTRef<VT_ParameterFieldBase>& d) { return d->GetName() == spec; });
            if (!builtIn && !set->GetBarcodeFormatSpecificationMap().count(spec))
                return Fail(-10037, spec + " is a invalid BarcodeFormatSpecification name.", errorMessage,
                            errorMessageLength);
        }
    }
    return 0;
}

// What the label library's create-parameters does to the document (no
// models are loaded here).
inline int LVZ_CreateParameters(VT_QVLParameter* set, const char*, char* errorMessage, int errorMessageLength)
{
    std::string text;
    const Json::Value& root = set->GetRoot();
    // Pairs each section key with the map it fills, so that both kinds go through the same loop
    // and the same Specification type. A further kind needs only another row here.
    const struct {
        VT_TemplateJsonKey key;
        VTParameterMap* map;
    } specifications[] = {{TJK_TEXT_LINE_SPECIFICATION_OPTIONS, &set->GetTextLineSpecificationMap()},
                          {TJK_CHARACTER_MODEL_OPTIONS, &set->GetCharacterModelMap()}};
    for (const auto& section : specifications) {
        int code = set->CreateParameters<Specification>(root[Key(section.key)], text, *section.map, "Name",
                                                       "BaseSpecificationName", Key(section.key));
        if (code != 0)
            return Fail(code, text, errorMessage, errorMessageLength);
    }
    // Runs only once both specification sections have loaded, since a failure in the loop returns
    // before any label task is created.
    int code = set->CreateParameters<LabelTaskSetting>(root[Key(TJK_LABEL_RECOGNIZER_TASK_SETTING_OPTIONS)], text,
                                                       *set->GetTaskMapPointer(TT_TEXT), "Name", "BaseTaskSettingName",
                                                       Key(TJK_LABEL_RECOGNIZER_TASK_SETTING_OPTIONS));
    return code == 0 ? 0 : Fail(code, text, errorMessage, errorMessageLength);
}

// What the document library's create-parameters does.
inline int PGZ_CreateParameters(VT_QVLParameter* set, void*, char* errorMessage, int errorMessageLength)
{
    std::string text;
    // This product reads no specification section; its tasks go into the map registered under
    // TT_TABLE.
    int code = set->CreateParameters<DocumentTaskSetting>(
        set->GetRoot()[Key(TJK_DOCUMENT_NORMALIZER_TASK_SETTING_OPTIONS)], text, *set->GetTaskMapPointer(TT_TABLE),
        "Name", "BaseTaskSettingName", Key(TJK_DOCUMENT_NORMALIZER_TASK_SETTING_OPTIONS));
    return code == 0 ? 0 : Fail(code, text, errorMessage, errorMessageLength);
}

}  // namespace testdoubles
