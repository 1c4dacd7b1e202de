#pragma once

#include "ostrune/VTObjectBase.h"

namespace veltrosan {

class VTRegionObject;

// Decides whether a region found by a parent definition may serve as the
// reference region of the owning definition.
class VT_API VTReferenceFilterBase : public VTObjectBase {
public:
    ~VTReferenceFilterBase() override = default;
    virtual bool FilterReference(VTRegionObject* region) = 0;
};

}  // namespace veltrosan
