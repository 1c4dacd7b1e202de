/*
 * Prepares gray images for later steps: colour to gray, optional inversion, contrast or smoothing
 * enhancement, and scaling up. Each ByMode function reads its settings from a mode struct passed
 * as an untyped pointer, so the caller must pass the matching type. When no change is needed, the
 * output reference usually just shares the input matrix instead of copying it. Enhancement and
 * scaling can be handed to an external module named in the struct.
 */
#include "falvex/VT_ImageProcess.h"

#include <algorithm>

#include "falvex/VTBlur.h"
#include "falvex/VTColor.h"
#include "falvex/VTHistogram.h"
#include "falvex/VTLX_ColourConversionModeStruct.h"
#include "falvex/VTMatrixDIB.h"
#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"
#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTStatisticalIndicator.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_ImgProcessModuleLoader.h"
#include "imaging/modes/ModesLogClock.h"

namespace veltrosan {

namespace {

// OpenCV's BGR-to-HSV conversion code.
constexpr int kBgrToHsv = 40;

// Centred filter windows need an odd side: 8 becomes 9, and 1 is raised to 3.
int OddAtLeast3(int size)
{
    size = std::max(size, 3);
    return size % 2 == 0 ? size + 1 : size;
}

// Adopts a matrix handed over without references; false for none.
bool Adopt(VTMatrix* produced, VTRef<VTMatrix>& out)
{
    // On null, out keeps its earlier value, so callers can hold on to a previous result.
    if (!produced)
        return false;
    out = VTRef<VTMatrix>(produced);
    return true;
}

}  // namespace

// Two positive sizes are kept, and a single positive one is copied to the other axis. With none,
// the shorter image side decides: 480 gives 11. A null image counts as side 0 and gives 7.
void UpdateDefaultSizeXY(int& x, int& y, const VTRef<VTMatrix>& image)
{
    if (x > 0 && y > 0)
        return;
    if (x > 0) {
        y = x;
        return;
    }
    if (y > 0) {
        x = y;
        return;
    }
    const int m = image ? std::min(image->rows(), image->cols()) : 0;
    const int size = m < 150 ? 7 : m < 350 ? 9 : m < 550 ? 11 : 13;
    x = size;
    y = size;
}

bool VT_ImageProcess::ConversionToGrayImageByMode(void* modePtr, VTRef<VTMatrix>& image, VTRef<VTMatrix>& gray)
{
    if (!image || !modePtr)
        return false;
    // Tested before the mode, so a single-channel image succeeds with any mode and shares its
    // matrix with gray.
    if (image->channels() == 1) {
        gray = image;
        return true;
    }
    const auto& mode = *static_cast<const VTLX_ColourConversionModeStruct*>(modePtr);
    if (mode.mode == CICM_GENERAL) {
        VTRef<VTMatrix> out = MakeRef<VTMatrix>();
        VTColor::Gray(image.get(), out.get(), static_cast<float>(mode.blueChannelWeight),
                      static_cast<float>(mode.greenChannelWeight), static_cast<float>(mode.redChannelWeight));
        gray = out;
        return true;
    }
    if (mode.mode == CICM_HSV) {
        int channel;
        // The numbers are the plane order of OpenCV's HSV layout. An unknown channel returns
        // before any conversion, leaving gray untouched.
        switch (mode.referChannel) {
        case VTLX_H_CHANNEL:
            channel = 0;
            break;
        case VTLX_S_CHANNEL:
            channel = 1;
            break;
        case VTLX_V_CHANNEL:
            channel = 2;
            break;
        default:
            return false;
        }
        VTMatrix hsv;
        VTColor::ConvertColor(image.get(), &hsv, kBgrToHsv);
        VTRef<VTMatrix> out = MakeRef<VTMatrix>();
        VTColor::GrayByOneChannel(&hsv, out.get(), channel);
        gray = out;
        return true;
    }
    return false;
}

bool VT_ImageProcess::GrayscaleTransformedImageByMode(void* modePtr, VTRef<VTMatrix>& gray, VTRef<VTMatrix>& output)
{
    if (!gray || !modePtr)
        return false;
    const auto& mode = *static_cast<const VTLX_GrayscaleTransformationModeStruct*>(modePtr);
    if (mode.mode == GTM_INVERTED) {
        VTRef<VTMatrix> out = MakeRef<VTMatrix>();
        VTColor::InvertColor(gray.get(), out.get());
        output = out;
    } else {
        // Any mode other than inversion passes the input on, so output and gray then share one
        // matrix.
        output = gray;
    }
    return true;
}

bool VT_ImageProcess::PreprocessGrayImgByMode(void* modePtr, VTRef<VTMatrix>& gray, VTRef<VTMatrix>& enhanced)
{
    modes::FuncLogScope log("PreprocessGrayImgByMode");
    if (!modePtr)
        return false;
    auto& mode = *static_cast<VTLX_GrayscaleEnhancementModeStruct*>(modePtr);
    // Comes before the null test below, so the module must cope with a null gray itself.
    if (!mode.GetLibFileName().empty())
        return VTImgProModuleLoader::GetInstance().PreprocessGrayImg(mode, gray, enhanced);
    if (!gray) {
        enhanced = gray;
        return true;
    }
    switch (mode.mode) {
    case GEM_GRAY_EQUALIZE:
        if (IsImgNeedGrayEqualized(gray.get(), mode.GetSensitivity())) {
            // Equalising into the matrix that gray itself names would overwrite the source, so a
            // shared or null output gets a new one. Otherwise the matrix the caller already holds
            // is written.
            if (!enhanced || enhanced == gray)
                enhanced = MakeRef<VTMatrix>();
            VTHistogram::EqualizeHist(gray.get(), enhanced.get(), 0, 255);
        } else {
            enhanced = gray;
        }
        return true;
    case GEM_GRAY_SMOOTH: {
        int sx = mode.GetSmoothBlockSizeX();
        int sy = mode.GetSmoothBlockSizeY();
        UpdateDefaultSizeXY(sx, sy, gray);
        // The resolved sizes go back into the caller's struct before they are made odd: a size of
        // 8 is stored as 8, while the blur runs with 9.
        mode.smoothBlockSizeX = sx;
        mode.smoothBlockSizeY = sy;
        VTRef<VTMatrix> out;
        if (Adopt(VTBlur::blur(gray.get(), VT_BLUR_GAUSSIAN, OddAtLeast3(sx), OddAtLeast3(sy), 0, 0), out))
            enhanced = out;
        return true;
    }
    case GEM_SHARPEN_SMOOTH: {
        int hx = mode.GetSharpenBlockSizeX();
        int hy = mode.GetSharpenBlockSizeY();
        // Sharpening and smoothing have separate sizes, and each pair gets its defaults on its
        // own.
        UpdateDefaultSizeXY(hx, hy, gray);
        mode.sharpenBlockSizeX = hx;
        mode.sharpenBlockSizeY = hy;
        int sx = mode.GetSmoothBlockSizeX();
        int sy = mode.GetSmoothBlockSizeY();
        UpdateDefaultSizeXY(sx, sy, gray);
        mode.smoothBlockSizeX = sx;
        mode.smoothBlockSizeY = sy;
        VTRef<VTMatrix> sharpened;
        if (!Adopt(VTBlur::Sharpen(gray.get(), OddAtLeast3(hx), OddAtLeast3(hy)), sharpened))
            return true;
        if (VTLog::m_instance.AllowLogging(9, kLogModeText)) {
            VTLog::m_instance.WriteTextLog(9, "%s", "SharpenedImg.png");
            WriteImgLog(VTMatrixWrite, sharpened.get(), 9, "%s", "SharpenedImg.png");
        }
        // Stored before the blur so that the sharpened image remains the result if the blur
        // delivers nothing.
        enhanced = sharpened;
        VTRef<VTMatrix> out;
        if (Adopt(VTBlur::blur(sharpened.get(), VT_BLUR_GAUSSIAN, OddAtLeast3(sx), OddAtLeast3(sy), 0, 0), out))
            enhanced = out;
        return true;
    }
    // An unrecognised mode passes the gray image through and still counts as success.
    default:
        enhanced = gray;
        return true;
    }
}

bool VT_ImageProcess::IsImgNeedGrayEqualized(VTMatrix* gray, int sensitivity)
{
    // The two end values decide without looking at the image, so 9 returns true even for a null
    // one.
    if (sensitivity == 0)
        return false;
    if (sensitivity == 9)
        return true;
    if (!gray || gray->empty() || gray->type() != CV_8UC1)
        return false;
    int histogram[256] = {};
    const int step = GrayEqualizedRowStep(gray->rows());
    for (int y = 0; y < gray->rows(); y += step) {
        const unsigned char* row = gray->GetMat().ptr<unsigned char>(y);
        for (int x = 0; x < gray->cols(); ++x)
            ++histogram[row[x]];
    }
    VTStatisticalIndicator indicator(histogram, 256, 5, false, false);
    const int distance = indicator.CalcDistanceOfTwoHighPeak();
    // Up to 5 the limit rises by 10 per level, then much faster: 5 gives 50, 6 gives 101, 7 gives
    // 152 and 8 gives 204. The clamp below turns the result of a negative sensitivity into 0.
    int limit = sensitivity <= 5 ? 10 * sensitivity : static_cast<int>(51.25 * sensitivity - 206);
    limit = std::max(0, std::min(limit, 256));
    // Peaks close together mean low contrast. A distance of 80 is equalised at sensitivity 6
    // (limit 101) but not at 5 (limit 50).
    return limit >= distance;
}

int VT_ImageProcess::GrayEqualizedRowStep(int rows)
{
    // Keeps the sample near 100 rows: 1080 rows give a step of 10. The minimum of 1 matters below
    // 100 rows, where a step of 0 would make the sampling loop endless.
    return std::max(rows / 100, 1);
}

void VT_ImageProcess::ScaleUpImg(void* modePtr, VTRef<VTMatrix>& image, VTRef<VTMatrix>& scaled, double scaleX,
                                 double scaleY, int interpolation)
{
    if (!image || !modePtr)
        return;
    const auto& mode = *static_cast<const VTLX_ScaleUpModeStruct*>(modePtr);
    if (!mode.GetLibFileName().empty()) {
        VTImgProModuleLoader::GetInstance().ScaleUpImg(mode, image, scaled, scaleX, scaleY, interpolation);
        return;
    }
    // Unlike the functions above, this one creates no output matrix: with a null scaled, the
    // built-in path does nothing.
    if (scaled)
        VTTransform::Scale(image.get(), scaled.get(), scaleX, scaleY, interpolation);
}

}  // namespace veltrosan
