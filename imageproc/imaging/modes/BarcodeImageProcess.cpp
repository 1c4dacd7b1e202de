/*
 * Turns a gray image into a binary one, either with a threshold worked out per local window or
 * with one threshold for the whole image, and then optionally applies a morphology step.
 * BinarizeImgByMode picks the path from the mode struct, or passes the whole job to an external
 * module when the struct names a library. The local path goes through BinImgWithFillInnerSpace to
 * BinarizeImage or BinarizeImageToRows, which share LocalBinarization and differ in where the
 * window sums go. The global path takes its threshold from the struct or derives it from the gray
 * levels.
 */
#include "falvex/VT_ImageProcess.h"

#include <algorithm>

#include <opencv2/core.hpp>

#include "falvex/VTBlur.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTStatisticalIndicator.h"
#include "falvex/VTThreshold.h"
#include "falvex/VT_ImgProcessModuleLoader.h"
#include "imaging/VTWindowSumRows.h"
#include "imaging/modes/ModesLogClock.h"

namespace veltrosan {

namespace {

// Zero counts as erosion, while a value outside the known set becomes an opening, so no input is
// rejected here.
VTEnumMorphOperation MorphOperationOf(int operation)
{
    switch (operation) {
    case VTLX_MO_DILATE:
        return VT_MORPH_DILATE;
    case VTLX_MO_OPEN:
        return VT_MORPH_OPEN;
    case VTLX_MO_CLOSE:
        return VT_MORPH_CLOSE;
    case VTLX_MO_ERODE:
    case 0:
        return VT_MORPH_ERODE;
    default:
        return VT_MORPH_OPEN;
    }
}

VTEnumMorphShape MorphShapeOf(int shape)
{
    if (shape == VTLX_MS_CROSS)
        return VT_MORPH_CROSS;
    if (shape == VTLX_MS_ELLIPSE)
        return VT_MORPH_ELLIPSE;
    return VT_MORPH_RECT;
}

// Automatic window side by image area; given sides are made odd, at least 3.
int WindowSide(int given, long long area)
{
    // Zero or a negative side asks for the automatic size. A given 20 becomes 21, and a given 1 is
    // raised to 3.
    if (given > 0) {
        if (given % 2 == 0)
            ++given;
        return std::max(given, 3);
    }
    // An image of 1000 x 1000 gets 21, one of 1920 x 1080 (2,073,600 pixels) gets 51 and one of
    // 3000 x 2000 gets 101.
    if (area < 1500000)
        return 21;
    if (area < 3750000)
        return 51;
    return 101;
}

// A negative size on either axis switches morphology off. Zero keeps it on and leaves the size to
// MorphBinImgByMode.
bool HasMorphology(const VTLX_BinarizationModeStruct& mode)
{
    return mode.morphOperationKernelSizeX >= 0 && mode.morphOperationKernelSizeY >= 0;
}

// The local-window binarisation, its sums kept whole, handed to rows, or dropped.
void LocalBinarization(VTMatrix* gray, VTMatrix* binary, int blockSizeX, int blockSizeY, int compensation,
                       int timeBudget, VTMatrix* blockSums, VTWindowSumRows* rows, int* usedBlockSizes)
{
    modes::FuncLogScope log("BinarizeImage");
    if (!gray || !binary)
        return;
    // An input that is already binary is copied with its polarity unchanged, and usedBlockSizes is
    // not written.
    if (gray->IsBinaryImage()) {
        gray->CopyTo(binary);
        return;
    }
    // Images this small leave both the binary image and usedBlockSizes as the caller set them, so
    // callers need to initialise them.
    if (gray->rows() <= 2 || gray->cols() <= 2)
        return;
    // Widened before the multiplication so that the pixel count of a huge image cannot overflow
    // int.
    const long long area = static_cast<long long>(gray->rows()) * gray->cols();
    const int width = WindowSide(blockSizeX, area);
    const int height = WindowSide(blockSizeY, area);
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "BinaryImage blockSize w %d, h %d ,delta d %d ", width, height,
                                       compensation);
    // A rows receiver takes precedence: blockSums is not used on that branch.
    if (rows)
        AdaptiveThresholdToRows(gray, binary, 255, 0, VT_THRESH_BINARY_INV, width, height, compensation, timeBudget,
                                *rows, usedBlockSizes);
    else
        VTThreshold::AdaptiveThshold(gray, binary, 255, 0, VT_THRESH_BINARY_INV, width, height, compensation,
                                     timeBudget, blockSums, usedBlockSizes);
}

}  // namespace

bool VT_ImageProcess::BinarizeImgByMode(void* modePtr, VTRef<VTMatrix>& gray, VTRef<VTMatrix>& binary,
                                        int maxThreads, int timeBudget, int* blockSizeUsed,
                                        VTRef<VTMatrix>* binaryBeforeMorph)
{
    modes::FuncLogScope log("BinarizeImgByMode");
    if (!gray || !modePtr) {
        log.Dismiss();
        return false;
    }
    // Deliberately not const: the automatic mode below writes its settings into the caller's
    // struct.
    auto& mode = *static_cast<VTLX_BinarizationModeStruct*>(modePtr);
    // On this path neither blockSizeUsed nor binaryBeforeMorph is written.
    if (!mode.GetLibFileName().empty())
        return VTImgProModuleLoader::GetInstance().BinarizeImg(mode, gray, binary);

    if (mode.mode == BM_AUTO || mode.mode == BM_LOCAL_BLOCK) {
        if (!binary)
            binary = MakeRef<VTMatrix>();
        // The automatic mode replaces whatever the caller had set, and the values stay in the
        // struct after the call. Zero block sizes stand for automatic windows, and the -1 kernel
        // sizes make HasMorphology false, so no morphology follows.
        if (mode.mode == BM_AUTO) {
            mode.blockSizeX = 0;
            mode.blockSizeY = 0;
            mode.enableFillBinaryVacancy = 1;
            mode.grayscaleEnhancementModesIndex = -1;
            mode.thresholdCompensation = 10;
            mode.binarizationThreshold = -1;
            mode.morphOperationKernelSizeX = -1;
            mode.morphOperationKernelSizeY = -1;
        }
        const int used = BinImgWithFillInnerSpace(gray.get(), binary.get(), mode.GetBlockSizeX(),
                                                  mode.GetBlockSizeY(), mode.thresholdCompensation, maxThreads,
                                                  mode.GetEnableFillBinaryVacancy(), timeBudget, -1, -1);
        // Taken before the morphology because that step assigns its own result to binary. Without
        // morphology both references name the same matrix.
        if (binaryBeforeMorph)
            *binaryBeforeMorph = binary;
        // Thresholding skips images with two rows or columns or fewer, so a freshly made binary
        // may still be empty here.
        if (HasMorphology(mode) && binary->rows() > 0 && binary->cols() > 0)
            binary = MorphBinImgByMode(&mode, binary.get());
        if (blockSizeUsed)
            *blockSizeUsed = used;
        return true;
    }
    if (mode.mode == BM_THRESHOLD) {
        int threshold = mode.binarizationThreshold;
        // Only -1 asks for the histogram estimate. Another negative value skips it and goes
        // straight to the two-level split below.
        if (threshold == -1)
            threshold = CalcGrayImageBinarizationThresholdVaule(gray.get(), -1, -1, -1, -1);
        // Without critical gray levels the histogram midpoint is -1, whose
        // low byte would mark every pixel: fall back to the two-level split.
        if (threshold < 0)
            threshold = VTThreshold::GetBlackWhiteThreshold(gray.get(), VTRect_<int>(0, 0, gray->cols(), gray->rows()));
        if (threshold < 0)
            return false;
        VTRef<VTMatrix> result = BinarizeImageByThresholdValue(gray.get(), static_cast<unsigned char>(threshold & 0xFF), -1);
        if (!result)
            return false;
        // The caller's reference is replaced only after thresholding succeeded, so the failure
        // returns above leave it untouched. blockSizeUsed is not written in this mode, as no
        // window is involved.
        binary = result;
        if (binaryBeforeMorph)
            *binaryBeforeMorph = binary;
        if (HasMorphology(mode))
            binary = MorphBinImgByMode(&mode, binary.get());
        return true;
    }
    return false;
}

// The two unnamed parameters are accepted but have no effect on the result.
void VT_ImageProcess::BinarizeImage(VTMatrix* gray, VTMatrix* binary, int blockSizeX, int blockSizeY,
                                    int compensation, int timeBudget, int, int, VTMatrix* blockSums,
                                    int* usedBlockSizes)
{
    LocalBinarization(gray, binary, blockSizeX, blockSizeY, compensation, timeBudget, blockSums, nullptr,
                      usedBlockSizes);
}

// Same thresholding as BinarizeImage, but the window sums go to the receiver while the image is
// processed instead of being kept as a matrix.
void BinarizeImageToRows(VTMatrix* gray, VTMatrix* binary, int blockSizeX, int blockSizeY, int compensation,
                         int timeBudget, VTWindowSumRows& rows, int* usedBlockSizes)
{
    LocalBinarization(gray, binary, blockSizeX, blockSizeY, compensation, timeBudget, nullptr, &rows,
                      usedBlockSizes);
}

// The meaning of threshold depends on upper. With upper -1 it is an inclusive maximum: at 100, a
// pixel of 100 becomes 255 and 101 becomes 0. Otherwise it is an inclusive minimum and upper an
// exclusive maximum: 100 and 200 mark the pixels from 100 to 199. An input that is not 8-bit
// single-channel gives a null reference.
VTRef<VTMatrix> VT_ImageProcess::BinarizeImageByThresholdValue(const VTMatrix* gray, unsigned char threshold,
                                                               int upper)
{
    if (!gray || gray->type() != CV_8UC1)
        return VTRef<VTMatrix>();
    cv::Mat out(gray->rows(), gray->cols(), CV_8UC1);
    const unsigned char high = static_cast<unsigned char>(upper & 0xFF);
    // Every pixel written by a select, one loop per form: the rows vectorise
    // once the size and levels sit in locals the byte stores cannot reach.
    const int rows = out.rows, cols = out.cols;
    const unsigned char low = threshold;
    for (int y = 0; y < rows; ++y) {
        const unsigned char* in = gray->GetMat().ptr<unsigned char>(y);
        unsigned char* o = out.ptr<unsigned char>(y);
        if (upper == -1) {
            for (int x = 0; x < cols; ++x)
                o[x] = in[x] <= low ? 255 : 0;
        } else {
            for (int x = 0; x < cols; ++x)
                o[x] = in[x] >= low && in[x] < high ? 255 : 0;
        }
    }
    VTRef<VTMatrix> result = MakeRef<VTMatrix>();
    result->SetBinaryImage(true);
    result->SetMat(out);
    return result;
}

int VT_ImageProcess::CalcGrayImageBinarizationThresholdVaule(const VTMatrix* gray, int top, int bottom, int left,
                                                             int right)
{
    if (!gray || gray->empty() || gray->type() != CV_8UC1)
        return -1;
    const int rows = gray->rows();
    const int cols = gray->cols();
    // Without given bounds, a margin of 1/32 of each side, at least one pixel, is left out. For
    // 640 x 480 that keeps rows 15 to 465 and columns 20 to 620.
    const int rm = std::max(rows >> 5, 1);
    const int cm = std::max(cols >> 5, 1);
    if (top == -1)
        top = rm;
    if (bottom == -1)
        bottom = rows - rm;
    if (left == -1)
        left = cm;
    if (right == -1)
        right = cols - cm;
    top = std::max(top, 0);
    left = std::max(left, 0);
    // The column loop includes right, so it stops at cols - 1; bottom is exclusive and may equal
    // rows.
    right = std::min(right, cols - 1);
    bottom = std::min(bottom, rows);
    // Samples about 15 rows rather than all. With top 15 and bottom 465 the step is 28, and the
    // rows read are 43, 71 and so on up to 435.
    const int step = std::max((bottom - top) >> 4, 1);
    int histogram[256] = {};
    for (int y = top + step; y < bottom - step; y += step) {
        const unsigned char* row = gray->GetMat().ptr<unsigned char>(y);
        for (int x = left; x <= right; ++x)
            ++histogram[row[x]];
    }
    VTStatisticalIndicator indicator(histogram, 256, 5, false, false);
    int first = -1;
    int second = -1;
    indicator.identifyCriticalGreyScale(first, second, true, true, nullptr, nullptr, nullptr, nullptr);
    // Levels 60 and 180 give 120. If neither level is found, both are still -1 and the shift
    // yields -1, which the caller tests for.
    return (first + second) >> 1;
}

VTRef<VTMatrix> VT_ImageProcess::MorphBinImgByMode(void* modePtr, VTMatrix* binary)
{
    if (!modePtr || !binary)
        return VTRef<VTMatrix>();
    const auto& mode = *static_cast<const VTLX_BinarizationModeStruct*>(modePtr);
    int kx = mode.morphOperationKernelSizeX;
    int ky = mode.morphOperationKernelSizeY;
    // One positive size serves for both axes; with none, the size follows the shorter image side,
    // for example 7 for 480.
    if (kx > 0 && ky <= 0)
        ky = kx;
    if (kx <= 0 && ky > 0)
        kx = ky;
    if (kx <= 0 && ky <= 0) {
        const int m = std::min(binary->rows(), binary->cols());
        kx = m < 100 ? 3 : m < 350 ? 5 : m < 550 ? 7 : 9;
        ky = kx;
    }
    // Each side is capped at an eighth of the image, but the minimum of 3 wins over the cap: 15 on
    // 64 columns becomes 8, and on 16 columns it becomes 3.
    kx = std::max(3, std::min(kx, binary->cols() >> 3));
    ky = std::max(3, std::min(ky, binary->rows() >> 3));
    return VTBlur::Morphology(binary, MorphOperationOf(mode.morphOperation), MorphShapeOf(mode.morphShape), kx, ky);
}

}  // namespace veltrosan
