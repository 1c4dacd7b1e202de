#include "decode/BarcodeImageProcess.h"

#include <cstdlib>

#include "falvex/RegionCropGeometry.h"
#include "falvex/VTTransform.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

bool BarcodeImageProcess::IsDuplicatedCodeArea(KJQ_CodeArea& a, KJQ_CodeArea& b, int dx, int dy, bool* same,
                                               bool anyType)
{
    if (!anyType && a.formatContainer.locatedType != b.formatContainer.locatedType)
        return false;
    bool paired[4] = {false, false, false, false};
    long long offsets = 0;
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int>& p = a.GetVertex(i);
        int match = -1;
        for (int j = 0; j < 4 && match < 0; ++j) {
            const VTPoint_<int>& q = b.GetVertex(j);
            if (!paired[j] && std::abs(p.x - q.x) < dx && std::abs(p.y - q.y) < dy)
                match = j;
        }
        if (match < 0)
            return false;
        paired[match] = true;
        offsets += std::abs(p.x - b.GetVertex(match).x) + std::abs(p.y - b.GetVertex(match).y);
    }
    if (same)
        *same = offsets == 0;
    return true;
}

bool BarcodeImageProcess::CropBarcodeRegion(const VTMatrix* image, KJQ_CodeArea& zone, int, VTMatrix* out, int, int,
                                            VTMatrix* transform, VTRef<VTMatrix>*, int, bool)
{
    VTLog::m_instance.WriteTextLog(9, "CropBarcodeRegion");
    VTLog::m_instance.WriteTextLog(9, "codeArea: %s", zone.toString().c_str());
    VTLog::m_instance.WriteTextLog(9, "codeArea angle %d", zone.angle);
    if (!image || image->empty() || !out)
        return false;
    // The crop geometry reads only the size; the caller's image may be one
    // no reference holds.
    VTRef<VTMatrix> source = MakeRef<VTMatrix>(image->rows(), image->cols(), CV_8UC1, 0, false);
    VTRef<VTMatrix> toCrop = VTTransform::GetIdentityMatrix();
    int width = image->cols();
    int height = image->rows();
    // A zone over the whole image is the image itself.
    if (!GetCropROIImageTransMat(source, zone, 0, 0, toCrop.get(), width, height)) {
        VT_Quad whole = zone.GetRegionQuad();
        bool inside = true;
        for (int k = 0; k < 4; ++k) {
            const VTPoint_<int>& v = whole.GetVertex(k);
            inside = inside && v.x >= -1 && v.y >= -1 && v.x <= image->cols() && v.y <= image->rows();
        }
        if (!inside || zone.GetArea() <= 1)
            return false;
        toCrop = VTTransform::GetIdentityMatrix();
        width = image->cols();
        height = image->rows();
    }
    VTTransform::VTWarpPerspective(image, out, toCrop.get(), width, height, 0, 0);
    if (transform)
        toCrop->CopyTo(transform);
    return !out->empty();
}

}  // namespace kjq
}  // namespace veltrosan
