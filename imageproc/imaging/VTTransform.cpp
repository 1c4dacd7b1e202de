#include "falvex/VTTransform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <numeric>
#include <type_traits>
#include <vector>

#include <opencv2/imgproc.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "VTOpenCvGuard.h"
#include "imaging/GreyAffineWarp.h"
#include "imaging/TransformMatAllocator.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

// Processor time in ms for the function-end lines; 0 unless they are logged.
int LogClockMs()
{
    if (!VTLog::m_instance.AllowLogging(1, 2))
        return 0;
    return static_cast<int>(static_cast<double>(std::clock()) / CLOCKS_PER_SEC * 1000.0);
}

bool IsOperateMat(const VTMatrix* m)
{
    return m && m->rows() == 3 && m->cols() == 3 && m->type() == CV_64FC1;
}

// Made in the matrix's own header: no second header is shared and dropped.
void FillEye3(cv::Mat& eye)
{
    CreateTransformMat(eye);
    VTTransform::WriteIdentity(eye.ptr<double>());
}

// m := step * m. Two 3x3 doubles are multiplied here, summed in OpenCV's
// order, so the product is the same to the bit without its expression and
// dispatch. A matrix that holds its values alone takes the product in
// place; one whose values others share takes a new one.
void LeftMultiply(VTMatrix* m, const double* step)
{
    cv::Mat& right = m->GetMat();
    double product[9];
    for (int r = 0; r < 3; ++r) {
        const double* a = step + 3 * r;
        for (int c = 0; c < 3; ++c)
            product[3 * r + c] =
                a[0] * right.at<double>(0, c) + a[1] * right.at<double>(1, c) + a[2] * right.at<double>(2, c);
    }
    if (m->HoldsValuesAlone()) {
        std::copy(product, product + 9, right.ptr<double>());
        return;
    }
    cv::Mat own;
    CreateTransformMat(own);
    std::copy(product, product + 9, own.ptr<double>());
    m->SetMat(own);
}

void LeftMultiply(VTMatrix* m, const cv::Mat& step)
{
    const cv::Mat& right = m->GetMat();
    if (step.rows == 3 && step.cols == 3 && step.type() == CV_64FC1 && step.isContinuous() && right.rows == 3 &&
        right.cols == 3 && right.type() == CV_64FC1) {
        LeftMultiply(m, step.ptr<double>());
        return;
    }
    RunOpenCvGuarded("operate matrix", [&] { m->SetMat(cv::Mat(step * m->GetMat())); });
}

// The identity's entries, for steps built on the stack.
struct Step3 {
    double d[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
};

// dst takes the new pixels; with carry, also src's binary flag.
void SetResult(VTMatrix* dst, const cv::Mat& out, const VTMatrix* src, bool carryBinary)
{
    dst->GetMat().release();
    if (carryBinary)
        dst->SetBinaryImage(src->IsBinaryImage());
    dst->SetMat(out);
}

// The quarter turn RotateFast makes for angle, or -1 for another.
int QuarterTurn(double angle)
{
    const double quarters[4] = {0.0, 90.0, 180.0, 270.0};
    for (int kind = 0; kind < 4; ++kind)
        if (std::fabs(angle - quarters[kind]) < 0.1)
            return kind;
    return -1;
}

// The part of Rotate's warp of src by t onto a canvas, into out; with
// covered, the part of the warp of an image all 255, which shows where src
// lies, 0 on the border fill. A pixel depends on its place alone, so the
// affine warp makes the part by itself; OpenCV's makes the whole.
void TurnPart(const cv::Mat& src, const cv::Mat& t, cv::Size canvas, cv::Rect part, int interpolation,
              int borderMode, int borderValue, cv::Mat& out, cv::Mat* covered)
{
    const bool whole = part == cv::Rect(cv::Point(0, 0), canvas);
    if (borderMode != cv::BORDER_CONSTANT ||
        !GreyAffineWarp::Warp(src, t, canvas, part, interpolation, borderValue, out)) {
        cv::warpAffine(src, out, t, canvas, interpolation, borderMode, cv::Scalar(borderValue, 0, 0, 0));
        if (!whole)
            out = out(part).clone();
    }
    if (!covered)
        return;
    const cv::Mat shown(src.rows, src.cols, CV_8UC1, cv::Scalar(255));
    if (!GreyAffineWarp::Warp(shown, t, canvas, part, cv::INTER_NEAREST, 0, *covered)) {
        cv::warpAffine(shown, *covered, t, canvas, cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
        if (!whole)
            *covered = (*covered)(part).clone();
    }
}

VTRef<VTMatrix> NewMatrix(const cv::Mat& m)
{
    VTRef<VTMatrix> result(new VTMatrix());
    result->SetMat(m);
    return result;
}

// A clockwise quarter turn, result(x' = H-1-y, y' = x) = src(x, y), over
// tiles of source rows that keep the column reads within the cache. It beats
// OpenCV's transpose and horizontal flip; the other turns are theirs.
template <typename Pixel>
cv::Mat ClockwiseTurn(const cv::Mat& src)
{
    const int W = src.cols;
    const int H = src.rows;
    cv::Mat out(W, H, src.type());
    const int tile = 64;
    const Pixel* rows[tile];
    for (int y0 = 0; y0 < H; y0 += tile) {
        const int n = std::min(H, y0 + tile) - y0;
        for (int i = 0; i < n; ++i)
            rows[i] = src.ptr<Pixel>(y0 + i);
        for (int x = 0; x < W; ++x) {
            Pixel* d = out.ptr<Pixel>(x) + (H - 1 - y0);
            for (int i = 0; i < n; ++i)
                d[-i] = rows[i][x];
        }
    }
    return out;
}

}  // namespace

VTRef<VTMatrix> VTTransform::GetIdentityMatrix()
{
    VTRef<VTMatrix> result(new VTMatrix());
    FillEye3(result->GetMat());
    result->UpdateMatInfo();
    return result;
}

#if defined(__SSE2__)
namespace {

// A transform's nine values, row by row, as four pairs and the last one:
// the tests below look at two values a step.
struct ValuePairs {
    __m128d pairs[4];
    double last;
};

ValuePairs PairsOf(const VTMatrix* m)
{
    const double* d = m->GetMat().ptr<double>(0);
    const double* e = m->GetMat().ptr<double>(1);
    const double* f = m->GetMat().ptr<double>(2);
    return {{_mm_loadu_pd(d), _mm_set_pd(e[0], d[2]), _mm_loadu_pd(e + 1), _mm_loadu_pd(f)}, f[2]};
}

}  // namespace
#endif

bool VTTransform::IsIdentityMatrix(const VTMatrix* m)
{
    if (!IsOperateMat(m))
        return false;
#if defined(__SSE2__)
    // Two values a compare, each as == compares them: a negative zero is a
    // zero and NaN matches nothing. Most zones ask this of several matrices.
    const ValuePairs values = PairsOf(m);
    const __m128d oneZero = _mm_set_pd(0.0, 1.0);
    const __m128d zeros = _mm_setzero_pd();
    __m128d same = _mm_cmpeq_pd(values.pairs[0], oneZero);
    same = _mm_and_pd(same, _mm_cmpeq_pd(values.pairs[1], zeros));
    same = _mm_and_pd(same, _mm_cmpeq_pd(values.pairs[2], oneZero));
    same = _mm_and_pd(same, _mm_cmpeq_pd(values.pairs[3], zeros));
    return _mm_movemask_pd(same) == 3 && values.last == 1.0;
#else
    const double* d = m->GetMat().ptr<double>(0);
    const double* e = m->GetMat().ptr<double>(1);
    const double* f = m->GetMat().ptr<double>(2);
    return d[0] == 1.0 && d[1] == 0.0 && d[2] == 0.0 && e[0] == 0.0 && e[1] == 1.0 && e[2] == 0.0 && f[0] == 0.0 &&
           f[1] == 0.0 && f[2] == 1.0;
#endif
}

void VTTransform::WriteIdentity(double* values)
{
    static constexpr double kIdentity[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    std::copy(kIdentity, kIdentity + 9, values);
}

bool VTTransform::IsShiftMatrix(const VTMatrix* m)
{
    if (!IsOperateMat(m))
        return false;
    const double* d = m->GetMat().ptr<double>(0);
    const double* e = m->GetMat().ptr<double>(1);
    const double* f = m->GetMat().ptr<double>(2);
    return d[0] == 1.0 && d[1] == 0.0 && e[0] == 0.0 && e[1] == 1.0 && f[0] == 0.0 && f[1] == 0.0 && f[2] == 1.0 &&
           std::isfinite(d[2]) && std::isfinite(e[2]);
}

bool VTTransform::IsKeptByIdentity(const VTMatrix* m)
{
    if (!IsOperateMat(m))
        return false;
    // Each product value is the value itself plus zeros; only a negative
    // zero (turned positive) or a value that makes zero products NaN moves.
#if defined(__SSE2__)
    // Two values at once: a value is finite where it less itself is zero,
    // and a zero is negative where its sign bit stays under the zero mask.
    const ValuePairs values = PairsOf(m);
    const __m128d zeros = _mm_setzero_pd();
    __m128d finite = _mm_castsi128_pd(_mm_set1_epi32(-1));
    __m128d negativeZero = zeros;
    const auto check = [&](__m128d pair) {
        finite = _mm_and_pd(finite, _mm_cmpeq_pd(_mm_sub_pd(pair, pair), zeros));
        negativeZero = _mm_or_pd(negativeZero, _mm_and_pd(_mm_cmpeq_pd(pair, zeros), pair));
    };
    for (const __m128d& pair : values.pairs)
        check(pair);
    check(_mm_set_sd(values.last));
    return _mm_movemask_pd(finite) == 3 && _mm_movemask_pd(negativeZero) == 0;
#else
    for (int r = 0; r < 3; ++r) {
        const double* row = m->GetMat().ptr<double>(r);
        for (int c = 0; c < 3; ++c) {
            if (!std::isfinite(row[c]) || (row[c] == 0.0 && std::signbit(row[c])))
                return false;
        }
    }
    return true;
#endif
}

void VTTransform::AddShiftToOperateMat(VTMatrix* m, int x, int y)
{
    if (!IsOperateMat(m))
        return;
    Step3 step;
    step.d[2] = -x;
    step.d[5] = -y;
    LeftMultiply(m, step.d);
}

void VTTransform::AddScaleTimeToOperateMat(VTMatrix* m, double sx, double sy)
{
    if (!IsOperateMat(m))
        return;
    Step3 step;
    step.d[0] = sx;
    step.d[4] = sy;
    LeftMultiply(m, step.d);
}

void VTTransform::AddRotateMatToOperateMat(VTMatrix* m, const VTMatrix* r)
{
    if (!IsOperateMat(m) || !r || r->rows() != 2 || r->cols() != 3 || r->type() != CV_64FC1)
        return;
    Step3 step;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            step.d[3 * row + col] = r->GetMat().at<double>(row, col);
    LeftMultiply(m, step.d);
}

void VTTransform::AddPrespectiveMatToOperateMat(VTMatrix* m, VTMatrix* p)
{
    if (!IsOperateMat(m) || !IsOperateMat(p))
        return;
    LeftMultiply(m, p->GetMat());
}

namespace {

// The six coefficients of an affine 2x3 matrix of doubles.
bool AffineCoefficients(const VTMatrix* m, double a[6])
{
    if (!m || m->rows() < 2 || m->cols() < 3 || m->type() != CV_64FC1)
        return false;
    const cv::Mat& t = m->GetMat();
    for (int k = 0; k < 6; ++k)
        a[k] = t.at<double>(k / 3, k % 3);
    return true;
}

template <typename P>
void AffinePoint(const double a[6], const P& p, P& out)
{
    const float x = static_cast<float>(p.x);
    const float y = static_cast<float>(p.y);
    const float nx = static_cast<float>(a[0] * x + a[1] * y + a[2]);
    const float ny = static_cast<float>(a[3] * x + a[4] * y + a[5]);
    out.x = static_cast<decltype(out.x)>(nx);
    out.y = static_cast<decltype(out.y)>(ny);
}

// The nine coefficients of a 3x3 matrix of doubles or floats, as doubles.
bool PerspectiveCoefficients(const VTMatrix* m, double a[9])
{
    const cv::Mat& t = m->GetMat();
    if (t.rows != 3 || t.cols != 3 || t.channels() != 1 || (t.depth() != CV_64F && t.depth() != CV_32F))
        return false;
    if (t.depth() == CV_64F && t.isContinuous()) {
        const double* d = t.ptr<double>();
        std::copy(d, d + 9, a);
        return true;
    }
    for (int k = 0; k < 9; ++k)
        a[k] = t.depth() == CV_64F ? t.at<double>(k / 3, k % 3) : t.at<float>(k / 3, k % 3);
    return true;
}

// A matrix without perspective weighs every finite point by exactly one.
bool HasUnitWeight(const double a[9])
{
    return a[6] == 0.0 && a[7] == 0.0 && a[8] == 1.0;
}

// One point through a 3x3 matrix is a homogeneous divide: done here, as
// OpenCV does it (in double, no divide by a weight of FLT_EPSILON or less),
// without its two vectors and dispatch per point.
template <typename P>
void PerspectivePoint(const double a[9], const P& p, P& out)
{
    const float x = static_cast<float>(p.x);
    const float y = static_cast<float>(p.y);
    double w = x * a[6] + y * a[7] + a[8];
    float nx = 0.0f, ny = 0.0f;
    if (std::fabs(w) > FLT_EPSILON) {
        w = 1.0 / w;
        nx = static_cast<float>((x * a[0] + y * a[1] + a[2]) * w);
        ny = static_cast<float>((x * a[3] + y * a[4] + a[5]) * w);
    }
    out.x = static_cast<decltype(out.x)>(nx);
    out.y = static_cast<decltype(out.y)>(ny);
}

// PerspectivePoint under a unit weight: dividing by it and multiplying by
// its inverse change no finite point. Other points take the whole formula.
template <typename P>
void UnitWeightPoint(const double a[9], const P& p, P& out)
{
    const float x = static_cast<float>(p.x);
    const float y = static_cast<float>(p.y);
    if (!std::is_integral<decltype(p.x)>::value && !(std::isfinite(x) && std::isfinite(y))) {
        PerspectivePoint(a, p, out);
        return;
    }
    const float nx = static_cast<float>(x * a[0] + y * a[1] + a[2]);
    const float ny = static_cast<float>(x * a[3] + y * a[4] + a[5]);
    out.x = static_cast<decltype(out.x)>(nx);
    out.y = static_cast<decltype(out.y)>(ny);
}

}  // namespace

template <typename P>
void VTTransform::CalRotatePt(const P& p, P& out, const VTMatrix* m)
{
    double a[6];
    if (AffineCoefficients(m, a))
        AffinePoint(a, p, out);
}

template <typename P>
void VTTransform::CalOperatePt(const P& p, P& out, const VTMatrix* m)
{
    if (!m)
        return;
    if (m->rows() == 2) {
        CalRotatePt(p, out, m);
        return;
    }
    double a[9];
    if (PerspectiveCoefficients(m, a)) {
        if (HasUnitWeight(a))
            UnitWeightPoint(a, p, out);
        else
            PerspectivePoint(a, p, out);
        return;
    }
    RunOpenCvGuarded("CalOperatePt", [&] {
        std::vector<cv::Point2f> in{cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y))};
        std::vector<cv::Point2f> mapped;
        cv::perspectiveTransform(in, mapped, m->GetMat());
        out.x = static_cast<decltype(out.x)>(mapped[0].x);
        out.y = static_cast<decltype(out.y)>(mapped[0].y);
    });
}

namespace {

// Many points through one matrix, read once: each point comes out as
// CalOperatePt maps it.
template <typename P>
void OperatePoints(const P* in, P* out, int n, const VTMatrix* m)
{
    if (!in || !out || !m)
        return;
    double a[9];
    if (m->rows() == 2) {
        if (AffineCoefficients(m, a))
            for (int i = 0; i < n; ++i)
                AffinePoint(a, in[i], out[i]);
        return;
    }
    if (PerspectiveCoefficients(m, a)) {
        if (HasUnitWeight(a)) {
            for (int i = 0; i < n; ++i)
                UnitWeightPoint(a, in[i], out[i]);
            return;
        }
        for (int i = 0; i < n; ++i)
            PerspectivePoint(a, in[i], out[i]);
        return;
    }
    for (int i = 0; i < n; ++i)
        VTTransform::CalOperatePt(in[i], out[i], m);
}

}  // namespace

template void VTTransform::CalOperatePt<VTPoint_<int>>(const VTPoint_<int>&, VTPoint_<int>&, const VTMatrix*);
template void VTTransform::CalOperatePt<VTPoint_<float>>(const VTPoint_<float>&, VTPoint_<float>&, const VTMatrix*);
template void VTTransform::CalRotatePt<VTPoint_<int>>(const VTPoint_<int>&, VTPoint_<int>&, const VTMatrix*);
template void VTTransform::CalRotatePt<VTPoint_<float>>(const VTPoint_<float>&, VTPoint_<float>&, const VTMatrix*);

void VTTransform::CalRotatePts(const VTPoint_<int>* in, VTPoint_<int>* out, int n, const VTMatrix* m)
{
    if (!in || !out)
        return;
    for (int i = 0; i < n; ++i)
        CalRotatePt(in[i], out[i], m);
}

void VTTransform::CalOperatePts(const VTPoint_<int>* in, VTPoint_<int>* out, int n, const VTMatrix* m)
{
    OperatePoints(in, out, n, m);
}

void VTTransform::CalOperatePts(const VTPoint_<float>* in, VTPoint_<float>* out, int n, const VTMatrix* m)
{
    OperatePoints(in, out, n, m);
}

void VTTransform::VTPerspectiveTransform(const VTPoint_<int>& p, VTPoint_<int>& out, const VTMatrix* m)
{
    CalOperatePt(p, out, m);
}

void VTTransform::VTPerspectiveTransform(const std::vector<VTPoint_<float>>& in, std::vector<VTPoint_<float>>& out,
                                         const VTMatrix* m)
{
    if (!m || in.empty())
        return;
    // A point is two packed floats, as OpenCV's two-channel float points:
    // the points are mapped straight from the list onto the end of out. The
    // typed view refuses a matrix that would map them to another kind.
    static_assert(sizeof(VTPoint_<float>) == sizeof(cv::Point2f), "a point is two floats");
    const std::size_t kept = out.size();
    const int n = static_cast<int>(in.size());
    out.resize(kept + in.size());
    // Viewed after the resize: a list that is its own output is read from
    // where its points now lie, before the space they are mapped onto.
    const cv::Mat from(1, n, CV_32FC2, const_cast<VTPoint_<float>*>(in.data()));
    cv::Mat_<cv::Point2f> onto(1, n, reinterpret_cast<cv::Point2f*>(out.data() + kept));
    const uchar* const target = onto.data;
    if (!RunOpenCvGuarded("VTPerspectiveTransform", [&] { cv::perspectiveTransform(from, onto, m->GetMat()); }) ||
        onto.data != target)
        out.resize(kept);
}

VTRef<VTMatrix> VTTransform::GetRotationMatrix(const VTPoint_<float>& centre, double angle, double scale)
{
    return NewMatrix(cv::getRotationMatrix2D(cv::Point2f(centre.x, centre.y), angle, scale));
}

VTRef<VTMatrix> VTTransform::CalRotateTransformMat(int width, int height, double angle, int* newWidth,
                                                   int* newHeight)
{
    if (width < 1 || height < 1)
        return VTRef<VTMatrix>();
    const float radians = static_cast<float>(angle * 3.141592653 / 180.0);
    const float s = std::fabs(std::sin(radians));
    const float c = std::fabs(std::cos(radians));
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float spanW = w * c + h * s;
    const float spanH = h * c + w * s;
    const int nw = static_cast<int>(static_cast<double>(spanW) + 0.5);
    const int nh = static_cast<int>(static_cast<double>(spanH) + 0.5);
    cv::Mat t = cv::getRotationMatrix2D(cv::Point2f(width * 0.5f, height * 0.5f), angle, 1.0);
    t.at<double>(0, 2) += static_cast<float>(nw - width) * 0.5;
    t.at<double>(1, 2) += static_cast<float>(nh - height) * 0.5;
    if (newWidth)
        *newWidth = nw;
    if (newHeight)
        *newHeight = nh;
    return NewMatrix(t);
}

VTRef<VTMatrix> VTTransform::CalRotateTransformMat(const VTMatrix* image, double angle, int* newWidth,
                                                   int* newHeight)
{
    if (!image)
        return VTRef<VTMatrix>();
    return CalRotateTransformMat(image->cols(), image->rows(), angle, newWidth, newHeight);
}

VTRef<VTMatrix> VTTransform::GetRotateInvertedMatrix(VTMatrix* r)
{
    if (!r || r->rows() != 2 || r->cols() != 3 || r->type() != CV_64FC1)
        return VTRef<VTMatrix>();
    cv::Mat full = cv::Mat::eye(3, 3, CV_64FC1);
    r->GetMat().copyTo(full(cv::Rect(0, 0, 3, 2)));
    VTRef<VTMatrix> result = NewMatrix(full);
    result->Invert();
    return result;
}

VTRef<VTMatrix> VTTransform::GetPerspectiveTransform(const std::vector<VTPoint_<float>>& from,
                                                     const std::vector<VTPoint_<float>>& to)
{
    VTRef<VTMatrix> result;
    if (from.size() != 4 || to.size() != 4)
        return result;
    RunOpenCvGuarded("GetPerspectiveTransform", [&] {
        std::vector<cv::Point2f> a;
        std::vector<cv::Point2f> b;
        a.reserve(4);
        b.reserve(4);
        for (size_t i = 0; i < 4; ++i) {
            a.emplace_back(from[i].x, from[i].y);
            b.emplace_back(to[i].x, to[i].y);
        }
        result = NewMatrix(cv::getPerspectiveTransform(a, b, cv::DECOMP_LU));
    });
    return result;
}

VTRef<VTMatrix> VTTransform::GetPerspectiveTransform(const VTPoint_<int>* from, const VTPoint_<int>* to, int n)
{
    if (!from || !to || n != 4)
        return VTRef<VTMatrix>();
    std::vector<VTPoint_<float>> a;
    std::vector<VTPoint_<float>> b;
    for (int i = 0; i < n; ++i) {
        a.emplace_back(static_cast<float>(from[i].x), static_cast<float>(from[i].y));
        b.emplace_back(static_cast<float>(to[i].x), static_cast<float>(to[i].y));
    }
    return GetPerspectiveTransform(a, b);
}

VTRef<VTMatrix> VTTransform::GetAffineTransform(const std::vector<VTPoint_<float>>& from,
                                                const std::vector<VTPoint_<float>>& to)
{
    VTRef<VTMatrix> result;
    if (from.size() != 3 || to.size() != 3)
        return result;
    RunOpenCvGuarded("GetAffineTransform", [&] {
        std::vector<cv::Point2f> a;
        std::vector<cv::Point2f> b;
        for (size_t i = 0; i < 3; ++i) {
            a.emplace_back(from[i].x, from[i].y);
            b.emplace_back(to[i].x, to[i].y);
        }
        result = NewMatrix(cv::getAffineTransform(a, b));
    });
    return result;
}

void VTTransform::Scale(const VTMatrix* src, VTMatrix* dst, double fx, double fy, int interpolation)
{
    VTLog::m_instance.WriteFuncStartLog(1, "scale");
    const int start = LogClockMs();
    if (!src || !dst || src->cols() * fx < 1.0 || src->rows() * fy < 1.0)
        return;
    RunOpenCvGuarded("scale", [&] {
        cv::Mat out;
        cv::resize(src->GetMat(), out, cv::Size(0, 0), fx, fy, interpolation);
        SetResult(dst, out, src, interpolation == cv::INTER_NEAREST);
    });
    VTLog::m_instance.WriteFuncEndLog(1, "scale", LogClockMs() - start);
}

void VTTransform::Rotate(const VTMatrix* src, VTMatrix* dst, double angle, int interpolation, VTMatrix* transform,
                         int borderMode, int borderValue, VTRef<VTMatrix>* mask)
{
    if (!src || !dst || src->cols() <= 0 || src->rows() <= 0)
        return;
    const int kind = QuarterTurn(angle);
    if (kind >= 0) {
        RotateFast(src, dst, kind, transform);
        // A quarter turn keeps every pixel.
        if (mask && !dst->empty())
            *mask = MakeRef<VTMatrix>(dst->rows(), dst->cols(), CV_8UC1, 255, true);
        return;
    }
    int w = 0;
    int h = 0;
    VTRef<VTMatrix> t = CalRotateTransformMat(src, angle, &w, &h);
    if (!t)
        return;
    RunOpenCvGuarded("Rotate", [&] {
        cv::Mat out;
        cv::Mat covered;
        TurnPart(src->GetMat(), t->GetMat(), cv::Size(w, h), cv::Rect(0, 0, w, h), interpolation, borderMode,
                 borderValue, out, mask ? &covered : nullptr);
        SetResult(dst, out, src, interpolation == cv::INTER_NEAREST);
        if (transform)
            transform->SetMat(t->GetMat());
        if (mask) {
            *mask = MakeRef<VTMatrix>(covered);
            (*mask)->SetBinaryImage(true);
        }
    });
}

bool VTTransform::RotatePart(const VTMatrix* src, VTMatrix* dst, double angle, int interpolation,
                             VTMatrix* transform, int borderValue, VTRef<VTMatrix>* mask,
                             const std::function<VTRect_<int>(int, int, const VTMatrix&)>& part)
{
    if (!src || !dst || src->cols() <= 0 || src->rows() <= 0)
        return false;
    if (QuarterTurn(angle) >= 0) {
        // A quarter turn only moves the pixels: turned whole, then cut.
        VTMatrix turned;
        VTMatrix turn;
        VTRef<VTMatrix> covered;
        Rotate(src, &turned, angle, interpolation, &turn, cv::BORDER_CONSTANT, borderValue, mask ? &covered : nullptr);
        if (transform && !turn.empty())
            transform->SetMat(turn.GetMat());
        if (turned.rows() <= 0 || turned.cols() <= 0)
            return false;
        const VTRect_<int> q = part(turned.cols(), turned.rows(), turn);
        *dst = VTMatrix(turned, q, true);
        if (mask && covered)
            *mask = MakeRef<VTMatrix>(*covered, q, true);
        return true;
    }
    int w = 0;
    int h = 0;
    VTRef<VTMatrix> t = CalRotateTransformMat(src, angle, &w, &h);
    if (!t)
        return false;
    const VTRect_<int> q = part(w, h, *t);
    // Clipped as a sub-rectangle of the whole turned image would be.
    const cv::Rect kept = cv::Rect(q.x, q.y, q.width, q.height) & cv::Rect(0, 0, w, h);
    const bool nearest = interpolation == cv::INTER_NEAREST;
    VTMatrix made;
    made.SetBinaryImage(nearest && src->IsBinaryImage());
    VTRef<VTMatrix> covering;
    const bool turned = kept.empty() || RunOpenCvGuarded("RotatePart", [&] {
        cv::Mat out;
        cv::Mat covered;
        TurnPart(src->GetMat(), t->GetMat(), cv::Size(w, h), kept, interpolation, cv::BORDER_CONSTANT,
                 borderValue, out, mask ? &covered : nullptr);
        SetResult(&made, out, src, nearest);
        if (mask)
            covering = MakeRef<VTMatrix>(covered);
    });
    if (!turned)
        return false;
    if (mask && kept.empty())
        covering = MakeRef<VTMatrix>();
    if (covering)
        covering->SetBinaryImage(true);
    *dst = made;
    if (transform)
        transform->SetMat(t->GetMat());
    if (mask)
        *mask = covering;
    return true;
}

void VTTransform::RotateFast(const VTMatrix* src, VTMatrix* dst, int kind, VTMatrix* transform)
{
    VTLog::m_instance.WriteFuncStartLog(1, "RotateFast");
    const int start = LogClockMs();
    if (!src || !dst || src->cols() <= 0 || src->rows() <= 0)
        return;
    const cv::Mat& s = src->GetMat();
    const int W = s.cols;
    const int H = s.rows;
    const bool supported = s.type() == CV_8UC1 || s.type() == CV_8UC3;
    cv::Mat out;
    cv::Mat t;
    switch (kind) {
    case 0:
        if (supported)
            out = s.clone();
        t = (cv::Mat_<double>(2, 3) << 1, 0, 0, 0, 1, 0);
        break;
    case 1:
        t = (cv::Mat_<double>(2, 3) << 0, 1, 0, -1, 0, W - 1);
        break;
    case 2:
        t = (cv::Mat_<double>(2, 3) << -1, 0, W - 1, 0, -1, H - 1);
        break;
    case 3:
        t = (cv::Mat_<double>(2, 3) << 0, -1, H - 1, 1, 0, 0);
        break;
    default:
        break;
    }
    if (supported && kind == 3)
        out = s.type() == CV_8UC1 ? ClockwiseTurn<unsigned char>(s) : ClockwiseTurn<cv::Vec3b>(s);
    else if (supported && (kind == 1 || kind == 2))
        RunOpenCvGuarded("RotateFast", [&] {
            cv::rotate(s, out, kind == 1 ? cv::ROTATE_90_COUNTERCLOCKWISE : cv::ROTATE_180);
        });
    // The result is complete before dst lets go of its pixels, so src may be dst.
    if (!out.empty())
        dst->SetMat(out);
    if (transform && !t.empty())
        transform->SetMat(t);
    dst->SetBinaryImage(src->IsBinaryImage());
    dst->UpdateMatInfo();
    VTLog::m_instance.WriteFuncEndLog(1, "RotateFast", LogClockMs() - start);
}

void VTTransform::VTWarpAffine(const VTMatrix* src, VTMatrix* dst, const VTMatrix* m, int width, int height,
                               int interpolation)
{
    if (!src || !dst || !m)
        return;
    RunOpenCvGuarded("VTWarpAffine", [&] {
        cv::Mat out;
        if (!GreyAffineWarp::Warp(src->GetMat(), m->GetMat(), cv::Size(width, height), interpolation, 0, out))
            cv::warpAffine(src->GetMat(), out, m->GetMat(), cv::Size(width, height), interpolation,
                           cv::BORDER_CONSTANT, cv::Scalar(0));
        SetResult(dst, out, src, interpolation == cv::INTER_NEAREST);
    });
}

void VTTransform::VTWarpPerspective(const VTMatrix* src, VTMatrix* dst, const VTMatrix* m, int width, int height,
                                    int interpolation, int borderValue)
{
    VTLog::m_instance.WriteFuncStartLog(1, "VTWarpPerspective");
    const int start = LogClockMs();
    if (!src || !dst || !m || width <= 0 || height <= 0)
        return;
    const bool nearest = interpolation == cv::INTER_NEAREST;
    if ((nearest || interpolation == cv::INTER_LINEAR) && src->type() == CV_8UC1 && !src->empty()) {
        // The row warp makes each row as OpenCV's warp does, in about half the
        // instructions.
        VTMatrix whole(height, width, CV_8UC1, 0, false);  // every row is written
        std::vector<int> rows(static_cast<size_t>(height));
        std::iota(rows.begin(), rows.end(), 0);
        if (VTWarpPerspectiveRows(src, &whole, m, rows, borderValue, nearest)) {
            SetResult(dst, whole.GetMat(), src, nearest);
            VTLog::m_instance.WriteFuncEndLog(1, "VTWarpPerspective", LogClockMs() - start);
            return;
        }
    }
    const cv::Scalar border = src->channels() == 3 ? cv::Scalar(borderValue, borderValue, borderValue, 0)
                                                   : cv::Scalar(borderValue, 0, 0, 0);
    const bool warped = RunOpenCvGuarded("VTWarpPerspective", [&] {
        cv::Mat out;
        cv::warpPerspective(src->GetMat(), out, m->GetMat(), cv::Size(width, height), interpolation,
                            cv::BORDER_CONSTANT, border);
        SetResult(dst, out, src, interpolation == cv::INTER_NEAREST);
    });
    if (warped)
        VTLog::m_instance.WriteFuncEndLog(1, "VTWarpPerspective", LogClockMs() - start);
}

void VTTransform::MakeBorder(const VTMatrix* src, VTMatrix* dst, int top, int bottom, int left, int right,
                             int borderType, int value)
{
    if (!src || !dst)
        return;
    RunOpenCvGuarded("MakeBorder", [&] {
        cv::Mat out;
        cv::copyMakeBorder(src->GetMat(), out, top, bottom, left, right, borderType, cv::Scalar(value, 0, 0, 0));
        SetResult(dst, out, src, false);
    });
}

VTRef<VTMatrix> VTTransform::GetAdjustBrightnessMat(const VTMatrix* src, int delta)
{
    if (!src || delta == 0 || src->IsBinaryImage())
        return VTRef<VTMatrix>();
    VTRef<VTMatrix> result(new VTMatrix());
    src->CopyTo(result.get());
    delta = std::max(-100, std::min(100, delta));
    cv::Mat& m = result->GetMat();
    if (m.depth() == CV_8U && (m.channels() == 1 || m.channels() == 3)) {
        for (int y = 0; y < m.rows; ++y) {
            unsigned char* row = m.ptr<unsigned char>(y);
            for (int i = 0; i < m.cols * m.channels(); ++i)
                row[i] = cv::saturate_cast<unsigned char>(row[i] + delta);
        }
    }
    return result;
}

VTRef<VTMatrix> VTTransform::GetAdjustConstrastMat(const VTMatrix* src, int level)
{
    if (!src || level == 0 || src->IsBinaryImage())
        return VTRef<VTMatrix>();
    VTRef<VTMatrix> result(new VTMatrix());
    src->CopyTo(result.get());
    const int b = std::max(-100, std::min(100, level));
    float k = static_cast<float>(std::abs(b)) / 100.0f;
    if (level < 0)
        k = static_cast<float>(1.0 - k * 0.5);
    else
        k = 1.0f + k;
    const float offset = (1.0f - k) * 80.0f;
    cv::Mat& m = result->GetMat();
    if (m.depth() == CV_8U && (m.channels() == 1 || m.channels() == 3)) {
        for (int y = 0; y < m.rows; ++y) {
            unsigned char* row = m.ptr<unsigned char>(y);
            for (int i = 0; i < m.cols * m.channels(); ++i) {
                const float v = row[i] * k + offset;
                row[i] = cv::saturate_cast<unsigned char>(static_cast<int>(std::nearbyint(v)));
            }
        }
    }
    return result;
}

}  // namespace veltrosan
