#pragma once

#include <chrono>
#include <climits>

#include "ostrune/VTExport.h"

namespace veltrosan {

class VTSourceImageObject;

// Binds a processing object to the time budget it works under: the source
// image's tick counter and, once SetTimeOutVal set one, a budget of its own
// measured on the steady clock. Long loops poll IsNeedExiting and stop.
class VT_API VTTimeoutChecker {
public:
    explicit VTTimeoutChecker(VTSourceImageObject* image);
    VTTimeoutChecker(const VTTimeoutChecker& other);
    VTTimeoutChecker& operator=(const VTTimeoutChecker& other);
    ~VTTimeoutChecker();

    // True (and the error code -10026) once the image's or the own budget is spent.
    bool IsNeedExiting();
    // Milliseconds left of the source image's ticks (at the router's tick
    // length) and of the own budget, whichever ends first; at least 1 while
    // either applies; 0 means "no budget" (no image and no own budget).
    long GetRemainTime() const;

    // Starts an own budget of ms milliseconds from now; INT_MAX or less than 0 removes it.
    void SetTimeOutVal(int ms);
    void SetBeginTime(int value) { m_beginTime = value; }
    void SetCheckFrameCout(bool check) { m_checkFrameCount = check; }
    int IsNeedCheckFrameOut() const { return m_checkFrameCount ? 1 : 0; }
    int GetMaxWaitingFramesCount() const;
    void SetMaxWaitingFramesCount(int count);
    int GetCurrentWaitingFramesCount() const;
    void SetRemainCount(int count);

    int GetErrorCode() const { return m_errorCode; }
    void SetErrorCode(int code) { m_errorCode = code; }
    VTSourceImageObject* GetSourceImageObject() const { return m_sourceImage; }
    // Retains the new image and releases the old one.
    void ResetSourceImageObject(VTSourceImageObject* image);

private:
    bool OwnBudgetSpent() const;

    VTSourceImageObject* m_sourceImage;
    int m_errorCode = 0;
    int m_beginTime = 0;
    int m_timeOutVal = INT_MAX;
    bool m_checkFrameCount = false;
    int m_maxWaitingFramesCount = INT_MAX;
    int m_currentWaitingFramesCount = 0;
    std::chrono::steady_clock::time_point m_budgetStart{};
};

}  // namespace veltrosan
