#pragma once

#include <atomic>
#include <cstdint>

// The part of a decode attempt's settings that the PDF417 stages read: the
// stop flag the decode driver raises once another attempt has succeeded.
// Stands in until the decode driver's own settings type exists.
struct DecodeUnitSettings {
    std::uint64_t formats = 0;
    std::atomic<bool> exitFlag{false};

    bool shouldStop() const { return exitFlag.load(std::memory_order_relaxed); }
};

inline bool StopRequested(const DecodeUnitSettings* settings)
{
    return settings != nullptr && settings->shouldStop();
}

// Run-time image parameters and contour images are passed through untouched.
class CImageParameters;
class VTContourImg;
