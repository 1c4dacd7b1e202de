#include "scanlocators/bounds/GreyLinearEnds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kRows = 7;
// Rows a side needs for a move: most of them, reading the same reach.
constexpr int kAgreeingRows = 4;
// Reaches below this are the width of the side's own edge.
constexpr int kSmallestMove = 3;

using PointF = VTPoint_<float>;

PointF toF(const VTPoint_<int>& p)
{
    return PointF(p);
}

PointF lerp(const PointF& a, const PointF& b, float t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

float length(const PointF& a, const PointF& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

PointF unit(const PointF& from, const PointF& to)
{
    const float l = length(from, to);
    if (l <= 0.0f)
        return {0.0f, 0.0f};
    return {(to.x - from.x) / l, (to.y - from.y) / l};
}

// Bilinear grey at (x, y); false outside the image.
bool greyAt(const cv::Mat& grey, float x, float y, float& value)
{
    if (!(x >= 0.0f && y >= 0.0f && x <= grey.cols - 1.0f && y <= grey.rows - 1.0f))
        return false;
    // The caller's images have at least two rows and columns.
    const int x0 = std::min(static_cast<int>(x), grey.cols - 2), y0 = std::min(static_cast<int>(y), grey.rows - 2);
    const int x1 = x0 + 1, y1 = y0 + 1;
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const unsigned char* r0 = grey.ptr<unsigned char>(y0);
    const unsigned char* r1 = grey.ptr<unsigned char>(y1);
    const float top = r0[x0] + fx * (r0[x1] - r0[x0]);
    const float bottom = r1[x0] + fx * (r1[x1] - r1[x0]);
    value = top + fy * (bottom - top);
    return true;
}

// Grey along from + k * step for k = 0.., each the mean of three samples a
// pixel apart across the row (along the bars) against noise; stops at the
// image border.
std::vector<float> profileFrom(const cv::Mat& grey, const PointF& from, const PointF& step, const PointF& across,
                               int count)
{
    std::vector<float> out;
    out.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const float x = from.x + static_cast<float>(k) * step.x, y = from.y + static_cast<float>(k) * step.y;
        float sum = 0.0f;
        for (int o = -1; o <= 1; ++o) {
            float v = 0.0f;
            if (!greyAt(grey, x + static_cast<float>(o) * across.x, y + static_cast<float>(o) * across.y, v))
                return out;
            sum += v;
        }
        out.push_back(sum / 3.0f);
    }
    return out;
}

// The grey difference over the two samples beside k.
float slope(const std::vector<float>& profile, int k)
{
    return std::fabs(profile[static_cast<size_t>(k + 1)] - profile[static_cast<size_t>(k - 1)]);
}

// How far (samples) the profile's content reaches past index from (at
// least 1), read toward its end: the last edge before a quiet run of at
// least quiet samples, or -1 when no quiet run follows inside the profile.
// threshold: the smallest slope that counts as an edge.
int reachBeforeQuietZone(const std::vector<float>& profile, int from, int quiet, float threshold)
{
    int last = from;
    int run = 0;
    float runSum = 0.0f;
    for (int k = from; k + 1 < static_cast<int>(profile.size()); ++k) {
        const float g = slope(profile, k);
        if (g >= threshold) {
            last = k;
            run = 0;
            runSum = 0.0f;
            continue;
        }
        runSum += g;
        if (++run >= quiet) {
            // Paper whose grey wanders nearly as much as an edge is no quiet
            // zone: text or texture lies there.
            if (runSum / static_cast<float>(run) > threshold / 3.0f)
                return -1;
            return last - from;
        }
    }
    return -1;
}

// The reach of one side's row, -1 when the row cannot tell. inner: samples
// inside the zone before the side.
int rowReach(const std::vector<float>& profile, int inner)
{
    if (static_cast<int>(profile.size()) <= inner + 2)
        return -1;
    const auto lo = std::min_element(profile.begin(), profile.begin() + inner);
    const auto hi = std::max_element(profile.begin(), profile.begin() + inner);
    const float contrast = *hi - *lo;
    if (contrast < 10.0f)
        return -1;
    const float threshold = std::max(4.0f, 0.12f * contrast);
    // Edge spacing inside: the quiet zone is several times wider than the
    // widest space a code of these bars holds.
    int edges = 0;
    for (int k = 2; k + 2 < inner; ++k) {
        const float g = slope(profile, k);
        if (g >= threshold && g > slope(profile, k - 1) && g >= slope(profile, k + 1))
            ++edges;
    }
    if (edges < 4)
        return -1;
    const float spacing = static_cast<float>(inner) / static_cast<float>(edges);
    const int quiet = std::max(6, static_cast<int>(std::lround(3.5f * spacing)));
    return reachBeforeQuietZone(profile, inner, quiet, threshold);
}

struct RowReading {
    std::vector<float> profile;
    int inner = 0;  // index of the side in profile
    int reach = 0;
};

// Whether the rows show the same content between the side and reach: bars
// cross every row alike, text beside a code does not. Each row may sit two
// samples off the others (a side not quite along the bars).
bool sameContent(const std::vector<const RowReading*>& rows, int reach)
{
    const int n = reach + 1;
    std::vector<float> reference(static_cast<size_t>(n));
    std::vector<float> column;
    for (int i = 0; i < n; ++i) {
        column.clear();
        for (const RowReading* r : rows)
            column.push_back(r->profile[static_cast<size_t>(r->inner + i)]);
        std::nth_element(column.begin(), column.begin() + static_cast<long>(column.size() / 2), column.end());
        reference[static_cast<size_t>(i)] = column[column.size() / 2];
    }
    const auto range = std::minmax_element(reference.begin(), reference.end());
    const float depth = *range.second - *range.first;
    if (depth <= 0.0f)
        return false;
    // A row is alike when, at its best shift, hardly any sample strays from
    // the reference by a third of the content's depth.
    int alike = 0;
    for (const RowReading* r : rows) {
        int fewest = n;
        for (int shift = -2; shift <= 2; ++shift) {
            int off = 0;
            for (int i = 0; i < n; ++i) {
                const int k = r->inner + i + shift;
                const bool inside = k >= 0 && k < static_cast<int>(r->profile.size());
                if (!inside ||
                    std::fabs(r->profile[static_cast<size_t>(k)] - reference[static_cast<size_t>(i)]) > depth / 3.0f)
                    ++off;
            }
            fewest = std::min(fewest, off);
        }
        if (fewest <= 1 + n / 10)
            ++alike;
    }
    return alike >= kAgreeingRows;
}

// The move of one side, pixels along the rows; 0 when the rows disagree.
int sideReach(const cv::Mat& grey, const PointF& top, const PointF& bottom, const PointF& topIn,
              const PointF& bottomIn)
{
    std::vector<RowReading> readings;
    for (int r = 0; r < kRows; ++r) {
        const float t = 0.2f + 0.6f * static_cast<float>(r) / static_cast<float>(kRows - 1);
        const PointF end = lerp(top, bottom, t);
        const PointF in = lerp(topIn, bottomIn, t);
        const float rowLength = length(end, in);
        if (rowLength < 20.0f)
            return 0;
        const PointF out = unit(in, end);
        const PointF across{-out.y, out.x};
        RowReading reading;
        reading.inner = std::max(8, static_cast<int>(0.15f * rowLength));
        const int outer = static_cast<int>(0.3f * rowLength);
        const PointF start{end.x - static_cast<float>(reading.inner) * out.x,
                           end.y - static_cast<float>(reading.inner) * out.y};
        reading.profile = profileFrom(grey, start, out, across, reading.inner + outer + 1);
        reading.reach = rowReach(reading.profile, reading.inner);
        if (reading.reach >= 0)
            readings.push_back(std::move(reading));
    }
    if (static_cast<int>(readings.size()) < kAgreeingRows)
        return 0;
    std::vector<int> reaches;
    for (const RowReading& r : readings)
        reaches.push_back(r.reach);
    std::sort(reaches.begin(), reaches.end());
    const int median = reaches[reaches.size() / 2];
    std::vector<const RowReading*> agreeing;
    for (const RowReading& r : readings)
        if (std::abs(r.reach - median) <= 2)
            agreeing.push_back(&r);
    if (static_cast<int>(agreeing.size()) < kAgreeingRows || !sameContent(agreeing, median))
        return 0;
    return median;
}

}  // namespace

bool GreyLinearEnds::Extend(const VTMatrix& greyImage, KJQ_CodeArea& zone)
{
    const cv::Mat& grey = greyImage.GetMat();
    if (grey.empty() || grey.type() != CV_8UC1 || grey.cols < 3 || grey.rows < 3)
        return false;
    VTPoint_<int> v[4];
    zone.GetVertices(v, 4);
    const PointF a = toF(v[0]), b = toF(v[1]), c = toF(v[2]), d = toF(v[3]);
    // Side 3 joins a and d, side 1 b and c; rows run from side 3 to side 1.
    const int left = sideReach(grey, a, d, b, c);
    const int right = sideReach(grey, b, c, a, d);
    bool moved = false;
    const auto inside = [&](const PointF& p) {
        return p.x >= 0.0f && p.y >= 0.0f && p.x <= grey.cols - 1.0f && p.y <= grey.rows - 1.0f;
    };
    const auto shifted = [](const PointF& p, const PointF& direction, int by) {
        return VTPoint_<int>(static_cast<int>(std::lround(p.x + static_cast<float>(by) * direction.x)),
                             static_cast<int>(std::lround(p.y + static_cast<float>(by) * direction.y)));
    };
    const PointF topOut = unit(b, a), bottomOut = unit(c, d);
    if (left >= kSmallestMove) {
        const VTPoint_<int> na = shifted(a, topOut, left), nd = shifted(d, bottomOut, left);
        if (inside(toF(na)) && inside(toF(nd))) {
            v[0] = na;
            v[3] = nd;
            moved = true;
        }
    }
    if (right >= kSmallestMove) {
        const PointF topRight = unit(a, b), bottomRight = unit(d, c);
        const VTPoint_<int> nb = shifted(b, topRight, right), nc = shifted(c, bottomRight, right);
        if (inside(toF(nb)) && inside(toF(nc))) {
            v[1] = nb;
            v[2] = nc;
            moved = true;
        }
    }
    if (moved) {
        zone.SetVertices(v);
        zone.Init();
    }
    return moved;
}

}  // namespace kjq
}  // namespace veltrosan
