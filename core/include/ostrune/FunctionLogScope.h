#pragma once

#include <chrono>

#include "ostrune/VTLog.h"

namespace veltrosan {

// "FuncStart"/"FuncEnd" lines around an operation, on every exit; the
// end line carries the elapsed milliseconds.
class FunctionLogScope {
public:
    FunctionLogScope(int level, const char* name)
        : m_level(level), m_name(name), m_logging(VTLog::m_instance.AllowLogging(level, kLogModeText))
    {
        if (m_logging) {
            m_start = std::chrono::steady_clock::now();
            VTLog::m_instance.WriteFuncStartLog(m_level, m_name);
        }
    }
    ~FunctionLogScope()
    {
        if (!m_logging)
            return;
        const auto elapsed = std::chrono::steady_clock::now() - m_start;
        VTLog::m_instance.WriteFuncEndLog(
            m_level, m_name, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    }
    FunctionLogScope(const FunctionLogScope&) = delete;
    FunctionLogScope& operator=(const FunctionLogScope&) = delete;

private:
    int m_level;
    const char* m_name;
    bool m_logging;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace veltrosan
