#pragma once

#include <string>

#include "ostrune/VTObjectBase.h"

namespace veltrosan {

// One code-parsing task of a semantic processor. userData is the code
// parser's handle; the object releases it through releaseUserData.
class VT_API SJKTaskObject : public VTObjectBase {
public:
    using ReleaseUserDataFunction = void (*)(void*);

    SJKTaskObject(const std::string& taskName, const std::string& parserSettings)
        : m_taskName(taskName), m_parserSettings(parserSettings)
    {
    }
    ~SJKTaskObject() override;
    SJKTaskObject(const SJKTaskObject&) = delete;
    SJKTaskObject& operator=(const SJKTaskObject&) = delete;

    void* GetUserData() const { return m_userData; }
    // Takes over data; release (may be null) is called on it at destruction.
    // A handle held before is released first, unless it is data itself.
    void SetUserData(void* data, ReleaseUserDataFunction release);
    const std::string& GetTaskName() const { return m_taskName; }
    const std::string& GetParserSettings() const { return m_parserSettings; }

private:
    void* m_userData = nullptr;
    ReleaseUserDataFunction m_releaseUserData = nullptr;
    std::string m_taskName;
    std::string m_parserSettings;
};

}  // namespace veltrosan
