#pragma once

#include <vector>

#include "ostrune/SemanticProcessor.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// The semantic processors of one capture template, in the order of its
// "SemanticProcessingNameArray". Each processor borrows its setting from the
// parameter set: rebuild the group when the set is read again.
class VT_API SemanticProcessorGroup : public VTObjectBase {
public:
    ~SemanticProcessorGroup() override = default;

    std::vector<VTRef<SemanticProcessor>>& GetProcessors() { return processors; }
    const std::vector<VTRef<SemanticProcessor>>& GetProcessors() const { return processors; }

private:
    std::vector<VTRef<SemanticProcessor>> processors;
};

}  // namespace veltrosan
