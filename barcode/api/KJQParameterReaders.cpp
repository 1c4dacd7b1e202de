/*
 * Reads the barcode sections of a template document into its parameter maps, adds the built-in
 * specifications and default task, and looks both kinds up by name. Format specifications have to
 * be created before task settings: the task reader takes the built-ins from the document's default
 * list and checks each specification name against that list and the map. Built-in specifications
 * stay in their own list, outside the map. A failure while reading empties the containers that
 * reader fills.
 */
#include "api/KJQParameterReaders.h"

#include <ctime>

#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

const char* const kSpecificationKind = "BarcodeFormatSpecification";
const char* const kTaskSettingKind = "BarcodeReaderTaskSetting";
constexpr int kMaxDefaultNameTries = 100;

}  // namespace

std::string FreeDefaultParameterName(const VTParameterMap& map, const std::string& name)
{
    if (!map.count(name))
        return name;
    // The clock is read once, so the candidates share one stamp. If "bfs1_default" is taken and
    // the time is 1000, the tries are "bfs1_default1000", "bfs1_default1000_1" and so on up to
    // "bfs1_default1000_98", 99 in all.
    const std::string stamped = name + std::to_string(static_cast<long>(std::time(nullptr)));
    for (int i = 1; i < kMaxDefaultNameTries; ++i) {
        const std::string candidate = i == 1 ? stamped : stamped + "_" + std::to_string(i - 1);
        if (!map.count(candidate))
            return candidate;
    }
    return std::string();
}

KJQ_BarcodeFormatSpecification* FindBarcodeFormatSpecification(const VT_QVLParameter* document,
                                                               const std::string& name)
{
    if (!document)
        return nullptr;
    // The reference returned is a temporary, so the raw pointer stays valid only while the map
    // holds the specification. Don't keep it across a clearing of the map.
    return document->GetParameter<KJQ_BarcodeFormatSpecification>(name).get();
}

template <>
VTRef<KJQ_BarcodeFormatSpecification> VT_QVLParameter::GetParameter<KJQ_BarcodeFormatSpecification>(
    const std::string& name) const
{
    const VTParameterMap& map = GetBarcodeFormatSpecificationMap();
    auto it = map.find(name);
    if (it == map.end())
        return VTRef<KJQ_BarcodeFormatSpecification>();
    // An entry of another type makes the cast yield null, so the caller gets the same empty answer
    // as for an unknown name.
    return VTRef<KJQ_BarcodeFormatSpecification>(dynamic_cast<KJQ_BarcodeFormatSpecification*>(it->second.get()));
}

template <>
VTRef<KJQ_BarcodeReaderTaskSetting> VT_QVLParameter::GetParameter<KJQ_BarcodeReaderTaskSetting>(
    const std::string& name) const
{
    const VTParameterMap* map = GetTaskMapPointer(TT_BARCODE);
    auto it = map->find(name);
    if (it == map->end())
        return VTRef<KJQ_BarcodeReaderTaskSetting>();
    VTLog::m_instance.WriteTextLog(9, "Find task name.");
    return VTRef<KJQ_BarcodeReaderTaskSetting>(dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(it->second.get()));
}

template <>
int VT_QVLParameter::CreateParameters<KJQ_BarcodeFormatSpecification>(std::string& errorText)
{
    VTParameterMap& map = GetBarcodeFormatSpecificationMap();
    VTParameterList& defaults = GetDefaultBarcodeFormatSpecifications();
    // Both containers are tested because either can be empty after a good read: the map when the
    // template has no section, the defaults when user specifications replace both built-ins.
    if (!map.empty() || !defaults.empty())
        return EC_OK;
    const std::string sectionKey = PARAEXPORT_sVTTemplateJsonKeys[TJK_BARCODE_FORMAT_SPECIFICATION_OPTIONS];
    // A retry must fail the same way, so a failure keeps nothing.
    auto fail = [&](int code) {
        map.clear();
        defaults.clear();
        return code;
    };

    // A missing section reads as null and is no error, leaving only the built-ins. Any other
    // non-array value is refused.
    const Json::Value& section = GetRoot()[sectionKey];
    if (section.isArray()) {
        const int code = CreateParameters<KJQ_BarcodeFormatSpecification>(
            section, errorText, map, "Name", "BaseBarcodeFormatSpecification", kSpecificationKind);
        if (code != EC_OK)
            return fail(code);
    } else if (!section.isNull()) {
        return fail(VTHandleError(EC_JSON_TYPE_INVALID, sectionKey, errorText, errorText));
    }

    const char* const builtInNames[] = {"bfs1_default", "bfs2_default"};
    for (int i = 0; i < 2; ++i) {
        // Picks a name no user specification has, since a built-in and a user specification may
        // exist side by side when their formats differ.
        const std::string name = FreeDefaultParameterName(map, builtInNames[i]);
        if (name.empty())
            return fail(VTHandleError(EC_JSON_NAME_VALUE_DUPLICATED, sectionKey + " invalid name", "", errorText));
        VTRef<KJQ_BarcodeFormatSpecification> builtIn = MakeRef<KJQ_BarcodeFormatSpecification>();
        builtIn->SetName(name);
        // Only the first built-in gets both mirror modes and the special format set; the second
        // keeps the values of a newly made specification.
        if (i == 0) {
            builtIn->SetMirrorMode(kjq::MM_BOTH);
            builtIn->SetBarcodeFormatIds(KJQ_BarcodeFormatSpecification::SpecialMirrorModeFormatUnion());
        }
        // A user specification of the plain name covering the same formats
        // takes the built-in one's place.
        const KJQ_BarcodeFormatSpecification* user = FindBarcodeFormatSpecification(this, builtInNames[i]);
        // For example, a user "bfs1_default" covering exactly the special formats drops the first
        // built-in. With other formats both stay, and the built-in carries the stamped name.
        if (user && user->GetBarcodeFormatIds() == builtIn->GetBarcodeFormatIds())
            continue;
        defaults.push_back(VTRef<VT_ParameterFieldBase>(builtIn.get()));
    }
    return EC_OK;
}

template <>
int VT_QVLParameter::CreateParameters<KJQ_BarcodeReaderTaskSetting>(std::string& errorText)
{
    VTParameterMap& map = *GetTaskMapPointer(TT_BARCODE);
    if (!map.empty())
        return EC_OK;
    const std::string sectionKey = PARAEXPORT_sVTTemplateJsonKeys[TJK_BARCODE_READER_TASK_SETTING_OPTIONS];
    auto fail = [&](int code) {
        map.clear();
        return code;
    };

    const Json::Value& section = GetRoot()[sectionKey];
    if (section.isArray()) {
        const int code = CreateParameters<KJQ_BarcodeReaderTaskSetting>(
            section, errorText, map, "Name", "BaseBarcodeReaderTaskSettingName", kTaskSettingKind);
        if (code != EC_OK)
            return fail(code);
    } else if (!section.isNull()) {
        return fail(VTHandleError(EC_JSON_TYPE_INVALID, sectionKey, "", errorText));
    }

    std::vector<KJQ_BarcodeFormatSpecification*> builtIns;
    // These are plain pointers; the document's default list keeps the specifications alive.
    for (const VTRef<VT_ParameterFieldBase>& specification : GetDefaultBarcodeFormatSpecifications())
        builtIns.push_back(dynamic_cast<KJQ_BarcodeFormatSpecification*>(specification.get()));

    const std::string& defaultName = KJQ_BarcodeReaderTaskSetting::GetDefaultName();
    VTRef<KJQ_BarcodeReaderTaskSetting> defaultTask;
    // A template task that already has the default name is kept, and no built-in task is made.
    if (!map.count(defaultName)) {
        // The built-in task reads with the built-in specifications too.
        defaultTask = MakeRef<KJQ_BarcodeReaderTaskSetting>(this);
        for (KJQ_BarcodeFormatSpecification* builtIn : builtIns)
            defaultTask->AddDefaultFormatSpecification(builtIn);
    }
    AddTaskSetting(defaultName, TT_BARCODE, VTRef<VT_ParameterFieldBase>(defaultTask.get()));

    VTRef<VT_ImageParameter> imageParameter = GetParameter<VT_ImageParameter>(VT_ImageParameter::GetDefaultName(TT_BARCODE));
    if (imageParameter)
        imageParameter->InitValue(TT_BARCODE);

    // Settings are checked one at a time, but a single bad one clears the whole map, including
    // those already accepted.
    for (auto& named : map) {
        auto* setting = dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(named.second.get());
        int code = CheckIsValidImageParameterName(setting->GetSectionImageParameters(), errorText);
        if (code != EC_OK)
            return fail(code);
        setting->SetQVLParameter(this);
        for (KJQ_BarcodeFormatSpecification* builtIn : builtIns)
            setting->AddDefaultFormatSpecification(builtIn);
        for (const std::string& name : setting->GetSpecificationNameArray()) {
            // Two lookups are needed because built-ins are not in the map. The second compares
            // their actual names, which may be stamped ones.
            bool known = FindBarcodeFormatSpecification(this, name) != nullptr;
            for (const KJQ_BarcodeFormatSpecification* builtIn : builtIns)
                known = known || builtIn->GetName() == name;
            if (!known)
                return fail(VTHandleError(EC_JSON_NAME_REFERENCE_INVALID,
                                          name + " is a invalid BarcodeFormatSpecification name.", "", errorText));
        }
    }
    return EC_OK;
}

}  // namespace veltrosan
