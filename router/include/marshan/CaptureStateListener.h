#pragma once

namespace veltrosan {
namespace zkr {

enum CaptureState {
    CS_STARTED = 0,  // the capture thread begins
    CS_STOPPED = 1,  // the capture has ended
};

// Told on the capture thread when a continuous capture begins and ends.
class CCaptureStateListener {
public:
    virtual void OnCaptureStateChanged(CaptureState state) = 0;

protected:
    ~CCaptureStateListener() = default;
};

}  // namespace zkr
}  // namespace veltrosan
