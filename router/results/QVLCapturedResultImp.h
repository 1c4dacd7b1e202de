#pragma once

#include <map>
#include <vector>

#include "ostrune/CapturedResult.h"
#include "ostrune/OriginalImageResultItem.h"
#include "ostrune/ResultImpBase.h"
#include "ostrune/VTImageData.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {
namespace zkr {

// Everything found in one image. Items are added on the capture thread
// before delivery; filters and receivers may remove items concurrently.
class QVLCapturedResultImp : public basic_structures::CCapturedResult, public basic_structures::ResultImpBase {
public:
    // Hash id, tag and rotation transform of image (may be null).
    explicit QVLCapturedResultImp(VTImageData* image);
    // The same item objects, error and image data; no region records.
    QVLCapturedResultImp(const QVLCapturedResultImp& source);
    QVLCapturedResultImp& operator=(const QVLCapturedResultImp&) = delete;
    ~QVLCapturedResultImp() override;

    const char* GetOriginalImageHashId() const override;
    const basic_structures::CImageTag* GetOriginalImageTag() const override;
    void GetRotationTransformMatrix(double* matrix) const override;
    int GetItemsCount() const override;
    // Null when index is out of range.
    const basic_structures::CCapturedResultItem* GetItem(int index) const override;
    // Always 0; removes the first item with that face, if any.
    int RemoveItem(const basic_structures::CCapturedResultItem* item) override;
    bool HasItem(const basic_structures::CCapturedResultItem* item) const override;
    int GetErrorCode() const override;
    const char* GetErrorString() const override;

    // Appends item; remembers the region it was made from (original-image
    // items excepted) for ConnectReferenceItems.
    void AddItem(VTRef<basic_structures::QVLItemBase> item, VTRef<VTRegionObject> region);
    std::vector<VTRef<basic_structures::QVLItemBase>> GetItems(CapturedResultItemType kind) const;
    basic_structures::COriginalImageResultItem* GetOriginalImageItem() const;
    // Links each item to the item made from the region it was found in, then
    // forgets the regions. Called once, before delivery.
    void ConnectReferenceItems();

private:
    struct RegionOrder {
        bool operator()(const VTRef<VTRegionObject>& a, const VTRef<VTRegionObject>& b) const
        {
            return std::less<VTRegionObject*>()(a.get(), b.get());
        }
    };

    std::map<VTRef<VTRegionObject>, VTRef<basic_structures::QVLItemBase>, RegionOrder> m_regionItems;
};

}  // namespace zkr
}  // namespace veltrosan
