/*
 * Keeps the binary image, its contour set and the per-type index lists, and builds a block index
 * over the candidate contours. Bounding boxes are computed on demand and cached in the contour
 * records; the spatial index is filled once, behind an atomic flag and a mutex. Index entries
 * refer to positions in m_outContourIdxSet, so that list must be complete before
 * CreateContourSpatialIndex runs, and ResetBinImgInfo marks the index as unfilled again.
 */
#include "falvex/VTContourImgBase.h"

#include <algorithm>
#include <utility>

namespace veltrosan {

VTContourImgBase::VTContourImgBase(int) : VTTimeoutChecker(nullptr)
{
    VTContourImgBase::Init();
}

// Init clears the contour set, so it has to finish before the new set is stored.
VTContourImgBase::VTContourImgBase(VTRef<ContourptsAndHierarchySet> set) : VTContourImgBase(0)
{
    SetContourptsAndHierarchySet(std::move(set));
}

VTContourImgBase::~VTContourImgBase() = default;

void VTContourImgBase::Init()
{
    ResetBinImgInfo();
    SetErrorCode(0);
    m_contourSpatialIndex.reset();
    m_smallDatamatrixWidthOrHeight = 0;
    m_smallContourSize = 16;
    m_minimalDataMatrixSize = 0;
    m_charSmallSize = 9;
    m_alreadyInsertContoursToSpatialIndex.store(false);
    m_maxThreadCount = 1;
    m_barcodeColourModeMixValue = 1;
}

void VTContourImgBase::ResetBinImgInfo()
{
    m_binImg.reset();
    m_contourSet.reset();
    m_binImgWidth = 0;
    m_binImgHeight = 0;
    m_outContourIdxSet.clear();
    m_alreadyInsertContoursToSpatialIndex.store(false);
}

void VTContourImgBase::ClearClassificationLists()
{
    m_onedPdf417ConnBlockSet.clear();
    m_charConnBlockIdxSet.clear();
    m_qrConnBlockSet.clear();
    m_aztecConnBlockSet.clear();
    m_datamatrixConnBlockIdxSet.clear();
    m_maxicodeConnBlockSet.clear();
    m_dataBarConnBlockSet.clear();
    m_postalCodeShortestBlockSet.clear();
}

// A null set is accepted and leaves a null image of size 0 x 0. The candidate list and the
// index-filled flag stay as they were; ResetBinImgInfo clears those.
void VTContourImgBase::SetContourptsAndHierarchySet(VTRef<ContourptsAndHierarchySet> set)
{
    m_contourSet = std::move(set);
    m_binImg = m_contourSet ? m_contourSet->GetBinImg() : nullptr;
    m_binImgWidth = m_binImg ? m_binImg->cols() : 0;
    m_binImgHeight = m_binImg ? m_binImg->rows() : 0;
}

void VTContourImgBase::CalcContourVertexIsApproximateStrLine(int contour, int side)
{
    if (m_contourSet)
        m_contourSet->CalcContourVertexIsApproximateStrLine(contour, side);
}

void VTContourImgBase::CalcContourBoundBox(int contour)
{
    ContourInfo& info = GetContourInfoSet()[contour];
    // A width of at least 1 means the box is cached. Even a single point gives a 1 x 1 box, while
    // the -1 box of an empty contour fails this test and is set again.
    if (info.boundBox.width >= 1)
        return;
    const std::vector<VTPoint_<int>>& points = GetContourSet(true)[contour];
    if (points.empty()) {
        info.boundBox = VTRect_<int>(-1, -1, -1, -1);
        return;
    }
    int minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const VTPoint_<int>& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    info.boundBox = VTRect_<int>(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

void VTContourImgBase::AddCurrentContourSpatialIndex(int id, ContourInfo& info, VTRef<VTSpatialIndexOfContours>& index)
{
    if (!index)
        return;
    std::vector<std::pair<VTPoint_<int>, bool>> blocks;
    blocks.reserve(info.spatialCells.size());
    for (const VTPoint_<int>& cell : info.spatialCells)
        blocks.emplace_back(cell, false);
    std::sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
    // Of every repeated block only the last one in sorted order stays unflagged.
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Sorting by x alone is enough, because this scan covers the whole run of equal x. With
        // (1,2), (1,3), (1,2) the first entry passes (1,3), meets its twin and is flagged.
        for (size_t j = i + 1; j < blocks.size() && blocks[j].first.x == blocks[i].first.x; ++j) {
            if (blocks[j].first.y == blocks[i].first.y) {
                blocks[i].second = true;
                break;
            }
        }
    }
    index->InsertContourToSpatialIndex(blocks, id);
}

void VTContourImgBase::CreateContourSpatialIndex()
{
    if (m_alreadyInsertContoursToSpatialIndex.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // Another thread may have filled the index while this one waited. The mutex already orders the
    // memory, so a relaxed load is enough.
    if (m_alreadyInsertContoursToSpatialIndex.load(std::memory_order_relaxed))
        return;
    if (!m_contourSpatialIndex)
        m_contourSpatialIndex =
            VTRef<VTSpatialIndexOfContours>(new VTSpatialIndexOfContours(m_binImgHeight, m_binImgWidth, SIBS_64));
    else
        m_contourSpatialIndex->Clear();  // filled again after a reset: no id twice in a block
    if (!m_outContourIdxSet.empty()) {
        const std::vector<std::vector<VTPoint_<int>>>& contours = GetContourSet(true);
        std::vector<ContourInfo>& infos = GetContourInfoSet();
        for (int idx : m_outContourIdxSet) {
            ContourInfo& info = infos[idx];
            info.spatialCells.clear();
            bool first = true;
            VTPoint_<int> last;
            for (const VTPoint_<int>& p : contours[idx]) {
                // Shifting by 6 gives 64-pixel blocks: point (130, 70) falls in block (2, 1).
                // Consecutive repeats are dropped here; a contour that comes back to a block later
                // lists it again.
                const VTPoint_<int> cell(p.x >> 6, p.y >> 6);
                if (first || cell.x != last.x || cell.y != last.y)
                    info.spatialCells.push_back(cell);
                first = false;
                last = cell;
            }
        }
        // The stored id is the position p in the candidate list, not the contour number, so a
        // lookup must go through m_outContourIdxSet to reach the record.
        for (size_t p = 0; p < m_outContourIdxSet.size(); ++p)
            AddCurrentContourSpatialIndex(static_cast<int>(p), infos[m_outContourIdxSet[p]], m_contourSpatialIndex);
    }
    m_alreadyInsertContoursToSpatialIndex.store(true, std::memory_order_release);
}

}  // namespace veltrosan
