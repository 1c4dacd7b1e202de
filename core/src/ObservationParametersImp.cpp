#include "ObservationParametersImp.h"

namespace veltrosan {
namespace intermediate_results {

CObservationParametersImp::CObservationParametersImp() : m_observedResultUnitTypes(kAllIntermediateResultUnitTypes) {}

CObservationParametersImp::~CObservationParametersImp() = default;

void CObservationParametersImp::SetObservedResultUnitTypes(unsigned long long types)
{
    m_observedResultUnitTypes.store(types);
}

unsigned long long CObservationParametersImp::GetObservedResultUnitTypes() const
{
    return m_observedResultUnitTypes.load();
}

bool CObservationParametersImp::IsResultUnitTypeObserved(IntermediateResultUnitType type) const
{
    return (m_observedResultUnitTypes.load() & static_cast<unsigned long long>(type)) != 0;
}

void CObservationParametersImp::ClearObservedResultUnitTypes(unsigned long long types)
{
    m_observedResultUnitTypes.fetch_and(~types);
}

void CObservationParametersImp::AddObservedTask(const char* taskName)
{
    if (taskName)
        m_observedTasks.insert(taskName);
}

void CObservationParametersImp::RemoveObservedTask(const char* taskName)
{
    if (taskName)
        m_observedTasks.erase(taskName);
}

bool CObservationParametersImp::IsTaskObserved(const char* taskName) const
{
    if (m_observedTasks.empty())
        return true;
    return taskName && m_observedTasks.count(taskName) != 0;
}

}  // namespace intermediate_results
}  // namespace veltrosan
