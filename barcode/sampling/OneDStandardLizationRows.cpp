/*
 * Measures pixel rows of a binary image in which non-zero bytes are dark. GetSideDis takes run
 * widths outward from a start pixel and GetMostValue picks the typical one; expand turns these
 * into a quiet-zone length, finds the outer dark columns, and grows the box over rows that
 * countSamplepixel finds alike. CalB2WRatio and line_point stand apart from that chain. Nothing is
 * kept between calls.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "sampling/OneD_StandardLization.h"

namespace veltrosan {
namespace kjq {

// Gives light pixels per dark pixel over x0 to x1 inclusive, so 6 light and 3 dark give 2.0. A
// result of -1 marks an unusable row or a clamped span with no dark pixel.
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

// Reads exactly five widths and returns the one with the most widths within 3 of it, itself
// included. For {4, 5, 12, 4, 13} the 4 gathers three and wins; on a tie the earliest stays.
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
        // A line through a corner meets two borders at one pixel; dropping the repeat keeps the
        // first two hits distinct.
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

bool OneD_StandardLization::GetSideDis(const VTMatrix* binary, int row, int x0, int step, int* widths)
{
    if (!binary || binary->empty() || row < 0 || row >= binary->rows() || x0 < 0 || x0 >= binary->cols() ||
        (step != 1 && step != -1))
        return false;
    const unsigned char* p = binary->GetMat().ptr<unsigned char>(row);
    const int cols = binary->cols();
    int x = x0;
    int dark = 0;
    int light = 0;
    for (int e = 0; e < 5; ++e) {
        // A run must have at least one pixel, so reaching the border before the fifth run starts
        // fails. The widths written so far stay in the array.
        if (x < 0 || x >= cols)
            return false;
        const unsigned char colour = p[x];
        int w = 0;
        while (x >= 0 && x < cols && p[x] == colour) {
            ++w;
            x += step;
        }
        // The fifth run may only be cut by the border once it has started.
        widths[e] = w;
        (colour ? dark : light) += w;
    }
    // Neither colour may cover more than three times the other: 12 dark and 30 light pass, 12 and
    // 40 do not.
    return dark > 0 && light > 0 && 3 * dark >= light && 3 * light >= dark;
}

bool OneD_StandardLization::expand(const VTMatrix* binary, const VTPoint_<int>& start, cv::Rect& rect)
{
    int right[5];
    int left[5];
    if (!GetSideDis(binary, start.y, start.x, 1, right) || !GetSideDis(binary, start.y, start.x, -1, left))
        return false;
    // The smaller side's typical width sets the quiet zone: 3 on one side and 5 on the other ask
    // for 30 light columns in a row.
    const int module = std::max(1, std::min(GetMostValue(right), GetMostValue(left)));
    const int quiet = 10 * module;
    const unsigned char* p = binary->GetMat().ptr<unsigned char>(start.y);
    const int cols = binary->cols();
    // The last dark column before a quiet zone (or the border) on one side.
    auto edge = [&](int step) {
        int last = start.x;
        int run = 0;
        for (int x = start.x; x >= 0 && x < cols; x += step) {
            if (p[x]) {
                last = x;
                run = 0;
            } else if (++run >= quiet) {
                break;
            }
        }
        return last;
    };
    const int x0 = edge(-1);
    const int x1 = edge(1);
    int y0 = start.y;
    int y1 = start.y;
    // Rows are compared with the start row, not with their neighbour, so small differences cannot
    // add up as the box grows.
    while (y0 > 0 && countSamplepixel(binary, y0 - 1, start.y) >= 0.9)
        --y0;
    while (y1 + 1 < binary->rows() && countSamplepixel(binary, y1 + 1, start.y) >= 0.9)
        ++y1;
    rect = cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
