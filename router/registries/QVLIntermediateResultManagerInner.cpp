/*
 * Keeps the list of intermediate-result receivers and looks up cached source images for them.
 * Changes to the list take its lock exclusively, while publishers use it under the shared lock, so
 * an add or a removal waits until they have released it. The graph pointer is not covered by that
 * lock: it is atomic, and image lookups give null until one is set.
 */
#include "QVLIntermediateResultManagerInner.h"

#include <algorithm>
#include <mutex>

#include "ostrune/ErrorCode.h"
#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTDependencyGraph.h"

namespace veltrosan {
namespace zkr {

using intermediate_results::CIntermediateResultReceiver;

int QVLIntermediateResultManagerInner::AddResultReceiver(CIntermediateResultReceiver* receiver)
{
    if (!receiver)
        return EC_NULL_POINTER;
    std::unique_lock<std::shared_mutex> hold(m_receivers.lock);
    std::vector<CIntermediateResultReceiver*>& list = m_receivers.receivers;
    // A receiver listed twice would be called twice, so a repeated add changes nothing and still
    // returns EC_OK.
    if (std::find(list.begin(), list.end(), receiver) == list.end())
        list.push_back(receiver);
    return EC_OK;
}

int QVLIntermediateResultManagerInner::RemoveResultReceiver(CIntermediateResultReceiver* receiver)
{
    if (!receiver)
        return EC_NULL_POINTER;
    std::unique_lock<std::shared_mutex> hold(m_receivers.lock);
    std::vector<CIntermediateResultReceiver*>& list = m_receivers.receivers;
    auto found = std::find(list.begin(), list.end(), receiver);
    // Removing a receiver that is not listed is no error.
    if (found != list.end())
        list.erase(found);
    return EC_OK;
}

const basic_structures::CImageData* QVLIntermediateResultManagerInner::GetOriginalImage(const char* imageHashId)
{
    const VTDependencyGraph* graph = m_graph.load();
    if (!graph || !imageHashId)
        return nullptr;
    // The cache keeps the image while it is processed; the caller only
    // looks at it from inside a callback on that image.
    VTRef<VTImageData> image = VTDataManagerPool::GetInstance()->GetCacheManager()->GetSourceImage(graph, imageHashId);
    return image.get();
}

void QVLIntermediateResultManagerInner::SetDependencyGraph(const VTDependencyGraph* graph)
{
    m_graph.store(graph);
}

}  // namespace zkr
}  // namespace veltrosan
