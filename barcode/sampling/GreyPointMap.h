#pragma once

#include <cfloat>
#include <cmath>

#include "falvex/VTMatrix.h"
#include "falvex/VTTransform.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Binary-image pixel positions to grey-image ones, as
// VTTransform::CalOperatePt maps them, with the matrix read once instead of
// once a module. Shapes the fast forms do not cover go through CalOperatePt.
class GreyPointMap {
public:
    explicit GreyPointMap(const VTMatrix* m) : matrix(m)
    {
        if (!m) {
            kind = Kind::None;
            return;
        }
        const cv::Mat& t = m->GetMat();
        if (m->rows() == 2) {
            // The affine form leaves the point as it is for other layouts.
            if (m->cols() < 3 || m->type() != CV_64FC1) {
                kind = Kind::None;
                return;
            }
            for (int k = 0; k < 6; ++k)
                h[k] = t.at<double>(k / 3, k % 3);
            kind = Kind::Affine;
            return;
        }
        if (t.rows == 3 && t.cols == 3 && t.channels() == 1 && (t.depth() == CV_64F || t.depth() == CV_32F)) {
            for (int k = 0; k < 9; ++k)
                h[k] = t.depth() == CV_64F ? t.at<double>(k / 3, k % 3) : static_cast<double>(t.at<float>(k / 3, k % 3));
            kind = Kind::Perspective;
            return;
        }
        kind = Kind::General;
    }

    void apply(VTPoint_<int>& p) const
    {
        switch (kind) {
        case Kind::None:
            return;
        case Kind::Affine: {
            const float x = static_cast<float>(p.x);
            const float y = static_cast<float>(p.y);
            const float nx = static_cast<float>(h[0] * x + h[1] * y + h[2]);
            const float ny = static_cast<float>(h[3] * x + h[4] * y + h[5]);
            p.x = static_cast<int>(nx);
            p.y = static_cast<int>(ny);
            return;
        }
        case Kind::Perspective: {
            // The float point form of the library's perspective transform.
            const float x = static_cast<float>(p.x);
            const float y = static_cast<float>(p.y);
            double w = x * h[6] + y * h[7] + h[8];
            float nx = 0.0f;
            float ny = 0.0f;
            if (std::fabs(w) > FLT_EPSILON) {
                w = 1.0 / w;
                nx = static_cast<float>((x * h[0] + y * h[1] + h[2]) * w);
                ny = static_cast<float>((x * h[3] + y * h[4] + h[5]) * w);
            }
            p.x = static_cast<int>(nx);
            p.y = static_cast<int>(ny);
            return;
        }
        case Kind::General:
            VTTransform::CalOperatePt(p, p, matrix);
            return;
        }
    }

    bool identity() const { return kind == Kind::None; }

private:
    enum class Kind { None, Affine, Perspective, General };
    const VTMatrix* matrix;
    Kind kind = Kind::None;
    double h[9] = {};
};

}  // namespace kjq
}  // namespace veltrosan
