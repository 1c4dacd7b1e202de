#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VT_FilterEngine.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

// Sliding window sums along a row: one addition and one subtraction per
// output, whatever the window width.
template <typename ST, typename T>
class VT_RowSum : public VT_BaseRowFilter {
public:
    VT_RowSum(int kernelSize, int kernelAnchor) : VT_BaseRowFilter(kernelSize, kernelAnchor) {}
    void operator()(const unsigned char* src, unsigned char* dst, int width, int channels) override;
};

// Running sums down the columns over the last ksize row sums. The stored
// value is the window sum itself for every window size; scale is kept for
// callers that want the mean.
template <typename ST, typename T>
class VT_ColumnSum : public VT_BaseColumnFilter {
public:
    VT_ColumnSum(int kernelSize, int kernelAnchor, double kernelScale)
        : VT_BaseColumnFilter(kernelSize, kernelAnchor), scale(kernelScale)
    {
    }
    void operator()(const unsigned char** src, unsigned char* dst, int dstStep, int dstCount, int width) override;
    void reset() override { sumCount = 0; }

    double scale;
    int sumCount = 0;
    std::vector<ST> sum;
};

// The served forms: 8-bit sources summed in 32-bit integers.
template <>
VT_API void VT_RowSum<unsigned char, int>::operator()(const unsigned char* src, unsigned char* dst, int width,
                                                      int channels);
template <>
VT_API void VT_ColumnSum<int, unsigned char>::operator()(const unsigned char** src, unsigned char* dst, int dstStep,
                                                         int dstCount, int width);

// An 8-bit source with 32-bit sums only; empty otherwise. A negative anchor
// means the window centre.
VT_API cv::Ptr<VT_BaseRowFilter> VT_getRowSumFilter(int srcType, int sumType, int ksize, int anchor);
// 32-bit sums only; empty otherwise.
VT_API cv::Ptr<VT_BaseColumnFilter> VT_getColumnSumFilter(int sumType, int dstType, int ksize, int anchor,
                                                         double scale);
// The window-sum engine; empty when the types are not served.
VT_API cv::Ptr<VT_FilterEngine> VT_createBoxFilter(int srcType, int dstType, cv::Size ksize, cv::Point anchor,
                                                   bool normalize, int borderType);

}  // namespace veltrosan

// Window sums of src (32-bit integers; 64-bit floats for sources of 5 bytes
// an element or more) with the given border; ddepth is not used. With a
// budget above 0 the rows not reached in time stay 0.
VT_API void boxFilter(const cv::Mat& src, cv::Mat& dst, int ddepth, cv::Size ksize, cv::Point anchor, bool normalize,
                      int borderType, int timeBudget);
