#pragma once

#include "ostrune/Contour.h"
#include "ostrune/IntermediateResultUnit.h"
#include "ostrune/Vector4.h"

namespace veltrosan {
namespace intermediate_results {

// The contours of a region's binary image with their nesting hierarchy.
class VT_API CContoursUnit : public CIntermediateResultUnit {
public:
    // The arrays stay owned by the unit; 0 or an error code.
    virtual int GetContours(int* count, const basic_structures::CContour** contours,
                            const basic_structures::CVector4** hierarchy) const = 0;
};

}  // namespace intermediate_results
}  // namespace veltrosan
