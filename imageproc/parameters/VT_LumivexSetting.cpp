/*
 * Holds the top-level capture settings: where images come from, which processing steps run by
 * name, and the limits on tasks and time. Values arrive through the JSON readers registered in
 * init() or through the setters, which check them before storing. The numbers are kept raw, so a
 * -1 stays visible in GenerateJson.
 */
#include "falvex/VT_LumivexSetting.h"

#include "falvex/VT_TargetROIDef.h"

namespace veltrosan {

VT_LumivexSetting::VT_LumivexSetting()
    : m_outputOriginalImage(0),
      m_imageROIProcessingNames{VT_TargetROIDef::GetDefaultName()},
      m_maxParallelTasks(kDefaultMaxParallelTasks),
      m_timeout(kDefaultTimeout),
      m_minImageCaptureInterval(kDefaultMinImageCaptureInterval),
      m_isDefault(true)
{
    m_name = GetDefaultName();
}

const std::string& VT_LumivexSetting::GetDefaultName()
{
    static const std::string name = "Default";
    return name;
}

void VT_LumivexSetting::init()
{
    // The first read from JSON ends the default state, whether or not that read succeeds.
    m_isDefault = false;
    VT_ParameterFieldBase::init();
    InitStringMembers({"ImageSource"}, {&m_imageSourceName});
    static const std::vector<std::string> keys = {"OutputOriginalImage", "MaxParallelTasks", "Timeout",
                                                  "MinImageCaptureInterval"};
    static const std::vector<int> minimums = {0, 0, 0, 0};
    // MaxParallelTasks accepts 0 to 256: 256 is stored and 257 refused. -1 passes for these four
    // keys in spite of the minimums, because the shared reader treats it as "not given".
    static const std::vector<int> maximums = {1, 256, 2147483647, 2147483647};
    InitIntMembers(keys, {&m_outputOriginalImage, &m_maxParallelTasks, &m_timeout, &m_minImageCaptureInterval},
                   minimums, maximums);
    static const std::vector<std::string> listKeys = {"ImageROIProcessingNameArray", "SemanticProcessingNameArray"};
    // An empty ImageROIProcessingNameArray is an error, and so is a JSON null, which reads as an
    // empty list. SemanticProcessingNameArray may be empty.
    static const std::vector<bool> allowEmpty = {false, true};
    InitStringArrayMembers(listKeys, {&m_imageROIProcessingNames, &m_semanticProcessingNames}, allowEmpty);
}

Json::Value VT_LumivexSetting::GenerateJson(bool flag) const
{
    // Raw values, so "-1" reads back as "not given".
    Json::Value out = VT_ParameterFieldBase::GenerateJson(flag);
    out["ImageSource"] = m_imageSourceName;
    out["OutputOriginalImage"] = m_outputOriginalImage;
    out["ImageROIProcessingNameArray"] = VT_ParameterFieldBase::GenerateJson<std::string>(m_imageROIProcessingNames, flag);
    out["SemanticProcessingNameArray"] = VT_ParameterFieldBase::GenerateJson<std::string>(m_semanticProcessingNames, flag);
    out["MaxParallelTasks"] = m_maxParallelTasks;
    out["Timeout"] = m_timeout;
    out["MinImageCaptureInterval"] = m_minImageCaptureInterval;
    return out;
}

// Takes the same range as the JSON key, with -1 included in the lower bound.
int VT_LumivexSetting::SetMaxParallelTask(int count)
{
    if (count < -1 || count > 256)
        return EC_PARAMETER_VALUE_INVALID;
    m_maxParallelTasks = count;
    return EC_OK;
}

// -1 and 0 are both accepted; there is no upper limit short of the int range.
int VT_LumivexSetting::SetTimeout(int milliseconds)
{
    if (milliseconds < -1)
        return EC_PARAMETER_VALUE_INVALID;
    m_timeout = milliseconds;
    return EC_OK;
}

// Takes 0 or 1; -1 is refused here.
int VT_LumivexSetting::SetOutputRawImage(int output)
{
    if (output != 0 && output != 1)
        return EC_PARAMETER_VALUE_INVALID;
    m_outputOriginalImage = output;
    return EC_OK;
}

int VT_LumivexSetting::SetMinImageCaptureInterval(int milliseconds)
{
    if (milliseconds < -1)
        return EC_PARAMETER_VALUE_INVALID;
    m_minImageCaptureInterval = milliseconds;
    return EC_OK;
}

}  // namespace veltrosan
