#include "falvex/VTThreshold.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "VTOpenCvGuard.h"

namespace veltrosan {

namespace {

// Rows between two looks at the clock, by processed width.
int RowsPerClockCheck(int width)
{
    if (width < 2500)
        return 1 << 10;
    if (width < 4500)
        return 1 << 9;
    if (width < 6500)
        return 1 << 8;
    return 1 << 7;
}

inline int Clamp(int v, int hi)
{
    return v < 0 ? 0 : (v > hi ? hi : v);
}

// Horizontal window sums of one row; ext holds the row with radius
// replicated pixels on each side.
void RowSum(const unsigned char* src, unsigned char* ext, int* dst, int width, int radius)
{
    std::fill(ext, ext + radius, src[0]);
    std::copy(src, src + width, ext + radius);
    std::fill(ext + radius + width, ext + 2 * radius + width, src[width - 1]);
    int sum = 0;
    for (int i = 0; i <= 2 * radius; ++i)
        sum += ext[i];
    dst[0] = sum;
    const unsigned char* leaving = ext;
    const unsigned char* entering = ext + 2 * radius + 1;
    for (int x = 1; x < width; ++x) {
        sum += entering[x - 1] - leaving[x - 1];
        dst[x] = sum;
    }
}

// Window sums (replicated border, anchor at the centre) handed out row by
// row to onRow(y, sums); each source row is summed once and kept in a ring
// of windowHeight + 1 rows. Returns the rows produced: fewer than the
// image's when the wall-clock budget ran out.
template <typename OnRow>
int BoxSumRows(const cv::Mat& src, int windowWidth, int windowHeight, int timeBudgetMs, OnRow onRow)
{
    const auto start = std::chrono::steady_clock::now();
    const int W = src.cols;
    const int H = src.rows;
    if (W <= 0 || H <= 0)
        return 0;
    const int rx = windowWidth / 2;
    const int ry = windowHeight / 2;
    const int ringRows = std::min(H, windowHeight + 1);
    std::vector<int> ring(static_cast<size_t>(ringRows) * static_cast<size_t>(W));
    std::vector<unsigned char> extended(static_cast<size_t>(W + 2 * rx));
    int rowsSummed = 0;
    auto rowOf = [&](int r) {
        while (rowsSummed <= r) {
            RowSum(src.ptr<unsigned char>(rowsSummed), extended.data(),
                   ring.data() + static_cast<size_t>(rowsSummed % ringRows) * W, W, rx);
            ++rowsSummed;
        }
        return ring.data() + static_cast<size_t>(r % ringRows) * W;
    };
    std::vector<int> column(static_cast<size_t>(W), 0);
    for (int j = -ry; j <= ry; ++j) {
        const int* row = rowOf(Clamp(j, H - 1));
        for (int x = 0; x < W; ++x)
            column[static_cast<size_t>(x)] += row[x];
    }
    const int checkEvery = RowsPerClockCheck(W);
    for (int y = 0; y < H; ++y) {
        if (timeBudgetMs > 0 && y > 0 && y % checkEvery == 0) {
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            if (elapsed.count() > timeBudgetMs)
                return y;
        }
        onRow(y, column.data());
        if (y + 1 < H) {
            const int* in = rowOf(Clamp(y + 1 + ry, H - 1));
            const int* out = rowOf(Clamp(y - ry, H - 1));
            int* c = column.data();
            for (int x = 0; x < W; ++x)
                c[x] += in[x] - out[x];
        }
    }
    return H;
}

}  // namespace

int VT_BoxSum(const cv::Mat& src, cv::Mat& sums, int windowWidth, int windowHeight, int timeBudgetMs)
{
    sums.create(src.rows, src.cols, CV_32SC1);
    sums.setTo(cv::Scalar::all(0));
    if (src.type() != CV_8UC1)
        return 0;
    return BoxSumRows(src, windowWidth, windowHeight, timeBudgetMs, [&](int y, const int* row) {
        std::copy(row, row + src.cols, sums.ptr<int>(y));
    });
}

bool VT_adaptiveThreshold_IntInsteadOfFloat(const cv::Mat& src, cv::Mat& dst, double maxValue, int method, int type,
                                            int blockWidth, int blockHeight, double offset, int timeBudgetMs,
                                            cv::Mat* sums)
{
    if (src.type() != CV_8UC1 || method != 0 || (type != 0 && type != 1) || maxValue < 0 || blockWidth <= 0 ||
        blockHeight <= 0)
        return false;
    const int w = blockWidth | 1;
    const int h = blockHeight | 1;
    const long long n = static_cast<long long>(w) * h;
    // Larger windows would overflow the 32-bit sums.
    if (n > (1LL << 23))
        return false;
    const unsigned char maxByte = cv::saturate_cast<unsigned char>(std::lround(maxValue));
    const long long d = type == 0 ? static_cast<long long>(std::ceil(offset)) : static_cast<long long>(std::floor(offset));
    // Exact comparison without a division: p + d exceeds the mean s / N
    // exactly when s < N * (p + d). The limits are saturated to the int range
    // the sums live in, which keeps the test exact.
    int limit[256];
    for (int p = 0; p < 256; ++p) {
        const long long l = n * (p + d);
        limit[p] = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, l)));
    }
    const unsigned char whenBelow = type == 0 ? maxByte : 0;
    const unsigned char otherwise = type == 0 ? 0 : maxByte;
    cv::Mat out(src.rows, src.cols, CV_8UC1, cv::Scalar(0));
    cv::Mat s;
    if (sums) {
        s.create(src.rows, src.cols, CV_32SC1);
        s.setTo(cv::Scalar::all(0));
    }
    // Rows the budget leaves without sums stay 0.
    BoxSumRows(src, w, h, timeBudgetMs, [&](int y, const int* sum) {
        const unsigned char* p = src.ptr<unsigned char>(y);
        unsigned char* o = out.ptr<unsigned char>(y);
        for (int x = 0; x < src.cols; ++x)
            o[x] = sum[x] < limit[p[x]] ? whenBelow : otherwise;
        if (sums)
            std::copy(sum, sum + src.cols, s.ptr<int>(y));
    });
    dst = out;
    if (sums)
        *sums = s;
    return true;
}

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
        dst = out;
        if (mean)
            *mean = m;
    });
}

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
    if (!src || !dst || static_cast<long long>(blockWidth) * blockHeight > (1LL << 23))
        return;
    int longest = static_cast<int>(std::min(src->cols(), src->rows()) * 0.9);
    if (longest <= 0)
        return;
    if (longest % 2 == 0)
        ++longest;
    blockWidth = std::min(blockWidth, longest);
    blockHeight = std::min(blockHeight, longest);
    cv::Mat out;
    cv::Mat s;
    if (!VT_adaptiveThreshold_IntInsteadOfFloat(src->GetMat(), out, maxValue, method, type, blockWidth, blockHeight,
                                                offset, timeBudgetMs, sums ? &s : nullptr))
        return;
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
        const float denominator = (1.0f - omega) * omega;
        if (!(denominator > 0.0f))
            continue;
        const float diff = mean * omega - mu;
        const float sigma = diff * diff / denominator;
        if (std::isfinite(sigma) && sigma > best) {
            best = sigma;
            threshold = i;
        }
    }
    return threshold;
}

}  // namespace veltrosan
