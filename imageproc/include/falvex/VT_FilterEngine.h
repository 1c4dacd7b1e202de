#pragma once

#include <chrono>
#include <vector>

#include <opencv2/core.hpp>

#include "ostrune/VTExport.h"

namespace veltrosan {

// Writes count elements of type (channel values taken from s in turn),
// rounded and saturated as OpenCV converts them.
VT_API void VT_scalarToRawData(const cv::Scalar& s, void* buf, int type, int count);

// Horizontal pass of a separable filter: width outputs per channel from a
// source row already extended by ksize - 1 pixels.
class VT_API VT_BaseRowFilter {
public:
    VT_BaseRowFilter() = default;
    VT_BaseRowFilter(int kernelSize, int kernelAnchor) : ksize(kernelSize), anchor(kernelAnchor) {}
    virtual ~VT_BaseRowFilter() = default;
    virtual void operator()(const unsigned char* src, unsigned char* dst, int width, int channels) = 0;

    int ksize = -1;
    int anchor = -1;
};

// Vertical pass. src holds dstCount + ksize - 1 row pointers, the window of
// output row i being src[i] .. src[i + ksize - 1]; width counts elements
// (pixels times channels). A filter may carry state from one call to the
// next, which reset clears.
class VT_API VT_BaseColumnFilter {
public:
    VT_BaseColumnFilter() = default;
    VT_BaseColumnFilter(int kernelSize, int kernelAnchor) : ksize(kernelSize), anchor(kernelAnchor) {}
    virtual ~VT_BaseColumnFilter() = default;
    virtual void operator()(const unsigned char** src, unsigned char* dst, int dstStep, int dstCount, int width) = 0;
    virtual void reset() {}

    int ksize = -1;
    int anchor = -1;
};

// A non-separable 2-D filter over buffered rows.
class VT_API VT_BaseFilter {
public:
    VT_BaseFilter() = default;
    virtual ~VT_BaseFilter() = default;
    virtual void operator()(const unsigned char** src, unsigned char* dst, int dstStep, int dstCount, int width,
                            int channels) = 0;
    virtual void reset() {}

    cv::Size ksize{-1, -1};
    cv::Point anchor{-1, -1};
};

// Runs a row and a column filter over an image, source row by source row:
// each source row is row-filtered once into a ring buffer, rows outside the
// image come from the border rule, and every output row is made from the
// buffered rows of its window. A time budget (milliseconds, steady clock)
// can stop the work early; rows not reached are left as they were.
class VT_API VT_FilterEngine {
public:
    VT_FilterEngine(const cv::Ptr<VT_BaseFilter>& filter2D, const cv::Ptr<VT_BaseRowFilter>& rowFilter,
                    const cv::Ptr<VT_BaseColumnFilter>& columnFilter, int srcType, int dstType, int bufType,
                    int rowBorderType, int columnBorderType, const cv::Scalar& borderValue);
    virtual ~VT_FilterEngine();
    VT_FilterEngine(const VT_FilterEngine&) = delete;
    VT_FilterEngine& operator=(const VT_FilterEngine&) = delete;

    // Prepares a run over roi of an image of wholeSize; returns the first
    // source row the caller hands to proceed.
    virtual int start(cv::Size wholeSize, cv::Rect roi, int maxBufRows = -1);
    // The source counts as a whole image even when it is a view into a larger
    // one: borders never reach into the parent.
    virtual int start(const cv::Mat& src, const cv::Rect& roi, bool isolated = false, int maxBufRows = -1);
    // src points at the next source row to consume (the start of the image
    // row); count rows follow at srcStep. Writes the output rows these rows
    // complete and returns how many.
    virtual int proceed(const unsigned char* src, int srcStep, int count, unsigned char* dst, int dstStep);
    virtual void apply(const cv::Mat& src, cv::Mat& dst, const cv::Rect& roi = cv::Rect(0, 0, -1, -1),
                       cv::Point dstOffset = cv::Point(0, 0), bool isolated = false);

    int remainingInputRows() const;
    int remainingOutputRows() const;
    // Milliseconds from start; 0 or less: none.
    void SetTimeBudget(int ms) { m_timeBudget = ms > 0 ? ms : -1; }
    bool TimedOut() const { return m_timedOut; }
    bool isSeparable() const { return !m_filter2D; }

private:
    // Source row index for a row index outside the image; -1 for a constant row.
    int MapRow(int y) const;
    void FilterSourceRow(const unsigned char* src, unsigned char* out);
    bool BudgetSpent();

    cv::Ptr<VT_BaseFilter> m_filter2D;
    cv::Ptr<VT_BaseRowFilter> m_rowFilter;
    cv::Ptr<VT_BaseColumnFilter> m_columnFilter;
    int m_srcType;
    int m_dstType;
    int m_bufType;
    int m_rowBorderType;
    int m_columnBorderType;
    cv::Scalar m_borderValue;
    cv::Size m_ksize;
    cv::Point m_anchor;
    cv::Size m_wholeSize;
    cv::Rect m_roi;
    int m_bufRows = 0;
    size_t m_bufStep = 0;
    std::vector<unsigned char> m_ring;
    std::vector<const unsigned char*> m_window;
    // Byte offsets of the left and right border pixels of an extended row.
    std::vector<int> m_borderTab;
    std::vector<unsigned char> m_extendedRow;
    std::vector<unsigned char> m_constBorderValue;
    std::vector<unsigned char> m_constBorderRow;
    int m_leftBorder = 0;
    int m_rightBorder = 0;
    int m_startY = 0;
    int m_endY = 0;
    int m_rowsRead = 0;
    int m_dstY = 0;
    int m_timeBudget = -1;
    int m_rowsPerCheck = 1024;
    bool m_timedOut = false;
    std::chrono::steady_clock::time_point m_clockStart{};
};

}  // namespace veltrosan
