#pragma once

#include <ctime>

#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

// Function entry and exit lines at level 1, the exit with the processor time
// spent in milliseconds.
class FuncLog {
public:
    explicit FuncLog(const char* name) : m_name(name), m_start(std::clock())
    {
        VTLog::m_instance.WriteFuncStartLog(1, m_name);
    }
    ~FuncLog()
    {
        const long ms = static_cast<long>((std::clock() - m_start) * 1000 / CLOCKS_PER_SEC);
        VTLog::m_instance.WriteFuncEndLog(1, m_name, static_cast<int>(ms));
    }
    FuncLog(const FuncLog&) = delete;
    FuncLog& operator=(const FuncLog&) = delete;

private:
    const char* m_name;
    std::clock_t m_start;
};

}  // namespace kjq
}  // namespace veltrosan
