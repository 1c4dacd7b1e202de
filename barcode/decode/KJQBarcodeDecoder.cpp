/*
 * Makes the alternative images of a barcode zone that decode attempts can read: equalised,
 * smoothed, dilated, sharpened, perspective-normalised, cut from the page's binary image or
 * thresholded by blocks. Steps that move pixels also carry the zone's corners and the operate
 * matrix along, so that area, image and matrix share one coordinate frame; the pure filters leave
 * both alone. The forms that take a CodeAreaDecodeUnit read their input from it and store results
 * in it, and some rewrite its workArea in place, so the order of those steps matters. Two helpers
 * at the end measure mean brightness and the common angle of a set of points.
 */
#include "decode/KJQBarcodeDecoder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "decode/BarcodeImageProcess.h"
#include "decode/BarcodeZoneSettingChecks.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "falvex/VTContourImg.h"
#include "decode/ZoneGeometry.h"
#include "falvex/VTBlur.h"
#include "falvex/VTHistogram.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTMatrixDIB.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTRect.h"
#include "twod/common/BitMatrixConversion.h"
#include "twod/common/HybridBinarizer.h"

namespace veltrosan {
namespace kjq {

// One counter for the whole process; being atomic, it gives images logged from parallel threads
// different numbers.
std::atomic<int> KJQBarcodeDecoder::imageIndex{0};

namespace {

// The number is taken only after the level is known to log images, so an image that is not logged
// uses none up. The format must take the tag as a string and then the index as an int; it serves
// both the file name and the text line.
void logImage(VTMatrix* image, int level, const char* format, const char* tag = "")
{
    if (!image || image->empty() || !AllowLogging(level, kLogModeImage))
        return;
    const int index = KJQBarcodeDecoder::imageIndex.fetch_add(1);
    WriteImgLog(VTMatrixWrite, image, level, format, tag, index);
    if (AllowLogging(level, kLogModeText))
        VTLog::m_instance.WriteTextLog(level, format, tag, index);
}

VTRef<VTMatrix> adopt(VTMatrix* raw)
{
    return raw ? VTRef<VTMatrix>(raw) : VTRef<VTMatrix>();
}

VTRef<VTMatrix> gaussian(const VTMatrix* src)
{
    return adopt(VTBlur::blur(src, VT_BLUR_GAUSSIAN, 3, 3, 0, 0));
}

// Angles here are directions of lines in 0..179, which wrap round: 178 and 3 differ by 175 and
// still count as close, as the true gap is 5 degrees.
bool closeAngles(int a, int b)
{
    const int d = a - b;
    return std::abs(d) < 10 || std::abs(d) > 170;
}

// Folds a direction into 0..179, so a line's angle does not depend on which way it runs: 200
// becomes 20, and -30 becomes 150. The added 180 is needed because % keeps the sign of a negative
// operand.
int segmentAngle(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return ((VT_LineSegmentEnhanced::DirectionAngle(a, b) % 180) + 180) % 180;
}

}  // namespace

// Equalises the grey image, first enlarging a linear zone of small modules so that a module comes
// to about 6 pixels. src itself is not changed. With a null or empty src nothing is written, so
// dst keeps what it held.
void KJQBarcodeDecoder::CalEqualizedGrayImg(KJQ_CodeArea* area, VTRef<KJQ_CodeArea> locatedArea, VTRef<VTMatrix>& src,
                                            VTRef<VTMatrix>& dst, float& ratio, VTRef<VTMatrix>& operateMatrix)
{
    if (!src || src->empty())
        return;
    VTRef<VTMatrix> work = src;
    double d = -1;
    // A ratio near 1 means that no scaling has been counted yet; an image already scaled is only
    // equalised.
    if (ratio > 0.9f && ratio < 1.1f && locatedArea && zonegeometry::IsLinearType(locatedArea->formatContainer.locatedType)) {
        const float m = locatedArea->moduleSize;
        if (m > 0 && m < 5) {
            const double modules = zonegeometry::BoundingWidth(*locatedArea) / m;
            // The straightening may have enlarged the image already without
            // counting in the ratio: the work area's module tells by how much.
            const float inImage = area && area->moduleSize > m ? area->moduleSize : m;
            // A located zone 200 wide with module 2 has 100 modules and gets a factor of 3; if the
            // work area shows module 4 already, the factor is 1.5. As inImage is below 6, the
            // factor is above 1 and never shrinks the image.
            if (modules > 20 && modules < 200 && inImage < 6)
                d = 6.0 / inImage;
        }
    }
    if (d > 0 && d < 1024) {
        const float m = locatedArea->moduleSize;
        VTLX_ScaleUpModeStruct mode;
        VTRef<VTMatrix> larger = MakeRef<VTMatrix>();
        // Nearest-neighbour sampling keeps a binary image at its two values, where linear sampling
        // would put greys between them.
        VT_ImageProcess::ScaleUpImg(&mode, src, larger, m < src->cols() ? d : 1, m < src->rows() ? d : 1,
                                    src->IsBinaryImage() ? cv::INTER_NEAREST : cv::INTER_LINEAR);
        if (larger && !larger->empty()) {
            work = larger;
            // The matrix, the area and the ratio take the factor together, and only once the
            // enlargement has given pixels; otherwise they would describe an image that dst does
            // not hold.
            VTTransform::AddScaleTimeToOperateMat(operateMatrix.get(), d, d);
            if (area)
                CodeAreaDecodeUnit::DealCodeAreaScaleUp(*area, static_cast<float>(d), VTPoint_<int>(0, 0));
            ratio = static_cast<float>(ratio * d);
        }
    }
    VTRef<VTMatrix> out = MakeRef<VTMatrix>();
    VTHistogram::EqualizeHist(work.get(), out.get(), 10, 245);
    dst = out;
    logImage(dst.get(), 5, "[%s]Decode_EqualizedGrayImg_%d.png");
}

// A 3 by 3 Gaussian of src. dst is null when the zone does not qualify; src is held by value, so
// the caller may pass one reference as both.
void KJQBarcodeDecoder::CalSmoothedImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst, bool force)
{
    dst = VTRef<VTMatrix>();
    if (!src || src->empty() || !area)
        return;
    // Unless forced, a zone that is not linear must be less than 200 modules long: a border of 600
    // pixels passes at module 4 (150 modules) but not at module 2 (300). The test for a positive
    // module also keeps the division from running on zero.
    if (!force && !(area->formatContainer.locatedType & LBF_ONED)) {
        if (!(area->moduleSize > 0) || area->GetLongestBorderLength() / area->moduleSize >= 200)
            return;
    }
    dst = gaussian(src.get());
    logImage(dst.get(), 5, "[%s]Decode_SmoothImg_%d.png");
}

// Thickens the dark parts of a binary image, which holds 255 for dark, so dilation grows them. A
// grey image gives a null dst.
void KJQBarcodeDecoder::CalMorphImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst)
{
    dst = VTRef<VTMatrix>();
    if (!src || src->empty() || !src->IsBinaryImage() || !area)
        return;
    // The kernel is half the whole-pixel module, cut to an integer, and at least 3: module 9.7
    // gives 4, and anything below 8 gives 3.
    const int k = std::max(3, static_cast<int>(static_cast<int>(area->moduleSize) * 0.5));
    dst = VTBlur::Morphology(src.get(), VT_MORPH_DILATE, VT_MORPH_RECT, k, k);
    if (!dst)
        return;
    // The flag decides later steps: the block binariser passes a marked image through, and the
    // enlargement samples it by nearest neighbour.
    dst->SetBinaryImage(true);
    logImage(dst.get(), 5, "[%s]Decode_MorphImg_%d.png");
}

void KJQBarcodeDecoder::CalSharppenGrayImg(KJQ_CodeArea*, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst)
{
    dst = src ? adopt(VTBlur::Sharpen(src.get(), -1, 4)) : VTRef<VTMatrix>();
    logImage(dst.get(), 5, "[%s]Decode_SharppenImg_%d.png");
}

// The sharpening comes first and the Gaussian runs over its result; the reverse order would give
// another image. A null src or a failed sharpening leaves dst null.
void KJQBarcodeDecoder::CalSharppenSmoothGrayImg(KJQ_CodeArea*, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst)
{
    VTRef<VTMatrix> sharp = src ? adopt(VTBlur::Sharpen(src.get(), -1, 4)) : VTRef<VTMatrix>();
    dst = sharp ? gaussian(sharp.get()) : VTRef<VTMatrix>();
}

void KJQBarcodeDecoder::CalSharppenSmoothGrayImg(CodeAreaDecodeUnit* unit)
{
    if (unit)
        CalSharppenSmoothGrayImg(&unit->workArea, unit->preProInfo.image, unit->sharpenedSmoothedImage);
}

void KJQBarcodeDecoder::CalEnhanceImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst)
{
    CalSharppenSmoothGrayImg(area, src, dst);
    logImage(dst.get(), 5, "[%s]Decode_ProEnhancedImg_%d.png");
}

// Warps a matrix-code zone to an upright rectangle and moves the area's corners into it. Other
// types hand src on as dst, shared and not copied. When a type to be normalised has a null or
// empty src, dst stays as it was.
void KJQBarcodeDecoder::PrepareDeblurGrayImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst,
                                             VTRef<VTMatrix>& operateMatrix)
{
    VTLog::m_instance.WriteFuncStartLog(1, "PrepareDeblurGrayImg");
    const int type = area ? area->formatContainer.locatedType : 0;
    if (!IsDeblurNormalizedType(type)) {
        dst = src;
    } else if (src && !src->empty()) {
        VTPoint_<int> v[4];
        area->GetVertices(v, 4);
        int w = 0, h = 0;
        DeblurImageSize(type, v, w, h);
        VTRef<VTMatrix> out = MakeRef<VTMatrix>();
        VTRef<VTMatrix> p = MakeRef<VTMatrix>();
        VTPoint_<int> corners[4];
        VT_ImageProcess::BarcodeImgNormalized(src.get(), v, out.get(), w, h, p.get(), corners, -1, -1);
        dst = out;
        if (!out->empty() && p->rows() == 3 && p->cols() == 3) {
            // The area and the matrix follow only when the warp gave pixels and a 3 by 3
            // transform; Aztec's own corner points go through the same transform.
            if (operateMatrix)
                VTTransform::AddPrespectiveMatToOperateMat(operateMatrix.get(), p.get());
            area->SetVertices(corners);
            if (type == LBF_AZTEC)
                VTTransform::CalOperatePts(area->aztecCorners, area->aztecCorners, 4, p.get());
        }
        logImage(dst.get(), 2, "[%s]CodeAreaPreProImg_Deblur_%d.png");
    }
    VTLog::m_instance.WriteFuncEndLog(1, "PrepareDeblurGrayImg", 0);
}

// Fills the unit's deblur image and its transform, and moves workArea into that image's frame.
// Both results are cleared first, so a zone that is skipped, or of a type that is not normalised,
// leaves them null rather than stale.
void KJQBarcodeDecoder::PrepareDeblurGrayImg(CodeAreaDecodeUnit* unit)
{
    if (!unit)
        return;
    VTLog::m_instance.WriteFuncStartLog(1, "PrepareDeblurGrayImg");
    unit->deblurGrayImage = VTRef<VTMatrix>();
    unit->deblurOperateMatrix = VTRef<VTMatrix>();
    const bool resisted = unit->deformationResisted;
    // Copied: the area read may be workArea itself.
    const KJQ_CodeArea* source = resisted ? &unit->workArea : unit->codeArea.get();
    if (unit->stopConfidence >= unit->splitConfidence && source &&
        IsLocationTypeMatchOptionFormat(source->formatContainer, unit->imageParameters)) {
        const KJQ_CodeArea read(*source);
        const int type = read.formatContainer.locatedType;
        // The straightened zone's corners already fit preProInfo.image; the others are in unscaled
        // coordinates and are multiplied to fit grayImage, so at scale 2 a corner at 50 reads at
        // 100.
        const int s = resisted ? 1 : unit->scale;
        VTPoint_<int> v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = VTPoint_<int>(read.GetVertex(k).x * s, read.GetVertex(k).y * s);
        KJQ_CodeArea& work = unit->workArea;
        VTRef<VTMatrix> src = resisted ? unit->preProInfo.image : unit->grayImage;
        // With no warp to make, the scaled corners alone go into the work area.
        if (!IsDeblurNormalizedType(type) || !src || src->empty()) {
            work.SetVertices(v);
        } else {
            int w = 0, h = 0;
            if (resisted) {
                // The straightened zone may come out counter-clockwise.
                const long long cross = static_cast<long long>(v[1].x - v[0].x) * (v[3].y - v[0].y) -
                                        static_cast<long long>(v[1].y - v[0].y) * (v[3].x - v[0].x);
                if (cross < 0) {
                    // Swapping both pairs reverses the winding while keeping neighbours adjacent:
                    // (0,0), (0,10), (10,10), (10,0) has a cross product of -100 and becomes
                    // (0,10), (0,0), (10,0), (10,10) with +100. Without it the warp would mirror
                    // the code.
                    std::swap(v[0], v[1]);
                    std::swap(v[2], v[3]);
                }
                // The zone is already straight here, so its bounding box gives the size and no
                // squaring is applied.
                const VTRect_<int> box(v, 4);
                w = box.width;
                h = box.height;
            } else {
                DeblurImageSize(type, v, w, h);
            }
            VTRef<VTMatrix> out = MakeRef<VTMatrix>();
            VTRef<VTMatrix> p = MakeRef<VTMatrix>();
            VTPoint_<int> corners[4];
            VT_ImageProcess::BarcodeImgNormalized(src.get(), v, out.get(), w, h, p.get(), corners, -1, -1);
            // If the warp fails, the unit's deblur image stays null and the work corners are left
            // as they were.
            if (!out->empty() && p->rows() == 3 && p->cols() == 3) {
                unit->deblurGrayImage = out;
                unit->deblurOperateMatrix = p;
                work.SetVertices(corners);
                if (type == LBF_AZTEC)
                    for (int k = 0; k < 4; ++k) {
                        // The points are read from the copy, as they have to be scaled first and
                        // then mapped, each from its unmoved position.
                        const VTPoint_<int> q(read.aztecCorners[k].x * s, read.aztecCorners[k].y * s);
                        VTTransform::CalOperatePts(&q, &work.aztecCorners[k], 1, p.get());
                    }
                logImage(out.get(), 2, "[%s]CodeAreaPreProImg_Deblur_%d.png", unit->nameTag.c_str());
            }
        }
        work.moduleSize = read.moduleSize;
        work.pdf417Info = read.pdf417Info;
    }
    VTLog::m_instance.WriteFuncEndLog(1, "PrepareDeblurGrayImg", 0);
}

// Cuts the zone out of the binary image made at localisation and moves workArea into the cut. The
// corners pass through two frames: first that of the binary image, by region offset or rotation,
// then that of the crop. locBinImage is null when there is nothing to cut or the cut fails, yet
// workArea may have been overwritten by then.
void KJQBarcodeDecoder::CalBasedOnLocBinImg(const VTLX_ScaleUpModeStruct& mode, CodeAreaDecodeUnit* unit)
{
    if (!unit)
        return;
    unit->locBinOperateMatrix = VTTransform::GetIdentityMatrix();
    unit->locBinImage = MakeRef<VTMatrix>();
    const VTRef<KJQ_CodeArea>& from = unit->deformationResisted ? unit->initialCodeArea : unit->codeArea;
    VTContourImg* contour = unit->contourImage;
    if (!from || !contour || !contour->GetBinImg()) {
        unit->locBinImage = VTRef<VTMatrix>();
        return;
    }
    KJQ_CodeArea& work = unit->workArea;
    from->CopyTo(&work);
    const int angle = work.angle;
    VTPoint_<int> v[4];
    work.GetVertices(v, 4);
    if (unit->resetToFullImage) {
        // Back into the region the binary image covers.
        const VTRect_<int>& region = contour->GetROIRect();
        // A corner at x 120 in a region starting at 100 becomes 20; one at 90 lies outside and is
        // held at 0.
        for (VTPoint_<int>& p : v)
            p = VTPoint_<int>(std::max(0, p.x - region.x), std::max(0, p.y - region.y));
        work.SetVertices(v);
    } else if (VTMatrix* rotation = contour->GetBinImgRotateMatrix()) {
        VTPoint_<int> turned[4];
        VTTransform::CalRotatePts(v, turned, 4, rotation);
        work.SetVertices(turned);
        // The crop needs the angle of the turned corners, and the inner points have to turn with
        // them.
        work.angle = work.GetOrientationAngle();
        BarcodeImageProcess::TransferCodeAreaInnerPts(work, rotation, 1, nullptr);
    }
    const bool cropped = BarcodeImageProcess::CropBarcodeRegion(contour->GetBinImg(), work, 1, unit->locBinImage.get(),
                                                                -1, 0, unit->locBinOperateMatrix.get(), nullptr, 1,
                                                                false);
    // The turned angle served the crop only; the work area goes back to the zone's own.
    work.angle = angle;
    if (!cropped || unit->locBinImage->rows() == 0 || unit->locBinImage->cols() == 0) {
        unit->locBinImage = VTRef<VTMatrix>();
        return;
    }
    unit->locBinImage->SetBinaryImage(true);
    work.GetVertices(v, 4);
    VTPoint_<int> mappedV[4];
    // The crop's matrix takes the corners from the binary image into the cut, so it must run
    // before any scaling changes that matrix.
    VTTransform::CalOperatePts(v, mappedV, 4, unit->locBinOperateMatrix.get());
    work.SetVertices(mappedV);
    const int longer = std::max(unit->locBinImage->rows(), unit->locBinImage->cols());
    // An explicit mode goes to the scaling as it is. Under SUM_AUTO only large cuts do: module 12
    // with a longer side of 1200 qualifies, but with 800 it does not.
    if (mode.mode != SUM_AUTO || (work.moduleSize > 10 && longer >= 1001))
        unit->ScaleUpStdImgInfo(mode, unit->locBinImage, unit->locBinOperateMatrix, DM_BASED_ON_LOC_BIN);
}

bool KJQBarcodeDecoder::IsDeblurNormalizedType(int type)
{
    return type == LBF_DATAMATRIX || type == LBF_QR_CODE || type == LBF_AZTEC || type == LBF_MICRO_QR ||
           type == LBF_DOTCODE;
}

// Takes the longer of each pair of opposite sides, cut to whole pixels, so that a zone seen in
// perspective loses no detail on its nearer side. The corners must go round the zone in order.
void KJQBarcodeDecoder::DeblurImageSize(int type, const VTPoint_<int>* v, int& w, int& h)
{
    w = static_cast<int>(std::max(zonegeometry::Distance(v[0], v[1]), zonegeometry::Distance(v[2], v[3])));
    h = static_cast<int>(std::max(zonegeometry::Distance(v[1], v[2]), zonegeometry::Distance(v[0], v[3])));
    // DataMatrix may be rectangular, so only a nearly square one is squared: 100 by 95 becomes 100
    // by 100, while 100 by 50 stays.
    if (type == LBF_DATAMATRIX && h > 0 && w / static_cast<double>(h) > 0.9 && w / static_cast<double>(h) < 1.1)
        w = h = std::max(w, h);
    if (type == LBF_QR_CODE || type == LBF_MICRO_QR || type == LBF_AZTEC)
        w = h = std::max(w, h);
}

// Evens out the lighting of an 8-bit single-channel image: each block's mean less the global mean
// is its excess light, which is spread smoothly over the pixels and subtracted. Any other image
// type, or a block size of zero or less, gives null.
VTRef<VTMatrix> KJQBarcodeDecoder::UnEvenLightCompensate(VTMatrix* image, int b)
{
    if (!image || image->empty() || image->channels() != 1 || image->type() != CV_8UC1 || b <= 0)
        return VTRef<VTMatrix>();
    const int height = image->rows(), width = image->cols();
    const float g = CalcGrayImgMean(image, -1, -1, -1, -1);
    // Rounded up so that the remainder gets a block too: height 100 with blocks of 32 gives 4
    // rows.
    const int rowsB = (height + b - 1) / b, colsB = (width + b - 1) / b;
    cv::Mat blocks(rowsB, colsB, CV_32FC1);
    for (int i = 0; i < rowsB; ++i)
        for (int j = 0; j < colsB; ++j) {
            const int y0 = i * b, y1 = std::min(i * b + b, height - 1);
            const int x0 = j * b, x1 = std::min(j * b + b, width - 1);
            // With a global mean of 120, a block of mean 150 has an excess of 30 and its pixels
            // are darkened by about that; a block of mean 100 is brightened by about 20.
            blocks.at<float>(i, j) = CalcGrayImgMean(image, x0, std::max(x0, x1), y0, std::max(y0, y1)) - g;
        }
    cv::Mat excess;
    cv::resize(blocks, excess, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
    cv::Mat source;
    image->GetMat().convertTo(source, CV_32FC1);
    cv::Mat out;
    // The difference is worked out in floats, since it may fall outside 0..255; convertTo then
    // clamps it instead of wrapping.
    cv::Mat(source - excess).convertTo(out, CV_8UC1);
    return MakeRef<VTMatrix>(out);
}

void KJQBarcodeDecoder::GenerateLocalBlockBinaryImage(const VTRef<VTMatrix>& src, VTRef<VTMatrix>& dst, int b)
{
    GenerateLocalBlockBinaryImage(src, dst, b, zxing::FlatBlocks());
}

// Thresholds src by local blocks of about b pixels. dst is cleared before src is read, so the two
// must not be the same reference. It stays null when neither form of the binariser gives an image.
void KJQBarcodeDecoder::GenerateLocalBlockBinaryImage(const VTRef<VTMatrix>& src, VTRef<VTMatrix>& dst, int b,
                                                      const zxing::FlatBlocks& flat)
{
    dst = VTRef<VTMatrix>();
    if (!src || src->empty())
        return;
    // A binary image already holds 255 for dark; zxing's pass-through
    // binarizer reads dark below its threshold and would invert it.
    if (src->IsBinaryImage()) {
        dst = src;
        return;
    }
    // The binariser takes the block size as a power of two, rounded down: 20 gives 4, for blocks
    // of 16, and a b of 1 or less gives 0.
    int power = 0;
    while (b > 1 && (1 << (power + 1)) <= b)
        ++power;
    // The binarizer's image form writes the pixels directly; the bit
    // matrix and its conversion remain for what that form leaves out.
    zxing::HybridBinarizer direct(src, power, false, true, flat);
    VTRef<VTMatrix> image = direct.GetBinVTMatrix();
    if (image && !image->empty()) {
        dst = image;
        dst->SetBinaryImage(true);
        return;
    }
    zxing::HybridBinarizer hybrid(src, power, false, false, flat);
    VTRef<zxing::BitMatrix> bits = hybrid.getBlackMatrix();
    if (!bits)
        return;
    dst = zxing::BitMatrixConvertToVTMatrix(*bits);
    if (dst)
        dst->SetBinaryImage(true);
}

// Mean over a rectangle whose bounds are inclusive; a negative bound stands for that edge of the
// image, so four times -1 means the whole image. The pixels are read as single bytes, so the image
// must be 8-bit with one channel.
float KJQBarcodeDecoder::CalcGrayImgMean(VTMatrix* image, int x0, int x1, int y0, int y1)
{
    if (!image || image->empty())
        return 0;
    if (x0 < 0)
        x0 = 0;
    if (x1 < 0)
        x1 = image->cols() - 1;
    if (y0 < 0)
        y0 = 0;
    if (y1 < 0)
        y1 = image->rows() - 1;
    // Far bounds are clipped to the image, and a rectangle left with no pixels gives 0, which also
    // avoids dividing by zero.
    x1 = std::min(x1, image->cols() - 1);
    y1 = std::min(y1, image->rows() - 1);
    if (x1 < x0 || y1 < y0)
        return 0;
    const cv::Mat& m = image->GetMat();
    double sum = 0;
    for (int y = y0; y <= y1; ++y) {
        const unsigned char* row = m.ptr<unsigned char>(y);
        for (int x = x0; x <= x1; ++x)
            sum += row[x];
    }
    return static_cast<float>(sum / ((x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1)));
}

// Finds the angle that most pairs of points agree on: the median of all pair angles and the run of
// close angles around it. A point with x of -1 is absent; pruning marks outliers that way in the
// caller's array. Returns -1 when too few pairs agree. With no usable pair, reliable keeps the
// caller's value.
int KJQBarcodeDecoder::CalcAngleByPoints(VTPoint_<int>* points, int n, bool& reliable, bool prune)
{
    std::vector<int> angles;
    // One angle per pair at most.
    if (n > 1)
        angles.reserve(static_cast<size_t>(n) * static_cast<size_t>(n - 1) / 2);
    // Pruning asks again for the segment from each point to the later ones:
    // the angles of the pairs, earlier point first, are kept for it.
    const size_t width = static_cast<size_t>(std::max(n, 0));
    std::vector<int> pairAngles(prune ? width * width : 0);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (points[i].x != -1 && points[j].x != -1) {
                angles.push_back(segmentAngle(points[i], points[j]));
                if (prune)
                    pairAngles[static_cast<size_t>(i) * width + static_cast<size_t>(j)] = angles.back();
            }
    if (angles.empty())
        return -1;
    std::sort(angles.begin(), angles.end());
    const int count = static_cast<int>(angles.size());
    const int mid = count / 2;
    const int median = angles[mid];
    int hi = mid, lo = mid;
    // The angles are sorted, so the run around the median is grown outward and ends at the first
    // angle that is not close on either side.
    while (hi + 1 < count && closeAngles(angles[hi + 1], median))
        ++hi;
    while (lo > 0 && closeAngles(angles[lo - 1], median))
        --lo;
    const int k = hi - lo + 1;
    // When all angles agree there is no outlier to look for. Pruning changes the points only; the
    // median and k stay as counted before it.
    if (prune && k < count) {
        for (int l = 0; l < n; ++l) {
            if (points[l].x == -1)
                continue;
            int off = 0;
            for (int m = 0; m < n; ++m) {
                if (m == l || points[m].x == -1)
                    continue;
                // Only pairs with the earlier point first were kept, so the others are measured
                // again.
                const int angle = m > l ? pairAngles[static_cast<size_t>(l) * width + static_cast<size_t>(m)]
                                        : segmentAngle(points[l], points[m]);
                // With 10 points, the third segment that strays from the median drops the point. A
                // dropped point is passed over when the later ones are judged, so it no longer
                // counts against them.
                if (!closeAngles(angle, median) && ++off >= 0.3 * n) {
                    points[l].x = -1;
                    break;
                }
            }
        }
    }
    // Needs at least ten agreeing angles within 4 degrees, hence at least five points, as four
    // give only 6 pairs.
    if (k > 9 && angles[hi] - angles[lo] <= 4) {
        reliable = true;
        return median;
    }
    reliable = false;
    // The weaker answer needs more than 70 percent of the pairs: 5 of 6 will do, 4 of 6 will not.
    return k > 0.7 * count ? median : -1;
}

}  // namespace kjq
}  // namespace veltrosan
