/*
 * Turns 8-bit gray images into two-level ones, either with one threshold for the whole image or by
 * comparing each pixel with the mean of a window around it. In the windowed path the matrix entry
 * points first limit the window to the image; then each row's window sums are built and compared
 * with the pixels without a division. The sums can be kept in an image or handed on row by row. A
 * time budget can end the work early, and the rows below then stay 0. A separate variant works
 * from a rounded mean image.
 */
#include "falvex/VTThreshold.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "ClockCheckRows.h"
#include "ColumnFirstWindowSums.h"
#include "VTOpenCvGuard.h"
#include "VTWindowSumRows.h"
#include "WindowSumLanes.h"
#include "falvex/Avx2Usable.h"
#include "falvex/VT_BoxFilter.h"
#include "ostrune/PerThread.h"


namespace veltrosan {

namespace {

#if KIT_AVX2_TARGET
// The whole-number rows of MeanComparison sixteen pixels a step with AVX2;
// where it stopped.
__attribute__((target("avx2"))) int ShortLanesRowAvx2(const unsigned char* p, const int* sums, unsigned char* out,
                                                      int width, int area, int offset, unsigned char whenBelow,
                                                      unsigned char otherwise)
{
    // Needs an AVX2 processor, so Row asks Avx2Usable() before calling. Fewer than 16 pixels may
    // be left over, and Row goes on from the returned x.
    const __m256i areaLanes = _mm256_set1_epi32(area);
    const __m256i offsetLanes = _mm256_set1_epi32(offset);
    const __m128i below = _mm_set1_epi8(static_cast<char>(whenBelow));
    const __m128i other = _mm_set1_epi8(static_cast<char>(otherwise));
    int x = 0;
    for (; x + 16 <= width; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_blendv_epi8(other, below,
                                         WindowSumLanesShortAvx2<false>(p + x, sums + x, areaLanes, offsetLanes)));
    return x;
}
#endif

// Sets a pixel where its window sum s is below N * (p + d), that is where
// p + d exceeds the exact window mean.
class MeanComparison {
public:
    MeanComparison(long long area, long long offset, unsigned char whenBelow, unsigned char otherwise)
        : m_whenBelow(whenBelow), m_otherwise(otherwise)
    {
        // Limits saturated to the int range the sums live in keep the test exact.
        for (int p = 0; p < 256; ++p) {
            // For a 3 x 3 window, offset -10 and pixel 100 the limit is 9 * 90 = 810, so a sum of
            // 800 counts as below. One table entry per pixel value spares the multiplication in
            // Row.
            const long long l = area * (p + offset);
            m_limit[p] = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, l)));
        }
        // Single precision forms N * p and N * d exactly while both, and
        // their sum, stay below 2^24.
        const long long exact = 1LL << 24;
        // Without an offset, a 255 x 255 window passes with 16581375, while 257 x 257 gives
        // 16842495 and does not.
        m_exactInFloat = area * 255 < exact && std::llabs(area * offset) < exact &&
                         std::llabs(area * (255 + offset)) < exact;
        m_area = static_cast<float>(area);
        m_areaTimesOffset = static_cast<float>(area * offset);
        m_short = ShortLanesServe(area, offset);
        m_shortArea = static_cast<int>(area);
        m_shortOffset = static_cast<short>(m_short ? offset : 0);
    }

    void Row(const unsigned char* p, const int* sums, unsigned char* out, int width) const
    {
        int x = 0;
#if defined(__SSE2__)
        const __m128i below = _mm_set1_epi8(static_cast<char>(m_whenBelow));
        const __m128i other = _mm_set1_epi8(static_cast<char>(m_otherwise));
        // Captures x by reference, so each call stores at the loop's current position. SSE2 has no
        // byte blend, so the mask selects between the two values with and/andnot.
        const auto write = [&](__m128i mask) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_or_si128(_mm_and_si128(mask, below), _mm_andnot_si128(mask, other)));
        };
        if (m_short) {
#if KIT_AVX2_TARGET
            if (Avx2Usable())
                x = ShortLanesRowAvx2(p, sums, out, width, m_shortArea, m_shortOffset, m_whenBelow, m_otherwise);
#endif
            const __m128i area = _mm_set1_epi32(m_shortArea);
            const __m128i offset = _mm_set1_epi16(m_shortOffset);
            for (; x + 16 <= width; x += 16)
                write(WindowSumLanesShort<false>(p + x, sums + x, area, offset));
        } else if (m_exactInFloat) {
            const __m128 area = _mm_set1_ps(m_area);
            const __m128 shift = _mm_set1_ps(m_areaTimesOffset);
            for (; x + 16 <= width; x += 16)
                write(WindowSumLanes<false>(p + x, sums + x, area, shift));
        }
#endif
        // Finishes the tail of the vector loops, or the whole row where none applies. All paths
        // must give the same result, or pixels would depend on the processor.
        for (; x < width; ++x)
            out[x] = sums[x] < m_limit[p[x]] ? m_whenBelow : m_otherwise;
    }

private:
    int m_limit[256];
    bool m_exactInFloat = false;
    float m_area = 0;
    float m_areaTimesOffset = 0;
    bool m_short = false;
    int m_shortArea = 0;
    short m_shortOffset = 0;
    unsigned char m_whenBelow;
    unsigned char m_otherwise;
};

cv::Ptr<VT_FilterEngine> WindowSumEngine(int windowWidth, int windowHeight, int timeBudgetMs)
{
    cv::Ptr<VT_FilterEngine> engine = VT_createBoxFilter(CV_8UC1, CV_32SC1, cv::Size(windowWidth, windowHeight),
                                                         cv::Point(-1, -1), false, cv::BORDER_REPLICATE);
    if (engine)
        engine->SetTimeBudget(timeBudgetMs);
    return engine;
}

// A thread's storage for the column sums and a row of window sums, kept
// from one call to the next: zones binarised one after another reuse it
// instead of faulting in fresh pages each time. A call borrows it for its
// length (PerThreadLoan), so a nested call of the same thread works in
// storage of its own.
struct KeptWindowSums {
    ColumnFirstWindowSums::Columns columns;
    std::vector<int> row;
};

}  // namespace

// Returns the number of rows whose sums were completed, counted from the top. A source that is
// empty or not CV_8UC1 gives 0 and leaves sums all zero.
int VT_BoxSum(const cv::Mat& src, cv::Mat& sums, int windowWidth, int windowHeight, int timeBudgetMs)
{
    sums.create(src.rows, src.cols, CV_32SC1);
    sums.setTo(cv::Scalar::all(0));
    cv::Ptr<VT_FilterEngine> engine = WindowSumEngine(windowWidth, windowHeight, timeBudgetMs);
    if (src.type() != CV_8UC1 || src.empty() || !engine)
        return 0;
    engine->apply(src, sums);
    return src.rows - engine->remainingOutputRows();
}

namespace {

// The threshold with its sums in an image, handed to rows, or neither.
bool AdaptiveThresholdInt(const cv::Mat& src, cv::Mat& dst, double maxValue, int method, int type, int blockWidth,
                          int blockHeight, double offset, int timeBudgetMs, cv::Mat* sums, VTWindowSumRows* rows)
{
    if (src.type() != CV_8UC1 || method != 0 || (type != 0 && type != 1) || maxValue < 0 || blockWidth <= 0 ||
        blockHeight <= 0)
        return false;
    // An odd side gives the window a centre pixel: 24 becomes 25.
    const int w = blockWidth | 1;
    const int h = blockHeight | 1;
    // 2^23 pixels of 255 sum to 2139095040, just below the int limit of 2147483647.
    const long long n = static_cast<long long>(w) * h;
    // Larger windows would overflow the 32-bit sums.
    if (n > (1LL << 23))
        return false;
    const unsigned char maxByte = cv::saturate_cast<unsigned char>(std::lround(maxValue));
    // Pixels are whole numbers, so a fractional offset is rounded: 2.5 becomes 3 for type 0 and 2
    // for type 1. Type 0 sets pixels with p + d above the mean, type 1 the others; with a whole
    // offset the two are exact opposites.
    const long long d = type == 0 ? static_cast<long long>(std::ceil(offset)) : static_cast<long long>(std::floor(offset));
    const MeanComparison compare(n, d, type == 0 ? maxByte : 0, type == 0 ? 0 : maxByte);
    // Every row is written below; only those the budget leaves out are
    // cleared, so the page is not filled twice.
    cv::Mat out(src.rows, src.cols, CV_8UC1);
    cv::Mat s;
    if (sums) {
        s.create(src.rows, src.cols, CV_32SC1);
        s.setTo(cv::Scalar::all(0));
    }
    PerThreadLoan<KeptWindowSums> kept;
    // Without sums to hand out, each row's sums go through one row that stays in the cache.
    if (!sums && kept.value.row.size() < static_cast<size_t>(src.cols))
        kept.value.row.resize(static_cast<size_t>(src.cols));
    const auto clockStart = std::chrono::steady_clock::now();
    const int rowsPerCheck = RowsPerClockCheck(src.cols);
    int y = 0;
    if (!src.empty()) {
        ColumnFirstWindowSums windowSums(src, w, h, kept.value.columns);
        // NextRow takes no row number, so it must be called exactly once per row and in order.
        for (; y < src.rows; ++y) {
            // The y > 0 test lets at least one row through, however small the budget. A budget of
            // 0 or less means no limit.
            if (timeBudgetMs > 0 && y % rowsPerCheck == 0 && y > 0 &&
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clockStart)
                        .count() > timeBudgetMs)
                break;
            // Without sums, the same row buffer is overwritten for the next row, so a receiver
            // must be done with it when its Row returns.
            int* target = sums ? s.ptr<int>(y) : kept.value.row.data();
            windowSums.NextRow(target);
            compare.Row(src.ptr<unsigned char>(y), target, out.ptr<unsigned char>(y), src.cols);
            if (rows)
                rows->Row(y, target);
        }
    }
    // Rows the budget leaves without sums stay 0.
    if (y < src.rows)
        out.rowRange(y, src.rows).setTo(cv::Scalar::all(0));
    // Assigned last, so src and dst may be the same image. The result is true even when the budget
    // cut the work short.
    dst = out;
    if (sums)
        *sums = s;
    return true;
}

void AdaptiveThresholdMatrix(const VTMatrix* src, VTMatrix* dst, double maxValue, int method, int type,
                             int blockWidth, int blockHeight, double offset, int timeBudgetMs, VTMatrix* sums,
                             VTWindowSumRows* rows, int* usedBlock)
{
    if (!src || !dst || static_cast<long long>(blockWidth) * blockHeight > (1LL << 23))
        return;
    // Each side of the window stays inside its own side of the image: a
    // strip a few pixels high keeps a wide window along its length, or the
    // window fits inside a thick bar and its middle turns light.
    auto largest = [](int side) {
        // A side of 100 gives 90 and then 91, since an even limit is raised to the next odd
        // number.
        const int most = static_cast<int>(side * 0.9);
        return most % 2 == 0 ? most + 1 : most;
    };
    if (static_cast<int>(std::min(src->cols(), src->rows()) * 0.9) <= 0)
        return;
    blockWidth = std::min(blockWidth, largest(src->cols()));
    blockHeight = std::min(blockHeight, largest(src->rows()));
    if (rows)
        rows->Begin(blockWidth, blockHeight);
    cv::Mat out;
    cv::Mat s;
    if (!AdaptiveThresholdInt(src->GetMat(), out, maxValue, method, type, blockWidth, blockHeight, offset,
                              timeBudgetMs, sums ? &s : nullptr, rows))
        return;
    // Old contents are released once the new image is complete, so a refused call changes neither
    // dst, sums nor usedBlock.
    dst->GetMat().release();
    dst->SetBinaryImage(true);
    dst->SetMat(out);
    if (sums) {
        sums->GetMat().release();
        sums->SetMat(s);
    }
    if (usedBlock) {
        usedBlock[0] = blockWidth;
        usedBlock[1] = blockHeight;
    }
}

}  // namespace

// Takes the window as given apart from making it odd; it is not limited to the image as in
// AdaptiveThresholdMatrix.
bool VT_adaptiveThreshold_IntInsteadOfFloat(const cv::Mat& src, cv::Mat& dst, double maxValue, int method, int type,
                                            int blockWidth, int blockHeight, double offset, int timeBudgetMs,
                                            cv::Mat* sums)
{
    return AdaptiveThresholdInt(src, dst, maxValue, method, type, blockWidth, blockHeight, offset, timeBudgetMs, sums,
                                nullptr);
}

void AdaptiveThresholdToRows(const VTMatrix* src, VTMatrix* dst, double maxValue, int method, int type,
                             int blockWidth, int blockHeight, double offset, int timeBudgetMs, VTWindowSumRows& rows,
                             int* usedBlock)
{
    AdaptiveThresholdMatrix(src, dst, maxValue, method, type, blockWidth, blockHeight, offset, timeBudgetMs, nullptr,
                            &rows, usedBlock);
}

// Compares with a mean rounded to a whole byte, unlike the window-sum path: a mean of 99.6 becomes
// 100, so with type 0 and offset 0 a pixel of 100 is not set, while the exact test sets it. The
// unnamed argument is ignored.
void VT_adaptiveThreshold(const cv::Mat& src, cv::Mat& dst, double maxValue, int method, int type, int blockWidth,
                          int blockHeight, double offset, int, cv::Mat* mean)
{
    if (src.type() != CV_8UC1 || method != 0 || (type != 0 && type != 1))
        return;
    RunOpenCvGuarded("VT_adaptiveThreshold", [&] {
        cv::Mat m;
        cv::boxFilter(src, m, CV_8U, cv::Size(blockWidth, blockHeight), cv::Point(-1, -1), true,
                      cv::BORDER_REPLICATE);
        const unsigned char maxByte = cv::saturate_cast<unsigned char>(std::lround(maxValue));
        // Indexed by pixel minus mean plus 255, which runs from 0 to 510.
        unsigned char table[768];
        for (int i = 0; i < 768; ++i) {
            const bool set = type == 0 ? i - 255 > -std::ceil(offset) : i - 255 <= -std::floor(offset);
            table[i] = set ? maxByte : 0;
        }
        cv::Mat out(src.size(), CV_8UC1);
        for (int y = 0; y < src.rows; ++y) {
            const unsigned char* p = src.ptr<unsigned char>(y);
            const unsigned char* q = m.ptr<unsigned char>(y);
            unsigned char* o = out.ptr<unsigned char>(y);
            for (int x = 0; x < src.cols; ++x)
                o[x] = table[p[x] - q[x] + 255];
        }
        // Set after the whole image is done, so an exception on the way leaves dst as it was.
        dst = out;
        if (mean)
            *mean = m;
    });
}

// Returns the threshold cv::threshold applied, which can differ from thresh for its automatic
// types. Null arguments give 0.
double VTThreshold::Threshold(const VTMatrix* src, VTMatrix* dst, double thresh, double maxValue, thresholdType type)
{
    if (!src || !dst)
        return 0.0;
    double used = 0.0;
    RunOpenCvGuarded("Threshold", [&] {
        cv::Mat out;
        used = cv::threshold(src->GetMat(), out, thresh, maxValue, type);
        dst->GetMat().release();
        dst->SetBinaryImage(true);
        dst->SetMat(out);
    });
    return used;
}

void VTThreshold::AdaptiveThshold(const VTMatrix* src, VTMatrix* dst, double maxValue, int method, int type,
                                  int blockWidth, int blockHeight, double offset, int timeBudgetMs, VTMatrix* sums,
                                  int* usedBlock)
{
    AdaptiveThresholdMatrix(src, dst, maxValue, method, type, blockWidth, blockHeight, offset, timeBudgetMs, sums,
                            nullptr, usedBlock);
}

// Finds the threshold that best splits the gray levels of rect into two groups (Otsu's method).
// Special results are -1 for null, 128 for an image already binary, and 0 for another pixel type,
// an empty rect or one gray level filling rect.
int VTThreshold::GetBlackWhiteThreshold(VTMatrix* image, const VTRect_<int>& rect)
{
    if (!image)
        return -1;
    if (image->IsBinaryImage())
        return 128;
    const cv::Mat& m = image->GetMat();
    if (m.type() != CV_8UC1 || rect.width <= 0 || rect.height <= 0)
        return 0;
    float hist[256] = {};
    const int y0 = std::max(rect.y, 0);
    const int y1 = std::min(rect.y + rect.height, m.rows);
    const int x0 = std::max(rect.x, 0);
    const int x1 = std::min(rect.x + rect.width, m.cols);
    for (int y = y0; y < y1; ++y) {
        const unsigned char* row = m.ptr<unsigned char>(y);
        for (int x = x0; x < x1; ++x)
            hist[row[x]] += 1.0f;
    }
    const float area = static_cast<float>(rect.width) * static_cast<float>(rect.height);
    float mean = 0.0f;
    for (int i = 0; i < 256; ++i) {
        hist[i] /= area;
        mean += i * hist[i];
    }
    float omega = 0.0f;
    float mu = 0.0f;
    float best = 0.0f;
    int threshold = 0;
    for (int i = 0; i < 256; ++i) {
        omega += hist[i];
        mu += i * hist[i];
        // Before the darkest level the product is 0, as it is once omega reaches 1, and rounding
        // can push omega past 1; none of these gives a usable split.
        const float denominator = (1.0f - omega) * omega;
        if (!(denominator > 0.0f))
            continue;
        const float diff = mean * omega - mu;
        // Variance between the groups. With half the pixels at 50 and half at 200, mean is 125 and
        // at i = 50 diff is 62.5 - 25 = 37.5, so sigma is 5625.
        const float sigma = diff * diff / denominator;
        // Strictly greater, so of equal splits the lowest level wins: 50 in that example, though
        // 51 to 199 split the pixels just as well.
        if (std::isfinite(sigma) && sigma > best) {
            best = sigma;
            threshold = i;
        }
    }
    return threshold;
}

}  // namespace veltrosan
