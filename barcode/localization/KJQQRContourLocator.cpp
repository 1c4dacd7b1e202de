/*
 * Turns each QR connection block held by the contour image into a pattern record, then hands the
 * records to AssembleQRPatterns along with the caller's zones. On the way it refills the shared
 * polygon index, so that an id found there is a position in the pattern list. A missing contour
 * image ends the call with zones untouched.
 */
#include "localization/KJQQRContourLocator.h"

#include <algorithm>

#include "localization/QRPatternGeometry.h"
#include "ostrune/FunctionLogScope.h"

namespace veltrosan {
namespace kjq {

KJQQRContourLocator::KJQQRContourLocator(VTContourImg* image)
    : KJQBarcodeZoneLocatorBase(image), KJQBarcodeZoneContourLocator(image), KJQQRLocatorBase(image)
{
}

KJQQRContourLocator::~KJQQRContourLocator() = default;

void KJQQRContourLocator::GetAssembledQRCodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones)
{
    FunctionLogScope scope(1, "GetAssembledQRCodeArea");
    if (!m_contourImg)
        return;
    const std::vector<CodeConnBlock>& blocks = m_contourImg->GetQRConnBlockSet();
    std::vector<AssemblingQRPatternInfo> patterns(blocks.size());
    VTRef<VTSpatialIndexOfPolygons>& index = m_contourImg->GetSpatialIndexOfPolygons();
    if (index)
        index->ClearSpatialIndex();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CodeConnBlock& block = blocks[i];
        AssemblingQRPatternInfo& p = patterns[i];
        std::copy(block.vertices, block.vertices + 4, p.vertices);
        const float larger = static_cast<float>(std::max(block.length, block.width));
        const float smaller = static_cast<float>(std::min(block.length, block.width));
        const float ratio = smaller > 0 ? larger / smaller : 100.0f;
        // Squareness class: sides 120 and 100 give 1.2 and class 1, 115 and 100 class 0, while a
        // zero side gives 100 and class 2.
        p.lengthClass = static_cast<std::int8_t>(ratio < 1.19f ? 0 : (ratio < 1.61f ? 1 : 2));
        p.centre = block.center;
        p.moduleSize = static_cast<float>(block.length + block.width) / 14;
        p.area = qrgeometry::QuadArea(p.vertices);
        p.blockScore = block.score;
        CaclAssemblingQRPatternInfo(p);
        // Type 2 records stay in the list but out of the index, so ids keep matching positions.
        if (p.patternType != 2 && index)
            index->AddPolygonId(p.centre, static_cast<int>(i));
    }
    AssembleQRPatterns(patterns, zones, true);
}

}  // namespace kjq
}  // namespace veltrosan
