/*
 * Derives the image a located zone is decoded from and moves the zone's geometry along, so that
 * both stay in one coordinate frame. ReCropStdImg asks NeedsDeskew which way to go: DeskewZone
 * warps the zone flat, handing DataMatrix and QR zones to the registered rectifier, while
 * CropUpright cuts the zone out. ScaleUpZone resizes by the ratio that CalcScaleUpImageRatio picks
 * from the module size. When a step yields an image, its transform is multiplied onto the operate
 * matrix, so the order of steps is the order of the mappings. The remaining tests tell whether
 * pixels are already binary and whether two binary images probe alike.
 */
#include "decode/CodeAreaDecodeUnit.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "decode/BarcodeImageProcess.h"
#include "decode/QRStandardizerHook.h"
#include "decode/ZoneGeometry.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTRect.h"

namespace veltrosan {
namespace kjq {

namespace {

// The cast cuts toward zero rather than rounding: 15 times 0.5 gives 7, and -15 times 0.5 gives
// -7.
VTPoint_<int> scaled(const VTPoint_<int>& p, float f, const VTPoint_<int>& o)
{
    return VTPoint_<int>(static_cast<int>((p.x - o.x) * f), static_cast<int>((p.y - o.y) * f));
}

// Centres are stored as floats but still land on whole pixels here: 10.6 times 2 gives 21, not
// 21.2.
float scaled(float v, float f, float o)
{
    return static_cast<float>(static_cast<int>((v - o) * f));
}

VTPoint_<int> mapped(const VTPoint_<int>& p, const VTMatrix* m)
{
    VTPoint_<float> out;
    VTTransform::CalOperatePt(VTPoint_<float>(static_cast<float>(p.x), static_cast<float>(p.y)), out, m);
    return VTPoint_<int>(static_cast<int>(out.x), static_cast<int>(out.y));
}

VTPoint_<int> truncated(const VTPoint_<float>& p)
{
    return VTPoint_<int>(static_cast<int>(p.x), static_cast<int>(p.y));
}

// Puts step after whatever the matrix already does. If either side is null nothing happens, which
// lets callers pass the empty perspective of a failed deskew without testing it.
void composeLeft(VTRef<VTMatrix>& operateMatrix, VTMatrix* step)
{
    if (operateMatrix && step)
        VTTransform::AddPrespectiveMatToOperateMat(operateMatrix.get(), step);
}

// Rectifies a QR or DataMatrix zone through the zone rectifier; P gets the
// perspective.
VTRef<VTMatrix> standardize(KJQ_CodeArea& area, VTMatrix* src, VTRef<VTMatrix>& perspective)
{
    // With no rectifier registered the result is null and the zone has not been touched yet.
    const QRStandardizeFunc rectify = GetQRStandardizer();
    if (!rectify)
        return VTRef<VTMatrix>();
    const bool dataMatrix = area.formatContainer.locatedType == LBF_DATAMATRIX;
    // The zone itself carries the reordered corners into the rectifier, so the originals are kept
    // to be put back on failure.
    VTPoint_<int> saved[4];
    area.GetVertices(saved, 4);
    // The rectifier expects DataMatrix corners from the L's corner and QR
    // corners from the top-right finder.
    const int order[2][4] = {{1, 0, 3, 2}, {3, 0, 1, 2}};
    VTPoint_<int> reordered[4];
    for (int k = 0; k < 4; ++k)
        reordered[k] = saved[order[dataMatrix ? 1 : 0][k]];
    area.SetVertices(reordered);
    VTRef<VTMatrix> result = MakeRef<VTMatrix>();
    VTPoint_<float> k[4];
    perspective = MakeRef<VTMatrix>();
    if (!rectify(src, area, 1, result.get(), k, perspective.get()) || result->empty() ||
        perspective->rows() != 3 || perspective->cols() != 3) {
        // Restoring the corners and dropping the perspective leaves the caller with the zone as it
        // came in and no matrix to compose.
        area.SetVertices(saved);
        perspective = VTRef<VTMatrix>();
        return VTRef<VTMatrix>();
    }
    // Undoes the reordering made before the call. For DataMatrix, zone corner 0 was handed over in
    // slot 1, so it comes back from k[1]; the QR order swaps pairs and is its own inverse.
    VTPoint_<int> corners[4];
    if (dataMatrix) {
        corners[0] = truncated(k[1]);
        corners[1] = truncated(k[2]);
        corners[2] = truncated(k[3]);
        corners[3] = truncated(k[0]);
    } else {
        corners[0] = truncated(k[1]);
        corners[1] = truncated(k[0]);
        corners[2] = truncated(k[3]);
        corners[3] = truncated(k[2]);
    }
    area.SetVertices(corners);
    if (!dataMatrix) {
        for (QRLocationPattern& pattern : area.qrFinderPatterns) {
            // A negative score marks an unused record, whose vertices must not be mapped.
            if (pattern.score < 0)
                continue;
            double perimeter = 0;
            for (VTPoint_<int>& c : pattern.vertices)
                c = mapped(c, perspective.get());
            for (int j = 0; j < 4; ++j)
                perimeter += zonegeometry::Distance(pattern.vertices[j], pattern.vertices[(j + 1) % 4]);
            // A finder pattern is seven modules wide, so the mean side over 7 is the module size:
            // four sides of 35 pixels give 140 * 0.25 / 7 = 5.
            pattern.moduleSize = static_cast<float>(perimeter * 0.25 / 7);
        }
    }
    return result;
}

}  // namespace

CodeAreaPreProImgInfo::CodeAreaPreProImgInfo()
{
    InitOperateMatirx();
}

void CodeAreaPreProImgInfo::InitOperateMatirx()
{
    operateMatrix = VTTransform::GetIdentityMatrix();
}

// Compares exactly, without tolerance, so a matrix that went through a scale and its inverse may
// no longer count as identity. Elements are read as doubles; a missing matrix or one that is not
// 3x3 gives false.
bool CodeAreaPreProImgInfo::OperateIsUnitMat() const
{
    if (!operateMatrix || operateMatrix->rows() != 3 || operateMatrix->cols() != 3)
        return false;
    const cv::Mat& m = operateMatrix->GetMat();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m.at<double>(r, c) != (r == c ? 1.0 : 0.0))
                return false;
    return true;
}

void CodeAreaPreProImgInfo::CopyTo(CodeAreaPreProImgInfo& other) const
{
    // The matrix and the zone are cloned, so later steps on one record don't shift the other. A
    // null here clears the field in other, whereas a missing mask leaves the mask of other as it
    // was.
    other.operateMatrix = operateMatrix ? operateMatrix->CloneRef() : VTRef<VTMatrix>();
    other.codeArea = codeArea ? codeArea->Clone() : VTRef<KJQ_CodeArea>();
    if (rotateMask)
        other.rotateMask = rotateMask->CloneRef();
}

int CalcScaleUpRatio2(int targetModuleSize, float moduleSize)
{
    if (moduleSize < 0)
        return 2;
    int ratio = 1;
    // For target 8 and module size 3 the loop goes 3, 6, 12 and returns 4. The limit of five
    // rounds also ends it for a module size of 0, which doubling never raises; that gives 32.
    for (int k = 0; k < 5 && targetModuleSize > moduleSize; ++k) {
        moduleSize *= 2;
        ratio *= 2;
    }
    return ratio;
}

bool JudgeIsNeedSwapPoints(const VTPoint_<int>* vertices, const VTMatrix* operateMatrix)
{
    VTPoint_<int> m[4];
    VTTransform::CalOperatePts(vertices, m, 4, operateMatrix);
    const int meanX = (m[0].x + m[1].x + m[2].x + m[3].x) / 4;
    const int meanY = (m[0].y + m[1].y + m[2].y + m[3].y) / 4;
    // Both comparisons are strict and must hold together. A first vertex mapped to (100, 50) with
    // the centre at (50, 25) is upside down; one that lies right of the centre but above it is
    // not.
    return meanX < m[0].x && meanY < m[0].y;
}

// The per-symbology branches compare the located type for equality, so a zone located as several
// kinds at once gets just its vertices and module size scaled.
void CodeAreaDecodeUnit::DealCodeAreaScaleUp(KJQ_CodeArea& area, float f, VTPoint_<int> o)
{
    VTPoint_<int> v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = scaled(area.GetVertex(k), f, o);
    area.SetVertices(v);
    area.moduleSize *= f;
    const int type = area.formatContainer.locatedType;
    if (type == LBF_PDF417 || type == LBF_MICRO_PDF417) {
        Pdf417LocationInfo& pdf = area.pdf417Info;
        pdf.minCodewordWidth *= f;
        pdf.maxCodewordWidth *= f;
        if (type == LBF_PDF417)
            for (VTPoint_<int>* line : {pdf.startLine, pdf.stopLine})
                for (int j = 0; j < 2; ++j)
                    line[j] = scaled(line[j], f, o);
    } else if (type == LBF_QR_CODE || type == LBF_MICRO_QR) {
        for (QRLocationPattern& pattern : area.qrFinderPatterns) {
            // A negative module size marks a record without a pattern; scaling it would turn the
            // marker into a meaningless number.
            if (pattern.moduleSize < 0)
                continue;
            pattern.moduleSize *= f;
            pattern.centerX = scaled(pattern.centerX, f, static_cast<float>(o.x));
            pattern.centerY = scaled(pattern.centerY, f, static_cast<float>(o.y));
            for (VTPoint_<int>& c : pattern.vertices)
                c = scaled(c, f, o);
        }
        if (type == LBF_QR_CODE)
            for (QRTimingPatternInfo& line : area.qrTimingPatterns) {
                if (line.score < 0)
                    continue;
                line.moduleSize *= f;
                line.startPoint = scaled(line.startPoint, f, o);
                line.endPoint = scaled(line.endPoint, f, o);
            }
    } else if (type == LBF_AZTEC) {
        area.aztecModuleSize *= f;
        area.aztecCentre[0] = scaled(area.aztecCentre[0], f, static_cast<float>(o.x));
        area.aztecCentre[1] = scaled(area.aztecCentre[1], f, static_cast<float>(o.y));
        for (VTPoint_<int>& c : area.aztecCorners)
            c = scaled(c, f, o);
    }
}

// Picks the ratio in two stages: the mode's own thresholds first, then fixed rules by symbology
// that aim at modules of about 4 to 6 pixels. Module sizes between the limits of those rules give
// -1, as the image is left alone.
double CodeAreaDecodeUnit::CalcScaleUpImageRatio(const VTLX_ScaleUpModeStruct& mode, const KJQ_CodeArea& area,
                                                 float m, DeblurMode deblurMode, int* interpolation)
{
    const int type = area.formatContainer.locatedType;
    if (mode.mode == SUM_AUTO && (type & LBF_MAXICODE))
        return -1;
    // Mode values above 1 use their own settings when the module is small enough and the angle
    // large enough. If either test fails they fall through to the automatic rules below. The
    // interpolation is written here alone, so otherwise the caller's choice stands.
    if (static_cast<unsigned>(mode.mode) > 1 && m < mode.moduleSizeThreshold &&
        mode.acuteAngleWithXThreshold < area.angle) {
        if (interpolation)
            *interpolation = mode.mode == SUM_NEAREST_NEIGHBOUR_INTERPOLATION ? cv::INTER_NEAREST : cv::INTER_LINEAR;
        return CalcScaleUpRatio2(mode.targetModuleSize, m);
    }
    if (mode.mode == SUM_SKIP)
        return -1;
    double r = -1;
    if (zonegeometry::IsLinearType(type)) {
        if (deblurMode == DM_GRAY_EQUALIZATION) {
            // Equalized linear zones are enlarged when the estimated module count is plausible for
            // a code. A zone 300 pixels wide with module size 3 has 100 modules, and m = 3 then
            // gives ratio 2.
            const double modules = area.moduleSize > 0 ? zonegeometry::BoundingWidth(area) / area.moduleSize : 0;
            if (m > 0 && modules > 20 && modules < 200 && m < 5)
                r = 6.0 / m;
        } else if (m > 10) {
            // Ratios below 1 shrink the image: modules of 12 pixels give 0.5. At the thin end, 1.6
            // pixels give 4 / 1.6 = 2.5.
            r = 6.0 / m;
        } else if (m > 0 && m < 2) {
            r = 4.0 / m;
        }
    } else if (type == LBF_PDF417 || type == LBF_MICRO_PDF417) {
        if (m > 12)
            r = 6.0 / m;
        else if (m > 0 && m < 1.98f)
            r = 4.0 / m;
    } else if (type == LBF_DATAMATRIX || type == LBF_QR_CODE || type == LBF_AZTEC || type == LBF_MICRO_QR) {
        // Matrix codes are enlarged sooner than linear ones, below 3.5 pixels per module instead
        // of 2: a module of 2 pixels gives ratio 2, one of 15 gives 0.4.
        if (m > 12)
            r = 6.0 / m;
        else if (m > 0 && m < 3.5f)
            r = 4.0 / m;
    }
    return r;
}

void CodeAreaDecodeUnit::ScaleUpImage(const VTLX_ScaleUpModeStruct& mode, VTRef<VTMatrix>& src, VTRef<VTMatrix>& dst,
                                      VTRef<VTMatrix>& operateMatrix, DeblurMode deblurMode, VTRef<KJQ_CodeArea> area,
                                      float& ratio)
{
    if (area)
        ScaleUpZone(mode, src, dst, operateMatrix, deblurMode, *area, area->moduleSize, ratio);
}

// Returns the ratio applied, or -1 with dst, the zone, the matrix and ratio all unchanged. The
// module size m comes by value, so scaling the zone's own module size at the end can't disturb it.
double CodeAreaDecodeUnit::ScaleUpZone(const VTLX_ScaleUpModeStruct& mode, VTRef<VTMatrix>& src,
                                       VTRef<VTMatrix>& dst, VTRef<VTMatrix>& operateMatrix, DeblurMode deblurMode,
                                       KJQ_CodeArea& area, float m, float& ratio)
{
    if (!src || src->empty())
        return -1;
    int interpolation = src->IsBinaryImage() ? cv::INTER_NEAREST : cv::INTER_LINEAR;
    const double r = CalcScaleUpImageRatio(mode, area, m, deblurMode, &interpolation);
    // Written as a negation so that a NaN ratio is refused along with -1 and 0.
    if (!(r > 0) || r >= 1024)
        return -1;
    // The image binarized during location is only ever shrunk, and by nearest neighbour, which
    // adds no grey levels between its two values.
    if (deblurMode == DM_BASED_ON_LOC_BIN) {
        if (r >= 1)
            return -1;
        interpolation = cv::INTER_NEAREST;
    }
    // The pixels go into a fresh matrix and dst is assigned last, so dst may be the same reference
    // as src.
    VTRef<VTMatrix> out = MakeRef<VTMatrix>();
    const double fx = src->cols() > m ? r : 1;
    const double fy = src->rows() > m ? r : 1;
    VTLX_ScaleUpModeStruct copy = mode;
    VT_ImageProcess::ScaleUpImg(&copy, src, out, fx, fy, interpolation);
    // No image (a side below one pixel, a missing extension library): the
    // geometry stays with the unscaled source.
    if (!out || out->empty())
        return -1;
    dst = out;
    if (operateMatrix)
        VTTransform::AddScaleTimeToOperateMat(operateMatrix.get(), r, r);
    DealCodeAreaScaleUp(area, static_cast<float>(r), VTPoint_<int>(0, 0));
    // Multiplied rather than assigned, so ratio holds the total over successive scalings: 2
    // followed by 0.5 ends at 1.
    ratio = static_cast<float>(ratio * r);
    return r;
}

VTRef<VTMatrix> CodeAreaDecodeUnit::CalPerspectiveDeskewedImg(VTRef<KJQ_CodeArea>& area, VTRef<VTMatrix>& src,
                                                              VTRef<VTMatrix>& operateMatrix)
{
    VTLog::m_instance.WriteFuncStartLog(1, "CalPerspectiveDeskewedImg");
    VTRef<VTMatrix> result;
    if (area && src && !src->empty()) {
        VTRef<VTMatrix> perspective;
        // The operate matrix is read here as it stands before the warp, to detect an upside-down
        // code; the perspective may be composed onto it only afterwards.
        result = DeskewZone(*area, src.get(), operateMatrix.get(), true, perspective);
        composeLeft(operateMatrix, perspective.get());
    }
    VTLog::m_instance.WriteFuncEndLog(1, "CalPerspectiveDeskewedImg", 0);
    return result;
}

double CodeAreaDecodeUnit::LinearDeskewEnlargement(const VTLX_ScaleUpModeStruct* scaleUp, const KJQ_CodeArea& a,
                                                   double width, double height)
{
    // Only a zone located as exactly one-dimensional with a known module size qualifies. A null
    // scaleUp doesn't count as a request to skip.
    if ((scaleUp && scaleUp->mode == SUM_SKIP) || a.formatContainer.locatedType != LBF_ONED || a.moduleSize <= 0)
        return 1;
    VTLX_ScaleUpModeStruct automatic;
    automatic.mode = SUM_AUTO;
    const double r = CalcScaleUpImageRatio(automatic, a, a.moduleSize, DM_SKIP, nullptr);
    // Shrinking ratios and -1 also end as 1. With modules of 1.6 pixels the ratio is 2.5: a zone
    // 400 pixels wide is warped to 1000, but one of 4000 would reach 10000, beyond the limit, and
    // keeps its size.
    if (!(r > 1) || std::max(width, height) * r > kMaxLinearDeskewSide)
        return 1;
    return r;
}

// Straightens the zone and moves its records into the new image. It hands the perspective back
// without composing it, which is the caller's job. On failure the result and the perspective are
// null and the vertices are as before.
VTRef<VTMatrix> CodeAreaDecodeUnit::DeskewZone(KJQ_CodeArea& a, VTMatrix* src, const VTMatrix* swapMatrix,
                                               bool recomputePdf, VTRef<VTMatrix>& perspective,
                                               const VTLX_ScaleUpModeStruct* scaleUp)
{
    VTRef<VTMatrix> result;
    if (AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "codeArea: %s", a.toString().c_str());
    VTLog::m_instance.WriteTextLog(9, "codeArea angle %d", a.angle);
    const int type = a.formatContainer.locatedType;
    if (type == LBF_DATAMATRIX || type == LBF_QR_CODE)
        return standardize(a, src, perspective);
    // A zone located as both linear kinds (OneD with DataBar) is straightened
    // as either is; left out, its zone would get no image to decode.
    const bool linear = type == LBF_ONED || type == LBF_GS1_DATABAR || type == (LBF_ONED | LBF_GS1_DATABAR);
    if (!linear && type != LBF_PDF417 && type != LBF_AZTEC && type != LBF_MICRO_PDF417 && type != LBF_MICRO_QR &&
        type != LBF_DOTCODE)
        return result;
    VTPoint_<int> v[4];
    a.GetVertices(v, 4);
    // Exchanging opposite corners turns the zone by 180 degrees, so the warp also sets an
    // upside-down linear code upright. A null swapMatrix skips the test.
    if (linear && swapMatrix && JudgeIsNeedSwapPoints(v, swapMatrix)) {
        std::swap(v[0], v[2]);
        std::swap(v[1], v[3]);
    }
    // Opposite sides of a distorted zone differ in length, so the target width and height are the
    // means of each pair.
    const double w = (zonegeometry::Distance(v[0], v[1]) + zonegeometry::Distance(v[2], v[3])) / 2;
    const double h = (zonegeometry::Distance(v[0], v[3]) + zonegeometry::Distance(v[1], v[2])) / 2;
    // DotCode gets a margin of one module plus 10 pixels, 14 for a module size of 4.7. The other
    // types pass -1 and leave the margin to the warp.
    int marginX = type == LBF_DOTCODE && a.moduleSize > 0 ? static_cast<int>(a.moduleSize) + 10 : -1;
    int marginY = marginX;
    const double f = LinearDeskewEnlargement(scaleUp, a, w, h);
    // An image 450 pixels wide around a zone of 400 has (450 - 400 - 1) / 2 = 24 to spare, capped
    // at 10; with f = 2.5 the margin becomes 25.
    if (f > 1) {
        // The margins the warp would leave at the zone's own size, enlarged.
        marginX = static_cast<int>(f * std::min(10, std::max(src->cols() - static_cast<int>(w) - 1, 0) / 2));
        marginY = static_cast<int>(f * std::min(10, std::max(src->rows() - static_cast<int>(h) - 1, 0) / 2));
    }
    result = MakeRef<VTMatrix>();
    perspective = MakeRef<VTMatrix>();
    VTPoint_<int> corners[4];
    VT_ImageProcess::BarcodeImgNormalized(src, v, result.get(), static_cast<int>(w * f), static_cast<int>(h * f),
                                          perspective.get(), corners, marginX, marginY);
    if (result->empty() || perspective->rows() != 3) {
        perspective = VTRef<VTMatrix>();
        return VTRef<VTMatrix>();
    }
    // The zone is written only now that the warp is known to have succeeded.
    a.SetVertices(corners);
    if (f > 1)
        a.moduleSize = static_cast<float>(a.moduleSize * f);
    const VTMatrix* p = perspective.get();
    if (type == LBF_PDF417) {
        Pdf417LocationInfo& pdf = a.pdf417Info;
        if (pdf.hasStartPattern)
            for (VTPoint_<int>& q : pdf.startLine)
                q = mapped(q, p);
        if (pdf.hasStopPattern)
            for (VTPoint_<int>& q : pdf.stopLine)
                q = mapped(q, p);
        // The widths are measured again from the mapped start and stop lines, so those must be
        // mapped first. Widths of 0 or less stay as they are.
        if (recomputePdf) {
            if (pdf.minCodewordWidth > 0)
                pdf.minCodewordWidth = static_cast<float>(zonegeometry::Distance(pdf.startLine[0], pdf.startLine[1]));
            if (pdf.maxCodewordWidth > 0)
                pdf.maxCodewordWidth = static_cast<float>(zonegeometry::Distance(pdf.stopLine[0], pdf.stopLine[1]));
            // Either line may be the longer one after the warp: 34 for the start and 30 for the
            // stop become minimum 30 and maximum 34.
            if (pdf.minCodewordWidth > pdf.maxCodewordWidth)
                std::swap(pdf.minCodewordWidth, pdf.maxCodewordWidth);
        }
    } else if (type == LBF_MICRO_QR) {
        // The finder records must follow the zone into the straightened
        // image whichever locator made it: left in the source frame, one
        // points the sampler's finder search at the wrong corner.
        for (QRLocationPattern& pattern : a.qrFinderPatterns) {
            if (pattern.score < 0)
                continue;
            const VTPoint_<int> c =
                mapped(VTPoint_<int>(static_cast<int>(pattern.centerX), static_cast<int>(pattern.centerY)), p);
            pattern.centerX = static_cast<float>(c.x);
            pattern.centerY = static_cast<float>(c.y);
        }
    } else if (type == LBF_AZTEC) {
        const VTPoint_<int> c =
            mapped(VTPoint_<int>(static_cast<int>(a.aztecCentre[0]), static_cast<int>(a.aztecCentre[1])), p);
        a.aztecCentre[0] = static_cast<float>(c.x);
        a.aztecCentre[1] = static_cast<float>(c.y);
        for (VTPoint_<int>& q : a.aztecCorners)
            q = mapped(q, p);
    }
    return result;
}

// Fails when the crop reports failure or leaves no pixels. The transform is handed back
// separately, and the caller must map the vertices and compose the matrix itself, as ReCropStdImg
// does.
bool CodeAreaDecodeUnit::CropUpright(VTMatrix* src, KJQ_CodeArea& area, int factor, VTRef<VTMatrix>& dst,
                                     VTRef<VTMatrix>& transform, VTRef<VTMatrix>* mask)
{
    // Postal bars are cut out of a white border.
    const int border = area.formatContainer.locatedType == LBF_POSTALCODE ? 255 : 0;
    return BarcodeImageProcess::CropBarcodeRegion(src, area, factor, dst.get(), -1, border, transform.get(), mask, 1,
                                                  false) &&
           !dst->empty();
}

// The zone's own shape test decides first; the checks after it can turn a yes into a no but never
// the reverse. Types other than DataMatrix and QR rely on the shape test alone.
bool CodeAreaDecodeUnit::NeedsDeskew(const KJQ_CodeArea& a, int deformationMode)
{
    const int type = a.formatContainer.locatedType;
    bool need = a.NeedToDoPersPective();
    if (type != LBF_DATAMATRIX && type != LBF_QR_CODE)
        return need;
    const double e0 = zonegeometry::Distance(a.GetVertex(0), a.GetVertex(1));
    const double e1 = zonegeometry::Distance(a.GetVertex(1), a.GetVertex(2));
    const double e2 = zonegeometry::Distance(a.GetVertex(2), a.GetVertex(3));
    const double e3 = zonegeometry::Distance(a.GetVertex(3), a.GetVertex(0));
    // Compares sums of opposite sides and refuses shapes longer than 4:1. Sides of 100 and 20 give
    // 200 against 40, and 200 exceeds 160, so such a zone is not straightened.
    const double x = e0 + e2, y = e1 + e3;
    if (std::max(x, y) > 4 * std::min(x, y))
        need = false;
    // The unit's general straightening mode has its own rules: the side
    // kinds do not count, and a QR zone needs three sure finder patterns.
    const bool general = deformationMode == DRM_GENERAL;
    if (type == LBF_DATAMATRIX && !general) {
        const int zeros = static_cast<int>(std::count(a.sideValues, a.sideValues + 4, 0));
        const int ones = static_cast<int>(std::count(a.sideValues, a.sideValues + 4, 1));
        if (zeros != 2 || ones != 2)
            need = false;
    }
    if (type == LBF_QR_CODE && general) {
        const int sure = static_cast<int>(std::count_if(
            std::begin(a.qrFinderPatterns), std::end(a.qrFinderPatterns), [](const QRLocationPattern& q) {
                return q.moduleSize > 0 && q.score > 40 && q.percentage > 40;
            }));
        if (sure != 3)
            need = false;
    }
    return need;
}

bool CodeAreaDecodeUnit::ReCropStdImg(VTRef<KJQ_CodeArea>& area, VTRef<VTMatrix>& src, VTRef<VTMatrix>& dst,
                                      VTRef<VTMatrix>& operateMatrix)
{
    VTLog::m_instance.WriteFuncStartLog(1, "ReCropStdImg");
    bool ok = false;
    if (area && src && !src->empty()) {
        KJQ_CodeArea& a = *area;
        if (NeedsDeskew(a, -1)) {
            // A failed deskew leaves dst null and returns false; there is no fallback to the
            // upright crop.
            dst = CalPerspectiveDeskewedImg(area, src, operateMatrix);
            ok = static_cast<bool>(dst);
            if (ok)
                a.angle = 0;
        } else {
            VTRef<VTMatrix> t = VTTransform::GetIdentityMatrix();
            // Cropping into a separate matrix keeps dst as it was when the crop fails.
            VTRef<VTMatrix> out = MakeRef<VTMatrix>();
            ok = CropUpright(src.get(), a, 1, out, t, nullptr);
            if (ok) {
                dst = out;
                VTPoint_<int> v[4];
                VTTransform::CalOperatePts(a.GetVertices(), v, 4, t.get());
                a.SetVertices(v);
                composeLeft(operateMatrix, t.get());
                // The crop need not leave the first side at angle 0, so the angle is taken anew
                // from the mapped vertices, after they have moved.
                a.angle = VT_LineSegmentEnhanced(v[0], v[1]).CalcAngle() % 360;
            }
        }
    }
    VTLog::m_instance.WriteFuncEndLog(1, "ReCropStdImg", 0);
    return ok;
}

// Stops at the first grey pixel found. Images that are not 8-bit single channel give false, while
// a box lying wholly outside the image has no pixels to test and gives true.
bool CodeAreaDecodeUnit::IsOriginalCodeAreaBinImg(VTMatrix* image, KJQ_CodeArea* area)
{
    if (!image || image->empty() || !area || image->type() != CV_8UC1)
        return false;
    const VTRect_<int> box(area->GetVertices(), 4);
    const int width = image->cols(), height = image->rows();
    const int top = std::max(0, box.y), left = std::max(0, box.x);
    const int bottom = box.y + box.height < height - 1 ? box.y + box.height : height - 1;
    const int right = box.x + box.width < width ? box.x + box.width : width - 1;
    // A box 160 pixels high is sampled every 10 rows; below 32 the step is 1 and each row is read.
    const int step = std::max(1, box.height / 16);
    const cv::Mat& m = image->GetMat();
    for (int y = top; y < bottom; y += step) {
        const unsigned char* row = m.ptr<unsigned char>(y);
        for (int x = left; x < right; ++x)
            if (row[x] != 0 && row[x] != 255)
                return false;
    }
    return true;
}

bool CodeAreaDecodeUnit::CheckBinImgProbeInfoSimilarity(const oneDAllDecodeRowInfo& a, const oneDAllDecodeRowInfo& b,
                                                        VTRef<KJQ_CodeArea> area)
{
    return area && ProbesAlike(a, b, area->formatContainer.locatedType, area->moduleSize);
}

bool CodeAreaDecodeUnit::ProbesAlike(const oneDAllDecodeRowInfo& a, const oneDAllDecodeRowInfo& b, int type,
                                     float moduleSize)
{
    if (a.count == 0 || b.count == 0)
        return false;
    const int n = a.count;
    // The shortest of the counts and vectors bounds the index, so a record whose count exceeds its
    // stored rows isn't read past its end.
    const int rows = std::min({n, b.count, static_cast<int>(std::min(a.rows.size(), b.rows.size())),
                               static_cast<int>(std::min(a.decodeRows.size(), b.decodeRows.size()))});
    // Truncated, and compared strictly: a module size of 1.6 gives 3, so foreground lengths may
    // differ by at most 2. Below half a pixel the tolerance is 0 and no linear row can agree.
    const int tolerance = static_cast<int>(2 * moduleSize);
    int k = 0;
    double factor = 0;
    if (type & LBF_ONED) {
        for (int i = 0; i < rows; ++i)
            if (std::abs(a.rows[i] - b.rows[i]) < tolerance && a.decodeRows[i] == b.decodeRows[i])
                ++k;
        factor = 0.7;
    }
    // Postal rows compare the element count alone, without the foreground length, and need the
    // higher share in return.
    if (type & LBF_POSTALCODE) {
        for (int i = 0; i < rows; ++i)
            if (a.decodeRows[i] == b.decodeRows[i])
                ++k;
        factor = 0.9;
    }
    // The share is taken of the first record's count, so rows the second record lacks count as
    // disagreeing. With 16 rows a linear zone needs 12 matches (above 11.2) and a postal one 15
    // (above 14.4). Types that are neither keep factor 0 and never match.
    return factor > 0 && k > n * factor;
}

}  // namespace kjq
}  // namespace veltrosan
