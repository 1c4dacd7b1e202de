/*
 * Builds one captured result per source image, keyed by the image's hash id. Regions of a task
 * output lead through Open to the result of their image, and the items that the product modules
 * make from them are added there. The semantic processors gather input from the same regions
 * during the loop and parse it once after the loop. No lock guards the map, so calls must stay on
 * one thread.
 */
#include "QVLCapturedResultManager.h"

#include <vector>

#include "QVLRawImageResultItemImp.h"
#include "binding/QVL_ProductModuleManager.h"
#include "ostrune/TargetROIDefEvent.h"
#include "semantic/SemanticProcessing.h"

namespace veltrosan {
namespace zkr {

using basic_structures::COriginalImageResultItem;
using basic_structures::QVLItemBase;

namespace {

// The captured-result item a product makes from a region it found; null for
// kinds no product makes and when the product is missing.
QVLItemBase* CreateItem(VTRegionObject* region)
{
    QVL_ProductModuleManager& modules = QVL_ProductModuleManager::m_Instance;
    switch (region->GetRegionType()) {
    case ROET_DECODED_BARCODE:
        return modules.GetBarcodeLoader().CreateResultItem("KJQ_CreateBarcodeResultItem", region);
    case ROET_RECOGNIZED_TEXT_LINE:
        return modules.GetTextLineLoader().CreateResultItem("LVZ_CreateTextLineResultItem", region);
    case ROET_DETECTED_QUAD:
    case ROET_NORMALIZED_IMAGE:
        return modules.GetDocumentLoader().CreateResultItem("PGZ_CreatePGZResultItem", region);
    default:
        return nullptr;
    }
}

}  // namespace

bool QVLCapturedResultManager::ExistSemanticProcessors() const
{
    return m_semanticGroup && !m_semanticGroup->GetProcessors().empty();
}

QVLCapturedResultImp* QVLCapturedResultManager::Open(VTRegionObject* region)
{
    VTSourceImageObject* source = region->GetSourceImageObject().get();
    const std::string hash = source ? source->GetHashID() : std::string();
    // The subscript inserts an empty entry for a new hash, filled just below. Regions without a
    // source image share one entry, whose result is made without image data.
    VTRef<QVLCapturedResultImp>& entry = m_capturedResults[hash];
    if (!entry)
        entry = VTRef<QVLCapturedResultImp>(new QVLCapturedResultImp(source ? source->GetImage() : nullptr));
    return entry.get();
}

COriginalImageResultItem* QVLCapturedResultManager::HandleOriginalImageLoadEvent(VTTaskOutput* firstOutput)
{
    if (!firstOutput)
        return nullptr;
    COriginalImageResultItem* item = nullptr;
    const int count = firstOutput->GetResultCount();
    for (int i = 0; i < count; ++i) {
        VTRef<VTTaskOutputAtomResult> atom = firstOutput->GetTaskResult(i);
        VTRegionObject* region = atom ? atom->GetRegion().get() : nullptr;
        if (!region)
            continue;
        // Opened even when no raw image is wanted, so that the image has a result although nothing
        // may be found in it later.
        QVLCapturedResultImp* captured = Open(region);
        if (region->GetRegionType() == ROET_SOURCE_IMAGE && m_outputRawImage) {
            captured->AddItem(VTRef<QVLItemBase>(new QVLRawImageResultItemImp(region)), atom->GetRegion());
            item = captured->GetOriginalImageItem();
        }
    }
    return item;
}

void QVLCapturedResultManager::HandleTaskUnitOutputCompeleteEvent(TargetROIDefEvent* event)
{
    if (!event || !event->data)
        return;
    VTTaskOutput* output = static_cast<VTRef<VTTaskOutput>*>(event->data)->get();
    if (!output)
        return;
    // Used when there is no group, so that the reference has something to bind to and the
    // processor loops run zero times.
    static const std::vector<VTRef<SemanticProcessor>> kNoProcessors;
    const std::vector<VTRef<SemanticProcessor>>& processors =
        m_semanticGroup ? m_semanticGroup->GetProcessors() : kNoProcessors;
    // One input per processor, made when its first data comes.
    std::vector<VTRef<SJKDataInput>> inputs(processors.size());
    QVLCapturedResultImp* captured = nullptr;
    VTSourceImageObject* source = nullptr;
    const int count = output->GetResultCount();
    for (int i = 0; i < count; ++i) {
        VTRef<VTTaskOutputAtomResult> atom = output->GetTaskResult(i);
        if (!atom || !atom->GetRegion())
            continue;
        VTRegionObject* region = atom->GetRegion().get();
        // After the loop, captured and source hold the values of the last usable region. The
        // parsed items go to that result, so the regions of one output are expected to share an
        // image.
        captured = Open(region);
        source = region->GetSourceImageObject().get();
        VTRef<QVLItemBase> item(CreateItem(region));
        if (item)
            captured->AddItem(item, atom->GetRegion());
        // Each processor is given the region even when no product made an item from it; item is
        // then null.
        for (size_t k = 0; k < processors.size(); ++k)
            SemanticProcessFilter(region, processors[k].get(), item, inputs[k]);
    }
    // Whatever was collected is parsed, wherever in the output it lay; an
    // image past its time-out is not parsed any more.
    if (!captured || !source || source->IsTimeOut())
        return;
    for (size_t k = 0; k < processors.size(); ++k) {
        if (!inputs[k])
            continue;
        ParsedItemList parsed;
        SemanticProcessParse(source, processors[k].get(), inputs[k].get(), parsed);
        // Added without a region, parsed items are not recorded for ConnectReferenceItems and get
        // no link from it.
        for (VTRef<QVLItemBase>& item : parsed)
            captured->AddItem(item, VTRef<VTRegionObject>());
    }
}

VTRef<QVLCapturedResultImp> QVLCapturedResultManager::GetCapturedResult(const std::string& hashId) const
{
    auto found = m_capturedResults.find(hashId);
    // An unknown hash gives an empty reference. A found result stays alive with the caller even
    // after RemoveCapturedResult erases the entry.
    return found == m_capturedResults.end() ? VTRef<QVLCapturedResultImp>() : found->second;
}

void QVLCapturedResultManager::RemoveCapturedResult(const std::string& hashId)
{
    m_capturedResults.erase(hashId);
}

void QVLCapturedResultManager::CleanManager()
{
    m_capturedResults.clear();
    // The group and the flag go too, so both must be set again before another run that needs them.
    m_semanticGroup.reset();
    m_outputRawImage = false;
}

}  // namespace zkr
}  // namespace veltrosan
