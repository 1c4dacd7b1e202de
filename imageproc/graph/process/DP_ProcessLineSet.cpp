/*
 * Extracts lines from the contours of a filtered binary image, with the gray image as support. In
 * margin-based mode it builds a small map of the blank blocks and searches a new contour image
 * made from that map; in the other modes it works on the contour image shared with the parent.
 * Either way the entity is stored only if the search neither timed out nor was told to stop.
 */
#include "falvex/DP_ProcessLineSet.h"

#include <algorithm>

#include "falvex/VTSpatialIndexOfContours.h"
#include "falvex/VTTextDetectionModuleLoader.h"
#include "ostrune/ErrorCode.h"

namespace veltrosan {

namespace {

// Blocks whose contour count or contour length marks them as busy.
constexpr float kBusyBlockCountShare = 0.25f;
constexpr float kLongContourShare = 0.0075f;
constexpr float kEmptyBlockMaxInk = 0.1f;
// Side of the image unit that sets the margin-based scale level.
constexpr int kMarginScaleUnit = 125;

}  // namespace

DP_ProcessLineSet::DP_ProcessLineSet(DP_ProcessContour* parent, VTLX_LineExtractionModeStruct* mode)
    : DP_Template<VTContourImg, DP_ProcessContour>(parent), m_mode(mode)
{
    m_processName = "DP_ProcessLineSet";
}

VTRef<DP_GrayTransformImage> DP_ProcessLineSet::GetGrayTransformImageData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    return m_gray;
}

void DP_ProcessLineSet::SetGrayTransformImageData(DP_GrayTransformImage* process)
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_gray = process;
}

void DP_ProcessLineSet::DeletePreData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_parent.reset();
    m_gray.reset();
}

void DP_ProcessLineSet::CalcPreData()
{
    if (VTRef<DP_ProcessContour> parent = GetParentData())
        parent->MakeEntityData();
    if (VTRef<DP_GrayTransformImage> gray = GetGrayTransformImageData())
        gray->MakeEntityData();
}

void DP_ProcessLineSet::CalcEntityData()
{
    VTRef<DP_ProcessContour> parent = GetParentData();
    if (!parent)
        return;
    InheritTransformMatFromSourceImage(parent.get());
    VTRef<ContourImgAndTextFilter> pair = parent->GetEntityData(true);
    VTRef<VTContourImg> contourImg = pair ? pair->contourImg : nullptr;
    if (!contourImg || IsNeedExiting())
        return;
    VTRef<DP_GrayTransformImage> grayProcess = GetGrayTransformImageData();
    VTRef<VTMatrix> gray = grayProcess ? grayProcess->GetEntityData(true) : nullptr;
    if (!gray)
        return;
    const LineExtractionMode mode = m_mode ? m_mode->mode : LEM_GENERAL;
    if (mode == LEM_MARGIN_BASED) {
        const int level = GetInitialScaleLevel(contourImg->GetBinImg(), kMarginScaleUnit);
        // Level 3 needs at least 5 units, a longer side of 625 pixels; smaller images end here
        // without an entity.
        if (level <= 2)
            return;
        VTRef<VTMatrix> scaled = GetScaledImg(gray.get(), level);
        VTRef<VTMatrix> space = GetSpaceBasedBinImg(contourImg->GetContourptsAndHierarchySet(), level);
        if (!scaled || !space)
            return;
        // A separate contour set and image keep the margin-based lines out of the contour image
        // shared with the parent.
        VTRef<ContourptsAndHierarchySet> spaceSet(new ContourptsAndHierarchySet(space.get()));
        spaceSet->GetContourSet(true);
        VTRef<VTContourImg> own(new VTContourImg(spaceSet));
        own->SetMaxThreadCount(m_maxThreads);
        own->ResetSourceImageObject(GetSourceImageObject());
        own->ExtractContourLineSet(true, 1, LEM_MARGIN_BASED, scaled.get(), gray.get(), level);
        if (!TimedOut(*own))
            m_entity = own;
        return;
    }
    // The text filter keeps lines off its text blocks and lends its peak
    // character length to the merging; without it lines merge by default.
    const bool extract = mode != LEM_SKIP;
    // Stays -1 in skip mode, without a text filter, or when the pretreatment code is below 1.
    int charLength = -1;
    if (extract && pair->textFilter) {
        pair->textFilter->InsertTextBlockToLineSpatialIndex();
        kjq::VTTextDetectionModuleLoader& loader = kjq::VTTextDetectionModuleLoader::GetInstance();
        const VTRef<VTObjectBase>& detection = pair->textFilter->GetTextDetection();
        if (loader.KJQ_TextDetection_GetCharBlockPretreatmentCode(detection) >= 1)
            charLength = loader.KJQ_TextDetection_GetPeakCharLenght(detection);
    }
    // From here on the pair's shared contour image is changed in place. In skip mode the call
    // still runs, with extraction off and no gray image.
    contourImg->ResetSourceImageObject(GetSourceImageObject());
    contourImg->ExtractContourLineSet(extract, charLength, LEM_GENERAL, extract ? gray.get() : nullptr, nullptr, 1);
    if (!TimedOut(*contourImg))
        m_entity = contourImg;
}

// Records a stop request as a timeout too, so one test before storing the entity covers both.
bool DP_ProcessLineSet::TimedOut(const VTContourImg& extracted)
{
    if (extracted.GetErrorCode() != EC_TIMEOUT && !IsNeedExiting())
        return false;
    SetErrorCode(EC_TIMEOUT);
    return true;
}

// Gives the smallest level whose power of two reaches the number of whole units on the longer
// side: 2000 pixels with unit 125 make 16 blocks and level 4, while 17 blocks need level 5. The
// cap of 30 keeps the shift within an int.
int DP_ProcessLineSet::GetInitialScaleLevel(const VTMatrix* image, int unit)
{
    if (!image || unit <= 0)
        return 0;
    const int blocks = std::max(image->rows(), image->cols()) / unit;
    int level = 0;
    while (level < 30 && (1 << level) < blocks)
        ++level;
    return level;
}

VTRef<VTMatrix> DP_ProcessLineSet::GetScaledImg(const VTMatrix* gray, int level)
{
    if (!gray || gray->empty() || gray->type() != CV_8UC1 || level < 0 || level > 30)
        return VTRef<VTMatrix>();
    // The shift rounds down: 1003 columns at level 3 give 125, and the last 3 source columns are
    // left out.
    const int rows = gray->rows() >> level, cols = gray->cols() >> level;
    if (rows <= 0 || cols <= 0)
        return VTRef<VTMatrix>();
    VTRef<VTMatrix> scaled(new VTMatrix(rows, cols, CV_8UC1, 0, true));
    FillScaledGrayImgValue(gray, scaled.get(), 1 << level);
    return scaled;
}

// Each output pixel is the mean of a square block, cut down to a whole number. Points outside the
// source count neither in the sum nor in the divisor, and a block with no valid point becomes 0.
void DP_ProcessLineSet::FillScaledGrayImgValue(const VTMatrix* from, VTMatrix* to, int block)
{
    if (!from || !to || block <= 0 || from->type() != CV_8UC1 || to->type() != CV_8UC1)
        return;
    const cv::Mat& src = from->GetMat();
    cv::Mat& dst = to->GetMat();
    for (int y = 0; y < dst.rows; ++y) {
        for (int x = 0; x < dst.cols; ++x) {
            long sum = 0, count = 0;
            for (int sy = y * block; sy < (y + 1) * block; ++sy)
                for (int sx = x * block; sx < (x + 1) * block; ++sx)
                    if (from->isValidPoint(sx, sy)) {
                        sum += src.at<unsigned char>(sy, sx);
                        ++count;
                    }
            dst.at<unsigned char>(y, x) = static_cast<unsigned char>(count ? sum / count : 0);
        }
    }
}

// Counts pixels of value 255 as ink. The share is taken over the points inside the image, so a
// block cut by the border is not diluted, and one wholly outside gives 0.
float DP_ProcessLineSet::GetBlackPixelRatioInSpatialBlock(const VTMatrix* binary, int bx, int by, int level)
{
    if (!binary || binary->type() != CV_8UC1 || level < 0 || level > 30)
        return 0.0f;
    const int side = 1 << level;
    const cv::Mat& image = binary->GetMat();
    long inside = 0, ink = 0;
    for (int y = by * side; y < (by + 1) * side; ++y)
        for (int x = bx * side; x < (bx + 1) * side; ++x)
            if (binary->isValidPoint(x, y)) {
                ++inside;
                if (image.at<unsigned char>(y, x) == 255)
                    ++ink;
            }
    return inside ? static_cast<float>(ink) / static_cast<float>(inside) : 0.0f;
}

// Builds a picture with one pixel per block of side 1 << level, set to 255 where the block has few
// contours, no long one and little ink. An image without contours gives null, not an all-white
// picture.
VTRef<VTMatrix> DP_ProcessLineSet::GetSpaceBasedBinImg(VTRef<ContourptsAndHierarchySet> set, int level)
{
    VTMatrix* binary = set ? set->GetBinImg() : nullptr;
    if (!binary || level < 0 || level > 14)
        return VTRef<VTMatrix>();
    const std::vector<std::vector<VTPoint_<int>>>& contours = set->GetContourSet(true);
    if (contours.empty())
        return VTRef<VTMatrix>();
    const int rows = binary->rows(), cols = binary->cols();
    VTSpatialIndexOfContours index(rows, cols, static_cast<Spatial_Index_BlockSize>(level));
    // The id is the contour's position in the list, which lets the block test below look up its
    // length.
    for (size_t i = 0; i < contours.size(); ++i)
        index.InsertContourToSpatialIndex(contours[i], static_cast<int>(i));
    ContoursInfoForSpatialIndex*** grid = index.GetGrid();
    // Partial blocks at the right and bottom edges drop out, as in GetScaledImg, so both pictures
    // match in size when gray and binary do.
    const int gridCols = cols >> level, gridRows = rows >> level;
    if (!grid || gridCols <= 0 || gridRows <= 0)
        return VTRef<VTMatrix>();

    size_t busiest = 0;
    for (int by = 0; by < gridRows; ++by)
        for (int bx = 0; bx < gridCols; ++bx)
            busiest = std::max(busiest, grid[0][by][bx].ids.size());
    // The limits follow the image: a busiest block of 40 contours lets blocks with up to 10 pass,
    // and a longer side of 1000 makes 7 points a long contour. With fewer than 4 contours in the
    // busiest block the limit is 0, and a single contour rules a block out.
    const size_t countLimit = static_cast<size_t>(static_cast<float>(busiest) * kBusyBlockCountShare);
    const size_t lengthLimit = static_cast<size_t>(static_cast<float>(std::max(rows, cols)) * kLongContourShare);

    VTRef<VTMatrix> space(new VTMatrix(gridRows, gridCols, CV_8UC1, 0, true));
    cv::Mat& pixels = space->GetMat();
    for (int by = 0; by < gridRows; ++by) {
        for (int bx = 0; bx < gridCols; ++bx) {
            const std::vector<int>& ids = grid[0][by][bx].ids;
            if (ids.size() > countLimit)
                continue;
            const bool longContour = std::any_of(ids.begin(), ids.end(), [&](int id) {
                return contours[static_cast<size_t>(id)].size() >= lengthLimit;
            });
            if (longContour)
                continue;
            // The ink count reads the whole block, so it runs only for blocks that passed the two
            // tests on contours.
            if (GetBlackPixelRatioInSpatialBlock(binary, bx, by, level) <= kEmptyBlockMaxInk)
                pixels.at<unsigned char>(by, bx) = 255;
        }
    }
    space->SetBinaryImage(true);
    space->UpdateMatInfo();
    return space;
}

}  // namespace veltrosan
