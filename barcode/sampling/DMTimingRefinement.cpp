/*
 * Turns a located symbol into module bits, either through its transform alone or with the help of
 * points measured on the two dashed edges. The edges are walked pixel by pixel, and an edge whose
 * runs match the dimension yields one point per module. If an edge does not match, parallel lines
 * beside it are probed, the corners move to the most regular one and the dimension may be
 * estimated anew. The corner objects are shared between the result and the point lists, so moving
 * one is seen in both. The refined sampling needs the edge points to be set first.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "ostrune/MathUtils.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "sampling/DMLineWalk.h"
#include "sampling/DMSampler.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

// The result receives bits and score only when the sampling succeeded, so a failure leaves it as
// it was.
bool DMSampler::BarcodeModuleSampling(VTRef<KJQSamplerResult> result, VTRef<VTMatrix>& greyModules)
{
    if (!result || !result->getTransform())
        return false;
    int score = 100;
    VTRef<zxing::BitMatrix> bits =
        GridSampling(image, greyModules, result->getDimension(), result->getDimensionY(), result->getTransform(),
                     score, false, false, result->allowOutside, 0, 0, VTRef<zxing::BitMatrix>(), false);
    if (!bits)
        return false;
    result->setBits(bits);
    result->setConfScore(score);
    return true;
}

// Refuses to run without edge points, so a result whose dashed edges could not be measured has to
// be sampled through the transform alone.
bool DMSampler::BarcodeModuleSamplingEx(VTRef<KJQSamplerResult> result)
{
    if (!result || result->dotLinePointsX.empty() || !result->getTransform())
        return false;
    VTRef<zxing::BitMatrix> bits = GridSamplingEx(image, result->getDimension(), result->getDimensionY(),
                                                  result->getTransform(), result->dotLinePointsX,
                                                  result->dotLinePointsY);
    if (!bits)
        return false;
    result->setBits(bits);
    return true;
}

// Splits the edge from a to b into runs of equal colour and accepts it only if there is exactly
// one run per module. The points come out from the top left to the right for the top edge, and
// from the top right downwards for the other one. After a failure the list is empty.
bool DMSampler::calcDimensionPoint(const VTRef<ResultPoint>& a, const VTRef<ResultPoint>& b, int dimension,
                                   bool isTop, ResultPointList& out) const
{
    out.clear();
    if (!a || !b || !image || image->empty() || dimension < 2)
        return false;
    const cv::Mat& m = image->GetMat();
    const int w = m.cols, h = m.rows;
    const int fromX = std::clamp(MathUtils::round(a->getX()), 0, w - 1);
    const int fromY = std::clamp(MathUtils::round(a->getY()), 0, h - 1);
    const int toX = std::clamp(MathUtils::round(b->getX()), 0, w - 1);
    const int toY = std::clamp(MathUtils::round(b->getY()), 0, h - 1);
    const int dx = std::max(std::abs(toX - fromX), std::abs(toY - fromY));
    std::vector<int> runs;
    // Starting with the colour of the first pixel keeps an empty run from being recorded at the
    // start.
    bool colour = m.ptr<unsigned char>(fromY)[fromX * m.channels()] == 255;
    int run = 0;
    const bool inside = WalkDMLine(m, fromX, fromY, toX, toY, true, [&](bool dark) {
        if (dark != colour) {
            runs.push_back(run);
            run = 0;
            colour = dark;
        }
        ++run;
    });
    if (!inside)
        return false;
    // The walk records a run when the colour changes, so the last one has to be added here.
    runs.push_back(run);
    if (static_cast<int>(runs.size()) != dimension)
        return false;

    const VTRef<ResultPoint>& origin = isTop ? a : b;
    const VTRef<ResultPoint>& far = isTop ? b : a;
    // The right edge is walked from b's opposite end, so its runs are reversed to count from the
    // same corner as the points.
    if (!isTop)
        std::reverse(runs.begin(), runs.end());
    const float length = ResultPoint::distance(*a, *b);
    if (!(length > 0.0f))
        return false;
    const float ux = (far->getX() - origin->getX()) / length;
    const float uy = (far->getY() - origin->getY()) / length;
    // Runs are counted along the major axis: stretch them onto the edge.
    const float span = static_cast<float>(std::max(1, dx));
    // A diagonal edge covers more than one pixel of length per step: 100 steps over a length of
    // 141.4 give a scale of 1.414.
    const float scale = length / span;
    out.push_back(origin);
    int sum = 0;
    // The first and last module are represented by the corners themselves. With runs 4, 8, 8 and a
    // scale of 1, the second module lies at 4 + 3.5 = 7.5 from the origin.
    for (int i = 1; i + 1 < dimension; ++i) {
        sum += runs[static_cast<std::size_t>(i - 1)];
        // Pixel indexes stand for pixel centres: a run's centre lies half a
        // pixel short of half its length.
        const float t =
            (static_cast<float>(sum) + 0.5f * static_cast<float>(runs[static_cast<std::size_t>(i)] - 1)) * scale;
        out.push_back(MakeRef<ResultPoint>(origin->getX() + ux * t, origin->getY() + uy * t, true));
    }
    out.push_back(far);
    return true;
}

// Measures how uneven the runs are: the sum of squared distances from the mean, lower being
// better. Dark and light runs have separate means, as blur or print gain can widen one colour and
// narrow the other. Dark runs of 4 and 6 add 1 + 1 = 2.
std::pair<float, int> getDashedBorderLinesScore(const VT_BinaryImageProbeLine& line)
{
    const auto& seg = line.GetSegmentInfoVector();
    const int n = static_cast<int>(seg.size());
    double darkSum = 0.0, lightSum = 0.0;
    int darkCount = 0, lightCount = 0;
    // The runs at both ends are left out, since the line starts and ends inside a module and cuts
    // them short.
    for (int i = 1; i + 1 < n; ++i) {
        if (seg[static_cast<std::size_t>(i)].color == 255) {
            darkSum += seg[static_cast<std::size_t>(i)].length;
            ++darkCount;
        } else {
            lightSum += seg[static_cast<std::size_t>(i)].length;
            ++lightCount;
        }
    }
    const double darkMean = darkCount ? darkSum / darkCount : 0.0;
    const double lightMean = lightCount ? lightSum / lightCount : 0.0;
    double score = 0.0;
    for (int i = 1; i + 1 < n; ++i) {
        const auto& s = seg[static_cast<std::size_t>(i)];
        const double d = s.length - (s.color == 255 ? darkMean : lightMean);
        score += d * d;
    }
    // The line runs from corner-module centre to centre: one run a module.
    return {static_cast<float>(score), n};
}

// The caller must have put the probe line of the unmoved edge first in probeLines, because the two
// lists are matched by index. On success the corners of this edge are moved to the best line and
// scores[0].second holds its number of runs.
bool DMSampler::JudegDashedBorder(ResultPointList& corners, VTPoint_<int>* cornersInt,
                                  std::vector<VT_BinaryImageProbeLine>& probeLines,
                                  VT_BinaryImageProbeLine::ParameterObject& param,
                                  std::vector<std::pair<float, int>>& scores, float step, float moduleSize,
                                  bool isTop)
{
    if (corners.size() < 4 || !cornersInt || !borderJudge)
        return false;
    const int from = isTop ? 0 : 2;
    VT_LineSegmentEnhanced segment(cornersInt[from], cornersInt[1]);
    std::vector<VT_LineSegmentEnhanced> segments = {segment};
    const int s = MathUtils::round(step);
    // The moves add up: with a step of 2 the offsets are 2 and 4 to the left, then 6 back to 2 on
    // the right, then 4 on the right.
    const struct {
        VT_LS_Translating_Direction side;
        int distance;
    } moves[4] = {{LSTD_LEFT_NORMAL, s},
                  {LSTD_LEFT_NORMAL, s},
                  {LSTD_RIGHT_NORMAL, MathUtils::round(3.0f * step)},
                  {LSTD_RIGHT_NORMAL, s}};
    for (const auto& move : moves) {
        segment.TranslateBasedOnDirection(move.side, move.distance);
        segments.push_back(segment);
        VTPoint_<int> ends[2];
        segment.GetVertices(ends);
        param.start = ends[0];
        param.end = ends[1];
        probeLines.emplace_back(param, 0);
    }
    std::vector<int> dashed;
    for (std::size_t i = 0; i < probeLines.size() && i < segments.size(); ++i) {
        // The judge gets a fresh copy of the module size for each line, so a change made for one
        // cannot affect the next.
        float ms = moduleSize;
        int a = 0, b = 0;
        if (borderJudge(probeLines[i], ms, a, b, DM_BORDER_PREVIOUS_NONE) == DM_BORDER_DASHED)
            dashed.push_back(static_cast<int>(i));
    }
    if (dashed.empty())
        return false;
    scores.resize(dashed.size());
    // The scores compare with the best one's integer part, which starts at
    // the largest int: kept as an int, as no float holds INT_MAX exactly.
    std::size_t best = 0;
    int bestScore = INT_MAX;
    for (std::size_t k = 0; k < dashed.size(); ++k) {
        scores[k] = getDashedBorderLinesScore(probeLines[static_cast<std::size_t>(dashed[k])]);
        // After a score of 3.7 the bar stands at 3, so a later 3.5 loses while 2.9 wins. Nearly
        // equal lines thus favour the earlier one, which was tried first.
        if (scores[k].first < static_cast<float>(bestScore)) {
            best = k;
            bestScore = static_cast<int>(scores[k].first);
        }
    }
    scores[0].second = scores[best].second;
    VTPoint_<int> ends[2];
    segments[static_cast<std::size_t>(dashed[best])].GetVertices(ends);
    const VTRef<ResultPoint>& start = isTop ? corners[0] : corners[2];
    start->setX(static_cast<float>(ends[0].x));
    start->setY(static_cast<float>(ends[0].y));
    corners[1]->setX(static_cast<float>(ends[1].x));
    corners[1]->setY(static_cast<float>(ends[1].y));
    return true;
}

// Edges that already match their dimension are used as they are. Otherwise the failing edge is
// probed and measured again, and a changed dimension also brings a new transform.
void DMSampler::SupplementLocationInfoEx(VTRef<KJQSamplerResult> result)
{
    if (!result || result->points.size() < 4 || !image || image->empty())
        return;
    ResultPointList points = result->getPoints();
    const VTRef<ResultPoint> tl = points[0], tr = points[1], br = points[2], bl = points[3];
    if (!tl || !tr || !br || !bl)
        return;
    int dimX = result->getDimension(), dimY = result->getDimensionY();
    ResultPointList top, right;
    bool topOk = calcDimensionPoint(tl, tr, dimX, true, top);
    bool rightOk = calcDimensionPoint(br, tr, dimY, false, right);
    if (topOk && rightOk) {
        result->setDotLinePoints(top, right);
        return;
    }
    // The integer corners are taken once, before any probing, so the right edge is probed from the
    // original top right corner even if the top edge has moved it.
    VTPoint_<int> cornersInt[4];
    for (int i = 0; i < 4; ++i)
        cornersInt[i] = VTPoint_<int>(static_cast<int>(points[static_cast<std::size_t>(i)]->getX()),
                                      static_cast<int>(points[static_cast<std::size_t>(i)]->getY()));
    const float step = std::max(1.0f, 0.25f * result->getModuleSize());
    auto probeEdge = [&](bool isTop) {
        VT_BinaryImageProbeLine::ParameterObject param(image.get(), cornersInt[isTop ? 0 : 2], cornersInt[1]);
        std::vector<VT_BinaryImageProbeLine> lines;
        lines.reserve(6);
        lines.emplace_back(param, 0);
        std::vector<std::pair<float, int>> scores;
        const bool dashed =
            JudegDashedBorder(points, cornersInt, lines, param, scores, step, result->getModuleSize(), isTop);
        return std::make_pair(dashed, dashed ? scores[0].second : 0);
    };
    if (!topOk) {
        const auto judged = probeEdge(true);
        if (!judged.first)
            return;
        top.clear();
        // The number of runs replaces the dimension only while the other edge is unconfirmed too.
        // If that edge fits, the known dimension is kept and the moved edge is measured against
        // it.
        if (!rightOk && judged.second != dimX) {
            result->dimensionReestimated = true;
            dimX = judged.second;
        } else {
            topOk = calcDimensionPoint(tl, tr, dimX, true, top);
        }
    }
    if (!rightOk) {
        const auto judged = probeEdge(false);
        if (!judged.first)
            return;
        right.clear();
        if (!topOk && judged.second != dimY) {
            result->dimensionReestimated = true;
            dimY = judged.second;
        } else {
            rightOk = calcDimensionPoint(br, tr, dimY, false, right);
        }
    }
    if (result->dimensionReestimated) {
        if (!isEcc000_140) {
            // A pair found with rows and columns exchanged stays as it is.
            const int best = findSize(dimX, dimY) < 0 ? nearestSize(dimY, dimX, INT_MAX) : -1;
            if (best >= 0) {
                dimY = SYMBOLROWS()[best];
                dimX = SYMBOLCOLS()[best];
            }
        } else {
            // These older symbols are square with an odd number of modules, so the larger count is
            // used and made odd: 12 and 10 give 13, while 13 stays 13.
            dimX = dimY = std::max(dimX, dimY) | 1;
        }
        // Both edges are measured again, because the dimensions and possibly the shared corner
        // have changed since the first lists were made.
        topOk = calcDimensionPoint(tl, tr, dimX, true, top);
        rightOk = calcDimensionPoint(br, tr, dimY, false, right);
        result->setTransForm(createTransform(tl, tr, bl, br, dimX, dimY));
        result->setDimension(dimX, dimY);
    }
    if (topOk && rightOk)
        result->setDotLinePoints(top, right);
}

}  // namespace kjq
}  // namespace veltrosan
