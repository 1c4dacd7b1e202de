#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace veltrosan {
class KJQ_BarcodeFormatSpecification;
namespace kjq {

// The part of a decode attempt's settings that the decoding core reads: the
// stop flag the decode driver raises once another attempt has succeeded.
// Stands in until the decode driver's own settings type exists.
struct DecodeUnitSettings {
    DecodeUnitSettings() = default;
    // Decode attempts are copied as values; the copy takes the flag's state.
    DecodeUnitSettings(const DecodeUnitSettings& other)
        : formats(other.formats), exitFlag(other.shouldStop()), formatSpecifications(other.formatSpecifications)
    {
    }
    DecodeUnitSettings& operator=(const DecodeUnitSettings& other)
    {
        formats = other.formats;
        formatSpecifications = other.formatSpecifications;
        exitFlag.store(other.shouldStop(), std::memory_order_relaxed);
        return *this;
    }

    std::uint64_t formats = 0;
    std::atomic<bool> exitFlag{false};
    // The task's format specifications (not owned; may be null).
    const std::vector<KJQ_BarcodeFormatSpecification*>* formatSpecifications = nullptr;

    bool shouldStop() const { return exitFlag.load(std::memory_order_relaxed); }
};

inline bool StopRequested(const DecodeUnitSettings* settings)
{
    return settings != nullptr && settings->shouldStop();
}

}  // namespace kjq
}  // namespace veltrosan

namespace zxing {
// The detectors and decoders take the driver's settings as they are.
using veltrosan::kjq::DecodeUnitSettings;
using veltrosan::kjq::StopRequested;
}  // namespace zxing

// Run-time image parameters and contour images are passed through untouched.
class CImageParameters;
class VTContourImg;
