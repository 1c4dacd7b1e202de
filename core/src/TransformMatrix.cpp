/*
 * Sets nine consecutive doubles to the 3 by 3 identity and inverts such a matrix through its
 * adjugate and determinant.
 */
#include "ostrune/TransformMatrix.h"

namespace veltrosan {

void InitTransformMatrix(double* m)
{
    if (m == nullptr)
        return;
    // Indices 0, 4 and 8 are the diagonal.
    for (int i = 0; i < 9; ++i)
        m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

void InvertMatrix3_3(const double* m, double* inverse)
{
    if (m == nullptr || inverse == nullptr)
        return;
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    // A singular matrix leaves inverse as the caller had it, with no other signal.
    if (det == 0.0)
        return;
    // Finished before inverse is written, so m and inverse may be the same array.
    const double adjugate[9] = {
        m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
        m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
        m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3],
    };
    for (int i = 0; i < 9; ++i)
        inverse[i] = adjugate[i] / det;
}

}  // namespace veltrosan
