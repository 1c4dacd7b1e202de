#pragma once

#include <opencv2/core.hpp>

#include "ostrune/VTLog.h"

namespace veltrosan {

// Runs work and keeps an OpenCV exception from crossing the library's
// boundary: it is logged and reported as false, leaving outputs as they were.
template <typename Work>
bool RunOpenCvGuarded(const char* operation, Work&& work)
{
    try {
        work();
        return true;
    } catch (const cv::Exception& e) {
        VTLog::m_instance.WriteTextLog(1, "%s failed: %s", operation, e.what());
        return false;
    }
}

}  // namespace veltrosan
