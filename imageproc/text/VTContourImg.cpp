/*
 * Manages the state derived from a binary image: contours and their classification, lines, spatial
 * indexes and rotation matrices, some of it built only on first request. That data goes stale when
 * the image changes, so the reset methods drop it in different portions: what is bound to the
 * image, the contour results, the lines, or all of these for a new region. Classification and line
 * extraction each run once until their done mark is reset or, for lines, the line set is replaced,
 * and each takes its own lock.
 */
#include "falvex/VTContourImg.h"

#include <mutex>

#include "falvex/KJQContourClassifier.h"
#include "falvex/VTLineImgRegion.h"
#include "falvex/VTTransform.h"

namespace veltrosan {

VTContourImg::VTContourImg(int) : VTContourImgBase(0)
{
    // The other constructors delegate to this one, so Init has run before they set anything and
    // cannot wipe their contours or line set.
    VTContourImg::Init();
}

VTContourImg::VTContourImg(VTRef<VTMatrix> binary) : VTContourImg(0)
{
    SetContourptsAndHierarchySet(VTRef<ContourptsAndHierarchySet>(new ContourptsAndHierarchySet(binary.get())));
    // The line set is built on m_contourSet, so the contours have to be handed over first.
    m_imgLineSet = VTRef<VTImgLineSet>(new VTImgLineSet(m_contourSet));
}

VTContourImg::VTContourImg(VTRef<ContourptsAndHierarchySet> set) : VTContourImg(0)
{
    SetContourptsAndHierarchySet(std::move(set));
    m_imgLineSet = VTRef<VTImgLineSet>(new VTImgLineSet(m_contourSet));
}

VTContourImg::~VTContourImg() = default;

void VTContourImg::Init()
{
    VTContourImgBase::Init();
    m_scaleLevel = 1;
    m_binImgRotateMatrix.reset();
    m_srcImg.reset();
    m_imgLineSet.reset();
    m_backUpBinImgFlag = false;
    m_binBlockSize = 0;
    m_rotateAngle = 0;
    m_alreadyClassifyContours.store(false);
    m_alreadyClassifyOneDContours = false;
    m_alreadyExtractLine.store(false);
}

void VTContourImg::ResetBinImgInfo()
{
    // The matrices, indexes and block size describe one particular binary image and go with it.
    // The classification marks are reset separately, in ResetRegionImgInfo and ResetContourInfo.
    VTContourImgBase::ResetBinImgInfo();
    m_rotateAngle = 0;
    m_binImgRotateMatrix.reset();
    m_binImgInvertedRotateMatrix.reset();
    m_polygonSpatialIndex.reset();
    m_contourSpatialIndex.reset();
    m_binBlockSize = 0;
}

void VTContourImg::Clear()
{
    m_srcImg.reset();
    m_binImg.reset();
    m_backUpBinImg.reset();
    m_contourSet.reset();
    m_binImgRotateMatrix.reset();
    m_binImgInvertedRotateMatrix.reset();
    m_scaledGrayImg.reset();
    m_grayImgAfterPrePro.reset();
    m_polygonSpatialIndex.reset();
    m_contourSpatialIndex.reset();
    m_imgLineSet.reset();
    m_oneDContourIdx.clear();
    m_checkedOuterContourIdx.clear();
    m_oneDRejudged = 0;
    m_outContourIdxSet.clear();
    ClearClassificationLists();
}

void VTContourImg::ResetRegionImgInfo()
{
    ResetBinImgInfo();
    m_rotateAngle = 0;
    m_binImgRotateMatrix.reset();
    m_binImgInvertedRotateMatrix.reset();
    // The done mark and the lists are reset together: with the mark left set, ClassifyContours
    // would return at once and the lists would stay empty.
    m_alreadyClassifyContours.store(false);
    m_alreadyClassifyOneDContours = false;
    m_oneDContourIdx.clear();
    m_checkedOuterContourIdx.clear();
    m_oneDRejudged = 0;
    ClearClassificationLists();
    m_minimalDataMatrixSize = 0;
    m_smallContourSize = 16;
    ResetLineRelatedInfo();
}

void VTContourImg::ResetContourInfo()
{
    m_alreadyClassifyContours.store(false);
    m_outContourIdxSet.clear();
    ClearClassificationLists();
    m_smallDatamatrixWidthOrHeight = 0;
    // A thirtieth of the width, but not under 30: widths of 899 and 900 both give 30, and 1800
    // gives 60. The width must already be that of the current image.
    m_minimalDataMatrixSize = m_binImgWidth > 899 ? m_binImgWidth / 30 : 30;
    m_smallContourSize = 16;
}

void VTContourImg::ResetLineRelatedInfo()
{
    // Without a line set ExtractContourLineSet returns at once; GetSpatialIndexOfLines makes a new
    // one from the contours of that moment.
    m_imgLineSet.reset();
    m_alreadyExtractLine.store(false);
}

void VTContourImg::ClassifyContours()
{
    if (m_alreadyClassifyContours.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // Checked again under the lock, because a thread that waited for it may find the
    // classification already marked by another and must not run it a second time.
    if (m_alreadyClassifyContours.load(std::memory_order_relaxed))
        return;
    // Marked before the run: a classification stopped by a time-out stays as it is.
    m_alreadyClassifyOneDContours = true;
    m_alreadyClassifyContours.store(true, std::memory_order_release);
    kjq::KJQContourClassifier classifier(this);
    classifier.ClassifyImgContours();
}

void VTContourImg::RotateBinaryImg(int angle)
{
    m_rotateAngle = angle;
    VTRef<VTMatrix> rotated(new VTMatrix());
    m_binImgRotateMatrix = VTRef<VTMatrix>(new VTMatrix());
    VTTransform::Rotate(m_binImg.get(), rotated.get(), angle, 0, m_binImgRotateMatrix.get(), cv::BORDER_CONSTANT, 0,
                        nullptr);
    m_binImgInvertedRotateMatrix = VTTransform::GetRotateInvertedMatrix(m_binImgRotateMatrix.get());
    // The indexes and the contours are in the coordinates of the unrotated image, so they cannot
    // be kept.
    m_contourSpatialIndex.reset();
    m_polygonSpatialIndex.reset();
    // Swapped in only after the rotation, which reads the old image.
    m_binImg = rotated;
    m_contourSet.reset();
    // Read again because a rotation can change the sides; the polygon index is sized from these
    // two when it is next built.
    m_binImgWidth = m_binImg->cols();
    m_binImgHeight = m_binImg->rows();
}

VTRef<VTSpatialIndexOfPolygons>& VTContourImg::GetSpatialIndexOfPolygons()
{
    // Built on first use and again after a reset. The returned reference is the member itself, so
    // a later reset shows through it.
    if (!m_polygonSpatialIndex)
        m_polygonSpatialIndex =
            VTRef<VTSpatialIndexOfPolygons>(new VTSpatialIndexOfPolygons(m_binImgHeight, m_binImgWidth, SIBS_16));
    return m_polygonSpatialIndex;
}

VTRef<VTSpatialIndexOfLines>& VTContourImg::GetSpatialIndexOfLines(Spatial_Index_BlockSize)
{
    if (!m_imgLineSet)
        m_imgLineSet = VTRef<VTImgLineSet>(new VTImgLineSet(m_contourSet));
    // The block size the caller passes is ignored: the index asked for is the SIBS_16 one in every
    // case.
    return m_imgLineSet->GetSpatialIndexOfLines(SIBS_16);
}

void VTContourImg::ExtractContourLineSet(bool extract, int mergeLength, LineExtractionMode mode, VTMatrix* grayImg,
                                         VTMatrix* fullGrayImg, int scaleLevel)
{
    if (!m_imgLineSet)
        return;
    // The lock belongs to the line set and is held through the whole extraction, so a second
    // caller waits and then leaves at the check below.
    std::lock_guard<std::mutex> guard(m_imgLineSet->GetLock());
    if (m_imgLineSet->IsExtracted())
        return;
    if (extract && m_contourSet) {
        m_imgLineSet->SetLineExtractionMode(mode);
        m_imgLineSet->SetGrayImg(grayImg);
        m_imgLineSet->SetOriginalGrayImg(fullGrayImg);
        m_imgLineSet->SetScaleLevelForMargin(scaleLevel);
        // The extraction works under this image's remaining time; a time-out
        // keeps the lines found so far, unmerged, and is reported here.
        VTLineImgRegion region(m_contourSet, m_imgLineSet, m_maxThreadCount, static_cast<int>(GetRemainTime()));
        region.ResetSourceImageObject(GetSourceImageObject());
        region.FindAllContourLines(false);
        if (region.IsNeedExiting())
            SetErrorCode(region.GetErrorCode());
        else
            region.MergeLines(mergeLength);
    }
    // Reached also after a time-out, and when extract is false or there are no contours, so later
    // calls find nothing to do until the line set is replaced.
    m_imgLineSet->SetExtracted(true);
}

}  // namespace veltrosan
