#pragma once

#include <chrono>

#include "ostrune/VTLog.h"

namespace veltrosan {

// Milliseconds of a monotonic clock for the duration logs; 0 when level 1
// is not logged. Wall time, not processor time: a stage that waits counts.
inline long long TextLogMs()
{
    if (!VTLog::m_instance.AllowLogging(1, kLogModeText))
        return 0;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace veltrosan
