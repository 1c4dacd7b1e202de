/*
 * Finds the regions of interest in the scaled-down image by one predetection mode. Depending on
 * the mode it takes the whole image, a quadrilateral given by the user, or what a contrast search
 * locates. Every region refers to the scaled-down image, even when the search ran on the gray one,
 * and the inherited transform ties it to source pixels. A missing entity means an input was
 * absent, while an empty list means that nothing was found.
 */
#include "falvex/DP_DetectROIs.h"

#include <cstdint>

#include "falvex/KJQ_PredetectRegionsOfInterest.h"
#include "falvex/RegionCropGeometry.h"
#include "falvex/VTTransform.h"
#include "falvex/ProcessLogScope.h"

namespace veltrosan {

namespace {

// A point with fewer than two numbers counts as (0, 0).
VTPoint_<int> PointOf(const std::vector<int>& xy)
{
    return xy.size() >= 2 ? VTPoint_<int>(xy[0], xy[1]) : VTPoint_<int>(0, 0);
}

}  // namespace

DP_DetectROIs::DP_DetectROIs(DP_GrayTransformImage* parent, VTLX_RegionPredetectionModeStruct* mode)
    : DP_Template<VTVector<PredetectedRegionObject>, DP_GrayTransformImage>(parent), m_mode(mode)
{
    m_processName = "DP_DetectROIs";
}

void DP_DetectROIs::SetScalingDownImageData(DP_ScalingDownImage* process)
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_scaling = process;
}

VTRef<DP_ScalingDownImage> DP_DetectROIs::GetScalingDownImageData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    return m_scaling;
}

VTRef<VTMatrix> DP_DetectROIs::GetScaledImage()
{
    std::lock_guard<std::mutex> guard(m_entityLock);
    return m_scaledImage;
}

// Only the gray contrast mode asks for the grayscale image, so the other modes never cause it to
// be computed.
void DP_DetectROIs::CalcPreData()
{
    if (VTRef<DP_ScalingDownImage> scaling = GetScalingDownImageData())
        scaling->MakeEntityData();
    if (m_mode && m_mode->mode == RPM_GENERAL_GRAY_CONTRAST) {
        if (VTRef<DP_GrayTransformImage> parent = GetParentData())
            parent->MakeEntityData();
    }
}

void DP_DetectROIs::DeletePreData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_parent.reset();
    m_scaling.reset();
}

void DP_DetectROIs::CalcEntityData()
{
    ProcessLogScope log("DP_DetectROIs_CalcEntityData");
    VTRef<DP_ScalingDownImage> scaling = GetScalingDownImageData();
    VTRef<VTMatrix> image = scaling ? scaling->GetEntityData(true) : VTRef<VTMatrix>();
    // Kept even when no detection follows, so GetScaledImage can return it.
    m_scaledImage = image;
    if (!scaling || !image || !m_mode)
        return;
    // Must precede the next call, which inverts the transform taken over here.
    InheritTransformMatFromSourceImage(scaling.get());
    // Built now, under the entity lock: readers of the finished process only read it.
    GetTransformMatToSourceImage();
    m_entity = VTRef<VTVector<PredetectedRegionObject>>(new VTVector<PredetectedRegionObject>());
    std::vector<PredetectedRegionObject>& regions = m_entity->values();
    switch (m_mode->mode) {
    case RPM_SKIP:
    case RPM_GENERAL:
        regions.emplace_back(image, m_mode->mode);
        break;
    case RPM_MANUAL_SPECIFICATION:
        AddManualRegion(image, regions);
        break;
    case RPM_AUTO:
    case RPM_GENERAL_RGB_CONTRAST:
    case RPM_GENERAL_GRAY_CONTRAST:
        AddLocatedRegions(image, regions);
        break;
    case RPM_GENERAL_HSV_CONTRAST:
        // Without colours to look for, this mode leaves the list empty.
        if (!m_mode->foreAndBackgroundColours.empty())
            AddLocatedRegions(image, regions);
        break;
    default:
        break;
    }
}

// Adds the user's quadrilateral, or nothing at all if even one corner falls outside the image;
// corners are not clipped.
void DP_DetectROIs::AddManualRegion(const VTRef<VTMatrix>& image, std::vector<PredetectedRegionObject>& regions)
{
    const int64_t w = image->cols();
    const int64_t h = image->rows();
    VTPoint_<int> points[4] = {PointOf(m_mode->firstPoint), PointOf(m_mode->secondPoint),
                               PointOf(m_mode->thirdPoint), PointOf(m_mode->fourthPoint)};
    if (m_mode->GetMeasuredByPercentage()) {
        // Percentages refer to the last pixel, so 100 stays inside: on a width of 400, 100 gives
        // 399 and 50 gives 199 after truncation. The 64-bit sizes keep the product from
        // overflowing.
        for (VTPoint_<int>& p : points)
            p = VTPoint_<int>(static_cast<int>(p.x * (w - 1) / 100), static_cast<int>(p.y * (h - 1) / 100));
    } else {
        // Source-image pixels, carried into the scaled-down image.
        VTPoint_<int> source[4] = {points[0], points[1], points[2], points[3]};
        VTTransform::CalOperatePts(source, points, 4, m_transform.get());
    }
    for (const VTPoint_<int>& p : points) {
        if (!image->isValidPoint(p.x, p.y))
            return;
    }
    // Taken in the order given: a counter-clockwise quadrilateral is the
    // user's and still names an area of the image.
    regions.emplace_back(image, VT_Quad(points), RPM_MANUAL_SPECIFICATION);
}

void DP_DetectROIs::AddLocatedRegions(const VTRef<VTMatrix>& image, std::vector<PredetectedRegionObject>& regions)
{
    const int mode = m_mode->mode;
    // Widened before multiplying, so large images do not overflow the area.
    if (static_cast<int64_t>(image->cols()) * image->rows() < m_mode->GetMinImageDimension())
        return;
    VTRef<VTMatrix> searched = image;
    if (mode == RPM_GENERAL_GRAY_CONTRAST) {
        VTRef<DP_GrayTransformImage> parent = GetParentData();
        searched = parent ? parent->GetEntityData(true) : VTRef<VTMatrix>();
        if (!searched)
            return;
    }
    RegionOfInterestGroups groups;
    // The search gets the transform back to the source image along with the thread limit.
    const RegionOutParameterStruct parameter{m_maxThreads, 0, GetTransformMatToSourceImage()};
    // The result only says whether the search ran; the groups hold what it found.
    KJQ_PredetectRegionsOfInterest(searched.get(), groups, parameter, *m_mode);
    for (const auto& group : groups) {
        for (const VTRef<VT_RegionOfInterest>& found : group) {
            if (!found)
                continue;
            // Added without a quadrilateral, and relative regions are not applied to it.
            if (found->coversWholeImage) {
                regions.emplace_back(image, mode);
                continue;
            }
            if (m_mode->relativeRegions.empty()) {
                regions.emplace_back(image, *found, mode);
                continue;
            }
            // Each relative rectangle yields a region of its own in place of the found one;
            // entries with fewer than four numbers are passed over.
            for (const std::vector<int>& r : m_mode->relativeRegions) {
                if (r.size() < 4)
                    continue;
                // Two opposite corners become four: 10, 20, 60, 80 gives (10, 20), (60, 20), (60,
                // 80), (10, 80).
                const VTPoint_<int> corners[4] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
                regions.emplace_back(image, GetRelativeQuad(image, VT_Quad(corners), *found), mode);
            }
        }
    }
}

}  // namespace veltrosan
