#include "sampling/MXPerspectiveMap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numeric>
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
    std::iota(rows_, rows_ + 8, 0);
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
        // A row swapped takes the factors it met above along.
        if (pivot != i) {
            for (int j = i; j < 6; ++j)
                std::swap(a[i][j], a[pivot][j]);
            for (int j = 0; j < i; ++j)
                std::swap(factors_[i][j], factors_[pivot][j]);
            std::swap(rows_[i], rows_[pivot]);
        }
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
    if (singular_) {
        map = cv::Matx33d(0, 0, 0, 0, 0, 0, 0, 0, 1.0);
        return;
    }
    // The last two columns, one array each, and the right-hand side, each
    // row at its place after the swaps: the same values meet the same
    // factors in the same order as swapping them step by step.
    double c6[8];
    double c7[8];
    double b[8];
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) {
        const int r = rows_[q];
        const cv::Point2f& f = from_[r & 3];
        const float t = r < 4 ? to[r & 3].x : to[r & 3].y;
        c6[q] = -f.x * t;
        c7[q] = -f.y * t;
        b[q] = t;
    }
#pragma GCC unroll 6
    for (int i = 0; i < 6; ++i) {
#pragma GCC unroll 7
        for (int j = i + 1; j < 8; ++j) {
            const double alpha = factors_[j][i];
            c6[j] += alpha * c6[i];
            c7[j] += alpha * c7[i];
            b[j] += alpha * b[i];
        }
    }
    // The last two pivots read the columns of the to points.
    bool solved = true;
    const bool swapped = std::abs(c6[7]) > std::abs(c6[6]);
    const double p6 = swapped ? c6[7] : c6[6];
    if (std::abs(p6) < kPivotEps)
        solved = false;
    const double q6 = swapped ? c6[6] : c6[7];
    double t6 = swapped ? c7[7] : c7[6];
    double t7 = swapped ? c7[6] : c7[7];
    double s6 = swapped ? b[7] : b[6];
    double s7 = swapped ? b[6] : b[7];
    if (solved) {
        const double alpha = q6 * (-1.0 / p6);
        t7 += alpha * t6;
        s7 += alpha * s6;
        solved = !(std::abs(t7) < kPivotEps);
    }
    if (!solved) {
        map = cv::Matx33d(0, 0, 0, 0, 0, 0, 0, 0, 1.0);
        return;
    }
    // Back substitution in locals, each sum in the library's order.
    const double x7 = s7 / t7;
    const double x6 = (s6 - t6 * x7) / p6;
    const auto row = [&](int i, double s) { return (s - c6[i] * x6 - c7[i] * x7) / upper_[i][i]; };
    const double x5 = row(5, b[5]);
    const double x4 = row(4, b[4] - upper_[4][5] * x5);
    const double x3 = row(3, b[3] - upper_[3][4] * x4 - upper_[3][5] * x5);
    const double x2 = row(2, b[2] - upper_[2][3] * x3 - upper_[2][4] * x4 - upper_[2][5] * x5);
    const double x1 = row(1, b[1] - upper_[1][2] * x2 - upper_[1][3] * x3 - upper_[1][4] * x4 - upper_[1][5] * x5);
    const double x0 = row(0, b[0] - upper_[0][1] * x1 - upper_[0][2] * x2 - upper_[0][3] * x3 - upper_[0][4] * x4 -
                                 upper_[0][5] * x5);
    map = cv::Matx33d(x0, x1, x2, x3, x4, x5, x6, x7, 1.0);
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
