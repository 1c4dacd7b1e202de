#include "sections/ZoneLogPicture.h"

#include "falvex/VTColor.h"
#include "falvex/VTDraw.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

std::string WriteZonesPicture(const VTMatrix* image, const std::vector<const VT_Quad*>& zones,
                              const char* nameFormat, const char* hashId)
{
    if (!image || image->empty() || !AllowLogging(9, kLogModeImage))
        return std::string();
    VTMatrix picture;
    VTColor::ConvertColor(image, &picture, 8);
    for (std::size_t i = 0; i < zones.size(); ++i) {
        if (!zones[i])
            continue;
        VTDraw::DrawPolygon(&picture, zones[i]->GetVertices(), 4, 255, 0, 0, false);
        VTDraw::DrawTextStr(&picture, static_cast<int>(i), zones[i]->GetCentralPoint(), 0.5f, 0, 255, 0);
    }
    return WriteImgLog(VTMatrixWrite, &picture, 9, nameFormat, hashId ? hashId : "");
}

}  // namespace kjq
}  // namespace veltrosan
