/*
 * Prepares the image and coordinates from which one barcode zone is decoded. The constructor
 * settles which gray image and zone to use, ReCropStdImg cuts or deskews the zone out of it, and
 * GetScaleUpImage puts an enlarged image in place of the crop where that works. codeArea holds
 * coordinates that become grayImage pixels when multiplied by scale, workArea follows the zone
 * through the steps, and preProInfo carries the current image, matrix and zone. Flags keep
 * GetCroppedImage and GetScaleUpImage from redoing finished work. CollectDecodeRows drops a binary
 * image whose probe rows resemble those of another one.
 */
#include <cmath>
#include <cstdlib>

#include "api/KJQModuleLoader.h"
#include "decode/BarcodeZoneSettingChecks.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "sections/ConnectBlockLocators.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTMatrixDIB.h"
#include "falvex/VTTransform.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTRect.h"

namespace veltrosan {
namespace kjq {

namespace {

// The point is enlarged first and shifted second, because the origin is already in full-size
// pixels. With s = 2 and origin (100, 50), the point (30, 40) becomes (160, 130).
VTPoint_<int> toWhole(const VTPoint_<int>& p, int s, const VTPoint_<int>& origin)
{
    return VTPoint_<int>(p.x * s + origin.x, p.y * s + origin.y);
}

float toWhole(float v, int s, int origin)
{
    return v * static_cast<float>(s) + static_cast<float>(origin);
}

}  // namespace

CodeAreaDecodeUnit::CodeAreaDecodeUnit(VTContourImg* contourImg, CImageParameters* params, VTRef<KJQ_CodeArea> area,
                                       int zoneScale, int stopConfidenceValue, std::uint64_t& formatMask,
                                       std::string tag)
    : codeArea(area), workArea(area ? *area : KJQ_CodeArea(0, 0)), scale(zoneScale), contourImage(contourImg),
      imageParameters(params), stopConfidence(stopConfidenceValue), formats(formatMask), nameTag(std::move(tag))
{
    scaleUpMode.mode = SUM_AUTO;
    scaleUpMode.acuteAngleWithXThreshold = -1;
    scaleUpMode.moduleSizeThreshold = 0;
    scaleUpMode.targetModuleSize = 0;
    if (contourImage)
        grayImage = contourImage->GetGrayImgAfterPrePro();
    if (contourImage && codeArea && grayImage) {
        const VTRect_<int>& region = contourImage->GetROIRect();
        if (region.x > 0 || region.y > 0) {
            // A zone touching the region's border may reach beyond it: work
            // on the whole image instead.
            const int d = static_cast<int>(4 * codeArea->moduleSize);
            const int w = grayImage->cols(), h = grayImage->rows();
            bool near = false;
            // One vertex inside the border band is enough. A module size of 3 makes the band 12
            // pixels wide, and a vertex beyond the left or top border counts as near too.
            for (int k = 0; k < 4 && !near; ++k) {
                const VTPoint_<int> p(codeArea->GetVertex(k).x * scale, codeArea->GetVertex(k).y * scale);
                near = p.x < d || std::abs(p.x - w) < d || p.y < d || std::abs(p.y - h) < d;
            }
            if (near) {
                ResetOriginLocationInfoToFullImage();
                // workArea was copied from the old zone in the initialiser list, so it has to be
                // copied again once the zone has moved.
                workArea = *codeArea;
                resetToFullImage = true;
            }
        }
    }
    // Saved after the possible switch to the whole image, so that the initial zone, image and
    // scale belong together.
    initialCodeArea = codeArea;
    initialImage = grayImage;
    initialScale = scale;
    operateMatrix = VTTransform::GetIdentityMatrix();
}

// Moves the unit from the region's image to the whole image. grayImage, codeArea and scale change
// together, because the coordinates fit one image only. The zone is cloned first, so the object
// handed to the constructor keeps its region coordinates. Without a contour image, a zone or the
// whole gray image, nothing changes.
void CodeAreaDecodeUnit::ResetOriginLocationInfoToFullImage()
{
    if (!contourImage || !codeArea || !contourImage->GetOriginalGrayImgBeforeROI())
        return;
    const VTRect_<int>& region = contourImage->GetROIRect();
    const VTPoint_<int> o(region.x, region.y);
    const int s = scale;
    grayImage = contourImage->GetOriginalGrayImgBeforeROI();
    VTRef<KJQ_CodeArea> moved = codeArea->Clone();
    KJQ_CodeArea& a = *moved;
    a.imageWidth = grayImage->cols();
    a.imageHeight = grayImage->rows();
    VTPoint_<int> v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = toWhole(codeArea->GetVertex(k), s, o);
    a.SetVertices(v);
    a.InitQuad();
    const int type = a.formatContainer.locatedType;
    if (type == LBF_QR_CODE || type == LBF_MICRO_QR) {
        for (QRLocationPattern& pattern : a.qrFinderPatterns) {
            // A record whose module size is not positive keeps its coordinates; written this way,
            // the test also skips a NaN.
            if (!(pattern.moduleSize > 0))
                continue;
            pattern.centerX = toWhole(pattern.centerX, s, o.x);
            pattern.centerY = toWhole(pattern.centerY, s, o.y);
            for (VTPoint_<int>& c : pattern.vertices)
                c = toWhole(c, s, o);
        }
        // Both ends of a line record move, as every other geometric step
        // moves them.
        for (QRTimingPatternInfo& line : a.qrTimingPatterns) {
            if (!(line.moduleSize > 0))
                continue;
            line.startPoint = toWhole(line.startPoint, s, o);
            line.endPoint = toWhole(line.endPoint, s, o);
        }
    } else if (type == LBF_AZTEC) {
        if (a.aztecModuleSize > 0) {
            a.aztecCentre[0] = toWhole(a.aztecCentre[0], s, o.x);
            a.aztecCentre[1] = toWhole(a.aztecCentre[1], s, o.y);
            for (VTPoint_<int>& c : a.aztecCorners)
                c = toWhole(c, s, o);
        }
    } else if (type == LBF_PDF417) {
        // The two lines are tested separately: a negative x marks a line to be left alone, and
        // shifting it could turn it into a plausible coordinate.
        for (VTPoint_<int>* line : {a.pdf417Info.startLine, a.pdf417Info.stopLine})
            if (line[0].x >= 0)
                for (int j = 0; j < 2; ++j)
                    line[j] = toWhole(line[j], s, o);
    } else if (type == LBF_MAXICODE) {
        a.maxiCodeInfo.point1 = toWhole(a.maxiCodeInfo.point1, s, o);
    }
    codeArea = moved;
    // The factor s is now contained in the coordinates, so later steps must not apply it again.
    scale = 1;
}

// Enlarges stdImage, or locBinImage for DM_BASED_ON_LOC_BIN. A ratio of zero or less from
// ScaleUpZone counts as failure and leaves scaleUpRatio at 1. preProInfo.codeArea is refreshed
// from workArea in both cases.
bool CodeAreaDecodeUnit::ScaleUpStdImgInfo(const VTLX_ScaleUpModeStruct& mode, VTRef<VTMatrix>& dst,
                                           VTRef<VTMatrix>& matrix, DeblurMode deblurMode)
{
    if (!codeArea)
        return false;
    VTRef<VTMatrix> src = deblurMode == DM_BASED_ON_LOC_BIN ? locBinImage : stdImage;
    float ratio = 1;
    // The module size is passed in image pixels: 2.5 in zone units at scale 2 goes in as 5.
    const double r = ScaleUpZone(mode, src, dst, matrix, deblurMode, workArea,
                                 static_cast<float>(scale) * codeArea->moduleSize, ratio);
    scaleUpRatio = r > 0 ? static_cast<float>(r) : 1.0f;
    preProInfo.codeArea = workArea.Clone();
    return r > 0;
}

// Once an enlarged image exists, further calls return at once. If the earlier run had to fall back
// to the plain crop, a call with DM_GRAY_EQUALIZATION may try again, while other modes are turned
// away.
void CodeAreaDecodeUnit::GetScaleUpImage(DeblurMode deblurMode)
{
    if (scaledImageMade || (scaleUpDone && deblurMode != DM_GRAY_EQUALIZATION))
        return;
    if (ScaleUpStdImgInfo(scaleUpMode, preProInfo.image, preProInfo.operateMatrix, deblurMode)) {
        scaledImageMade = true;
    } else if (!stdImage || stdImage->empty()) {
        // scaleUpDone stays false on this path, so a later call makes a new attempt.
        preparationFailed = true;
        return;
    } else {
        // Enlarging did not work, but the plain crop is still usable and takes its place.
        preProInfo.image = stdImage->CloneRef();
    }
    scaleUpDone = true;
}

// Deskews the zone and moves workArea to its position in the result. The return value is null when
// the located type does not match the options, when there is no source image or when DeskewZone
// yields nothing; outMatrix is not assigned and workArea is not overwritten then.
VTRef<VTMatrix> CodeAreaDecodeUnit::CalPerspectiveDeskewedImg(VTRef<VTMatrix>& outMatrix)
{
    if (!codeArea || !IsLocationTypeMatchOptionFormat(codeArea->formatContainer, imageParameters))
        return VTRef<VTMatrix>();
    const int type = codeArea->formatContainer.locatedType;
    const bool square = type == LBF_DATAMATRIX || type == LBF_QR_CODE;
    VTRef<KJQ_CodeArea> area;
    VTMatrix* src = grayImage.get();
    int factor = scale;
    if (square && deformationResisted && preProInfo.image) {
        // The straightened image already holds the working zone.
        area = workArea.Clone();
        src = preProInfo.image.get();
        factor = 1;
    } else {
        // The deskew needs the zone in source pixels, so a clone is enlarged and codeArea keeps
        // its own units.
        area = codeArea->Clone();
        if (factor != 1)
            DealCodeAreaScaleUp(*area, static_cast<float>(factor), VTPoint_<int>(0, 0));
    }
    if (!src || src->empty())
        return VTRef<VTMatrix>();
    const VTMatrix* swapMatrix =
        !square && preProInfo.operateMatrix && !preProInfo.OperateIsUnitMat() ? preProInfo.operateMatrix.get() : nullptr;
    VTRef<VTMatrix> perspective;
    VTRef<VTMatrix> result = DeskewZone(*area, src, swapMatrix, false, perspective, &scaleUpMode);
    if (!result)
        return result;
    // The working zone keeps its own module size; the deskew only moves it.
    const float moduleSize = workArea.moduleSize;
    area->CopyTo(&workArea);
    workArea.moduleSize = moduleSize;
    if (perspective && factor != 1) {
        // The perspective starts from enlarged pixels, whereas the caller holds zone coordinates.
        // As the right-hand factor the scaling acts first: at factor 2 the zone point (10, 20)
        // becomes (20, 40) before the perspective is applied.
        VTRef<VTMatrix> s = VTTransform::GetIdentityMatrix();
        VTTransform::AddScaleTimeToOperateMat(s.get(), factor, factor);
        cv::Mat composed = perspective->GetMat() * s->GetMat();
        perspective = MakeRef<VTMatrix>(composed);
    }
    outMatrix = perspective;
    if (AllowLogging(5, kLogModeImage))
        WriteImgLog(VTMatrixWrite, result.get(), 5, "[%s]Decode_Perspective_ProImg.png", perspectiveImageTag.c_str());
    return result;
}

// Fills workArea and preProInfo by one of three routes: a straightened image is taken whole, a
// slanted zone goes through CalPerspectiveDeskewedImg, and the rest is cut by CropUpright. Both
// cutting routes restart workArea from codeArea, so repeated crops do not add up. After a failed
// cut stdImage is null, which GetScaleUpImage takes as having nothing to fall back on.
bool CodeAreaDecodeUnit::ReCropStdImg()
{
    if (!codeArea)
        return false;
    VTLog& log = VTLog::m_instance;
    if (log.AllowLogging(9, kLogModeText))
        log.WriteTextLog(9, "Func ReCropStdImg loc codeArea %s, locatedType %d, iScale %d",
                         codeArea->toString().c_str(), codeArea->formatContainer.locatedType, scale);
    if (grayImage)
        log.WriteTextLog(9, "Func ReCropStdImg pImgAfterPrePro w %d h %d", grayImage->cols(), grayImage->rows());
    // The zone is already in the pixels of the straightened grayImage, so that image serves as the
    // crop without another cut.
    if (deformationResisted) {
        preProInfo.codeArea = workArea.Clone();
        preProInfo.image = grayImage;
        return true;
    }
    if (!grayImage || grayImage->empty())
        return false;
    const bool need = NeedsDeskew(*codeArea, deformationMode);
    codeArea->CopyTo(&workArea);
    if (need) {
        VTRef<VTMatrix> perspective;
        stdImage = CalPerspectiveDeskewedImg(perspective);
        if (!stdImage)
            return false;
        // CalPerspectiveDeskewedImg preserved the module size copied from codeArea, which is in
        // zone units; the image needs it in pixels.
        workArea.moduleSize = static_cast<float>(scale) * codeArea->moduleSize;
        // The deskew may deliver an image without a matrix; the identity keeps operateMatrix
        // usable for later steps.
        preProInfo.operateMatrix = perspective ? perspective : VTTransform::GetIdentityMatrix();
        preProInfo.codeArea = workArea.Clone();
        preProInfo.image = stdImage;
        return true;
    }
    stdImage = MakeRef<VTMatrix>();
    VTRef<VTMatrix> t = VTTransform::GetIdentityMatrix();
    const int w = grayImage->cols(), h = grayImage->rows();
    bool nearBorder = false;
    // One vertex within 31 pixels of a border is enough to request the mask. For a width of 640
    // that means x up to 31 or from 609 on.
    for (int k = 0; k < 4; ++k) {
        const VTPoint_<int>& v = workArea.GetVertex(k);
        nearBorder = nearBorder || v.x <= 31 || v.x >= w - 31 || v.y <= 31 || v.y >= h - 31;
    }
    // Cleared beforehand, so that a mask from an earlier crop does not survive when none is
    // requested this time.
    preProInfo.rotateMask = VTRef<VTMatrix>();
    const bool ok = CropUpright(grayImage.get(), workArea, scale, stdImage, t,
                                    nearBorder ? &preProInfo.rotateMask : nullptr);
    if (ok) {
        VTPoint_<int> v[4];
        // The matrix is applied to the unscaled vertices of codeArea, so it covers the enlargement
        // by scale as well as the cut.
        VTTransform::CalOperatePts(codeArea->GetVertices(), v, 4, t.get());
        workArea.SetVertices(v);
        preProInfo.operateMatrix = t;
        workArea.moduleSize = static_cast<float>(scale) * codeArea->moduleSize;
        preProInfo.codeArea = workArea.Clone();
        preProInfo.image = stdImage;
    } else {
        stdImage = VTRef<VTMatrix>();
    }
    return ok;
}

// A failed crop is recorded in preparationFailed, and a later success does not clear the flag
// here.
bool CodeAreaDecodeUnit::CalcCropImgInfo()
{
    if (codeArea && codeArea->formatContainer.locatedType == LBF_PDF417)
        isPdf417Area = true;
    const bool ok = ReCropStdImg();
    if (!ok)
        preparationFailed = true;
    return ok;
}

void CodeAreaDecodeUnit::GetCroppedImage()
{
    if (croppedInfoReady)
        return;
    CalcCropImgInfo();
    preProInfo.CopyTo(croppedInfo);
    // Set after a failed crop too: the attempt is made once, and croppedInfo then holds whatever
    // preProInfo contained.
    croppedInfoReady = true;
}

// Takes the type and module size for the comparison from the given zone and keeps the records in
// the caller's map. Contour image and parameters go in as null.
void CodeAreaDecodeUnit::GetDecodeRowsInfo(VTRef<VTMatrix>& binImage, VTRef<KJQ_CodeArea> area,
                                           BarcodeFormatContainer formatContainer, int key, DecodeUnitSettings& settings,
                                           std::map<int, oneDAllDecodeRowInfo>& infos)
{
    if (!area)
        return;
    CollectDecodeRows(binImage, area->formatContainer.locatedType, area->moduleSize, formatContainer, key, settings,
                      infos, area.get(), nullptr, nullptr);
}

// Uses the unit's own records and the module size of workArea, so the images compared should come
// from the same crop. The type comes from formatContainer instead of a zone.
void CodeAreaDecodeUnit::GetDecodeRowsInfo(VTRef<VTMatrix>& binImage, BarcodeFormatContainer formatContainer, int key,
                                           DecodeUnitSettings& settings)
{
    CollectDecodeRows(binImage, formatContainer.locatedType, workArea.moduleSize, formatContainer, key, settings,
                      rowInfos, &workArea, contourImage, imageParameters);
}

bool CodeAreaDecodeUnit::CheckBinImgProbeInfoSimilarity(const oneDAllDecodeRowInfo& a, const oneDAllDecodeRowInfo& b,
                                                        BarcodeFormatContainer formatContainer) const
{
    return ProbesAlike(a, b, formatContainer.locatedType, workArea.moduleSize);
}

// Stores the probe rows of binImage under key and compares them with the records of the other
// keys. On a match binImage becomes null, which tells the caller that this image adds nothing new;
// its record stays in infos. A null or empty image returns before a record is made.
void CodeAreaDecodeUnit::CollectDecodeRows(VTRef<VTMatrix>& binImage, int type, float moduleSize,
                                           BarcodeFormatContainer formatContainer, int key,
                                           DecodeUnitSettings& settings, std::map<int, oneDAllDecodeRowInfo>& infos,
                                           KJQ_CodeArea* area, VTContourImg* contourImg, CImageParameters* params)
{
    if (!binImage || binImage->empty())
        return;
    oneDAllDecodeRowInfo record;
    const int located = formatContainer.locatedType;
    // The row extraction comes through the entry table: an empty record
    // until it is bound, and an empty record never matches.
    if (located & LBF_ONED)
        // The entry appends element counts first, then bar lengths.
        KJQModuleLoader::m_Instance.KJQ_GetOneDAllDecodeRowInfo(record.decodeRows, record.rows, record.count,
                                                                binImage.get(), contourImg, params);
    // This is a bit test of its own, not an alternative to the one above: a mask with both bits
    // runs both entries on the same record, with count set to 4 for the second.
    if (located & LBF_POSTALCODE) {
        record.count = 4;
        KJQModuleLoader::m_Instance.KJQ_GetDecodeRowsInfo(record.decodeRows, record.count, binImage.get(),
                                                          contourImg, params, area, &settings);
    }
    // emplace keeps a record that already exists under key, while the comparison below uses the
    // new one.
    infos.emplace(key, record);
    for (const auto& entry : infos) {
        // Without the key test the record just stored would match itself and the image would be
        // dropped.
        if (entry.first != key && ProbesAlike(record, entry.second, type, moduleSize)) {
            binImage = VTRef<VTMatrix>();
            break;
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan
