#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/CodeConnBlock.h"
#include "falvex/ContourInfo.h"
#include "falvex/ContourptsAndHierarchySet.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTSpatialIndexOfContours.h"
#include "falvex/VTTimeoutChecker.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// A binary image with its contour set: the working object of the contour
// based searches. Tracing happens in the set, once, on first request; the
// classification lists are filled by the contour classifier.
class VT_API VTContourImgBase : public VTObjectBase, public VTTimeoutChecker {
public:
    explicit VTContourImgBase(int unused);
    explicit VTContourImgBase(VTRef<ContourptsAndHierarchySet> set);
    ~VTContourImgBase() override;
    VTContourImgBase(const VTContourImgBase&) = delete;
    VTContourImgBase& operator=(const VTContourImgBase&) = delete;

    virtual void Init();

    VTMatrix* GetBinImg() const { return m_binImg.get(); }
    void SetBinImg(VTRef<VTMatrix> image) { m_binImg = std::move(image); }
    int GetBinImgWidth() const { return m_binImgWidth; }
    int GetBinImgHeight() const { return m_binImgHeight; }
    void SetBinImgWidthHeight(int width, int height)
    {
        m_binImgWidth = width;
        m_binImgHeight = height;
    }

    VTRef<ContourptsAndHierarchySet>& GetContourptsAndHierarchySet() { return m_contourSet; }
    // Takes the set's binary image and its size as this image's.
    void SetContourptsAndHierarchySet(VTRef<ContourptsAndHierarchySet> set);

    // Forward to the attached set, which must exist.
    std::vector<std::vector<VTPoint_<int>>>& GetContourSet(bool trace) { return m_contourSet->GetContourSet(trace); }
    std::vector<cv::Vec4i>& GetContourHierarchySet() { return m_contourSet->GetContourHierarchySet(); }
    std::vector<ContourInfo>& GetContourInfoSet() { return m_contourSet->GetContourInfoSet(); }
    void GetContourLevelIdx(int contour) { m_contourSet->GetContourLevelIdx(contour); }
    void GetContourQuadVertices(int contour) { m_contourSet->GetContourQuadVertices(contour); }
    void GetContourQuadVerticesByPointSet(const std::vector<VTPoint_<int>>& points, ContourInfo& info, int contour,
                                          bool flag, bool* verdict)
    {
        m_contourSet->GetContourQuadVerticesByPointSet(points, info, contour, flag, verdict);
    }
    // Fills sideStraightness of one side; nothing without a set.
    void CalcContourVertexIsApproximateStrLine(int contour, int side);
    // Fills the record's boundBox unless it is already set.
    void CalcContourBoundBox(int contour);

    // Builds and fills the contour index once; its cells hold positions in
    // GetOutContourIdxSet, not contour indices.
    void CreateContourSpatialIndex();
    VTRef<VTSpatialIndexOfContours>& GetSpatialIndexOfContours() { return m_contourSpatialIndex; }
    static void AddCurrentContourSpatialIndex(int id, ContourInfo& info, VTRef<VTSpatialIndexOfContours>& index);
    bool GetAlreadyInsertContoursToSpatialIndex() const { return m_alreadyInsertContoursToSpatialIndex.load(); }
    void SetAlreadyInsertContoursToSpatialIndex(bool done) { m_alreadyInsertContoursToSpatialIndex.store(done); }

    int GetSmallContourSize() const { return m_smallContourSize; }
    void SetSmallContourSize(int size) { m_smallContourSize = size; }
    int GetMinimalDataMatrixSize() const { return m_minimalDataMatrixSize; }
    void SetMinimalDataMatrixSize(int size) { m_minimalDataMatrixSize = size; }
    int GetSmallDatamatrixWidthOrHeight() const { return m_smallDatamatrixWidthOrHeight; }
    void SetSmallDatamatrixWidthOrHeight(int size) { m_smallDatamatrixWidthOrHeight = size; }
    int GetCharLargerSize() const { return m_charLargerSize; }
    void SetCharLargerSize(int size) { m_charLargerSize = size; }
    int GetCharSmallSize() const { return m_charSmallSize; }
    uint64_t GetOptionBarcodeFormat() const { return m_optionBarcodeFormat; }
    void SetOptionBarcodeFormat(uint64_t formats) { m_optionBarcodeFormat = formats; }
    int GetBarcodeColourModeMixValue() const { return m_barcodeColourModeMixValue; }
    void SetBarcodeColourModeMixValue(int value) { m_barcodeColourModeMixValue = value; }
    int GetMaxThreadCount() const { return m_maxThreadCount; }
    void SetMaxThreadCount(int count) { m_maxThreadCount = count; }

    std::vector<int>& GetOutContourIdxSet() { return m_outContourIdxSet; }
    std::vector<CodeConnBlock>& GetOnedPdf417ConnBlockSet() { return m_onedPdf417ConnBlockSet; }
    std::vector<int>& GetCharConnBlockIdxSet() { return m_charConnBlockIdxSet; }
    std::vector<CodeConnBlock>& GetQRConnBlockSet() { return m_qrConnBlockSet; }
    std::vector<CodeConnBlock>& GetAztecConnBlockSet() { return m_aztecConnBlockSet; }
    std::vector<int>& GetDatamatrixConnBlockIdxSet() { return m_datamatrixConnBlockIdxSet; }
    std::vector<CodeConnBlock>& GetMaxicodeConnBlockSet() { return m_maxicodeConnBlockSet; }
    std::vector<CodeConnBlock>& GetDataBarConnBlockSet() { return m_dataBarConnBlockSet; }
    std::vector<CodeConnBlock>& GetPostalCodeShortestBlockSet() { return m_postalCodeShortestBlockSet; }

protected:
    // Detaches the binary image and the contour set.
    virtual void ResetBinImgInfo();
    // Empties the eight classification lists.
    void ClearClassificationLists();

    VTRef<VTMatrix> m_binImg;
    int m_binImgWidth = 0;
    int m_binImgHeight = 0;
    VTRef<ContourptsAndHierarchySet> m_contourSet;
    VTRef<VTSpatialIndexOfContours> m_contourSpatialIndex;
    int m_smallContourSize = 16;
    int m_minimalDataMatrixSize = 0;
    std::mutex m_lock;  // spatial index build and classification; taken before the set's lock
    std::vector<int> m_outContourIdxSet;
    int m_maxThreadCount = 1;
    std::vector<CodeConnBlock> m_onedPdf417ConnBlockSet;
    std::vector<int> m_charConnBlockIdxSet;
    std::vector<CodeConnBlock> m_qrConnBlockSet;
    std::vector<CodeConnBlock> m_aztecConnBlockSet;
    std::vector<int> m_datamatrixConnBlockIdxSet;
    std::vector<CodeConnBlock> m_maxicodeConnBlockSet;
    std::vector<CodeConnBlock> m_dataBarConnBlockSet;
    std::vector<CodeConnBlock> m_postalCodeShortestBlockSet;
    int m_smallDatamatrixWidthOrHeight = 0;
    int m_charLargerSize = 10;  // set again by the classification's preparation
    int m_charSmallSize = 9;
    std::atomic<bool> m_alreadyInsertContoursToSpatialIndex{false};
    uint64_t m_optionBarcodeFormat = 0;  // set by the owner before classifying
    int m_barcodeColourModeMixValue = 1;
};

}  // namespace veltrosan
