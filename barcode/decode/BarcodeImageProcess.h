#pragma once

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

// Zone geometry the decode driver shares with the localization stages.
class VT_API BarcodeImageProcess {
public:
    // True when every vertex of a pairs with a distinct vertex of b less than
    // dx apart horizontally and dy vertically (each vertex of a takes the
    // first unpaired one); zones of different located types never pair
    // unless anyType. same, when given, tells whether all paired offsets are
    // 0.
    static bool IsDuplicatedCodeArea(KJQ_CodeArea& a, KJQ_CodeArea& b, int dx, int dy, bool* same, bool anyType);

    // Cuts the zone out of image into out (upright, rectified where the zone
    // needs it); transform, when given, receives the map from image to the
    // crop. False when nothing can be cut.
    static bool CropBarcodeRegion(const VTMatrix* image, KJQ_CodeArea& zone, int, VTMatrix* out, int, int,
                                  VTMatrix* transform, VTRef<VTMatrix>*, int, bool);
};

}  // namespace kjq
}  // namespace veltrosan
