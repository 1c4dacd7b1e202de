#pragma once

#include <ctime>

#include "ostrune/VTLog.h"

namespace veltrosan {

// Level-1 start and end lines around a stage computation, on every exit; the
// end line carries the processor time used, read only while logging is on.
class ProcessLogScope {
public:
    explicit ProcessLogScope(const char* name) : m_name(name), m_logging(AllowLogging(1, kLogModeText))
    {
        VTLog::m_instance.WriteFuncStartLog(1, m_name);
        if (m_logging)
            m_start = std::clock();
    }
    ~ProcessLogScope()
    {
        const long ms = m_logging ? static_cast<long>((std::clock() - m_start) * 1000 / CLOCKS_PER_SEC) : 0;
        VTLog::m_instance.WriteFuncEndLog(1, m_name, static_cast<int>(ms));
    }
    ProcessLogScope(const ProcessLogScope&) = delete;
    ProcessLogScope& operator=(const ProcessLogScope&) = delete;

private:
    const char* m_name;
    bool m_logging;
    std::clock_t m_start = 0;
};

}  // namespace veltrosan
