#pragma once

#include "ostrune/VTObjectBase.h"

namespace veltrosan {

class VTRegionObject;

// A per-kind condition a reference region must meet; the product libraries
// derive their barcode, text-line and frame conditions from it.
class VT_API VTFilterConditionBase : public VTObjectBase {
public:
    ~VTFilterConditionBase() override = default;
    virtual bool IsMatchFilterCondition(VTRegionObject* region) = 0;
};

}  // namespace veltrosan
