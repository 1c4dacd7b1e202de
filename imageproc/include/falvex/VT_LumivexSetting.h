#pragma once

#include <string>
#include <vector>

#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// One entry of "LumivexTemplates": a capture template.
//
// -1 in an integer key means "not given" and reads as the key's default;
// the setters take -1 the same way, so a value set through the API and one
// read from a template mean the same. A timeout of 0 means no time limit.
class VT_API VT_LumivexSetting : public VT_ParameterFieldBase {
public:
    static constexpr int kDefaultMaxParallelTasks = 4;
    static constexpr int kDefaultTimeout = 10000;
    static constexpr int kDefaultMinImageCaptureInterval = 0;

    VT_LumivexSetting();

    std::string GetParaName() const override { return "LumivexSetting"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    // Empty: the caller supplies the images.
    const std::string& GetImageSourceName() const { return m_imageSourceName; }
    bool GetOutputRawImage() const { return ValueOrDefault(m_outputOriginalImage, 0) != 0; }
    const std::vector<std::string>& GetImageROIProcessingNameArray() const { return m_imageROIProcessingNames; }
    const std::vector<std::string>& GetSemanticProcessingNameArray() const { return m_semanticProcessingNames; }
    // 0 and above as given (0: single-threaded); -1 gives 4.
    int GetMaxParallelTask() const { return ValueOrDefault(m_maxParallelTasks, kDefaultMaxParallelTasks); }
    // Milliseconds; 0: no time limit; -1 gives 10000.
    int GetTimeout() const { return ValueOrDefault(m_timeout, kDefaultTimeout); }
    bool HasTimeLimit() const { return GetTimeout() != 0; }
    int GetMinImageCaptureInterval() const
    {
        return ValueOrDefault(m_minImageCaptureInterval, kDefaultMinImageCaptureInterval);
    }
    bool IsDefault() const { return m_isDefault; }

    // Each returns 0, or -10038 with the field unchanged.
    int SetMaxParallelTask(int count);          // -1 to 256
    int SetTimeout(int milliseconds);           // -1 and above
    int SetOutputRawImage(int output);          // 0 or 1
    int SetMinImageCaptureInterval(int milliseconds);  // -1 and above

    static const std::string& GetDefaultName();

private:
    std::string m_imageSourceName;
    int m_outputOriginalImage;
    std::vector<std::string> m_imageROIProcessingNames;
    std::vector<std::string> m_semanticProcessingNames;
    int m_maxParallelTasks;
    int m_timeout;
    int m_minImageCaptureInterval;
    bool m_isDefault;
};

}  // namespace veltrosan
