#pragma once

#include "ostrune/RegionObjectElement.h"

namespace veltrosan {
namespace intermediate_results {

// A region predetection found, with the name of the mode that found it.
class VT_API CPredetectedRegionElement : public CRegionObjectElement {
public:
    virtual const char* GetModeName() const = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan
