#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "sampling/OneD_StandardLization.h"

namespace veltrosan {
namespace kjq {

double OneD_StandardLization::CalB2WRatio(const VTMatrix* binary, int row, int x0, int x1)
{
    if (!binary || binary->empty() || row < 0 || row >= binary->rows())
        return -1.0;
    x0 = std::max(0, x0);
    x1 = std::min(binary->cols() - 1, x1);
    const unsigned char* p = binary->GetMat().ptr<unsigned char>(row);
    int dark = 0;
    int light = 0;
    for (int x = x0; x <= x1; ++x)
        (p[x] ? dark : light) += 1;
    return dark ? static_cast<double>(light) / dark : -1.0;
}

double OneD_StandardLization::countSamplepixel(const VTMatrix* image, int rowA, int rowB)
{
    if (!image || image->empty() || rowA < 0 || rowB < 0 || rowA >= image->rows() || rowB >= image->rows())
        return 0.0;
    const unsigned char* a = image->GetMat().ptr<unsigned char>(rowA);
    const unsigned char* b = image->GetMat().ptr<unsigned char>(rowB);
    int same = 0;
    for (int x = 0; x < image->cols(); ++x)
        same += a[x] == b[x];
    return static_cast<double>(same) / image->cols();
}

int OneD_StandardLization::GetMostValue(const int* widths)
{
    int best = widths[0];
    int bestCount = -1;
    for (int i = 0; i < 5; ++i) {
        int count = 0;
        for (int j = 0; j < 5; ++j)
            count += std::abs(widths[i] - widths[j]) <= 3;
        if (count > bestCount) {
            bestCount = count;
            best = widths[i];
        }
    }
    return best;
}

bool OneD_StandardLization::line_point(double a, double b, double c, int width, int height, VTPoint_<int>& first,
                                       VTPoint_<int>& second)
{
    const double right = width - 1;
    const double bottom = height - 1;
    std::vector<VTPoint_<int>> hits;
    auto add = [&](double x, double y) {
        if (x < -1e-6 || y < -1e-6 || x > right + 1e-6 || y > bottom + 1e-6)
            return;
        const VTPoint_<int> p(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        for (const VTPoint_<int>& q : hits)
            if (q == p)
                return;
        hits.push_back(p);
    };
    if (b != 0.0) {
        add(0.0, -c / b);
        add(right, -(a * right + c) / b);
    }
    if (a != 0.0) {
        add(-c / a, 0.0);
        add(-(b * bottom + c) / a, bottom);
    }
    if (hits.size() < 2)
        return false;
    first = hits[0];
    second = hits[1];
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
