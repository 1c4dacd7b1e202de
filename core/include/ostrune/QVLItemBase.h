#pragma once

#include "ostrune/CapturedResultItem.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace basic_structures {

// Internal, reference-counted side of a result item; the concrete item is
// also its public CCapturedResultItem and points itemPtr at that face.
class VT_API QVLItemBase : public VTObjectBase {
public:
    explicit QVLItemBase(CCapturedResultItem* publicItem = nullptr);
    // Copies every field; the reference item gains a reference.
    QVLItemBase(const QVLItemBase& other) = default;
    QVLItemBase& operator=(const QVLItemBase& other) = default;
    ~QVLItemBase() override;

    virtual CapturedResultItemType GetType() const = 0;

    void SetReferenceItem(VTRef<QVLItemBase>& item) { m_referenceItem = item; }
    QVLItemBase* GetReferenceQVLItem() const { return m_referenceItem.get(); }
    CCapturedResultItem* GetCCapturedResultItemPtr() const { return m_itemPtr; }
    void SetInvalid() { m_valid = false; }
    bool IsValid() const { return m_valid; }
    void SetModuleID(int moduleId) { m_moduleId = moduleId; }
    int GetModuleID() const { return m_moduleId; }

protected:
    void SetCCapturedResultItemPtr(CCapturedResultItem* publicItem) { m_itemPtr = publicItem; }

private:
    VTRef<QVLItemBase> m_referenceItem;
    bool m_valid;
    int m_moduleId;
    CCapturedResultItem* m_itemPtr;  // not owned: the same object's public face
};

}  // namespace basic_structures
}  // namespace veltrosan
