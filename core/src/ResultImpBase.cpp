#include "ostrune/ResultImpBase.h"

#include <algorithm>

#include "ostrune/ErrorCode.h"
#include "ostrune/TransformMatrix.h"

namespace veltrosan {
namespace basic_structures {

ResultImpBase::ResultImpBase(const char* originalImageHashId, const CImageTag* tag)
    : m_originalImageHashId(originalImageHashId ? originalImageHashId : ""),
      m_originalImageTag(tag ? tag->Clone() : nullptr),
      m_errorCode(EC_OK),
      m_errorString(OQ_GetErrorString(EC_OK)),
      m_productResult(nullptr)
{
    InitTransformMatrix(m_rotationMatrix);
}

ResultImpBase::~ResultImpBase() = default;

void ResultImpBase::AddResultItem(VTRef<QVLItemBase> item)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_items.push_back(std::move(item));
}

bool ResultImpBase::HasResultItem(const CCapturedResultItem* item) const
{
    if (!item)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    return std::any_of(m_items.begin(), m_items.end(), [item](const VTRef<QVLItemBase>& held) {
        return held && held->GetCCapturedResultItemPtr() == item;
    });
}

int ResultImpBase::RemoveResultItem(const CCapturedResultItem* item)
{
    if (!item)
        return EC_NULL_POINTER;
    VTRef<QVLItemBase> removed;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto found = std::find_if(m_items.begin(), m_items.end(), [item](const VTRef<QVLItemBase>& held) {
            return held && held->GetCCapturedResultItemPtr() == item;
        });
        if (found == m_items.end())
            return EC_PARAMETER_VALUE_INVALID;
        removed = std::move(*found);
        m_items.erase(found);
    }
    // The item is released here, outside the lock.
    return EC_OK;
}

int ResultImpBase::GetResultItemsCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_items.size());
}

VTRef<QVLItemBase> ResultImpBase::GetResultItem(int index) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_items.size())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

void ResultImpBase::SetErrorCode(int code)
{
    m_errorCode = code;
    m_errorString = OQ_GetErrorString(code);
}

void ResultImpBase::GetSourceImageRotationMatrix(double* matrix) const
{
    if (matrix)
        std::copy(m_rotationMatrix, m_rotationMatrix + 9, matrix);
}

void ResultImpBase::SetSourceImageRotationMatrix(const double* matrix)
{
    if (matrix)
        std::copy(matrix, matrix + 9, m_rotationMatrix);
}

}  // namespace basic_structures
}  // namespace veltrosan
