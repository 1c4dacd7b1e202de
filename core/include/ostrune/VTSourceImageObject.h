#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ostrune/ErrorCode.h"
#include "ostrune/VTImageData.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Where an error of an image arose; any text may be empty.
struct ErrorCodeInfoStruct {
    ErrorCode errorCode = EC_OK;
    std::string targetROIDefName;
    std::string taskName;
    std::string sectionName;
    std::string dataName;
};

// One image in flight: its load index, scheduling priorities, time-out
// counter (in ticks of the router's time checker) and error records.
class VT_API VTSourceImageObject : public VTObjectBase {
public:
    VTSourceImageObject(VTImageData* image, unsigned loadIndex, unsigned priority, int timeoutTicks);
    ~VTSourceImageObject() override;
    VTSourceImageObject(const VTSourceImageObject&) = delete;
    VTSourceImageObject& operator=(const VTSourceImageObject&) = delete;

    VTImageData* GetImage() const { return m_image.get(); }
    const VTRef<VTImageData>& GetImageRef() const { return m_image; }
    // The image's hash id, computed on first use.
    std::string GetHashID();

    unsigned GetLoadIndex() const { return m_loadIndex; }
    unsigned GetPriority() const { return m_priority; }
    void SetPriority(unsigned priority) { m_priority = priority; }
    // Priorities per target ROI definition; the processing graph fills them.
    std::map<std::string, unsigned>& GetDefinitionPriorities() { return m_definitionPriorities; }

    // The router's time checker adds one tick after every sleep of this length.
    static constexpr int kMillisecondsPerTick = 10;

    int GetTimeoutTicks() const { return m_timeoutTicks; }
    int GetElapsedTicks() const { return m_elapsedTicks.load(std::memory_order_relaxed); }
    void AddElapsedTick() { m_elapsedTicks.fetch_add(1, std::memory_order_relaxed); }
    bool IsTimeOut() const { return GetElapsedTicks() > m_timeoutTicks; }

    void AddErrorCodeInfo(ErrorCode code, const char* targetROIDefName, const char* taskName,
                          const char* sectionName, const char* dataName);
    // The code of the last record, 0 when there is none.
    int GetErrorCode() const;
    std::vector<ErrorCodeInfoStruct> GetErrorCodeInfos() const;

private:
    VTRef<VTImageData> m_image;
    unsigned m_loadIndex;
    unsigned m_priority;
    std::map<std::string, unsigned> m_definitionPriorities;
    int m_timeoutTicks;
    std::atomic<int> m_elapsedTicks;
    std::vector<ErrorCodeInfoStruct> m_errors;
    mutable std::mutex m_lock;
};

}  // namespace veltrosan
