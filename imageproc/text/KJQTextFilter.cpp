/*
 * Finds text among the contours of a binary image, levels slanted text and erases it into a copy.
 * ExecuteTextFilter drives this: it checks that there is enough text, prepares boxes, index and
 * direction statistics, may replace the contour image through RotateImg, and ends in RemoveText.
 * The detection state in textDetection is reached through the module loader and is tied to one
 * contour image, so RotateImg prepares it anew. InsertTextBlockToLineSpatialIndex is a separate
 * path that counts character blocks in the line index.
 */
#include "falvex/KJQTextFilter.h"

#include <algorithm>

#include "TextLogClock.h"
#include "falvex/VTContourTypeClassifierBase.h"
#include "falvex/VTTextDetectionModuleLoader.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"

namespace veltrosan {
namespace kjq {

namespace {

VTTextDetectionModuleLoader& Loader()
{
    return VTTextDetectionModuleLoader::GetInstance();
}

bool HasCodeRing(const ContourInfo& info)
{
    return (info.typeFlags & (CTF_AZTEC_RING | CTF_QR_RING)) != 0;
}

// Whether the contour's grandparent is an Aztec or QR ring: text drawn
// inside a two-dimensional code.
bool InsideCodeRing(const std::vector<ContourInfo>& infos, const std::vector<cv::Vec4i>& hierarchy, int idx,
                    uint32_t rings)
{
    // Outlines and holes alternate in the nesting, so a mark inside a ring has the ring's hole as
    // parent and the ring itself as grandparent.
    const int parent = hierarchy[static_cast<size_t>(idx)][3];
    if (parent < 0)
        return false;
    const int grand = hierarchy[static_cast<size_t>(parent)][3];
    return grand >= 0 && (infos[static_cast<size_t>(grand)].typeFlags & rings) != 0;
}

}  // namespace

// The classifier gets a raw pointer to the image passed in; classifiedImage holds a reference to
// that image, so it stays alive when RotateImg replaces contourImage.
KJQTextFilter::KJQTextFilter(const VTRef<VTContourImg>& image)
    : contourImage(image), classifiedImage(image), classifier(image.get())
{
    Loader().Init();
    Loader().KJQ_InitTextDetection(textDetection, contourImage.get());
}

// The detection state was set up with a raw pointer to the contour image, so it is released here
// while contourImage is still held.
KJQTextFilter::~KJQTextFilter()
{
    textRemovedImage.reset();
    contourIndex.reset();
    textDetection.reset();
}

// Adds one box per candidate, in candidate order. Nothing is cleared first, so RotateImg calls it
// only after setting up the detection state again.
void KJQTextFilter::AppendCandidateBoxes()
{
    std::vector<VTRect_<int>>* boxes = nullptr;
    Loader().KJQ_TextDetection_GetOuterRectSet(textDetection, &boxes);
    if (!boxes)
        return;
    std::vector<ContourInfo>& infos = contourImage->GetContourInfoSet();
    for (int idx : contourImage->GetOutContourIdxSet())
        boxes->push_back(infos[static_cast<size_t>(idx)].boundBox);
}

// Returns the contour image to go on with, which is a new one after a rotation; the image without
// text is left in textRemovedImage. The early returns set neither that nor rotation, so rotation
// is written only when the image was turned.
VTRef<VTContourImg> KJQTextFilter::ExecuteTextFilter(int protectBars, VTRef<VTMatrix>& rotation)
{
    static const char* const kName = "KJQTextFilter::ExecuteTextFilter";
    VTLog::m_instance.WriteFuncStartLog(1, kName);
    const long long start = TextLogMs();
    if (!contourImage || !contourImage->GetContourptsAndHierarchySet() || !contourImage->GetBinImg())
        return contourImage;
    contourImage->ClassifyContours();
    // Too few characters or candidates make the filter not worth running.
    if (contourImage->GetCharConnBlockIdxSet().size() < 128 || contourImage->GetOutContourIdxSet().size() < 256)
        return contourImage;
    Loader().KJQ_TextDetection_PretreatmentCharContour(textDetection);
    const int code = Loader().KJQ_TextDetection_GetCharBlockPretreatmentCode(textDetection);
    if (code == 0)
        return contourImage;
    const long long w = Loader().KJQ_TextDetection_GetPeakCharWidth(textDetection);
    const long long h = Loader().KJQ_TextDetection_GetPeakCharHeight(textDetection);
    // The code tells which peak sizes are usable: both for 3, only the height for 2, only the
    // width for 1, where the known one is squared. Another code gives 0 and so ends at the
    // coverage test.
    const long long area = code == 2 ? h * h : code == 3 ? w * h : code == 1 ? w * w : 0;
    const std::vector<int>* chars = Loader().KJQ_TextDetection_GetCharIdxSet(textDetection);
    const long long count = chars ? static_cast<long long>(chars->size()) : 0;
    const long long pixels =
        static_cast<long long>(contourImage->GetBinImgWidth()) * contourImage->GetBinImgHeight();
    // Text must cover at least 1% of the image. 500 characters of 10 by 20 are 100000 pixels,
    // about 1.7% of 2000 by 3000, and pass.
    if (pixels <= 0 || static_cast<float>(area * count) / static_cast<float>(pixels) < 0.01f)
        return contourImage;
    AppendCandidateBoxes();
    InitContourSpatialIndex();
    Loader().KJQ_TextDetection_StatisticDirectionOfCharContours(textDetection, contourImage->GetContourInfoSet());
    const int range = Loader().KJQ_TextDetection_GetCharStringAngleRange(textDetection);
    if (range == 2 || range == 4) {
        const int a = Loader().KJQ_TextDetection_GetMostCharAngle(textDetection);
        // Rotate turns counter-clockwise: strings at a degrees (y down) end
        // level after a turn by a, or by a - 180 when they rise to the right.
        const int turn = Loader().KJQ_TextDetection_GetCharStringIsHor(textDetection) ? (a > 90 ? a - 180 : a) : a;
        // For horizontal strings 10 stays 10 and 170 becomes -10, so angles up to 180 never turn
        // the image by more than 90 degrees.
        RotateImg(turn, rotation);
    }
    // Runs after the rotation because it reads contours and pixels from the current contourImage.
    textRemovedImage = RemoveText(protectBars);
    VTLog::m_instance.WriteFuncEndLog(1, kName, static_cast<int>(TextLogMs() - start));
    return contourImage;
}

// Replaces contourImage by one built from the turned pixels and repeats the preparation that
// ExecuteTextFilter did, since contour indices, boxes and statistics of the previous image do not
// apply to the new one.
void KJQTextFilter::RotateImg(int angle, VTRef<VTMatrix>& rotation)
{
    VTRef<VTMatrix> turned(new VTMatrix());
    rotation = VTRef<VTMatrix>(new VTMatrix());
    VTTransform::Rotate(contourImage->GetBinImg(), turned.get(), angle, 0, rotation.get(), 0, 0, nullptr);
    // Marked as binary before the contours are taken from it.
    turned->SetBinaryImage(true);
    VTRef<ContourptsAndHierarchySet> set(new ContourptsAndHierarchySet(turned.get()));
    VTRef<VTContourImg> next(new VTContourImg(set));
    // The new contour image is built from contours alone, so the thread limit and barcode formats
    // have to be carried over.
    next->SetMaxThreadCount(contourImage->GetMaxThreadCount());
    next->SetOptionBarcodeFormat(contourImage->GetOptionBarcodeFormat());
    contourImage = next;
    contourImage->ResetContourInfo();
    contourImage->ClassifyContours();
    // Ties the detection state to the new image; the loader calls below depend on it.
    Loader().KJQ_InitTextDetection(textDetection, contourImage.get());
    AppendCandidateBoxes();
    Loader().KJQ_TextDetection_PretreatmentCharContour(textDetection);
    InitContourSpatialIndex();
    Loader().KJQ_TextDetection_StatisticDirectionOfCharContours(textDetection, contourImage->GetContourInfoSet());
}

VTRef<VTMatrix> KJQTextFilter::RemoveText(int protectBars)
{
    static const char* const kName = "KJQTextFilter::RemoveText";
    VTLog::m_instance.WriteFuncStartLog(1, kName);
    const long long start = TextLogMs();
    // Starts as a reference to the contour image's own pixels. If nothing is erased that same
    // matrix is returned, so a caller must not write to the result without checking.
    VTRef<VTMatrix> result(contourImage->GetBinImg());
    const std::vector<int>* chars = Loader().KJQ_TextDetection_GetCharIdxSet(textDetection);
    if (!result || !chars || chars->empty() || !contourIndex)
        return result;
    std::vector<int>& candidates = contourImage->GetOutContourIdxSet();
    std::vector<ContourInfo>& infos = contourImage->GetContourInfoSet();
    const std::vector<cv::Vec4i>& hierarchy = contourImage->GetContourHierarchySet();
    const size_t n = candidates.size();
    // Both arrays run parallel to candidates, not to all contours; the loader calls fill them
    // through bare pointers, hence the full size up front.
    std::vector<char> protect(n, 0), text(n, 0);
    if (protectBars == 1)
        Loader().KJQ_TextDetection_ProtectedOneDContour(textDetection, infos, protect.data());
    const long long t0 = TextLogMs();
    // Marks the text candidates; the underline filter then works on the same marks, so it has to
    // come second.
    Loader().KJQ_TextDetection_ExtendCharString(textDetection, text.data());
    const long long t1 = TextLogMs();
    const bool vertical = !Loader().KJQ_TextDetection_GetCharStringIsHor(textDetection);
    Loader().KJQ_TextDetection_FilterUnderLineChar(textDetection, text.data(), vertical);
    const long long t2 = TextLogMs();
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "ExtendCharString cost %d, FilterUnderLineChar cost %d",
                                       static_cast<int>(t1 - t0), static_cast<int>(t2 - t1));
    const VTMatrix* binary = contourImage->GetBinImg();
    const int width = binary->cols(), height = binary->rows();
    bool copied = false;
    for (size_t i = 0; i < n; ++i) {
        if (!text[i] || protect[i] == 1)
            continue;
        const int idx = candidates[i];
        ContourInfo& info = infos[static_cast<size_t>(idx)];
        // Code rings and marks inside them stay even when they read as text, since erasing them
        // would damage the symbol.
        if (HasCodeRing(info) || InsideCodeRing(infos, hierarchy, idx, CTF_AZTEC_RING | CTF_QR_RING))
            continue;
        // The four-vertex approximation of a round glyph cuts its corners
        // and leaves fragments that read as text again: the bounding box
        // of the contour, widened by one pixel, is erased instead.
        const VTRect_<int>& b = info.boundBox;
        // The box end is already one past the last pixel: x = 10 with width 5 covers 10 to 14, and
        // the corners lie at 9 and 15. Clamping keeps them inside the image.
        const int x0 = std::max(b.x - 1, 0), y0 = std::max(b.y - 1, 0);
        const int x1 = std::min(b.x + b.width, width - 1), y1 = std::min(b.y + b.height, height - 1);
        const VTPoint_<int> corners[4] = {VTPoint_<int>(x0, y0), VTPoint_<int>(x1, y0), VTPoint_<int>(x1, y1),
                                          VTPoint_<int>(x0, y1)};
        if (!copied) {
            // The contour image's own binary image is never changed.
            result = binary->CloneRef();
            result->SetBinaryImage(binary->IsBinaryImage());
            copied = true;
        }
        VT_ImageProcess::ClearPolygonRange(result.get(), corners, nullptr, nullptr, 0);
        // The contour remains in contourImage; this mark records that its pixels are gone from the
        // result.
        info.suspectTextMark = true;
    }
    VTLog::m_instance.WriteFuncEndLog(1, kName, static_cast<int>(TextLogMs() - start));
    return result;
}

// Adds 1 to the line index cell under the centre of each character-sized block and sets the cells
// of QR rings to -100, so that the counters show where text lies.
void KJQTextFilter::InsertTextBlockToLineSpatialIndex()
{
    if (blocksInserted || !contourImage || !contourImage->GetContourptsAndHierarchySet())
        return;
    // Set before the work, so a later early return also counts as done until ResetCharInfo.
    blocksInserted = true;
    contourImage->ClassifyContours();
    Loader().KJQ_TextDetection_PretreatmentCharContour(textDetection);
    const int code = Loader().KJQ_TextDetection_GetCharBlockPretreatmentCode(textDetection);
    if (code == -1)
        return;
    std::vector<int>& candidates = contourImage->GetOutContourIdxSet();
    if (candidates.empty())
        return;
    // Twice the peak size is the exclusive upper limit: with a peak width of 12, a box 23 wide
    // passes and one 24 wide does not.
    const int W = 2 * Loader().KJQ_TextDetection_GetPeakCharWidth(textDetection);
    const int H = 2 * Loader().KJQ_TextDetection_GetPeakCharHeight(textDetection);
    VTRef<VTSpatialIndexOfLines>& index = contourImage->GetSpatialIndexOfLines(static_cast<Spatial_Index_BlockSize>(4));
    if (!index || index->IsInvalid() || !index->GetGrid())
        return;
    LinesInfoForSpatialIndex** cells = index->GetGrid()[0];
    const int GR = index->GetLevelRowsByLevel(0), GC = index->GetLevelColsByLevel(0);
    std::vector<ContourInfo>& infos = contourImage->GetContourInfoSet();
    const std::vector<cv::Vec4i>& hierarchy = contourImage->GetContourHierarchySet();
    for (int idx : candidates) {
        const ContourInfo& info = infos[static_cast<size_t>(idx)];
        if (info.typeFlags & CTF_QR_RING) {
            // One spatial cell of the contour spans 4 by 4 cells of level 0: cell x = 2, y = 1
            // covers columns 8 to 11 and rows 4 to 7, cut off at the grid's edges.
            for (const VTPoint_<int>& c : info.spatialCells)
                for (int row = std::max(4 * c.y, 0); row < std::min(4 * c.y + 4, GR); ++row)
                    for (int col = std::max(4 * c.x, 0); col < std::min(4 * c.x + 4, GC); ++col)
                        cells[row][col].counter = -100;
            continue;
        }
        // Only characters with an inner contour are counted, and those inside a QR ring are left
        // out.
        if (hierarchy[static_cast<size_t>(idx)][2] < 0 || InsideCodeRing(infos, hierarchy, idx, CTF_QR_RING) ||
            !(info.typeFlags & CTF_CHARACTER))
            continue;
        const VTRect_<int>& b = info.boundBox;
        bool block = false;
        // The code selects the dimensions to test, as in ExecuteTextFilter; with another code no
        // block is counted.
        if (code == 2)
            block = b.height > 0 && b.height < H;
        else if (code == 3)
            block = b.width > 0 && b.width < W && b.height > 0 && b.height < H;
        else if (code == 1)
            block = b.width > 0 && b.width < W;
        if (!block)
            continue;
        // Level 0 cells are 16 pixels wide: a box at x = 100 with width 20 has its centre at 110
        // and falls in column 6. The range check guards the raw cell array.
        const int row = (b.y + b.height / 2) >> 4, col = (b.x + b.width / 2) >> 4;
        if (row >= 0 && row < GR && col >= 0 && col < GC)
            cells[row][col].counter += 1;
    }
}

void KJQTextFilter::InitContourSpatialIndex()
{
    // The image's own flag prevents a second insertion of its contours.
    if (!contourImage->GetAlreadyInsertContoursToSpatialIndex())
        contourImage->CreateContourSpatialIndex();
    if (!contourIndex)
        contourIndex = contourImage->GetSpatialIndexOfContours();
}

// Lets InsertTextBlockToLineSpatialIndex run again; counters already written are not reset here.
void KJQTextFilter::ResetCharInfo()
{
    Loader().KJQ_TextDetection_ResetCharInfo(textDetection);
    blocksInserted = false;
}

}  // namespace kjq
}  // namespace veltrosan
