#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/ContourInfo.h"
#include "falvex/VTMatrix.h"
#include "ostrune/Contour.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "ostrune/Vector4.h"

namespace veltrosan {

// The contours of one binary image (non-zero = foreground): traced once on
// first request, with their nesting hierarchy and one ContourInfo per contour.
class VT_API ContourptsAndHierarchySet : public VTObjectBase {
public:
    explicit ContourptsAndHierarchySet(VTMatrix* binImg);
    ~ContourptsAndHierarchySet() override;
    ContourptsAndHierarchySet(const ContourptsAndHierarchySet&) = delete;
    ContourptsAndHierarchySet& operator=(const ContourptsAndHierarchySet&) = delete;

    VTMatrix* GetBinImg() const { return m_binImg.get(); }
    // With trace, traces the contours first when that has not happened yet.
    std::vector<std::vector<VTPoint_<int>>>& GetContourSet(bool trace);
    std::vector<cv::Vec4i>& GetContourHierarchySet() { return m_hierarchy; }
    // Sized to one record per contour on the first call after tracing.
    std::vector<ContourInfo>& GetContourInfoSet();
    void GetContourLevelIdx(int contour);
    void GetContourQuadVertices(int contour);
    // contour is -1 for points outside the set; verdict forces the craggedness.
    void GetContourQuadVerticesByPointSet(const std::vector<VTPoint_<int>>& points, ContourInfo& info, int contour,
                                          bool flag, bool* verdict);
    void CalcContourVertexIsApproximateStrLine(int contour, int side);
    // Public view; the shells share the set's points and live as long as the set.
    int OutputContours(int* count, const basic_structures::CContour** contours,
                       const basic_structures::CVector4** hierarchy);

private:
    void CalcContourVertexIsApproximateStrLine(const std::vector<VTPoint_<int>>& points, ContourInfo& info,
                                               int side, bool outer);
    bool IsContourCraggednessByDistribute(const VTPoint_<int>& origin, const VTPoint_<int>& sizes,
                                          const std::vector<VTPoint_<int>>& points) const;
    bool IsContourCraggednessByLine(int contour);
    bool IsContourCraggednessByLine(const std::vector<VTPoint_<int>>& points, ContourInfo& info);
    void UpdateContourShellSet();
    void ClearContourShellSet();

    VTRef<VTMatrix> m_binImg;
    std::unique_ptr<basic_structures::CContour[]> m_contourShellSet;
    std::vector<std::vector<VTPoint_<int>>> m_contours;
    std::vector<cv::Vec4i> m_hierarchy;
    std::vector<ContourInfo> m_contourInfos;
    std::atomic<bool> m_traced{false};
    std::atomic<bool> m_infosReady{false};
    std::atomic<bool> m_shellsReady{false};
    size_t m_shellCount = 0;
    std::mutex m_lock;
};

}  // namespace veltrosan
