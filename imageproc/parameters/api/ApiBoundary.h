#pragma once

#include <exception>
#include <string>

#include "falvex/VT_QVLParameter.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace fkw {

// The document behind a caller's base pointer; null for null or for an
// object of another kind.
inline VT_QVLParameter* AsParameterSet(QVLParameterBase* set)
{
    return dynamic_cast<VT_QVLParameter*>(set);
}

// A null name where a name is expected names nothing.
inline bool HasName(const char* name)
{
    return name != nullptr;
}

// Runs body and turns any exception into onFailure: nothing may unwind
// through a plain-C entry point.
template <typename Result, typename Body>
Result CallGuarded(const char* functionName, Result onFailure, Body body) noexcept
{
    try {
        return body();
    } catch (const std::exception& error) {
        if (VTLog::m_instance.AllowLogging(1, kLogModeText))
            VTLog::m_instance.WriteTextLog(1, "%s failed: %s", functionName, error.what());
    } catch (...) {
        if (VTLog::m_instance.AllowLogging(1, kLogModeText))
            VTLog::m_instance.WriteTextLog(1, "%s failed", functionName);
    }
    return onFailure;
}

template <typename Body>
void CallGuarded(const char* functionName, Body body) noexcept
{
    CallGuarded<int>(functionName, 0, [&] {
        body();
        return 0;
    });
}

}  // namespace fkw
}  // namespace veltrosan
