#pragma once

#include <ctime>

#include "ostrune/VTLog.h"

namespace veltrosan {
namespace modes {

// Processor time in ms for the function-end lines; 0 unless they are logged.
inline int LogClockMs()
{
    if (!VTLog::m_instance.AllowLogging(1, kLogModeText))
        return 0;
    return static_cast<int>(static_cast<double>(std::clock()) / CLOCKS_PER_SEC * 1000.0);
}

// Writes the start line on construction and the end line with the duration
// on destruction.
class FuncLogScope {
public:
    explicit FuncLogScope(const char* name) : m_name(name), m_start(0)
    {
        VTLog::m_instance.WriteFuncStartLog(1, m_name);
        m_start = LogClockMs();
    }
    ~FuncLogScope()
    {
        if (m_name)
            VTLog::m_instance.WriteFuncEndLog(1, m_name, LogClockMs() - m_start);
    }
    // Leaves without the end line.
    void Dismiss() { m_name = nullptr; }
    FuncLogScope(const FuncLogScope&) = delete;
    FuncLogScope& operator=(const FuncLogScope&) = delete;

private:
    const char* m_name;
    int m_start;
};

}  // namespace modes
}  // namespace veltrosan
