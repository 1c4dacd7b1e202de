#pragma once

#include "ostrune/IntermediateResultUnit.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace intermediate_results {

// The units of one task, handed to OnTaskResultsReceived; implemented by the
// processing layer.
class VT_API CIntermediateResult {
public:
    virtual ~CIntermediateResult() {}
    virtual int GetCount() const = 0;
    virtual CIntermediateResultUnit* GetIntermediateResultUnit(int index) const = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan
