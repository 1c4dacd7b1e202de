#include "sections/PaperGapCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "falvex/VTTransform.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kMaxSteps = 256;  // samples per direction of a patch
constexpr int kMinPaperSamples = 8;
// A level this many noise deviations off the paper is not paper; the
// deviation is taken as at least 2 grey levels, the unevenness of paper in
// a photo.
constexpr double kNoiseSpan = 4.0;
constexpr double kMinNoise = 2.0;
// Bars whose grey deviates less than this from its mean stand no clearer
// than paper's unevenness.
constexpr double kMinBarDeviation = 4.0;
// A gap line that correlates this well with the first piece's last row
// carries its bars, however faint; text or noise there does not.
constexpr double kBarsAlike = 0.5;
// Bars may lean this far off the piece edge's normal (about 6 degrees).
constexpr double kLean = 0.1;
// Lines this many modules from either piece may show that piece's own bars
// blurred: they tell nothing of bars across the gap.
constexpr float kBlurModules = 2.0f;

// Median and noise spread (median absolute deviation scaled to a standard
// deviation, at least kMinNoise) of values, which the call reorders.
void medianAndSpread(std::vector<int>& values, double& median, double& spread)
{
    const auto middle = values.begin() + static_cast<long>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    const int centre = *middle;
    for (int& v : values)
        v = std::abs(v - centre);
    std::nth_element(values.begin(), middle, values.end());
    median = centre;
    spread = std::max(kMinNoise, 1.4826 * *middle);
}

double distance(const VTPoint_<float>& a, const VTPoint_<float>& b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

}  // namespace

PaperGapCheck::PaperGapCheck(const VTPoint_<int>* gap, float moduleSize, const VTMatrix& grey,
                             const VTMatrix& transform)
    : m_grey(grey.GetMat())
{
    VTPoint_<int> mapped[4];
    VTTransform::CalOperatePts(gap, mapped, 4, &transform);
    for (int k = 0; k < 4; ++k)
        m_corners[k] = VTPoint_<float>(static_cast<float>(mapped[k].x), static_cast<float>(mapped[k].y));
    m_width = static_cast<float>((distance(m_corners[0], m_corners[1]) + distance(m_corners[2], m_corners[3])) / 2);
    m_length = static_cast<float>((distance(m_corners[0], m_corners[3]) + distance(m_corners[1], m_corners[2])) / 2);
    const double sourceWidth = gap[0].DistanceTo(gap[1]);
    if (m_grey.empty() || m_grey.type() != CV_8UC1 || m_width < 1.0f || m_length < 1.0f || sourceWidth <= 0 ||
        moduleSize <= 0.0f)
        return;
    // Paper in the quiet zones beside both ends of both pieces, 2 to 5
    // modules out, on rows 1 to 4 modules from the gap. The level expected
    // at a line of the gap is interpolated between the two pieces' sides,
    // each the mean of its left and right patch: light falling unevenly
    // across the page shifts it no more than the paper.
    const float module = static_cast<float>(moduleSize * m_width / sourceWidth);
    const float u = module / m_width;
    const float t = module / m_length;
    barRow(static_cast<float>(moduleSize * distance(m_corners[0], m_corners[1]) / sourceWidth));
    double side[2] = {0.0, 0.0};
    for (int piece = 0; piece < 2; ++piece) {
        const float t0 = piece == 0 ? -4 * t : 1 + t;
        for (const float u0 : {-5 * u, 1 + 2 * u}) {
            std::vector<int> paper;
            values(u0, u0 + 3 * u, t0, t0 + 3 * t, paper);
            if (paper.size() < static_cast<size_t>(kMinPaperSamples))
                return;
            double level = 0.0;
            double noise = 0.0;
            medianAndSpread(paper, level, noise);
            side[piece] += level / 2;
            m_paperNoise = std::max(m_paperNoise, noise);
        }
    }
    m_paperAt0 = side[0];
    m_paperAt1 = side[1];
    m_sideOffset = 2.5 * t;
    m_known = true;
}

bool PaperGapCheck::LineIsPaper(float t) const
{
    if (!m_known)
        return true;
    std::vector<int> line;
    values(0.0f, 1.0f, t, t, line);
    if (line.empty())
        return true;
    double level = 0.0;
    double noise = 0.0;
    medianAndSpread(line, level, noise);
    // The patches' rows centre 2.5 modules beyond the gap's ends.
    const double along = (t + m_sideOffset) / (1 + 2 * m_sideOffset);
    const double paper = m_paperAt0 + (m_paperAt1 - m_paperAt0) * along;
    return std::fabs(level - paper) <= kNoiseSpan * std::max(noise, m_paperNoise);
}

void PaperGapCheck::barRow(float module)
{
    const VTPoint_<float> edge(m_corners[1].x - m_corners[0].x, m_corners[1].y - m_corners[0].y);
    const double length = std::hypot(static_cast<double>(edge.x), static_cast<double>(edge.y));
    if (length < 1.0)
        return;
    m_normal = VTPoint_<float>(static_cast<float>(-edge.y / length), static_cast<float>(edge.x / length));
    // From the first piece's edge to the middle of the second's.
    const float dx = (m_corners[2].x + m_corners[3].x - m_corners[0].x - m_corners[1].x) / 2;
    const float dy = (m_corners[2].y + m_corners[3].y - m_corners[0].y - m_corners[1].y) / 2;
    m_depth = dx * m_normal.x + dy * m_normal.y;
    if (m_depth < 0) {
        m_depth = -m_depth;
        m_normal = VTPoint_<float>(-m_normal.x, -m_normal.y);
    }
    m_module = module;
    m_steps = std::min(kMaxSteps, static_cast<int>(length));
    std::vector<int> row;
    rowBeyondFirstPiece(-module, row);
    double mean = 0.0;
    double deviation = 0.0;
    int count = 0;
    for (int v : row) {
        if (v < 0)
            continue;
        mean += v;
        deviation += static_cast<double>(v) * v;
        ++count;
    }
    if (count < kMinPaperSamples)
        return;
    mean /= count;
    if (std::sqrt(std::max(0.0, deviation / count - mean * mean)) >= kMinBarDeviation)
        m_barRow = row;
}

bool PaperGapCheck::BarsRunThrough() const
{
    const float reach = kBlurModules * m_module;
    if (m_barRow.empty() || m_depth < 2 * reach)
        return false;
    const float step = std::max(1.0f, m_module);
    for (float along = reach; along <= m_depth - reach; along += step) {
        if (!repeatsBarRow(along))
            return false;
    }
    return true;
}

bool PaperGapCheck::repeatsBarRow(float along) const
{
    std::vector<int> line;
    rowBeyondFirstPiece(along, line);
    const int n = static_cast<int>(line.size());
    const int lean = 1 + static_cast<int>(std::ceil(kLean * along));
    for (int shift = -lean; shift <= lean; ++shift) {
        double sa = 0.0, sb = 0.0, saa = 0.0, sbb = 0.0, sab = 0.0;
        int count = 0;
        for (int k = std::max(0, -shift); k < n && k + shift < n; ++k) {
            const int a = m_barRow[static_cast<size_t>(k)];
            const int b = line[static_cast<size_t>(k + shift)];
            if (a < 0 || b < 0)
                continue;
            sa += a;
            sb += b;
            saa += static_cast<double>(a) * a;
            sbb += static_cast<double>(b) * b;
            sab += static_cast<double>(a) * b;
            ++count;
        }
        if (count < kMinPaperSamples)
            continue;
        const double va = saa - sa * sa / count;
        const double vb = sbb - sb * sb / count;
        if (va > 0.0 && vb > 0.0 && (sab - sa * sb / count) / std::sqrt(va * vb) >= kBarsAlike)
            return true;
    }
    return false;
}

void PaperGapCheck::rowBeyondFirstPiece(float along, std::vector<int>& out) const
{
    out.assign(static_cast<size_t>(m_steps), -1);
    for (int k = 0; k < m_steps; ++k) {
        const float u = (static_cast<float>(k) + 0.5f) / static_cast<float>(m_steps);
        const float x = m_corners[0].x + (m_corners[1].x - m_corners[0].x) * u + m_normal.x * along;
        const float y = m_corners[0].y + (m_corners[1].y - m_corners[0].y) * u + m_normal.y * along;
        const long px = std::lround(x);
        const long py = std::lround(y);
        if (px >= 0 && py >= 0 && px < m_grey.cols && py < m_grey.rows)
            out[static_cast<size_t>(k)] = m_grey.at<unsigned char>(static_cast<int>(py), static_cast<int>(px));
    }
}

void PaperGapCheck::values(float u0, float u1, float t0, float t1, std::vector<int>& out) const
{
    const int nu = std::max(1, std::min(kMaxSteps, static_cast<int>(m_width * (u1 - u0))));
    const int nt = std::max(1, std::min(kMaxSteps, static_cast<int>(m_length * (t1 - t0))));
    const VTPoint_<float>* c = m_corners;
    for (int i = 0; i < nt; ++i) {
        const float t = t0 + (t1 - t0) * (static_cast<float>(i) + 0.5f) / static_cast<float>(nt);
        for (int k = 0; k < nu; ++k) {
            const float u = u0 + (u1 - u0) * (static_cast<float>(k) + 0.5f) / static_cast<float>(nu);
            const float x = (c[0].x * (1 - u) + c[1].x * u) * (1 - t) + (c[2].x * u + c[3].x * (1 - u)) * t;
            const float y = (c[0].y * (1 - u) + c[1].y * u) * (1 - t) + (c[2].y * u + c[3].y * (1 - u)) * t;
            const long px = std::lround(x);
            const long py = std::lround(y);
            if (px >= 0 && py >= 0 && px < m_grey.cols && py < m_grey.rows)
                out.push_back(m_grey.at<unsigned char>(static_cast<int>(py), static_cast<int>(px)));
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan
