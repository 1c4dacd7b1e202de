#pragma once

#include <atomic>

#include "falvex/IntermediateResultReceiverVector.h"
#include "marshan/IntermediateResultManager.h"

namespace veltrosan {
class VTDependencyGraph;

namespace zkr {

// The router's intermediate-result receivers. Every task entity publishes
// through the same list, under its shared lock.
class QVLIntermediateResultManagerInner : public intermediate_results::CIntermediateResultManager {
public:
    QVLIntermediateResultManagerInner() = default;
    ~QVLIntermediateResultManagerInner() override = default;
    QVLIntermediateResultManagerInner(const QVLIntermediateResultManagerInner&) = delete;
    QVLIntermediateResultManagerInner& operator=(const QVLIntermediateResultManagerInner&) = delete;

    int AddResultReceiver(intermediate_results::CIntermediateResultReceiver* receiver) override;
    int RemoveResultReceiver(intermediate_results::CIntermediateResultReceiver* receiver) override;
    const basic_structures::CImageData* GetOriginalImage(const char* imageHashId) override;

    IntermediateResultReceiverVector* GetReceivers() { return &m_receivers; }
    // The graph whose cached images GetOriginalImage looks in.
    void SetDependencyGraph(const VTDependencyGraph* graph);

private:
    IntermediateResultReceiverVector m_receivers;
    std::atomic<const VTDependencyGraph*> m_graph{nullptr};
};

}  // namespace zkr
}  // namespace veltrosan
