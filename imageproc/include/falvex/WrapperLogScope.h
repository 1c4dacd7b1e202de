#pragma once

#include <chrono>

#include "ostrune/VTLog.h"

namespace veltrosan {

// Level-1 entry and exit lines around a unit's process creation; the exit
// line carries the elapsed milliseconds.
class WrapperLogScope {
public:
    explicit WrapperLogScope(const char* name) : m_name(name), m_start(std::chrono::steady_clock::now())
    {
        VTLog::m_instance.WriteFuncStartLog(1, m_name);
    }
    ~WrapperLogScope()
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
        VTLog::m_instance.WriteFuncEndLog(1, m_name, static_cast<int>(ms.count()));
    }
    WrapperLogScope(const WrapperLogScope&) = delete;
    WrapperLogScope& operator=(const WrapperLogScope&) = delete;

private:
    const char* m_name;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace veltrosan
