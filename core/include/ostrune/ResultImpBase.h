#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ostrune/CapturedResultItem.h"
#include "ostrune/ImageTag.h"
#include "ostrune/QVLItemBase.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace basic_structures {

// Shared implementation of every product result of one image: its items
// (guarded by a lock), error, image hash id and tag, and rotation transform.
class VT_API ResultImpBase : public VTObjectBase {
public:
    // Keeps a copy of the id (when not null) and a clone of the tag.
    ResultImpBase(const char* originalImageHashId, const CImageTag* tag);
    ~ResultImpBase() override;
    ResultImpBase(const ResultImpBase&) = delete;
    ResultImpBase& operator=(const ResultImpBase&) = delete;

    void AddResultItem(VTRef<QVLItemBase> item);
    bool HasResultItem(const CCapturedResultItem* item) const;
    // 0 when the first item with that public face was removed (the others keep
    // their order); EC_NULL_POINTER for null, EC_PARAMETER_VALUE_INVALID when
    // the result does not hold the item.
    int RemoveResultItem(const CCapturedResultItem* item);
    int GetResultItemsCount() const;
    // Null when index is out of range.
    VTRef<QVLItemBase> GetResultItem(int index) const;

    void SetErrorCode(int code);
    void SetErrorString(const std::string& text) { m_errorString = text; }
    int GetErrorCode() const { return m_errorCode; }
    const std::string& GetErrorString() const { return m_errorString; }

    const std::string& GetOriginalImageHashId() const { return m_originalImageHashId; }
    const CImageTag* GetOriginalImageTag() const { return m_originalImageTag.get(); }

    void GetSourceImageRotationMatrix(double* matrix) const;
    void* GetCProductResultPtr() const { return m_productResult; }

protected:
    void SetSourceImageRotationMatrix(const double* matrix);
    void SetCProductResultPtr(void* productResult) { m_productResult = productResult; }

private:
    std::string m_originalImageHashId;
    std::vector<VTRef<QVLItemBase>> m_items;
    std::unique_ptr<CImageTag> m_originalImageTag;
    int m_errorCode;
    std::string m_errorString;
    void* m_productResult;  // not owned: the public result built on this base
    mutable std::mutex m_lock;
    double m_rotationMatrix[9];
};

}  // namespace basic_structures
}  // namespace veltrosan
