#include "sampling/MXPerspectiveMap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

// A pivot the library takes for zero.
const double kPivotEps = DBL_EPSILON * 100;

}  // namespace

// The system is solved by elimination with partial pivoting in the
// library's order of operations, so the solution is its own to the last
// bit. Row i < 4 of the system is (x, y, 1, 0, 0, 0, -x X, -y X) = X and row
// i + 4 is (0, 0, 0, x, y, 1, -x Y, -y Y) = Y for from point (x, y) and to
// point (X, Y): the pivots and factors of the first six columns read those
// columns alone.
void PerspectiveMapFrom::solve(const cv::Point2f* from)
{
    std::copy(from, from + 4, from_);
    double a[8][6];
    for (int i = 0; i < 4; ++i) {
        a[i][0] = a[i + 4][3] = from[i].x;
        a[i][1] = a[i + 4][4] = from[i].y;
        a[i][2] = a[i + 4][5] = 1;
        a[i][3] = a[i][4] = a[i][5] = a[i + 4][0] = a[i + 4][1] = a[i + 4][2] = 0;
    }
    for (int i = 0; i < 6; ++i) {
        int pivot = i;
        for (int j = i + 1; j < 8; ++j)
            if (std::abs(a[j][i]) > std::abs(a[pivot][i]))
                pivot = j;
        if (std::abs(a[pivot][i]) < kPivotEps) {
            singular_ = true;
            return;
        }
        pivots_[i] = pivot;
        if (pivot != i)
            for (int j = i; j < 6; ++j)
                std::swap(a[i][j], a[pivot][j]);
        const double d = -1.0 / a[i][i];
        for (int j = i + 1; j < 8; ++j) {
            const double alpha = a[j][i] * d;
            factors_[j][i] = alpha;
            for (int k = i + 1; k < 6; ++k)
                a[j][k] += alpha * a[i][k];
        }
    }
    for (int i = 0; i < 6; ++i)
        std::copy(a[i], a[i] + 6, upper_[i]);
}

// The systems a thread solved last, the oldest giving way. A system is
// known by the bits of its points: the same bits solve the same way.
struct PerspectiveMapFrom::Kept {
    static constexpr int kCount = 8;
    PerspectiveMapFrom systems[kCount];
    bool used[kCount] = {};
    int newest = 0;
};

PerspectiveMapFrom::PerspectiveMapFrom(const cv::Point2f* from)
{
    Kept& kept = PerThread<Kept>();
    for (int k = 0; k < Kept::kCount; ++k)
        if (kept.used[k] && std::memcmp(kept.systems[k].from_, from, sizeof(from_)) == 0) {
            *this = kept.systems[k];
            return;
        }
    solve(from);
    kept.newest = (kept.newest + 1) % Kept::kCount;
    kept.systems[kept.newest] = *this;
    kept.used[kept.newest] = true;
}

void PerspectiveMapFrom::map(const cv::Point2f* to, cv::Matx33d& map) const
{
    // The last two columns, one array each, and the right-hand side.
    double c6[8];
    double c7[8];
    double b[8];
    for (int i = 0; i < 4; ++i) {
        c6[i] = -from_[i].x * to[i].x;
        c7[i] = -from_[i].y * to[i].x;
        c6[i + 4] = -from_[i].x * to[i].y;
        c7[i + 4] = -from_[i].y * to[i].y;
        b[i] = to[i].x;
        b[i + 4] = to[i].y;
    }
    bool solved = !singular_;
    for (int i = 0; i < 6 && solved; ++i) {
        const int pivot = pivots_[i];
        if (pivot != i) {
            std::swap(c6[i], c6[pivot]);
            std::swap(c7[i], c7[pivot]);
            std::swap(b[i], b[pivot]);
        }
        for (int j = i + 1; j < 8; ++j) {
            const double alpha = factors_[j][i];
            c6[j] += alpha * c6[i];
            c7[j] += alpha * c7[i];
            b[j] += alpha * b[i];
        }
    }
    // The last two pivots read the columns of the to points.
    if (solved) {
        const int pivot = std::abs(c6[7]) > std::abs(c6[6]) ? 7 : 6;
        if (std::abs(c6[pivot]) < kPivotEps) {
            solved = false;
        } else {
            if (pivot != 6) {
                std::swap(c6[6], c6[7]);
                std::swap(c7[6], c7[7]);
                std::swap(b[6], b[7]);
            }
            const double alpha = c6[7] * (-1.0 / c6[6]);
            c7[7] += alpha * c7[6];
            b[7] += alpha * b[6];
            solved = !(std::abs(c7[7]) < kPivotEps);
        }
    }
    if (solved) {
        b[7] = b[7] / c7[7];
        b[6] = (b[6] - c7[6] * b[7]) / c6[6];
        for (int i = 5; i >= 0; --i) {
            double s = b[i];
            for (int k = i + 1; k < 6; ++k)
                s -= upper_[i][k] * b[k];
            s -= c6[i] * b[6];
            s -= c7[i] * b[7];
            b[i] = s / upper_[i][i];
        }
    } else {
        std::fill(b, b + 8, 0.0);
    }
    map = cv::Matx33d(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], 1.0);
}

void PerspectiveMap(const cv::Point2f* from, const cv::Point2f* to, cv::Matx33d& map)
{
    // Points of one image each time: solved, not kept.
    PerspectiveMapFrom once;
    once.solve(from);
    once.map(to, map);
}

}  // namespace kjq
}  // namespace veltrosan
