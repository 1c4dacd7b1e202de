/*
 * Records a list of zones for the log, as text and as a picture. The public function gathers the
 * non-null zones once, so both forms share one order, and the helper draws them only when image
 * logging is on.
 */
#include "sections/ZoneLogPicture.h"

#include "falvex/VTColor.h"
#include "falvex/VTDraw.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

namespace {

std::string WriteZonesPicture(const VTMatrix* image, const std::vector<const VT_Quad*>& zones,
                              const char* nameFormat, const char* hashId)
{
    // Tested before the conversion, so a run without image logging pays for no copy.
    if (!image || image->empty() || !AllowLogging(9, kLogModeImage))
        return std::string();
    VTMatrix picture;
    VTColor::ConvertColor(image, &picture, 8);
    for (std::size_t i = 0; i < zones.size(); ++i) {
        if (!zones[i])
            continue;
        // Vertices are drawn unmapped, so they must already be in the coordinates of the first
        // zone's image.
        VTDraw::DrawPolygon(&picture, zones[i]->GetVertices(), 4, 255, 0, 0, false);
        VTDraw::DrawTextStr(&picture, static_cast<int>(i), zones[i]->GetCentralPoint(), 0.5f, 0, 255, 0);
    }
    return WriteImgLog(VTMatrixWrite, &picture, 9, nameFormat, hashId ? hashId : "");
}

}  // namespace

void WriteZoneListLog(Json::Value& record, const std::vector<const KJQ_CodeArea*>& zones, const char* nameFormat,
                      const char* hashId)
{
    Json::Value areas(Json::arrayValue);
    std::vector<const VT_Quad*> quads;
    for (const KJQ_CodeArea* zone : zones) {
        if (!zone)
            continue;
        // Both lists grow together: for zones {A, null, B}, B is entry 1 and is labelled 1.
        areas.append(zone->toString());
        quads.push_back(zone);
    }
    record["BarcodeAreas"] = areas;
    const KJQ_CodeArea* first = zones.empty() ? nullptr : zones.front();
    record["path"] = WriteZonesPicture(first ? first->locatedImage.get() : nullptr, quads, nameFormat, hashId);
}

}  // namespace kjq
}  // namespace veltrosan
