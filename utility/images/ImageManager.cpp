/*
 * Saves an image to a file, or returns a copy of it with shapes drawn on top. Both jobs first
 * convert the caller's pixels into a fresh matrix, so drawing leaves the input as it was.
 * Quadrilaterals and corners are broken into segments and edges into corners, so these three end
 * up in the segment overload; contours have a loop of their own. Saving reports failure as an
 * error code, drawing as a null pointer.
 */
#include "grellow/ImageManager.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <sys/stat.h>

#include "falvex/VTDraw.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/ErrorCode.h"

namespace veltrosan {
namespace utility {

using basic_structures::CContour;
using basic_structures::CCorner;
using basic_structures::CEdge;
using basic_structures::CImageData;
using basic_structures::CLineSegment;
using basic_structures::CQuadrilateral;

namespace {

// A converted copy of the caller's pixels (8-bit grey or 24-bit colour).
std::unique_ptr<VTMatrix> CopyOf(const CImageData* image, int& status)
{
    // The matrix comes back whatever the outcome, so the caller has to test status before using
    // it.
    std::unique_ptr<VTMatrix> matrix(new VTMatrix());
    status = 0;
    VTMatrix::GetMatrixByBuffer(image->GetBytes(), image->GetWidth(), image->GetHeight(), image->GetStride(),
                                image->GetImagePixelFormat(), status, 2, matrix.get(),
                                static_cast<ColourChannelUsageType>(0), image->GetBytesLength());
    return matrix;
}

// The copy the drawings start from, with the image's orientation; null when
// it cannot be made.
std::unique_ptr<VTMatrix> DrawingCopy(const CImageData* image, bool hasArray, int count)
{
    // A null array is accepted with a count of 0, which gives a plain copy; with a count of 2 it
    // is refused.
    if (!image || (!hasArray && count > 0))
        return nullptr;
    int status = 0;
    std::unique_ptr<VTMatrix> matrix = CopyOf(image, status);
    if (status != 0)
        return nullptr;
    // The conversion is not given the orientation, so it is carried over here.
    matrix->SetOrientationAngle(image->GetOrientation());
    return matrix;
}

// Splits a 0xRRGGBB colour: 0xFF8000 gives red 255, green 128, blue 0. Bits above the lowest 24
// are dropped.
VTDraw MakePen(int colour, int thickness)
{
    VTDraw pen;
    pen.SetColor((colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff);
    pen.SetThickness(thickness);
    return pen;
}

}  // namespace

int CImageManager::SaveToFile(const CImageData* image, const char* path, bool overwrite)
{
    // Any entry counts as existing, also one that cannot be read (an
    // unreadable file, a dangling link): such a file is never replaced.
    struct stat entry;
    // lstat looks at the link itself, where stat would follow a dangling one and find nothing.
    if (!overwrite && path && ::lstat(path, &entry) == 0)
        return EC_FILE_ALREADY_EXISTS;
    // Tested after the path, so a null image with a taken name reports EC_FILE_ALREADY_EXISTS.
    if (!image)
        return EC_NULL_POINTER;
    int status = 0;
    std::unique_ptr<VTMatrix> matrix = CopyOf(image, status);
    if (status != 0)
        return status;
    // The writer's final rename also refuses a file made since the look above.
    return VTMatrixWriteToFile(*matrix, path, !overwrite);
}

CImageData* CImageManager::DrawOnImage(const CImageData* image, CLineSegment* segments, int count, int colour,
                                       int thickness)
{
    std::unique_ptr<VTMatrix> matrix = DrawingCopy(image, segments != nullptr, count);
    if (!matrix)
        return nullptr;
    VTDraw pen = MakePen(colour, std::max(thickness, 1));
    for (int i = 0; i < count; ++i)
        pen.DrawLine(matrix.get(), segments[i].startPoint, segments[i].endPoint);
    // Ownership passes to the caller, who has to delete the image.
    return matrix.release();
}

CImageData* CImageManager::DrawOnImage(const CImageData* image, CContour* contours, int count, int colour,
                                       int thickness)
{
    std::unique_ptr<VTMatrix> matrix = DrawingCopy(image, contours != nullptr, count);
    if (!matrix)
        return nullptr;
    // Negative fills; 0 would draw nothing.
    VTDraw pen = MakePen(colour, thickness == 0 ? 1 : thickness);
    for (int i = 0; i < count; ++i) {
        const CContour& contour = contours[i];
        // An empty contour is skipped and the ones after it are still drawn.
        if (contour.pointsCount <= 0 || !contour.points)
            continue;
        const std::vector<VTPoint_<int>> points(contour.points, contour.points + contour.pointsCount);
        pen.DrawContours(matrix.get(), points);
    }
    return matrix.release();
}

CImageData* CImageManager::DrawOnImage(const CImageData* image, CQuadrilateral* quadrilaterals, int count, int colour,
                                       int thickness)
{
    // The loop below reads the array before DrawingCopy can check anything, so the null test is
    // needed here too.
    if (!quadrilaterals && count > 0)
        return nullptr;
    std::vector<CLineSegment> segments;
    // The remainder closes the shape: k = 3 joins points[3] to points[0].
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            segments.emplace_back(quadrilaterals[i].points[k], quadrilaterals[i].points[(k + 1) % 4]);
    return DrawOnImage(image, segments.data(), static_cast<int>(segments.size()), colour, thickness);
}

CImageData* CImageManager::DrawOnImage(const CImageData* image, CCorner* corners, int count, int colour,
                                       int thickness)
{
    if (!corners && count > 0)
        return nullptr;
    // The corner's intersection point is left out; its two lines are what gets drawn.
    std::vector<CLineSegment> segments;
    for (int i = 0; i < count; ++i) {
        segments.push_back(corners[i].line1);
        segments.push_back(corners[i].line2);
    }
    return DrawOnImage(image, segments.data(), static_cast<int>(segments.size()), colour, thickness);
}

CImageData* CImageManager::DrawOnImage(const CImageData* image, CEdge* edges, int count, int colour, int thickness)
{
    if (!edges && count > 0)
        return nullptr;
    // One edge becomes two corners, which the corner overload turns into four segments.
    std::vector<CCorner> corners;
    for (int i = 0; i < count; ++i) {
        corners.push_back(edges[i].startCorner);
        corners.push_back(edges[i].endCorner);
    }
    return DrawOnImage(image, corners.data(), static_cast<int>(corners.size()), colour, thickness);
}

}  // namespace utility
}  // namespace veltrosan
