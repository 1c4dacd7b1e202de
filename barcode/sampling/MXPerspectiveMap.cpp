#include "sampling/MXPerspectiveMap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace veltrosan {
namespace kjq {

namespace {

// Solves a x = b in place (x in b) by elimination with partial pivoting in
// the library's order of operations, so the solution is its own to the last
// bit; at a fixed size the loops unroll. False for a pivot the library
// takes for zero.
bool solveEight(double (&a)[8][8], double (&b)[8])
{
    const double eps = DBL_EPSILON * 100;
    for (int i = 0; i < 8; ++i) {
        int pivot = i;
        for (int j = i + 1; j < 8; ++j)
            if (std::abs(a[j][i]) > std::abs(a[pivot][i]))
                pivot = j;
        if (std::abs(a[pivot][i]) < eps)
            return false;
        if (pivot != i) {
            for (int j = i; j < 8; ++j)
                std::swap(a[i][j], a[pivot][j]);
            std::swap(b[i], b[pivot]);
        }
        const double d = -1.0 / a[i][i];
        for (int j = i + 1; j < 8; ++j) {
            const double alpha = a[j][i] * d;
            for (int k = i + 1; k < 8; ++k)
                a[j][k] += alpha * a[i][k];
            b[j] += alpha * b[i];
        }
    }
    for (int i = 7; i >= 0; --i) {
        double s = b[i];
        for (int k = i + 1; k < 8; ++k)
            s -= a[i][k] * b[k];
        b[i] = s / a[i][i];
    }
    return true;
}

}  // namespace

void PerspectiveMap(const cv::Point2f* from, const cv::Point2f* to, cv::Matx33d& map)
{
    // The eight unknowns of the map, the library's system row for row.
    double a[8][8];
    double b[8];
    for (int i = 0; i < 4; ++i) {
        a[i][0] = a[i + 4][3] = from[i].x;
        a[i][1] = a[i + 4][4] = from[i].y;
        a[i][2] = a[i + 4][5] = 1;
        a[i][3] = a[i][4] = a[i][5] = a[i + 4][0] = a[i + 4][1] = a[i + 4][2] = 0;
        a[i][6] = -from[i].x * to[i].x;
        a[i][7] = -from[i].y * to[i].x;
        a[i + 4][6] = -from[i].x * to[i].y;
        a[i + 4][7] = -from[i].y * to[i].y;
        b[i] = to[i].x;
        b[i + 4] = to[i].y;
    }
    if (!solveEight(a, b))
        std::fill(b, b + 8, 0.0);
    map = cv::Matx33d(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], 1.0);
}

}  // namespace kjq
}  // namespace veltrosan
