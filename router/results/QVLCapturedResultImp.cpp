/*
 * Holds the items found in one image, with the image's hash id, tag, rotation and error state. The
 * item list and these values live in ResultImpBase, and the accessors forward to it. What this
 * class adds is a map from regions to the items made from them: AddItem fills it, then
 * ConnectReferenceItems turns it into links between items and empties it.
 */
#include "QVLCapturedResultImp.h"

#include "ostrune/VTLog.h"

namespace veltrosan {
namespace zkr {

using basic_structures::CCapturedResultItem;
using basic_structures::COriginalImageResultItem;
using basic_structures::QVLItemBase;

QVLCapturedResultImp::QVLCapturedResultImp(VTImageData* image)
    : ResultImpBase(image ? image->GetHashIdText().c_str() : nullptr, image ? image->GetImageTag() : nullptr)
{
    if (image) {
        double matrix[9];
        image->GetRotationTransformMatrix(matrix);
        SetSourceImageRotationMatrix(matrix);
    }
    // The cast picks the CCapturedResult base, whose address can differ from that of the other
    // base.
    SetCProductResultPtr(static_cast<basic_structures::CCapturedResult*>(this));
}

QVLCapturedResultImp::QVLCapturedResultImp(const QVLCapturedResultImp& source)
    : CCapturedResult(source), ResultImpBase(source.GetOriginalImageHashId(), source.GetOriginalImageTag())
{
    double matrix[9];
    source.GetRotationTransformMatrix(matrix);
    SetSourceImageRotationMatrix(matrix);
    const int count = source.GetResultItemsCount();
    for (int i = 0; i < count; ++i) {
        VTRef<QVLItemBase> item = source.GetResultItem(i);
        // The list can shrink between the count and this read, since receivers may remove items
        // meanwhile, so null entries are left out.
        if (item)
            AddResultItem(item);
    }
    ResultImpBase::SetErrorCode(source.ResultImpBase::GetErrorCode());
    // Set after the code, so that the source's own wording is what remains.
    SetErrorString(source.ResultImpBase::GetErrorString());
    // The copy needs its own address here; the source's would dangle once the source is freed.
    SetCProductResultPtr(static_cast<basic_structures::CCapturedResult*>(this));
}

QVLCapturedResultImp::~QVLCapturedResultImp()
{
    m_regionItems.clear();
}

const char* QVLCapturedResultImp::GetOriginalImageHashId() const
{
    return ResultImpBase::GetOriginalImageHashId().c_str();
}

const basic_structures::CImageTag* QVLCapturedResultImp::GetOriginalImageTag() const
{
    return ResultImpBase::GetOriginalImageTag();
}

void QVLCapturedResultImp::GetRotationTransformMatrix(double* matrix) const
{
    GetSourceImageRotationMatrix(matrix);
}

int QVLCapturedResultImp::GetItemsCount() const
{
    return GetResultItemsCount();
}

const CCapturedResultItem* QVLCapturedResultImp::GetItem(int index) const
{
    const int count = GetResultItemsCount();
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "QVLCapturedResultImp::GetItem %d / %d", index, count);
    if (index < 0 || index >= count)
        return nullptr;
    VTRef<QVLItemBase> item = GetResultItem(index);
    const bool logged = VTLog::m_instance.AllowLogging(9, kLogModeText);
    if (logged)
        VTLog::m_instance.WriteTextLog(9, "QVLCapturedResultImp GetItem[%d] before cast item ptr: %p", index,
                                       static_cast<void*>(item.get()));
    // A removal since the count was read can still leave item null. The returned pointer carries
    // no reference: it lasts only while the result or someone else holds the item.
    const CCapturedResultItem* result = item ? item->GetCCapturedResultItemPtr() : nullptr;
    if (logged)
        VTLog::m_instance.WriteTextLog(9, "QVLCapturedResultImp GetItem[%d] after cast result ptr: %p", index,
                                       static_cast<const void*>(result));
    return result;
}

int QVLCapturedResultImp::RemoveItem(const CCapturedResultItem* item)
{
    RemoveResultItem(item);
    return 0;
}

bool QVLCapturedResultImp::HasItem(const CCapturedResultItem* item) const
{
    return HasResultItem(item);
}

int QVLCapturedResultImp::GetErrorCode() const
{
    return ResultImpBase::GetErrorCode();
}

const char* QVLCapturedResultImp::GetErrorString() const
{
    return ResultImpBase::GetErrorString().c_str();
}

void QVLCapturedResultImp::AddItem(VTRef<QVLItemBase> item, VTRef<VTRegionObject> region)
{
    if (!item)
        return;
    // Recorded first, because the move below empties item. A second item from the same region
    // replaces the first in the map, though both stay in the list.
    if (region && item->GetType() != CRIT_ORIGINAL_IMAGE_RESULT)
        m_regionItems[region] = item;
    AddResultItem(std::move(item));
}

std::vector<VTRef<QVLItemBase>> QVLCapturedResultImp::GetItems(CapturedResultItemType kind) const
{
    std::vector<VTRef<QVLItemBase>> items;
    const int count = GetResultItemsCount();
    for (int i = 0; i < count; ++i) {
        VTRef<QVLItemBase> item = GetResultItem(i);
        if (item && item->GetType() == kind)
            items.push_back(std::move(item));
    }
    return items;
}

COriginalImageResultItem* QVLCapturedResultImp::GetOriginalImageItem() const
{
    const std::vector<VTRef<QVLItemBase>> originals = GetItems(CRIT_ORIGINAL_IMAGE_RESULT);
    if (originals.empty())
        return nullptr;
    return dynamic_cast<COriginalImageResultItem*>(originals.front()->GetCCapturedResultItemPtr());
}

void QVLCapturedResultImp::ConnectReferenceItems()
{
    for (auto& entry : m_regionItems) {
        const VTRef<VTRegionObject>& reference = entry.first->GetReferenceRegion();
        if (!reference)
            continue;
        // For a text line whose reference region is a located line, this finds the located line's
        // item and links the text line's item to it. When that region made no item, the link is
        // left as it was.
        auto found = m_regionItems.find(reference);
        if (found != m_regionItems.end())
            entry.second->SetReferenceItem(found->second);
    }
    m_regionItems.clear();
}

}  // namespace zkr
}  // namespace veltrosan
