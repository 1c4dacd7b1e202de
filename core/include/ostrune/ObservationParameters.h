#pragma once

#include "ostrune/IntermediateResultUnitType.h"

namespace veltrosan {
namespace intermediate_results {

// Which unit types and tasks an intermediate-result receiver wants. Owned by
// the receiver: never deleted through this interface.
class CObservationParameters {
public:
    virtual void SetObservedResultUnitTypes(unsigned long long types) = 0;
    virtual unsigned long long GetObservedResultUnitTypes() const = 0;
    virtual bool IsResultUnitTypeObserved(IntermediateResultUnitType type) const = 0;
    // Null is ignored; a name already present is kept once.
    virtual void AddObservedTask(const char* taskName) = 0;
    virtual void RemoveObservedTask(const char* taskName) = 0;
    // Every task while none is listed; otherwise only the listed ones.
    virtual bool IsTaskObserved(const char* taskName) const = 0;

protected:
    ~CObservationParameters() = default;
};

}  // namespace intermediate_results
}  // namespace veltrosan
