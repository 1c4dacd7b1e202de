#pragma once

#include <opencv2/core.hpp>

#include "falvex/VTMatrix.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

// OpenCV's threshold type codes, passed through unchanged.
enum thresholdType {
    VT_THRESH_BINARY = 0,
    VT_THRESH_BINARY_INV = 1,
    VT_THRESH_TRUNC = 2,
    VT_THRESH_TOZERO = 3,
    VT_THRESH_TOZERO_INV = 4,
    VT_THRESH_OTSU = 8,
    VT_THRESH_TRIANGLE = 16,
};

class VT_API VTThreshold {
public:
    // Returns the threshold used (the computed one for Otsu and triangle); 0
    // when it cannot run. dst becomes a binary image.
    static double Threshold(const VTMatrix* src, VTMatrix* dst, double thresh, double maxValue, thresholdType type);
    // Compares every pixel with the exact mean of its window (method 0, type 0
    // binary or 1 inverted). The window is clamped to 0.9 x the shorter side
    // and made odd; usedBlock receives the clamped sizes. timeBudgetMs > 0
    // stops the window sums after that much wall time (rows not reached are 0).
    // Unsupported arguments leave dst untouched.
    static void AdaptiveThshold(const VTMatrix* src, VTMatrix* dst, double maxValue, int method, int type,
                                int blockWidth, int blockHeight, double offset, int timeBudgetMs, VTMatrix* sums,
                                int* usedBlock);
    // Two-level (Otsu) threshold of the rectangle; -1 for a null image, 128
    // for a binary one.
    static int GetBlackWhiteThreshold(VTMatrix* image, const VTRect_<int>& rect);
};

// The threshold engine on 8-bit one-channel images; false (dst untouched)
// for arguments it does not serve or when OpenCV refuses them.
VT_API bool VT_adaptiveThreshold_IntInsteadOfFloat(const cv::Mat& src, cv::Mat& dst, double maxValue, int method,
                                                   int type, int blockWidth, int blockHeight, double offset,
                                                   int timeBudgetMs, cv::Mat* sums);
// Window sums with replicated borders (32-bit integers); returns the rows
// summed, fewer than the image's when the budget ran out (the rest are 0).
VT_API int VT_BoxSum(const cv::Mat& src, cv::Mat& sums, int windowWidth, int windowHeight, int timeBudgetMs);
// The rounded-mean form of the threshold over a rectangular window.
VT_API void VT_adaptiveThreshold(const cv::Mat& src, cv::Mat& dst, double maxValue, int method, int type,
                                 int blockWidth, int blockHeight, double offset, int, cv::Mat* mean);

}  // namespace veltrosan
