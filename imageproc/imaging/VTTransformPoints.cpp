// Points mapped through a transform matrix, one or many at a time.
#include "falvex/VTTransform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <vector>

#include "VTOpenCvGuard.h"

namespace veltrosan {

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

}  // namespace veltrosan
