#pragma once

#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "localization/KJQLineSegsLocatorBase.h"
#include "localization/NearbyLinePropety.h"

namespace veltrosan {
namespace kjq {

// Tells whether a long line meeting another at a corner is a leg of a
// DataMatrix finder's solid L and builds the parallelogram the two legs
// span.
class VT_API KJQDMLineLocator : public KJQLineSegsLocatorBase {
public:
    KJQDMLineLocator(VTContourImg* image, unsigned char* lineMarks, int formats);
    ~KJQDMLineLocator() override;

    // nearby: the two records of the lines meeting the seed's ends; an
    // encoded first record is rewritten to its line id. True when a zone
    // was appended.
    bool IsDataMatrix(std::vector<VTRef<KJQ_CodeArea>>& zones, NearbyLinePropety* nearby, int seedId);
    // Appends (id, length) of the lines with both ends inside quad, once per
    // covered index cell.
    void GetAllLinesInQuad(const VTPoint_<int>* quad, std::vector<std::pair<int, float>>& lines);
};

// The verifier in the zone line locator's slot form.
VT_API bool IsDataMatrixLineGroup(VTContourImg* image, unsigned char* marks, int formats,
                                  std::vector<VTRef<KJQ_CodeArea>>& zones, NearbyLinePropety* nearby, int& lineId);

}  // namespace kjq
}  // namespace veltrosan
