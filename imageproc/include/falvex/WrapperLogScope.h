#pragma once

#include <chrono>

#include "ostrune/VTLog.h"

namespace veltrosan {

// Level-1 entry and exit lines around a unit's process creation; the exit
// line carries the elapsed milliseconds.
class WrapperLogScope {
public:
    // The clock is read only when the lines are written.
    explicit WrapperLogScope(const char* name)
        : m_name(name),
          m_timed(AllowLogging(1, kLogModeText)),
          m_start(m_timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point())
    {
        VTLog::m_instance.WriteFuncStartLog(1, m_name);
    }
    ~WrapperLogScope()
    {
        const auto ms = m_timed ? std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - m_start)
                                : std::chrono::milliseconds(0);
        VTLog::m_instance.WriteFuncEndLog(1, m_name, static_cast<int>(ms.count()));
    }
    WrapperLogScope(const WrapperLogScope&) = delete;
    WrapperLogScope& operator=(const WrapperLogScope&) = delete;

private:
    const char* m_name;
    bool m_timed;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace veltrosan
