#pragma once

#include <string>
#include <utility>
#include <vector>

#include "falvex/SectionType.h"
#include "falvex/VTLX_SectionImageParameterStruct.h"
#include "falvex/VTLX_TerminateSettingStruct.h"
#include "falvex/VT_ImageParameter.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

class VT_QVLParameter;

// Base of the product libraries' task settings: the chain of sections a
// task runs, the image parameter of each section and the thread limit.
// A product class calls init() first from its own init, binds its
// base-setting key to m_baseName and fills m_specificationNames.
class VT_API VT_TaskSettingBase : public VT_ParameterFieldBase {
public:
    static constexpr int kDefaultMaxThreadsInOneTask = 4;

    explicit VT_TaskSettingBase(VT_QVLParameter* document = nullptr);

    std::string GetParaName() const override { return "TaskSetting"; }
    std::string GetBaseName() const override { return m_baseName; }
    int ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys = VTSkipKeys()) override;
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    virtual std::vector<std::string> GetSpecificationNameArray() const { return m_specificationNames; }
    virtual int GetSimplifiedSettings(void* part) = 0;
    virtual int UpdateSettings(void* part, char* errorMessage, int errorMessageLength) = 0;
    // The sections the product's task runs, in order.
    virtual std::vector<SectionType> getAllSectionTypes() const = 0;

    SectionType GetStartSetion() const { return m_startSection; }
    void SetStartSetion(SectionType section) { m_startSection = section; }
    VTLX_TerminateSettingStruct& GetTerminateSetting() { return m_terminateSetting; }
    const VTLX_TerminateSettingStruct& GetTerminateSetting() const { return m_terminateSetting; }
    void SetTerminateSetting(const VTLX_TerminateSettingStruct& setting);
    // -1 ("not given") gives 4.
    int GetMaxThreadsInOneTask() const { return ValueOrDefault(m_maxThreadsInOneTask, kDefaultMaxThreadsInOneTask); }
    void SetQVLParameter(VT_QVLParameter* document) { m_document = document; }
    VT_QVLParameter* GetQVLParameter() const { return m_document; }

    // One entry per section of the task; missing sections get the task
    // kind's default image parameter.
    std::vector<VTLX_SectionImageParameterStruct>& GetSectionImageParameters();
    // The document's image parameter of the section's first entry; empty
    // without a document or entry.
    VTRef<VT_ImageParameter> GetImageParameter(SectionType section);
    // The image parameter when every section uses the same one.
    VTRef<VT_ImageParameter> getImageParaForSimplifiedSetting();

    // Stores value when low <= value <= high; else appends the message of
    // -10038 to text, copies text into the buffer and returns -10038.
    int readIntFromSimplifiedSettings(int value, int& target, const std::pair<int, int>& range, std::string& text,
                                      char* errorMessage, int errorMessageLength);

    // Rebuilds list from a mode array: an entry whose mode is unchanged at
    // its position keeps its arguments, another mode gets the defaults,
    // skipValue adds nothing.
    template <typename ModeStruct, typename ModeEnum>
    int readModesFromSimplifiedSettings(const ModeEnum* modes, unsigned long count, ModeEnum skipValue,
                                        std::vector<ModeStruct>& list)
    {
        std::vector<ModeStruct> rebuilt;
        for (unsigned long i = 0; i < count; ++i) {
            if (i < list.size() && list[i].mode == modes[i]) {
                rebuilt.push_back(list[i]);
            } else if (modes[i] != skipValue) {
                ModeStruct mode;
                mode.mode = modes[i];
                rebuilt.push_back(mode);
            }
        }
        list = std::move(rebuilt);
        return 0;
    }

    // True when the stage may end the section.
    static bool CheckTerminateSetting(const VTLX_TerminateSettingStruct& setting);

protected:
    void fillSectionImageParameters() const;

    int m_threadLowerBound;
    int m_threadUpperBound;
    mutable std::vector<VTLX_SectionImageParameterStruct> m_sectionImageParameters;
    SectionType m_startSection;
    VTLX_TerminateSettingStruct m_terminateSetting;
    std::string m_baseName;
    int m_maxThreadsInOneTask;
    std::vector<std::string> m_specificationNames;
    VT_QVLParameter* m_document;
};

// Appends the setting's JSON to array and its specification and image
// parameter names to the two lists (each name once); nothing for an empty
// reference.
VT_API void addTaskOption(Json::Value& array, std::vector<std::string>& specificationNames,
                          std::vector<std::string>& imageParameterNames, const VTRef<VT_ParameterFieldBase>& setting,
                          bool flag);

}  // namespace veltrosan
