// A read from scan lines alone knows only the strip the lines crossed; the
// bars reach above and below it, and the corners are to show the bars.
#include "oned/RowsAcrossBarsCorners.h"

#include <algorithm>
#include <cmath>

#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// A row crossing the bars keeps about as many runs as the rows at the centre
// (a slanted row sees a few more or less where the bars' edges step); past
// the bars' ends it sees a handful.
constexpr float kFewerRuns = 0.7f;
constexpr float kMoreRuns = 1.3f;
// Fewer runs than any linear symbol shows: the row does not cross the bars
// (it lies on or beyond their end already) and stays where it is.
constexpr int kBarsRuns = 12;

struct Row {
    VTPoint_<float> a, b;
};

VTPoint_<int> Pixel(const VTPoint_<float>& p)
{
    return VTPoint_<int>(MathUtils::round(p.x), MathUtils::round(p.y));
}

VTPoint_<float> Moved(const VTPoint_<float>& p, const VTPoint_<float>& u, float d)
{
    return VTPoint_<float>(p.x + d * u.x, p.y + d * u.y);
}

bool Inside(const VTMatrix& image, const VTPoint_<int>& p)
{
    return p.x >= 0 && p.y >= 0 && p.x < image.cols() && p.y < image.rows();
}

// Runs along the row lengthened by reach at both ends, less where the image
// ends first; -1 when the row itself leaves the image.
int Runs(const VTMatrix& binary, const Row& row, const VTPoint_<float>& along, float reach)
{
    if (!Inside(binary, Pixel(row.a)) || !Inside(binary, Pixel(row.b)))
        return -1;
    const auto end = [&](const VTPoint_<float>& p, float sign) {
        for (float r = reach; r > 0.0f; r -= 1.0f) {
            const VTPoint_<int> q = Pixel(Moved(p, along, sign * r));
            if (Inside(binary, q))
                return q;
        }
        return Pixel(p);
    };
    const VTPoint_<int> a = end(row.a, -1.0f);
    const VTPoint_<int> b = end(row.b, 1.0f);
    const VT_BinaryImageProbeLine probe(VT_BinaryImageProbeLine::ParameterObject(&binary, a, b), 0);
    return static_cast<int>(probe.GetSegmentInfoVector().size());
}

// Moves row along out a pixel at a time while it keeps about reference
// runs; a row that does not is passed over when a row at most gap pixels
// further does. Pixel steps: a long step could leap the blank between the
// bars' end and a neighbouring symbol.
void Push(const VTMatrix& binary, Row& row, const VTPoint_<float>& out, const VTPoint_<float>& along, float reach,
          int reference, int gap)
{
    if (reference < kBarsRuns)
        return;
    const int fewest = static_cast<int>(std::ceil(kFewerRuns * static_cast<float>(reference)));
    const int most = static_cast<int>(std::floor(kMoreRuns * static_cast<float>(reference)));
    const int longest = binary.cols() + binary.rows();
    for (int moved = 0, missed = 0; moved < longest && missed <= gap;) {
        const float step = static_cast<float>(missed + 1);
        const Row next{Moved(row.a, out, step), Moved(row.b, out, step)};
        const int runs = Runs(binary, next, along, reach);
        if (runs < 0)
            return;
        if (runs >= fewest && runs <= most) {
            row = next;
            moved += missed + 1;
            missed = 0;
        } else {
            ++missed;
        }
    }
}

}  // namespace

bool RowsAcrossBarsCorners(const VTMatrix& binary, const std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>>& rows,
                           int margin, VTPoint_<int> corners[4])
{
    if (rows.size() != 2 || binary.empty())
        return false;
    const auto point = [](const VTPoint_<int>& p) {
        return VTPoint_<float>(static_cast<float>(p.x), static_cast<float>(p.y));
    };
    Row top{point(rows[0].first), point(rows[0].second)};
    Row bottom{point(rows[1].first), point(rows[1].second)};
    const float width = std::hypot(top.b.x - top.a.x, top.b.y - top.a.y);
    if (width < 2.0f)
        return false;
    const VTPoint_<float> along((top.b.x - top.a.x) / width, (top.b.y - top.a.y) / width);
    // Up the bars: square to the rows (their length gives the direction
    // best), on the top row's side of the bottom one.
    const float side = (top.a.x + top.b.x - bottom.a.x - bottom.b.x) * along.y -
                       (top.a.y + top.b.y - bottom.a.y - bottom.b.y) * along.x;
    // Rows on one line grow both ways all the same.
    const VTPoint_<float> up = side >= 0.0f ? VTPoint_<float>(along.y, -along.x) : VTPoint_<float>(-along.y, along.x);
    const VTPoint_<float> down(-up.x, -up.y);
    // The probes reach into the quiet zones: rows that end right on the
    // outer bars see them come and go with each pixel.
    const float reach = static_cast<float>(std::max(margin, 0));
    const int topRuns = Runs(binary, top, along, reach);
    const int bottomRuns = Runs(binary, bottom, along, reach);
    if (topRuns <= 0 || bottomRuns <= 0)
        return false;
    // A blurred or worn row may miss; a gap of a module or two between
    // symbols may not be passed.
    const int gap = std::max(1, margin / 3);
    Push(binary, top, up, along, reach, topRuns, gap);
    Push(binary, bottom, down, along, reach, bottomRuns, gap);
    corners[0] = Pixel(top.a);
    corners[1] = Pixel(top.b);
    corners[2] = Pixel(bottom.b);
    corners[3] = Pixel(bottom.a);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
