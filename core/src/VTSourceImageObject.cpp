/*
 * Couples an image with its load index, priority and tick counts, and collects the errors reported
 * for it. The id is the image's own, computed on request. Error records are added and read under
 * one lock, in order of arrival.
 */
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {

VTSourceImageObject::VTSourceImageObject(VTImageData* image, unsigned loadIndex, unsigned priority, int timeoutTicks)
    : m_image(image), m_loadIndex(loadIndex), m_priority(priority), m_timeoutTicks(timeoutTicks), m_elapsedTicks(0)
{
}

VTSourceImageObject::~VTSourceImageObject()
{
    // The image goes first, then the records.
    m_image.reset();
}

std::string VTSourceImageObject::GetHashID()
{
    if (!m_image)
        return std::string();
    m_image->CalcHashID();
    return m_image->GetHashIdText();
}

void VTSourceImageObject::AddErrorCodeInfo(ErrorCode code, const char* targetROIDefName, const char* taskName,
                                           const char* sectionName, const char* dataName)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ErrorCodeInfoStruct record;
    record.errorCode = code;
    // Each text may be null, in which case its field keeps the default value of the record.
    if (targetROIDefName)
        record.targetROIDefName = targetROIDefName;
    if (taskName)
        record.taskName = taskName;
    if (sectionName)
        record.sectionName = sectionName;
    if (dataName)
        record.dataName = dataName;
    m_errors.push_back(std::move(record));
}

int VTSourceImageObject::GetErrorCode() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Reports only the latest error; 0 stands for an empty list.
    return m_errors.empty() ? 0 : m_errors.back().errorCode;
}

std::vector<ErrorCodeInfoStruct> VTSourceImageObject::GetErrorCodeInfos() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The copy is made while the lock is held, so later additions do not affect it.
    return m_errors;
}

}  // namespace veltrosan
