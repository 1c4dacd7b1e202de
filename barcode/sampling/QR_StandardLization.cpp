/*
 * Crops a QR or DataMatrix zone, turns it if needed and warps or trims it, after registering
 * itself with the decode unit during static initialisation. The corner points, the copied finder
 * patterns and the matrix steps all move along with the pixels, so they describe the same frame
 * after each stage. Results reach transform and the area's patterns only at the end, so an early
 * false leaves both as they were.
 */
#include "sampling/QR_StandardLization.h"

#include <algorithm>
#include <vector>

#include "decode/QRStandardizerHook.h"

namespace veltrosan {
namespace kjq {

namespace {

bool StandardizeQRZone(VTMatrix* src, KJQ_CodeArea& area, int scale, VTMatrix* result, VTPoint_<float>* corners,
                       VTMatrix* perspective)
{
    QR_StandardLization standardizer;
    return standardizer.QRStandardlizedImage(src, area, scale, result, corners, perspective);
}

// The decode unit reaches the rectifier through its hook once the library
// is loaded.
const bool g_bound = [] {
    SetQRStandardizer(&StandardizeQRZone);
    return true;
}();

}  // namespace

bool QR_StandardLization::QRStandardlizedImage(VTMatrix* image, KJQ_CodeArea& area, int scale, VTMatrix* out,
                                               VTPoint_<float>* outPoints, VTMatrix* transform)
{
    return QRPerspectiveBasedOnPts(image, area, scale, out, outPoints, transform);
}

bool QR_StandardLization::QRPerspectiveBasedOnPts(VTMatrix* image, KJQ_CodeArea& area, int scale, VTMatrix* out,
                                                  VTPoint_<float>* outPoints, VTMatrix* transform)
{
    if (!image || image->empty() || !out || !outPoints || scale < 1)
        return false;
    const VTPoint_<int>* v = area.GetVertices();
    const Bounds<int> b = BoundsOf(v);
    // The margin is added in zone units before scaling: with scale 2, minX 100 gives 168, while
    // minX 10 gives -12 and is held at 0.
    const int x0 = std::max(0, (b.minX - 16) * scale);
    const int y0 = std::max(0, (b.minY - 16) * scale);
    const int x1 = std::min(image->cols() - 1, (b.maxX + 16) * scale);
    const int y1 = std::min(image->rows() - 1, (b.maxY + 16) * scale);
    // A view: every later step reads it into an image of its own.
    VTMatrix crop;
    // A zone wholly outside the image gives x1 < x0 or y1 < y0; crop then stays empty and the
    // checks below return false.
    if (x1 >= x0 && y1 >= y0)
        crop = VTMatrix(*image, VTRect_<int>(x0, y0, x1 - x0 + 1, y1 - y0 + 1), false);
    // Maps image coordinates to the current working image. Each later step is multiplied on the
    // left, so that it applies after those before it.
    cv::Matx33d steps = Shift(-x0, -y0);

    std::vector<QRLocationPattern> patterns;
    for (const QRLocationPattern& p : area.qrFinderPatterns)
        if (p.score >= 0)
            patterns.push_back(p);
    VTPoint_<float> points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = VTPoint_<float>(static_cast<float>(v[i].x * scale - x0), static_cast<float>(v[i].y * scale - y0));
    for (QRLocationPattern& p : patterns) {
        p.centerX = p.centerX * scale - x0;
        p.centerY = p.centerY * scale - y0;
    }

    VTMatrix turned;
    VTMatrix* work = &crop;
    if (area.angle >= 4) {
        if (crop.empty())
            return false;
        const cv::Matx33d r = RotateImage(&crop, area.angle, &turned);
        if (turned.empty())
            return false;
        // turned is declared outside this block because work goes on pointing to it.
        work = &turned;
        steps = r * steps;
        for (VTPoint_<float>& p : points)
            p = Map(r, p);
        for (QRLocationPattern& p : patterns) {
            const VTPoint_<float> c = Map(r, VTPoint_<float>(p.centerX, p.centerY));
            p.centerX = c.x;
            p.centerY = c.y;
        }
    }
    if (work->empty())
        return false;

    if (!IsAxisAligned(points)) {
        VTMatrix warpSteps;
        // Starts as identity and joins steps only if the warp succeeds; after a refusal steps
        // still ends at the turned crop.
        warpSteps.SetMat(cv::Mat(cv::Matx33d::eye()));
        if (GetPerspectImgFromPts(work, points, 16 * scale, area.formatContainer, out, outPoints, &patterns,
                                  &warpSteps, nullptr)) {
            steps = ToMatx(warpSteps) * steps;
        } else {
            *out = work->Clone();
            std::copy(points, points + 4, outPoints);
        }
    } else {
        int cx = 0;
        int cy = 0;
        if (!CropAround(work, points, 16 * scale, out, cx, cy))
            return false;
        // CropAround reports the corner it cut at; points, patterns and steps must all lose the
        // same cx and cy.
        for (int i = 0; i < 4; ++i)
            outPoints[i] = VTPoint_<float>(points[i].x - cx, points[i].y - cy);
        for (QRLocationPattern& p : patterns) {
            p.centerX -= cx;
            p.centerY -= cy;
        }
        steps = Shift(-cx, -cy) * steps;
    }
    Append(transform, steps);

    // Repeats the selection made when copying, in the same order, so the pairs match: with scores
    // 5, -1, 7 the two copies return to entries 0 and 2, and entry 1 keeps its old centre.
    auto copied = patterns.begin();
    for (QRLocationPattern& p : area.qrFinderPatterns)
        if (p.score >= 0 && copied != patterns.end()) {
            p.centerX = copied->centerX;
            p.centerY = copied->centerY;
            ++copied;
        }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
