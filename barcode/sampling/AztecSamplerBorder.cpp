// AztecSampler: the symbol corners refitted through the symbol's own outer
// edges, for when the corners carried out from the bull's eye miss them.
#include <cmath>
#include <vector>

#include "falvex/VTTransform.h"
#include "sampling/AztecSampler.h"

namespace veltrosan {
namespace kjq {

namespace {

// Grid coordinates of the point at position u along side k and depth t
// modules inwards from it; sides run top, right, bottom, left of the grid.
VTPoint_<float> onSide(int k, float u, float t, float d)
{
    switch (k) {
    case 0:
        return VTPoint_<float>(u, t);
    case 1:
        return VTPoint_<float>(d - t, u);
    case 2:
        return VTPoint_<float>(u, d - t);
    default:
        return VTPoint_<float>(t, u);
    }
}

// A side's edge as depth = a + b * u in the grid of the estimate.
struct SideLine {
    float a = 0.0f;
    float b = 0.0f;
};

// The line under the edge depths found along a side. The outer modules of a
// side are dark at some places only: where one is light, the ink ends a module
// or more further in. The edge is the line that most depths lie on with few
// just outside it; ink well outside belongs to something else.
bool fitOuterLine(const std::vector<float>& us, const std::vector<float>& depths, SideLine& line)
{
    constexpr float near = 0.35f, far = 3.0f;
    const std::size_t n = us.size();
    int bestScore = 0;
    SideLine best;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (us[j] - us[i] < 2.0f)
                continue;
            const float b = (depths[j] - depths[i]) / (us[j] - us[i]);
            const float a = depths[i] - b * us[i];
            int score = 0;
            for (std::size_t m = 0; m < n; ++m) {
                const float r = depths[m] - (a + b * us[m]);
                if (std::fabs(r) < near)
                    ++score;
                else if (r < 0.0f && r > -far)
                    score -= 3;
            }
            if (score > bestScore) {
                bestScore = score;
                best.a = a;
                best.b = b;
            }
        }
    }
    // Too few points on it: the side is mostly light or not found.
    if (bestScore < 4)
        return false;
    // Least squares over the points on the chosen line.
    double su = 0, sd = 0, suu = 0, sud = 0;
    int count = 0;
    for (std::size_t m = 0; m < n; ++m) {
        if (std::fabs(depths[m] - (best.a + best.b * us[m])) >= near)
            continue;
        su += us[m];
        sd += depths[m];
        suu += static_cast<double>(us[m]) * us[m];
        sud += static_cast<double>(us[m]) * depths[m];
        ++count;
    }
    const double den = count * suu - su * su;
    if (count < 2 || std::fabs(den) < 1e-9)
        return false;
    line.b = static_cast<float>((count * sud - su * sd) / den);
    line.a = static_cast<float>((sd - line.b * su) / count);
    return true;
}

}  // namespace

bool AztecSampler::refitToBorder(std::vector<VTPoint_<float>>& corners, int dimension) const
{
    if (corners.size() != 4 || dimension < 11)
        return false;
    const float d = static_cast<float>(dimension);
    const std::vector<VTPoint_<float>> grid = {{0.0f, 0.0f}, {d, 0.0f}, {d, d}, {0.0f, d}};
    VTRef<VTMatrix> onto = VTTransform::GetPerspectiveTransform(grid, corners);
    if (!onto || onto->empty())
        return false;
    // Each probe crosses a side at a module's middle, from two modules and a
    // half inside (past the outer layer) outwards, in tenths of a module: the
    // last dark sample before two light modules marks the edge there. Corners
    // carried out from the bull's eye under a strong tilt miss by several
    // modules, most on the side nearest the camera.
    constexpr float reach = 6.0f, quietRun = 2.0f;
    constexpr float inside = 2.5f, outside = -reach - quietRun, step = 0.1f;
    const int samples = static_cast<int>((inside - outside) / step) + 1;
    SideLine lines[4];
    int found = 0;
    std::vector<VTPoint_<float>> probe(static_cast<std::size_t>(samples)), mapped;
    for (int k = 0; k < 4; ++k) {
        std::vector<float> us, depths;
        for (int i = 1; i + 1 < dimension; ++i) {
            const float u = static_cast<float>(i) + 0.5f;
            for (int s = 0; s < samples; ++s)
                probe[static_cast<std::size_t>(s)] = onSide(k, u, inside - step * static_cast<float>(s), d);
            mapped.clear();
            VTTransform::VTPerspectiveTransform(probe, mapped, onto.get());
            if (mapped.size() != probe.size())
                return false;
            int lastDark = -1;
            bool quiet = false;
            for (int s = 0; s < samples && !quiet; ++s) {
                const int x = static_cast<int>(std::lround(mapped[static_cast<std::size_t>(s)].x));
                const int y = static_cast<int>(std::lround(mapped[static_cast<std::size_t>(s)].y));
                if (x >= 0 && y >= 0 && x < imageWidth && y < imageHeight && dark(x, y))
                    lastDark = s;
                else
                    quiet = lastDark >= 0 && step * static_cast<float>(s - lastDark) >= quietRun;
            }
            if (!quiet)
                continue;
            const float depth = inside - step * (static_cast<float>(lastDark) + 0.5f);
            us.push_back(u);
            depths.push_back(depth);
        }
        // A side not found, or more than reach off anywhere along it, is not
        // this symbol's edge: it keeps the estimate's.
        SideLine fitted;
        if (!fitOuterLine(us, depths, fitted) || std::fabs(fitted.a) > reach ||
            std::fabs(fitted.a + fitted.b * d) > reach)
            continue;
        lines[k] = fitted;
        ++found;
    }
    if (found < 2)
        return false;
    // Corner k lies between side k - 1 and side k: the top-left one between
    // the left and the top side, and so on round the grid. Each side is
    // written as a x + b y = c in the grid.
    auto equation = [&](int k, float& ea, float& eb, float& ec) {
        const SideLine& l = lines[k];
        switch (k) {
        case 0:  // y = a + b x
            ea = -l.b, eb = 1.0f, ec = l.a;
            break;
        case 1:  // x = d - a - b y
            ea = 1.0f, eb = l.b, ec = d - l.a;
            break;
        case 2:  // y = d - a - b x
            ea = l.b, eb = 1.0f, ec = d - l.a;
            break;
        default:  // x = a + b y
            ea = 1.0f, eb = -l.b, ec = l.a;
            break;
        }
    };
    std::vector<VTPoint_<float>> refitted;
    for (int k = 0; k < 4; ++k) {
        float a1, b1, c1, a2, b2, c2;
        equation((k + 3) % 4, a1, b1, c1);
        equation(k, a2, b2, c2);
        const float den = a1 * b2 - a2 * b1;
        if (std::fabs(den) < 1e-3f)
            return false;
        refitted.emplace_back((c1 * b2 - c2 * b1) / den, (a1 * c2 - a2 * c1) / den);
    }
    mapped.clear();
    VTTransform::VTPerspectiveTransform(refitted, mapped, onto.get());
    if (mapped.size() != 4)
        return false;
    corners = mapped;
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
