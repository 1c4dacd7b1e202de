/*
 * Tells long work when to stop, from a millisecond budget of its own and from the timeout of a
 * source image. Whichever runs out first makes IsNeedExiting return true and record the timeout
 * error. A budget of INT_MAX means that the checker sets no limit itself. The image is held by a
 * counted reference, which copies of a checker share.
 */
#include "falvex/VTTimeoutChecker.h"

#include <algorithm>
#include <mutex>

#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {

// Guards only the frame counters of every checker.
std::mutex lockFrame;

VTTimeoutChecker::VTTimeoutChecker(VTSourceImageObject* image) : m_sourceImage(image)
{
    if (m_sourceImage)
        m_sourceImage->retain();
}

// The pointer starts as null because the assignment releases whatever image the member holds.
VTTimeoutChecker::VTTimeoutChecker(const VTTimeoutChecker& other) : m_sourceImage(nullptr)
{
    *this = other;
}

VTTimeoutChecker& VTTimeoutChecker::operator=(const VTTimeoutChecker& other)
{
    if (this == &other)
        return *this;
    ResetSourceImageObject(other.m_sourceImage);
    m_errorCode = other.m_errorCode;
    m_beginTime = other.m_beginTime;
    m_timeOutVal = other.m_timeOutVal;
    m_checkFrameCount = other.m_checkFrameCount;
    // The start time is copied too, so a copy continues the running budget: taken 300 ms into a
    // budget of 1000, it has 700 left.
    m_budgetStart = other.m_budgetStart;
    // Each accessor locks lockFrame itself, and std::mutex is not recursive, so this operator must
    // not hold the lock around these calls.
    const int maxFrames = other.GetMaxWaitingFramesCount();
    const int currentFrames = other.GetCurrentWaitingFramesCount();
    SetMaxWaitingFramesCount(maxFrames);
    SetRemainCount(currentFrames);
    return *this;
}

VTTimeoutChecker::~VTTimeoutChecker()
{
    if (m_sourceImage)
        m_sourceImage->release();
}

void VTTimeoutChecker::ResetSourceImageObject(VTSourceImageObject* image)
{
    // Retaining first keeps the object alive when the new image is the one already held.
    if (image)
        image->retain();
    if (m_sourceImage)
        m_sourceImage->release();
    m_sourceImage = image;
}

bool VTTimeoutChecker::OwnBudgetSpent() const
{
    if (m_timeOutVal == INT_MAX)
        return false;
    const auto elapsed = std::chrono::steady_clock::now() - m_budgetStart;
    // A budget of 0 is spent at once, since 0 elapsed milliseconds already reach it.
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() >= m_timeOutVal;
}

bool VTTimeoutChecker::IsNeedExiting()
{
    const bool imageSpent = m_sourceImage && m_sourceImage->IsTimeOut();
    if (!imageSpent && !OwnBudgetSpent())
        return false;
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "IsNeedExiting true");
    m_errorCode = EC_TIMEOUT;
    return true;
}

// Returns 0 when there is no limit at all. Otherwise the smaller remainder counts, raised to at
// least 1, so that time already used up is not mistaken for no limit.
long VTTimeoutChecker::GetRemainTime() const
{
    if (m_timeOutVal == INT_MAX && !m_sourceImage)
        return 0;
    long long left = INT_MAX;
    if (m_timeOutVal != INT_MAX) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - m_budgetStart)
                                 .count();
        left = std::min<long long>(left, static_cast<long long>(m_timeOutVal) - elapsed);
    }
    if (m_sourceImage) {
        // The image times out once its ticks exceed the limit.
        const long long ticks =
            static_cast<long long>(m_sourceImage->GetTimeoutTicks()) + 1 - m_sourceImage->GetElapsedTicks();
        left = std::min(left, ticks * VTSourceImageObject::kMillisecondsPerTick);
    }
    return static_cast<long>(std::max<long long>(1, left));
}

void VTTimeoutChecker::SetTimeOutVal(int ms)
{
    // A negative value removes the budget. Setting any value restarts the clock.
    m_timeOutVal = ms < 0 ? INT_MAX : ms;
    m_budgetStart = std::chrono::steady_clock::now();
}

int VTTimeoutChecker::GetMaxWaitingFramesCount() const
{
    std::lock_guard<std::mutex> guard(lockFrame);
    return m_maxWaitingFramesCount;
}

void VTTimeoutChecker::SetMaxWaitingFramesCount(int count)
{
    std::lock_guard<std::mutex> guard(lockFrame);
    m_maxWaitingFramesCount = count;
}

int VTTimeoutChecker::GetCurrentWaitingFramesCount() const
{
    std::lock_guard<std::mutex> guard(lockFrame);
    return m_currentWaitingFramesCount;
}

void VTTimeoutChecker::SetRemainCount(int count)
{
    std::lock_guard<std::mutex> guard(lockFrame);
    m_currentWaitingFramesCount = count;
}

}  // namespace veltrosan
