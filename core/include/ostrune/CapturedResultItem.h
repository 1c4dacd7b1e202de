#pragma once

#include "ostrune/CapturedResultItemType.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {

// Public face of one result item.
class VT_API CCapturedResultItem {
public:
    virtual ~CCapturedResultItem() {}
    virtual CapturedResultItemType GetType() const = 0;
    // The item this one was derived from, or null.
    virtual const CCapturedResultItem* GetReferenceItem() const = 0;
};

}  // namespace basic_structures
}  // namespace veltrosan
