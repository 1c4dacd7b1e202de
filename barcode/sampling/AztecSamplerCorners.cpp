// AztecSampler: corner adjustment of the bull's eye, the symbol corners and
// the detection that ties the steps together.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "sampling/AztecSampler.h"
#include "scanlocators/CodeAreaBoundDetector.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

namespace {

VTPoint_<int> rounded(const VTRef<ResultPoint>& p)
{
    return VTPoint_<int>(MathUtils::round(p->getX()), MathUtils::round(p->getY()));
}

// Whether the quadrilateral runs clockwise in the image (y down).
bool isClockwise(const VTPoint_<int>* q)
{
    long twiceArea = 0;
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int>& a = q[i];
        const VTPoint_<int>& b = q[(i + 1) % 4];
        twiceArea += static_cast<long>(a.x) * b.y - static_cast<long>(b.x) * a.y;
    }
    return twiceArea >= 0;
}

// out[i] = the point of candidates nearest to reference[i], each used once.
void matchNearest(const VTPoint_<int>* reference, const VTPoint_<int>* candidates, VTPoint_<int>* out)
{
    bool taken[4] = {false, false, false, false};
    for (int i = 0; i < 4; ++i) {
        int best = -1;
        long bestDistance = 0;
        for (int j = 0; j < 4; ++j) {
            const long dx = candidates[j].x - reference[i].x, dy = candidates[j].y - reference[i].y;
            if (!taken[j] && (best < 0 || dx * dx + dy * dy < bestDistance)) {
                best = j;
                bestDistance = dx * dx + dy * dy;
            }
        }
        taken[best] = true;
        out[i] = candidates[best];
    }
}

}  // namespace

int AztecSampler::getlineScore(VTPoint_<int>& a, VTPoint_<int>& b, int side)
{
    const int dx = b.x - a.x, dy = b.y - a.y;
    const bool even = side % 2 == 0;
    const int n = even ? std::abs(dy) : std::abs(dx);
    const int s = side < 2 ? 1 : -1;
    if (n == 0)
        return 0;
    auto clampX = [this](int v) { return std::min(std::max(v, 0), imageWidth - 1); };
    auto clampY = [this](int v) { return std::min(std::max(v, 0), imageHeight - 1); };
    int score = 0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const int px = clampX(MathUtils::round(static_cast<float>(a.x) + t * static_cast<float>(dx)));
        const int py = clampY(MathUtils::round(static_cast<float>(a.y) + t * static_cast<float>(dy)));
        const int qx = even ? clampX(px - s) : px;
        const int qy = even ? py : clampY(py - s);
        if (dark(qx, qy) && !dark(px, py))
            ++score;
    }
    return score;
}

ResultPointList AztecSampler::adjustBullEyeCornerPoints(const ResultPointList& corners)
{
    if (corners.size() < 4 || imageWidth <= 0 || imageHeight <= 0)
        return ResultPointList();
    const float half = 0.5f * lineModuleSize + 0.5f;
    const int m = half <= 2.0f ? 2 : static_cast<int>(half);
    std::vector<VTPoint_<int>> out(4);
    for (int k = 0; k < 4; ++k)
        out[static_cast<std::size_t>(k)] = rounded(corners[static_cast<std::size_t>(k)]);
    std::vector<VTPoint_<int>> adjusted = out;
    auto clamp = [this](VTPoint_<int>& p) {
        p.x = std::min(std::max(p.x, 0), imageWidth - 1);
        p.y = std::min(std::max(p.y, 0), imageHeight - 1);
    };
    for (int k = 0; k < 4; ++k) {
        const int s = k < 2 ? 1 : -1;
        const bool even = k % 2 == 0;
        const int next = (k + 1) % 4;
        VTPoint_<int> a = out[static_cast<std::size_t>(k)], b = out[static_cast<std::size_t>(next)];
        auto move = [even](VTPoint_<int>& p, int by) { (even ? p.x : p.y) += by; };
        move(a, -m * s);
        move(b, -m * s);
        clamp(a);
        clamp(b);
        int best = 0, bestScore = 0;
        for (int j = 0; j <= 2 * m; ++j) {
            const int score = getlineScore(a, b, k);
            if (score > bestScore) {
                bestScore = score;
                best = j;
            }
            move(a, s);
            move(b, s);
        }
        const int offset = s * (static_cast<int>(0.5f * lineModuleSize) + best - m);
        if (even) {
            adjusted[static_cast<std::size_t>(k)].x = out[static_cast<std::size_t>(k)].x + offset;
            adjusted[static_cast<std::size_t>(next)].x = out[static_cast<std::size_t>(next)].x + offset;
        } else {
            adjusted[static_cast<std::size_t>(k)].y = out[static_cast<std::size_t>(k)].y + offset;
            adjusted[static_cast<std::size_t>(next)].y = out[static_cast<std::size_t>(next)].y + offset;
        }
    }
    ResultPointList result;
    for (const VTPoint_<int>& p : adjusted)
        result.push_back(MakeRef<ResultPoint>(static_cast<float>(p.x), static_cast<float>(p.y)));
    return result;
}

void AztecSampler::tightenSymbolCorners(const ResultPointList& bull, VTPoint_<int>* corners) const
{
    // The extrapolated corners are the centres of the corner modules, along
    // straight diagonals; the first transform maps the grid's outer corners.
    // The bull's-eye corners are mode-message module centres nbCenterLayers
    // from the middle: through them the outer corners follow a perspective
    // too.
    const float d = static_cast<float>(AztecDimension(compact, nbLayers));
    const float low = 0.5f * d - static_cast<float>(nbCenterLayers);
    const float high = 0.5f * d + static_cast<float>(nbCenterLayers);
    const std::vector<VTPoint_<float>> grid = {{low, low}, {high, low}, {high, high}, {low, high}};
    std::vector<VTPoint_<float>> eye;
    for (int i = 0; i < 4; ++i)
        eye.emplace_back(bull[static_cast<std::size_t>(i)]->getX(), bull[static_cast<std::size_t>(i)]->getY());
    VTRef<VTMatrix> onto = VTTransform::GetPerspectiveTransform(grid, eye);
    if (!onto || onto->empty())
        return;
    std::vector<VTPoint_<float>> border;
    VTTransform::VTPerspectiveTransform({{0.0f, 0.0f}, {d, 0.0f}, {d, d}, {0.0f, d}}, border, onto.get());
    if (border.size() != 4)
        return;
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int> p(MathUtils::round(border[static_cast<std::size_t>(i)].x),
                              MathUtils::round(border[static_cast<std::size_t>(i)].y));
        // A corner pushed off the image keeps its extrapolated centre.
        if (isValid(p.x, p.y))
            corners[i] = p;
    }

    // Then onto the ink: only the small steps, as the corners are close and
    // the sides need no classification. The detector wants the vertices
    // clockwise (a mirrored symbol's run the other way round) and may
    // renumber them, so each corner takes the adjusted vertex nearest to it.
    VTPoint_<int> clockwise[4] = {corners[0], corners[1], corners[2], corners[3]};
    if (!isClockwise(clockwise))
        std::swap(clockwise[1], clockwise[3]);
    KJQ_CodeArea area(imageWidth, imageHeight);
    area.SetVertices(clockwise);
    area.moduleSize = lineModuleSize;
    area.formatContainer.locatedType = LBF_AZTEC;
    AreaBoundsInfo bounds(&area);
    bounds.searchDirs[0] = SD_UNSET;
    VTRef<CodeAreaBoundDetector> detector =
        CodeAreaBoundDetector::Create(&bounds, image.get(), image.get(), nullptr, BF_AZTEC, nullptr);
    if (!detector)
        return;
    detector->AdjustBoundsBySmallStep();
    if (!area.IsConvex() || !area.IsVerticesInImage())
        return;
    VTPoint_<int> adjusted[4];
    area.GetVertices(adjusted, 4);
    VTPoint_<int> matched[4];
    matchNearest(corners, adjusted, matched);
    // A side with a light outer row may pull its corners a module in; the
    // extrapolated border is better than that. A corner on the image border
    // stays there: the small steps see no quiet zone beyond the border and
    // pull such a side in by a pixel, half a module of a small symbol.
    const float reach = std::max(1.0f, 0.5f * lineModuleSize);
    for (int i = 0; i < 4; ++i) {
        if (std::abs(matched[i].x - corners[i].x) > reach || std::abs(matched[i].y - corners[i].y) > reach)
            continue;
        if (corners[i].x > 0 && corners[i].x < imageWidth - 1)
            corners[i].x = matched[i].x;
        if (corners[i].y > 1 && corners[i].y < imageHeight - 1)
            corners[i].y = matched[i].y;
    }
}

AztecPoints AztecSampler::getMatrixCornerPoints(const ResultPointList& bull)
{
    if (bull.size() < 4 || nbCenterLayers <= 0)
        return AztecPoints();
    // Modules from a bull's-eye corner out to the symbol's corner, over the
    // bull's eye's own span.
    const int beyond = (AztecDimension(compact, nbLayers) - 1) / 2 - nbCenterLayers;
    const float ratio = static_cast<float>(beyond) / static_cast<float>(2 * nbCenterLayers);
    auto away = [](float v) {
        const int t = static_cast<int>(v);
        return t > 0 ? t + 1 : t - 1;
    };
    auto extrapolate = [&](const VTRef<ResultPoint>& from, const VTRef<ResultPoint>& to, VTPoint_<int>& ahead,
                           VTPoint_<int>& behind) {
        const int dx = away(from->getX() - to->getX());
        const int dy = away(from->getY() - to->getY());
        ahead = VTPoint_<int>(MathUtils::round(from->getX() + ratio * static_cast<float>(dx)),
                              MathUtils::round(from->getY() + ratio * static_cast<float>(dy)));
        behind = VTPoint_<int>(MathUtils::round(to->getX() - ratio * static_cast<float>(dx)),
                               MathUtils::round(to->getY() - ratio * static_cast<float>(dy)));
    };
    VTPoint_<int> corners[4];
    extrapolate(bull[0], bull[2], corners[0], corners[2]);
    extrapolate(bull[1], bull[3], corners[1], corners[3]);
    // The extrapolation lands a corner of a symbol that reaches the image
    // border up to a module outside, and the step rounded away from zero
    // adds up to ratio pixels more; the border is that corner then.
    const int reach = std::max(1, MathUtils::round(lineModuleSize + ratio));
    for (VTPoint_<int>& p : corners) {
        const VTPoint_<int> inside(std::min(std::max(p.x, 0), imageWidth - 1), std::min(std::max(p.y, 1), imageHeight - 1));
        if (std::abs(inside.x - p.x) > reach || std::abs(inside.y - p.y) > reach || !isValid(inside.x, inside.y))
            return AztecPoints();
        p = inside;
    }
    tightenSymbolCorners(bull, corners);
    AztecPoints points(compact ? 4 : 8);
    for (int i = 0; i < 4; ++i)
        points[i] = MakeRef<ResultPoint>(static_cast<float>(corners[i].x), static_cast<float>(corners[i].y));
    if (!compact)
        for (int i = 0; i < 4; ++i)
            points[4 + i] = bull[static_cast<std::size_t>(i)];
    return points;
}

AztecPoints AztecSampler::detect(const KJQ_CodeArea* area, const CImageParameters* params, int& dimension)
{
    // A sampler reused for another zone must not report the last zone's mirroring.
    mirrored = false;
    if (!image || imageWidth <= 0 || imageHeight <= 0)
        return AztecPoints();
    VTRef<ResultPoint> centre = getMatrixCenter(area, params);
    if (!centre) {
        if (!area)
            return AztecPoints();
        float sx = 0.0f, sy = 0.0f;
        for (int i = 0; i < 4; ++i) {
            sx += static_cast<float>(area->GetVertex(i).x) * 0.25f;
            sy += static_cast<float>(area->GetVertex(i).y) * 0.25f;
        }
        centre = MakeRef<ResultPoint>(sx, sy);
    }
    if (!isInside(centre))
        return AztecPoints();
    ResultPointList bull = readBullEye(centre);
    // The white-rectangle search runs off a symbol that reaches the image
    // border and lands its centre anywhere; the locator's bull's eye does not.
    if (bull.empty() && area && area->aztecState != 2) {
        VTRef<ResultPoint> located = MakeRef<ResultPoint>(area->aztecCentre[0], area->aztecCentre[1]);
        const VTPoint_<int> at = rounded(located);
        if (isInside(located) && at != rounded(centre) && area->IsPointInQuadrilateral(&at))
            bull = readBullEye(located);
    }
    if (bull.empty())
        return AztecPoints();
    refineBullEyeCorners(bull);
    AztecPoints corners = getMatrixCornerPoints(bull);
    if (corners.size() == 0)
        return AztecPoints();
    dimension = AztecDimension(compact, nbLayers);
    return corners;
}

bool AztecSampler::isInside(const VTRef<ResultPoint>& p) const
{
    return p->getX() >= 0.0f && p->getY() >= 0.0f && p->getX() < static_cast<float>(imageWidth) &&
           p->getY() < static_cast<float>(imageHeight);
}

ResultPointList AztecSampler::readBullEye(const VTRef<ResultPoint>& centre)
{
    mirrored = false;
    ResultPointList bull = getBullEyeCornerPoints(centre);
    if (bull.empty())
        return bull;
    MirrorMode mode = MM_BOTH;
    if (settings && settings->formatSpecification)
        mode = settings->formatSpecification->GetMirrorMode();
    auto read = [&]() { return extractParameters(bull) || extractParametersEX(bull); };
    auto mirror = [&]() { std::swap(bull[1], bull[3]); };
    if (mode == MM_NORMAL) {
        if (!read())
            return ResultPointList();
    } else if (mode == MM_MIRROR) {
        mirror();
        if (!read())
            return ResultPointList();
        mirrored = true;
    } else if (mode == MM_BOTH) {
        if (!read()) {
            mirror();
            if (!read())
                return ResultPointList();
            mirrored = true;
        }
    }
    return bull;
}

}  // namespace kjq
}  // namespace veltrosan
