/*
 * Straightens deformed Data Matrix and QR zones before decoding. Both CalcResistDeformImgInfo
 * forms fill a StraightenRun and pass it to straighten, which crops the zone, enlarges small
 * modules and runs a resister, a module splitter, or one after the other. The form with many
 * arguments works on a clone and reports through its arguments, whereas the short form replaces
 * the unit's image, zone and scale. Both extend the operate matrix by the crop first and the
 * perspective step second, so that it still leads from the starting image to the straightened one.
 */
#include <climits>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "decode/BarcodeImageProcess.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "sections/ConnectBlockLocators.h"
#include "deformation/ModuleSplitter.h"
#include "deformation/ResistDeformation.h"
#include "falvex/VTTransform.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

namespace {

// One straightening run, shared by the section's form and the unit's form.
struct StraightenRun {
    // In.
    VTMatrix* src = nullptr;
    int factor = 1;  // zone to src pixels
    // In source pixels; both callers set it to five modules.
    int margin = 0;
    int mode = DRM_SKIP;
    VTContourImg* contour = nullptr;
    CImageParameters* params = nullptr;
    DecodeUnitSettings settings;
    // The zone the splitter writes; null: the cropped zone itself.
    KJQ_CodeArea* splitTarget = nullptr;
    // Out.
    bool cropFailed = false;
    VTRef<VTMatrix> straightened;
    VTRef<VTMatrix> crop;
    VTRef<VTMatrix> cropTransform;
    // Zone corners in the crop before enlargement. Corners reported by the straightening replace
    // them.
    VTPoint_<int> cropVertices[4];
    // In pixels of the enlarged crop, and meaningful when hasCorners is set.
    VTPoint_<int> corners[4];
    bool hasCorners = false;
    // Comes from a resister; a splitter leaves it null.
    VTRef<GridPointPositionInfo> grid;
    // Comes from a splitter; a resister leaves it null.
    VTRef<zxing::Result> result;
    int upscale = 1;
};

// Decides whether a zone qualifies at all. Besides the skipped modes and other formats,
// DRM_BROAD_WARP is refused when the four side flags are set.
bool applies(const KJQ_CodeArea& area, int mode)
{
    const int type = area.formatContainer.locatedType;
    if (mode == DRM_SKIP || mode == DRM_GENERAL || (type != LBF_DATAMATRIX && type != LBF_QR_CODE))
        return false;
    const bool allSides = area.sideFlags[0] && area.sideFlags[1] && area.sideFlags[2] && area.sideFlags[3];
    return !(mode == DRM_BROAD_WARP && allSides);
}

// INT_MIN in the first x means that no corners were determined. hasCorners then stays false and
// the crop's own vertices remain in use.
void takeCorners(StraightenRun& run, const VTPoint_<int>* corners)
{
    if (corners[0].x == INT_MIN)
        return;
    for (int k = 0; k < 4; ++k)
        run.corners[k] = corners[k];
    run.hasCorners = true;
}

// Crops area (moved into the crop) and straightens or splits it.
bool straighten(KJQ_CodeArea& area, StraightenRun& run)
{
    run.crop = MakeRef<VTMatrix>();
    run.cropTransform = VTTransform::GetIdentityMatrix();
    if (!BarcodeImageProcess::CropBarcodeRegion(run.src, area, run.factor, run.crop.get(), run.margin, 0,
                                                run.cropTransform.get(), nullptr, 1, false) ||
        run.crop->empty()) {
        run.cropFailed = true;
        return false;
    }
    VTPoint_<int> v[4];
    VTTransform::CalOperatePts(area.GetVertices(), v, 4, run.cropTransform.get());
    // From here on area is in crop pixels, even if the straightening fails later. Callers
    // therefore pass a zone they can afford to have moved.
    area.SetVertices(v);
    area.GetVertices(run.cropVertices, 4);

    float m = area.moduleSize * static_cast<float>(run.factor);
    int g = 1;
    if (m > 0 && m < 10) {
        // Brings modules to at least 10 pixels: m = 3 gives ceil(3.33) = 4 and thus modules of 12
        // pixels. Sizes from 10 on are left as they are.
        g = static_cast<int>(std::ceil(10.0f / m));
        // A factor of 3 or more never grows a side past 12000 pixels.
        if (g >= 3 && (g * run.crop->cols() > 12000 || g * run.crop->rows() > 12000))
            g = 1;
        // A crop 3200 pixels wide would reach 12800 at factor 4; in such a case g has dropped to 1
        // by now, not to a smaller enlargement.
        if (g > 1) {
            cv::Mat bigger;
            cv::resize(run.crop->GetMat(), bigger, cv::Size(), g, g, cv::INTER_LINEAR);
            run.crop = MakeRef<VTMatrix>(bigger);
            m *= static_cast<float>(g);
        }
    }
    run.upscale = g;
    const bool dataMatrix = area.formatContainer.locatedType == LBF_DATAMATRIX;
    bool done = false;
    int status = 0;
    if (run.mode == DRM_AUTO || run.mode == DRM_BROAD_WARP || run.mode == DRM_DEWRINKLE) {
        // Generic over the resister type, because the two classes take different Straighten
        // arguments. The status is read before the early return, since the choice of the splitter
        // depends on it after a failure.
        const auto resist = [&](auto& resister, auto straightenCall) {
            VTRef<VTMatrix> out;
            done = straightenCall(resister, out);
            status = resister.GetStatus();
            if (!done)
                return;
            takeCorners(run, resister.GetOutputCorners());
            run.grid = resister.GetGridPositionInfo();
            run.straightened = out;
        };
        if (dataMatrix) {
            ResistDeformationDataMatrix resister(run.crop, m, &area, g, run.mode, run.contour, run.params);
            resist(resister, [&](ResistDeformationDataMatrix& r, VTRef<VTMatrix>& out) {
                return r.Straighten(&area, out, g, 10);
            });
        } else {
            ResistDeformationQRCode resister(run.crop, m, &area, g, run.mode, run.contour, run.params);
            resist(resister, [&](ResistDeformationQRCode& r, VTRef<VTMatrix>& out) { return r.Straighten(&area, out, g); });
        }
    }
    // Status 4 hands a failed zone on to the splitter, and other failures end the run. In
    // DRM_LOCAL_REFERENCE no resister has run, so the splitter makes the first attempt.
    if (!done && (status == 4 || run.mode == DRM_LOCAL_REFERENCE)) {
        // Module splitting reads the enlarged crop with the zone enlarged
        // alike.
        VTRef<KJQ_CodeArea> enlarged = area.Clone();
        VTPoint_<int> big[4];
        for (int k = 0; k < 4; ++k)
            big[k] = VTPoint_<int>(v[k].x * g, v[k].y * g);
        enlarged->SetVertices(big);
        enlarged->moduleSize = area.moduleSize * static_cast<float>(g);
        if (!dataMatrix)
            for (QRLocationPattern& pattern : enlarged->qrFinderPatterns) {
                if (pattern.moduleSize < 0)
                    continue;
                pattern.moduleSize *= static_cast<float>(g);
                pattern.centerX *= static_cast<float>(g);
                pattern.centerY *= static_cast<float>(g);
            }
        // Both callers end up with the zone being straightened: one sets splitTarget to the same
        // workArea it passes as area, the other leaves it null.
        KJQ_CodeArea* target = run.splitTarget ? run.splitTarget : &area;
        const auto split = [&](VTModuleSplitter& splitter) {
            VTRef<VTMatrix> out;
            done = splitter.Split(target, out, g);
            if (!done)
                return;
            run.result = splitter.GetResult();
            takeCorners(run, splitter.GetOutputCorners());
            run.straightened = out;
        };
        if (dataMatrix) {
            VTModuleSplitter splitter(run.crop, m, enlarged, run.cropTransform.get(), run.settings,
                                      run.contour, run.params);
            split(splitter);
        } else {
            QRModuleSplitter splitter(run.crop, m, enlarged, run.cropTransform.get(), run.settings,
                                      run.contour, run.params);
            split(splitter);
        }
    }
    if (!done)
        return false;
    // The corners the straightening reports are in the enlarged crop.
    if (run.hasCorners)
        for (int k = 0; k < 4; ++k)
            run.cropVertices[k] = VTPoint_<int>(run.corners[k].x / g, run.corners[k].y / g);
    // cropVertices now fit cropTransform instead of the enlarged crop: at g = 4 a reported corner
    // (400, 84) has become (100, 21).
    return true;
}

// Appends a step that acts after those already in m. Null arguments are ignored, and so is a step
// that does not have three rows.
void composeLeft(VTMatrix* m, VTMatrix* step)
{
    if (m && step && step->rows() == 3)
        VTTransform::AddPrespectiveMatToOperateMat(m, step);
}

}  // namespace

// Works on a clone, so dst, area, matrix and result keep their values when the zone does not
// qualify or cannot be straightened. The factor stays 1, which means that area must already be in
// pixels of src.
void CodeAreaDecodeUnit::CalcResistDeformImgInfo(VTRef<VTMatrix> src, VTRef<VTMatrix>& dst, VTRef<KJQ_CodeArea>& area,
                                                 VTMatrix* matrix, KJQ_BarcodeReaderTaskSetting* settings,
                                                 const DeformationResistingModeStruct& mode,
                                                 VTRef<zxing::Result>& result, VTContourImg* contourImg)
{
    VTLog::m_instance.WriteFuncStartLog(1, "CalcResistDeformImgInfo");
    if (area && src && !src->empty() && applies(*area, mode.mode)) {
        VTRef<KJQ_CodeArea> a = area->Clone();
        StraightenRun run;
        run.src = src.get();
        run.margin = static_cast<int>(5 * a->moduleSize);
        run.mode = mode.mode;
        run.contour = contourImg;
        if (settings)
            run.settings.formatSpecification = settings->GetBarcodeFormatSpecification(
                a->formatContainer.locatedType == LBF_DATAMATRIX ? BF_DATAMATRIX : BF_QR_CODE);
        if (straighten(*a, run) && run.straightened) {
            composeLeft(matrix, run.cropTransform.get());
            // Leads from the crop corners to the zone's vertices after the straightening, the part
            // of the move that cropTransform does not contain.
            VTRef<VTMatrix> p = VTTransform::GetPerspectiveTransform(run.cropVertices, a->GetVertices(), 4);
            composeLeft(matrix, p.get());
            a->isDeformationResisted = true;
            if (run.result)
                result = run.result;
            dst = run.straightened;
            area = a;
        }
    }
    VTLog::m_instance.WriteFuncEndLog(1, "CalcResistDeformImgInfo", 0);
}

// workArea is moved during the run, whereas codeArea, grayImage and operateMatrix change on
// success alone. After a failure ReCropStdImg can therefore start again from codeArea.
void CodeAreaDecodeUnit::CalcResistDeformImgInfo(const DeformationResistingModeStruct& mode)
{
    VTLog::m_instance.WriteFuncStartLog(1, "CalcResistDeformImgInfo");
    if (codeArea && grayImage && !grayImage->empty() && applies(*codeArea, mode.mode)) {
        codeArea->CopyTo(&workArea);
        StraightenRun run;
        run.src = grayImage.get();
        run.factor = scale;
        run.margin = static_cast<int>(static_cast<float>(scale) * codeArea->moduleSize * 5);
        run.mode = mode.mode;
        run.contour = contourImage;
        run.params = imageParameters;
        run.splitTarget = &workArea;
        const bool done = straighten(workArea, run);
        if (run.cropFailed)
            preparationFailed = true;
        if (run.result) {
            // The splitter can deliver a result of its own, which is kept along with its
            // confidence score.
            preparedResults.push_back(run.result);
            splitConfidence = run.result->getConfScore();
        }
        if (done && run.straightened) {
            if (scale != 1) {
                // cropTransform starts from zone coordinates, so image pixels have to be divided
                // by scale first: at scale 2 the pixel (60, 80) becomes (30, 40). Adding this step
                // after the crop would give a different matrix.
                VTTransform::AddScaleTimeToOperateMat(operateMatrix.get(), 1.0 / scale, 1.0 / scale);
                scale = 1;
            }
            composeLeft(operateMatrix.get(), run.cropTransform.get());
            gridPositionInfo = run.grid;
            // A grid from the resister takes the place of the perspective step; without one, the
            // four corners have to describe the move.
            if (!gridPositionInfo) {
                VTRef<VTMatrix> p = VTTransform::GetPerspectiveTransform(run.cropVertices, workArea.GetVertices(), 4);
                composeLeft(operateMatrix.get(), p.get());
            }
            grayImage = run.straightened;
            stdImage = run.straightened;
            workArea.isDeformationResisted = true;
            // codeArea, grayImage and a scale of 1 now share one coordinate system. ReCropStdImg
            // relies on this when deformationResisted is set and takes the image uncut.
            codeArea = workArea.Clone();
            deformationResisted = true;
            resistScale = run.upscale;
            resistModuleSize = workArea.moduleSize;
        }
    }
    VTLog::m_instance.WriteFuncEndLog(1, "CalcResistDeformImgInfo", 0);
}

}  // namespace kjq
}  // namespace veltrosan
