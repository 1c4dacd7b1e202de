#pragma once

#include <atomic>
#include <set>
#include <string>

#include "ostrune/ObservationParameters.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace intermediate_results {

// The observation parameters a receiver owns. The type set is one atomic
// value, so workers may test it while defaults clear bits. The task names
// change only while nothing delivers to the receiver.
class VT_API CObservationParametersImp : public CObservationParameters {
public:
    CObservationParametersImp();
    virtual ~CObservationParametersImp();

    void SetObservedResultUnitTypes(unsigned long long types) override;
    unsigned long long GetObservedResultUnitTypes() const override;
    bool IsResultUnitTypeObserved(IntermediateResultUnitType type) const override;
    void AddObservedTask(const char* taskName) override;
    void RemoveObservedTask(const char* taskName) override;
    bool IsTaskObserved(const char* taskName) const override;

    // Atomic and-not: concurrent clears never undo each other.
    void ClearObservedResultUnitTypes(unsigned long long types);

private:
    std::set<std::string> m_observedTasks;
    std::atomic<unsigned long long> m_observedResultUnitTypes;
};

}  // namespace intermediate_results
}  // namespace veltrosan
