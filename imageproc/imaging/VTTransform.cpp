// The operate matrices: the identity, the tests of what a matrix keeps and
// the shift, scale, turn and perspective steps added to one.
#include "falvex/VTTransform.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "VTOpenCvGuard.h"
#include "imaging/TransformMatAllocator.h"

namespace veltrosan {

namespace {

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

}  // namespace veltrosan
