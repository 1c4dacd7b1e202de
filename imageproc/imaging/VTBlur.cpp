#include "falvex/VTBlur.h"

#include <algorithm>
#include <cstring>

#include <opencv2/imgproc.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "VTOpenCvGuard.h"
#include "falvex/Avx2Usable.h"

namespace veltrosan {

namespace {

VTMatrix* NewMatrixOver(const cv::Mat& m, bool binary)
{
    VTMatrix* result = new VTMatrix();
    result->SetBinaryImage(binary);
    result->SetMat(m);
    return result;
}

// A kernel of one column, every element set.
bool IsFullColumn(const cv::Mat& kernel)
{
    return kernel.cols == 1 && kernel.rows >= 1 && kernel.type() == CV_8UC1 &&
           cv::countNonZero(kernel) == kernel.rows;
}

// The maximum (or minimum) of the rows from..to (rowOf(r) gives row r),
// into the n pixels of out: three rows in the first pass over out and two in
// each pass after it, where folding in one row a pass would cost a load and a
// store of out for every row.
template <bool Maximum, typename RowOf>
void WindowExtreme(const RowOf& rowOf, int from, int to, unsigned char* out, size_t n)
{
    const auto extreme = [](unsigned char a, unsigned char b) { return Maximum ? std::max(a, b) : std::min(a, b); };
    const unsigned char* first = rowOf(from);
    if (from == to) {
        std::memcpy(out, first, n);
        return;
    }
    const unsigned char* second = rowOf(from + 1);
    int r = from + 2;
    if (r <= to) {
        const unsigned char* third = rowOf(r++);
        for (size_t x = 0; x < n; ++x)
            out[x] = extreme(extreme(first[x], second[x]), third[x]);
    } else {
        for (size_t x = 0; x < n; ++x)
            out[x] = extreme(first[x], second[x]);
    }
    for (; r + 1 <= to; r += 2) {
        const unsigned char* a = rowOf(r);
        const unsigned char* b = rowOf(r + 1);
        for (size_t x = 0; x < n; ++x)
            out[x] = extreme(out[x], extreme(a[x], b[x]));
    }
    if (r == to) {
        const unsigned char* last = rowOf(r);
        for (size_t x = 0; x < n; ++x)
            out[x] = extreme(out[x], last[x]);
    }
}

// The rows a column pass reads: the source and, over a view, the rows
// around it within the image it views, which OpenCV reads as the border.
// Row y of the source is row y + above of all.
struct ColumnReach {
    cv::Mat all;
    int above = 0;
};

ColumnReach ReachOf(const cv::Mat& src, int k)
{
    ColumnReach reach{src, 0};
    if (!src.isSubmatrix())
        return reach;
    cv::Size whole;
    cv::Point offset;
    src.locateROI(whole, offset);
    reach.above = std::min(k / 2, offset.y);
    const int below = std::max(0, std::min(k - 1 - k / 2, whole.height - offset.y - src.rows));
    reach.all.adjustROI(reach.above, below, 0, 0);
    return reach;
}

// Row y of dst is the maximum (or minimum) of the rows y - k / 2 to
// y - k / 2 + k - 1 of src that lie in the reach: OpenCV's erosion and
// dilation with a k x 1 rectangle, centred anchor, outside pixels ignored.
template <bool Maximum>
void ColumnPass(const cv::Mat& src, const ColumnReach& reach, cv::Mat& dst, int k)
{
    const int last = reach.all.rows - 1;
    const size_t width = static_cast<size_t>(src.cols);
    dst.create(src.rows, src.cols, CV_8UC1);
    const auto rowOf = [&reach](int r) { return reach.all.ptr<unsigned char>(r); };
    for (int y = 0; y < src.rows; ++y) {
        const int top = y + reach.above - k / 2;
        WindowExtreme<Maximum>(rowOf, std::max(0, top), std::min(last, top + k - 1), dst.ptr<unsigned char>(y),
                               width);
    }
}

#if defined(__SSE2__)
template <bool Maximum>
inline __m128i Extreme16(__m128i a, __m128i b)
{
    return Maximum ? _mm_max_epu8(a, b) : _mm_min_epu8(a, b);
}

// The extreme of the K rows of lane l.
template <bool Maximum, int K, int L>
inline __m128i LaneExtreme(const __m128i (&rows)[K][L], int l)
{
    __m128i v = rows[0][l];
    for (int j = 1; j < K; ++j)
        v = Extreme16<Maximum>(v, rows[j][l]);
    return v;
}

// One row of a strip of L lanes in slot p: the source row in (the
// identity when null) over the oldest source row, the first-pass row of
// the window (the identity when not made) over the oldest first-pass row,
// and the second pass's window to out (when not null). An extreme does not
// depend on the order of its rows, so the oldest row is simply the one in
// the slot the new row takes.
template <bool First, int K, int L>
inline void RollRow(__m128i (&s)[K][L], __m128i (&d)[K][L], int p, const unsigned char* in, bool made,
                    unsigned char* out)
{
    const __m128i none1 = _mm_set1_epi8(static_cast<char>(First ? 0 : 255));
    const __m128i none2 = _mm_set1_epi8(static_cast<char>(First ? 255 : 0));
    for (int l = 0; l < L; ++l) {
        s[p][l] = in != nullptr ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * l)) : none1;
        d[p][l] = made ? LaneExtreme<First>(s, l) : none2;
        if (out != nullptr)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * l), LaneExtreme<!First>(d, l));
    }
}

// RollRow of a row that reads inside the reach and writes an output row.
template <bool First, int K, int L>
inline void RollInnerRow(__m128i (&s)[K][L], __m128i (&d)[K][L], int p, const unsigned char* in, unsigned char* out)
{
    for (int l = 0; l < L; ++l) {
        s[p][l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * l));
        d[p][l] = LaneExtreme<First>(s, l);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * l), LaneExtreme<!First>(d, l));
    }
}

#if KIT_AVX2_TARGET
template <bool Maximum>
__attribute__((target("avx2"))) inline __m256i Extreme32(__m256i a, __m256i b)
{
    return Maximum ? _mm256_max_epu8(a, b) : _mm256_min_epu8(a, b);
}

template <bool Maximum, int K, int W>
__attribute__((target("avx2"))) inline __m256i LaneExtreme32(const __m256i (&rows)[K][W], int l)
{
    __m256i v = rows[0][l];
    for (int j = 1; j < K; ++j)
        v = Extreme32<Maximum>(v, rows[j][l]);
    return v;
}

// The inner rows of RollTwoPasses from r to innerTo, K at a time, with
// its L lanes of 16 columns taken as L / 2 lanes of 32: the row after
// them. Slot j of s and d holds row r + j modulo K.
template <bool First, int K, int L>
__attribute__((target("avx2"))) int RollInnerRowsWide(__m128i (&s)[K][L], __m128i (&d)[K][L], int r, int innerTo,
                                                      const unsigned char* in, size_t inStep, unsigned char* out,
                                                      size_t outStep)
{
    constexpr int W = L / 2;
    __m256i ws[K][W];
    __m256i wd[K][W];
    for (int j = 0; j < K; ++j)
        for (int l = 0; l < W; ++l) {
            ws[j][l] = _mm256_inserti128_si256(_mm256_castsi128_si256(s[j][2 * l]), s[j][2 * l + 1], 1);
            wd[j][l] = _mm256_inserti128_si256(_mm256_castsi128_si256(d[j][2 * l]), d[j][2 * l + 1], 1);
        }
    for (; r + K <= innerTo; r += K) {
#pragma GCC unroll 8
        for (int j = 0; j < K; ++j) {
            for (int l = 0; l < W; ++l) {
                ws[j][l] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * l));
                wd[j][l] = LaneExtreme32<First>(ws, l);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * l), LaneExtreme32<!First>(wd, l));
            }
            // Stepped only while a row follows: no pointer past the rows.
            if (r + j + 1 < innerTo) {
                in += inStep;
                out += outStep;
            }
        }
    }
    for (int j = 0; j < K; ++j)
        for (int l = 0; l < W; ++l) {
            s[j][2 * l] = _mm256_castsi256_si128(ws[j][l]);
            s[j][2 * l + 1] = _mm256_extracti128_si256(ws[j][l], 1);
            d[j][2 * l] = _mm256_castsi256_si128(wd[j][l]);
            d[j][2 * l + 1] = _mm256_extracti128_si256(wd[j][l], 1);
        }
    return r;
}
#endif

// TwoColumnPasses over the 16 * L columns from x on, for a kernel of K
// rows, walked down the rows: the last K source rows and the last K rows
// of the first pass are held in K slots, row r in slot r % K. A row outside
// the reach (or, for the second pass, outside the image) is the identity of
// its pass, which leaves an extreme as the rows inside give it. The rows
// that read inside the reach and write an output row go K at a time with
// their slots known when compiled, in copies the registers can hold.
template <bool First, int K, int L, bool Wide = false>
void RollTwoPasses(const ColumnReach& reach, int rows, cv::Mat& dst, size_t x)
{
    const int all = reach.all.rows;
    // First-pass row r reads source rows r + shift .. r + shift + K - 1;
    // output row y reads first-pass rows y - K / 2 .. y - K / 2 + K - 1, so
    // it is made with first-pass row y + lag.
    const int shift = reach.above - K / 2;
    const int lag = K - 1 - K / 2;
    const auto sourceRow = [&](int t) {
        return t >= 0 && t < all ? reach.all.ptr<unsigned char>(t) + x : nullptr;
    };
    __m128i s[K][L];
    __m128i d[K][L];
    // Slot j starts with what row j - K would have left there.
    for (int j = 0; j < K; ++j)
        RollRow<First, K, L>(s, d, j, sourceRow(shift - 1 + j), false, nullptr);
    const auto edgeRow = [&](int r) {
        const int y = r - lag;
        RollRow<First, K, L>(s, d, r % K, sourceRow(r + shift + K - 1), r < rows,
                             y >= 0 ? dst.ptr<unsigned char>(y) + x : nullptr);
    };
    const int end = rows + lag;
    const int innerFrom = std::min(end, std::max(lag, -(shift + K - 1)));
    const int innerTo = std::min(rows, all - shift - K + 1);
    int r = 0;
    for (; r < innerFrom; ++r)
        edgeRow(r);
    if (r + K <= innerTo) {
        const int first = r % K;
        __m128i is[K][L];
        __m128i id[K][L];
        for (int j = 0; j < K; ++j)
            for (int l = 0; l < L; ++l) {
                is[j][l] = s[(first + j) % K][l];
                id[j][l] = d[(first + j) % K][l];
            }
        const size_t inStep = reach.all.step[0];
        const size_t outStep = dst.step[0];
        const unsigned char* in = reach.all.ptr<unsigned char>(r + shift + K - 1) + x;
        unsigned char* out = dst.ptr<unsigned char>(r - lag) + x;
#if KIT_AVX2_TARGET
        if constexpr (Wide)
            r = RollInnerRowsWide<First, K, L>(is, id, r, innerTo, in, inStep, out, outStep);
#endif
        for (; r + K <= innerTo; r += K) {
#pragma GCC unroll 8
            for (int j = 0; j < K; ++j) {
                RollInnerRow<First, K, L>(is, id, j, in, out);
                // Stepped only while a row follows: no pointer past the rows.
                if (r + j + 1 < innerTo) {
                    in += inStep;
                    out += outStep;
                }
            }
        }
        for (int j = 0; j < K; ++j)
            for (int l = 0; l < L; ++l) {
                s[(first + j) % K][l] = is[j][l];
                d[(first + j) % K][l] = id[j][l];
            }
    }
    for (; r < end; ++r)
        edgeRow(r);
}

// RollTwoPasses over a width of at least 16: with AVX2 WideL lanes at a
// time first, their inner rows 32 columns at a time (a column's extremes
// are the same in any strip), then L lanes at a time, then one lane at a
// time, the last one overlapping the one before (it writes those columns
// again as they were).
template <bool First, int K, int L, int WideL>
void RollColumns(const cv::Mat& src, const ColumnReach& reach, cv::Mat& dst)
{
    const size_t width = static_cast<size_t>(src.cols);
    size_t x = 0;
#if KIT_AVX2_TARGET
    const bool wide = Avx2Usable();
    if (wide)
        for (; x + 16 * WideL <= width; x += 16 * WideL)
            RollTwoPasses<First, K, WideL, true>(reach, src.rows, dst, x);
#endif
    for (; x + 16 * L <= width; x += 16 * L)
        RollTwoPasses<First, K, L>(reach, src.rows, dst, x);
    for (; x < width; x += 16)
        RollTwoPasses<First, K, 1>(reach, src.rows, dst, std::min(x, width - 16));
}

// RollColumns for the short kernels the linear decoders close bars by, on
// images tall enough for the walk to pay; false for others. The lanes are
// as many as the registers hold beside a kernel's rows.
template <bool First>
bool RollColumnsOf(const cv::Mat& src, const ColumnReach& reach, cv::Mat& dst, int k)
{
    if (src.cols < 16 || src.rows <= 4 * k)
        return false;
    switch (k) {
    case 3:
        RollColumns<First, 3, 2, 4>(src, reach, dst);
        return true;
    case 4:
        RollColumns<First, 4, 2, 2>(src, reach, dst);
        return true;
    case 5:
        RollColumns<First, 5, 1, 2>(src, reach, dst);
        return true;
    case 6:
        RollColumns<First, 6, 1, 2>(src, reach, dst);
        return true;
    default:
        return false;
    }
}
#endif

// A column pass, then the opposite pass over its result: opening (First
// false) or closing. A row of the second reads at most k rows of the first,
// and those move down a row at a time: they are kept in a ring of k rows,
// not in a whole intermediate image (short kernels keep them in registers,
// strip by strip). The first pass's result is an image of its own: the
// second reads nothing around it.
template <bool First>
void TwoColumnPasses(const cv::Mat& src, const ColumnReach& reach, cv::Mat& dst, int k)
{
    const int rows = src.rows;
    const int last = reach.all.rows - 1;
    const size_t width = static_cast<size_t>(src.cols);
    const int span = std::min(k, rows);
    dst.create(src.rows, src.cols, CV_8UC1);
#if defined(__SSE2__)
    if (RollColumnsOf<First>(src, reach, dst, k))
        return;
#endif
    cv::Mat ring(span, src.cols, CV_8UC1);
    const auto sourceRow = [&reach](int r) { return reach.all.ptr<unsigned char>(r); };
    const auto ringRow = [&ring, span](int r) { return ring.ptr<unsigned char>(r % span); };
    int made = 0;  // rows of the first pass in the ring: up to made - 1
    for (int y = 0; y < rows; ++y) {
        const int from = std::max(0, y - k / 2);
        const int to = std::min(rows - 1, y - k / 2 + k - 1);
        for (; made <= to; ++made) {
            const int top = made + reach.above - k / 2;
            WindowExtreme<First>(sourceRow, std::max(0, top), std::min(last, top + k - 1),
                                 ring.ptr<unsigned char>(made % span), width);
        }
        WindowExtreme<!First>(ringRow, from, to, dst.ptr<unsigned char>(y), width);
    }
}

// Erosion, dilation, opening and closing of a whole grey image by a full
// column, as morphologyEx gives them: the row maxima and minima take a fraction of
// the filter engine's time (the linear decoders close bars by the hundred).
bool MorphByColumn(const cv::Mat& src, int op, int k, cv::Mat& out)
{
    if (src.type() != CV_8UC1 || src.empty())
        return false;
    const ColumnReach reach = ReachOf(src, k);
    switch (op) {
    case cv::MORPH_ERODE:
        ColumnPass<false>(src, reach, out, k);
        return true;
    case cv::MORPH_DILATE:
        ColumnPass<true>(src, reach, out, k);
        return true;
    case cv::MORPH_OPEN:
        TwoColumnPasses<false>(src, reach, out, k);
        return true;
    case cv::MORPH_CLOSE:
        TwoColumnPasses<true>(src, reach, out, k);
        return true;
    default:
        return false;
    }
}

VTRef<VTMatrix> Morph(const VTMatrix* src, int op, const cv::Mat& kernel)
{
    VTRef<VTMatrix> result;
    RunOpenCvGuarded("Morphology", [&] {
        cv::Mat out;
        if (!IsFullColumn(kernel) || !MorphByColumn(src->GetMat(), op, kernel.rows, out))
            cv::morphologyEx(src->GetMat(), out, op, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                             cv::morphologyDefaultBorderValue());
        result = NewMatrixOver(out, src->IsBinaryImage());
    });
    return result;
}

// Thinning patterns, neighbours from the top-left clockwise:
// 0 must be foreground, 1 must be background, 2 either.
const int kThinPatterns[4][8] = {
    {2, 0, 2, 0, 2, 2, 1, 1},
    {1, 2, 2, 0, 2, 0, 2, 1},
    {1, 2, 0, 0, 2, 2, 1, 1},
    {1, 2, 2, 0, 0, 2, 1, 1},
};

}  // namespace

VTMatrix* VTBlur::Sharpen(const VTMatrix* src, int, int)
{
    if (!src)
        return nullptr;
    VTMatrix* result = nullptr;
    RunOpenCvGuarded("Sharpen", [&] {
        cv::Mat kernel(3, 3, CV_32FC1, cv::Scalar(-1.0f));
        kernel.at<float>(1, 1) = 9.0f;
        cv::Mat out;
        cv::filter2D(src->GetMat(), out, src->GetMat().depth(), kernel, cv::Point(-1, -1), 0,
                     cv::BORDER_REFLECT_101);
        result = NewMatrixOver(out, false);
    });
    return result;
}

VTMatrix* VTBlur::GussianBlur(const VTMatrix* src, int kw, int kh, double sigmaX, double sigmaY)
{
    if (!src)
        return nullptr;
    VTMatrix* result = nullptr;
    RunOpenCvGuarded("GussianBlur", [&] {
        cv::Mat out;
        cv::GaussianBlur(src->GetMat(), out, cv::Size(kw, kh), sigmaX, sigmaY, cv::BORDER_REPLICATE);
        result = NewMatrixOver(out, false);
    });
    return result;
}

VTMatrix* VTBlur::blur(const VTMatrix* src, eBlurType type, int kw, int kh, double sigmaX, double sigmaY)
{
    if (type != VT_BLUR_GAUSSIAN)
        return nullptr;
    return GussianBlur(src, kw, kh, sigmaX, sigmaY);
}

VTRef<VTMatrix> VTBlur::Morphology(const VTMatrix* src, VTEnumMorphOperation op, VTEnumMorphShape shape, int kw,
                                   int kh)
{
    if (!src)
        return VTRef<VTMatrix>();
    cv::Mat kernel;
    if (!RunOpenCvGuarded("Morphology", [&] {
            kernel = cv::getStructuringElement(shape, cv::Size(kw, kh), cv::Point(-1, -1));
        }))
        return VTRef<VTMatrix>();
    return Morph(src, op, kernel);
}

VTRef<VTMatrix> VTBlur::MorphologyEx(const VTMatrix* src, VTEnumMorphOperation op, const VTRef<VTMatrix>& kernel)
{
    if (!src || !kernel)
        return VTRef<VTMatrix>();
    return Morph(src, op, kernel->GetMat());
}

void VTBlur::GetPixel8ConnArr(const cv::Mat& m, std::vector<unsigned char>& out, VTPoint_<int> p,
                              VT_Binary_Color outside)
{
    out.assign(8, 0);
    const int row = p.x;
    const int col = p.y;
    if (row < 0 || row >= m.rows || col < 0 || col >= m.cols)
        return;
    static const int kOffsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    for (int k = 0; k < 8; ++k) {
        const int r = row + kOffsets[k][0];
        const int c = col + kOffsets[k][1];
        out[static_cast<size_t>(k)] = (r >= 0 && r < m.rows && c >= 0 && c < m.cols)
                                          ? m.at<unsigned char>(r, c)
                                          : static_cast<unsigned char>(outside);
    }
}

int VTBlur::ThinImage(VTMatrix& image, VT_Binary_Color foreground, int maxPasses)
{
    cv::Mat& m = image.GetMat();
    const unsigned char fg = static_cast<unsigned char>(foreground);
    const unsigned char bg = static_cast<unsigned char>(255 - foreground);
    int passes = 0;
    if (m.type() != CV_8UC1)
        return passes;
    int rotated[4][4][8];
    for (int r = 0; r < 4; ++r)
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < 8; ++i)
                rotated[r][p][(i + 2 * r) % 8] = kThinPatterns[p][i];

    std::vector<unsigned char> neighbours(8);
    std::vector<cv::Point> cleared;
    for (;;) {
        ++passes;
        if (maxPasses != -1 && passes > maxPasses)
            break;
        bool changed = false;
        for (int r = 0; r < 4; ++r) {
            cleared.clear();
            for (int y = 0; y < m.rows; ++y) {
                for (int x = 0; x < m.cols; ++x) {
                    if (m.at<unsigned char>(y, x) == bg)
                        continue;
                    GetPixel8ConnArr(m, neighbours, VTPoint_<int>(y, x), static_cast<VT_Binary_Color>(bg));
                    for (int p = 0; p < 4; ++p) {
                        bool match = true;
                        for (int i = 0; i < 8 && match; ++i) {
                            const int code = rotated[r][p][i];
                            if (code == 0)
                                match = neighbours[static_cast<size_t>(i)] == fg;
                            else if (code == 1)
                                match = neighbours[static_cast<size_t>(i)] != fg;
                        }
                        if (match) {
                            cleared.emplace_back(x, y);
                            break;
                        }
                    }
                }
            }
            for (const cv::Point& pt : cleared)
                m.at<unsigned char>(pt) = bg;
            changed = changed || !cleared.empty();
        }
        if (!changed)
            break;
    }
    return passes;
}

}  // namespace veltrosan
