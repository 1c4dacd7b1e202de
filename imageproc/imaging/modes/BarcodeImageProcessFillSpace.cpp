/*
 * Binarises a gray image with local windows and then, if asked and if time allows, fills hollow
 * strokes in the result. The mask object ties the two steps together: it receives the window sums
 * row by row during thresholding, and the filler reads it afterwards.
 */
#include "falvex/VT_ImageProcess.h"

#include <chrono>

#include "falvex/VTColor.h"
#include "imaging/VTWindowSumRows.h"
#include "imaging/modes/HollowStrokeFiller.h"
#include "imaging/modes/ModesLogClock.h"
#include "imaging/modes/NearMeanMask.h"

namespace veltrosan {

int VT_ImageProcess::BinImgWithFillInnerSpace(VTMatrix* gray, VTMatrix* binary, int blockSizeX, int blockSizeY,
                                              int compensation, int maxThreads, bool fillSpace, int timeBudget,
                                              int ninth, int tenth)
{
    modes::FuncLogScope log("BinImgWithFillInnerSpace");
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "BinImgWithFillInnerSpace maxThreads %d", maxThreads);
    if (!gray || !binary)
        return 0;
    // A binary input is inverted instead of thresholded, and 0 reports that no window was used.
    if (gray->IsBinaryImage()) {
        VTColor::InvertColor(gray, binary);
        return 0;
    }
    int used[2] = {0, 0};
    // The clock starts before the mask is built, so that work counts against the budget too.
    const auto start = std::chrono::steady_clock::now();
    NearMeanMask nearMean(gray->GetMat());
    if (fillSpace)
        BinarizeImageToRows(gray, binary, blockSizeX, blockSizeY, compensation, timeBudget, nearMean, used);
    else
        BinarizeImage(gray, binary, blockSizeX, blockSizeY, compensation, timeBudget, ninth, tenth, nullptr, used);
    // A spent budget leaves the binary image unfinished: filling it is wasted.
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // A budget of zero or less sets no limit here.
    if (timeBudget > 0 && spent >= timeBudget)
        fillSpace = false;
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "fillSpace : %d", fillSpace ? 1 : 0);
    // Stays 0 when thresholding returned early, as it does for images of two rows or fewer.
    const int result = used[0];
    const bool sizeOk = binary->cols() >= 1 && binary->cols() <= 99999 && binary->rows() >= 1 &&
                        binary->rows() <= 99999;
    // No window used: the threshold did not run.
    if (!fillSpace || !sizeOk || used[0] < 1 || gray->type() != CV_8UC1) {
        log.Dismiss();
        return result;
    }
    // The filler changes the underlying cv::Mat directly, so the VTMatrix around it must be
    // refreshed afterwards.
    FillHollowStrokes(gray->GetMat(), binary->GetMat(), nearMean, maxThreads);
    binary->UpdateMatInfo();
    return result;
}

}  // namespace veltrosan
