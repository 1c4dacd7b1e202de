#include "sampling/KJQMicroQRModuleSampler.h"

#include <algorithm>

#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "twod/detector/FinderPatternFinder.h"
#include "twod/detector/FinderPatternInfo.h"
#include "twod/detector/WhiteRectangleDetector.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

const int ALL_POSSIBLE_DIMENSION_IN_MICRO_QR[4] = {11, 13, 15, 17};

KJQMicroQRModuleSampler::KJQMicroQRModuleSampler(const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage,
                                                 const DecodeUnitSettings* settings)
    : KJQBarocdeModuleSampler(image, greyImage, settings)
{
}

VTRef<VTMatrix> KJQMicroQRModuleSampler::createTransform(const VTRef<ResultPoint>& p0, const VTRef<ResultPoint>& p1,
                                                         const VTRef<ResultPoint>& p2, const VTRef<ResultPoint>& p3,
                                                         int dimA, int dimB)
{
    if (!p0 || !p1 || !p2 || !p3)
        return VTRef<VTMatrix>();
    const float a = static_cast<float>(dimA);
    const float b = static_cast<float>(dimB);
    const std::vector<VTPoint_<float>> grid = {{0.0f, 0.0f}, {a, 0.0f}, {0.0f, b}, {a, b}};
    const std::vector<VTPoint_<float>> points = {
        {p0->getX(), p0->getY()}, {p1->getX(), p1->getY()}, {p2->getX(), p2->getY()}, {p3->getX(), p3->getY()}};
    return VTTransform::GetPerspectiveTransform(grid, points);
}

int KJQMicroQRModuleSampler::dimensionForMeasuredSize(float modulesX, float modulesY)
{
    auto whole = [](float v) { return v <= 9.0f ? 9 : static_cast<int>(v); };
    const int v = std::max((whole(modulesX) - 8) >> 1, (whole(modulesY) - 8) >> 1);
    if (v < 1)
        return -1;
    return ALL_POSSIBLE_DIMENSION_IN_MICRO_QR[std::min(v, 4) - 1];
}

void KJQMicroQRModuleSampler::findSymbolBorder(const VTRef<ResultPoint>& finder, float moduleSize, int& left,
                                               int& right, int& top, int& bottom)
{
    if (!finder || !image || image->empty())
        return;
    const cv::Mat& m = image->GetMat();
    const int cols = m.cols;
    const int rows = m.rows;
    const int cx = static_cast<int>(finder->getX());
    const int cy = static_cast<int>(finder->getY());
    const int span = MathUtils::round(10.5f * moduleSize);
    auto dark = [&](int x, int y) { return m.ptr<unsigned char>(y)[x * m.channels()] == 255; };

    top = std::max(0, static_cast<int>(cy - 2.5f * moduleSize));
    left = std::max(0, static_cast<int>(cx - 2.5f * moduleSize));
    right = std::min(cols, static_cast<int>(cx + 6.5f * moduleSize));
    bottom = std::min(rows, static_cast<int>(cy + 6.5f * moduleSize));

    auto columnDark = [&](int x) {
        for (int y = std::max(top, 0); y < std::min(top + span, rows); ++y)
            if (dark(x, y))
                return true;
        return false;
    };
    auto rowDark = [&](int y) {
        for (int x = std::max(left, 0); x < std::min(left + span, cols); ++x)
            if (dark(x, y))
                return true;
        return false;
    };
    while (left - 1 >= 0 && columnDark(left - 1))
        --left;
    while (right + 1 < cols && columnDark(right + 1))
        ++right;
    while (top - 1 >= 0 && rowDark(top - 1))
        --top;
    while (bottom + 1 < rows && rowDark(bottom + 1))
        ++bottom;
}

std::vector<VTRef<KJQSamplerResult>> KJQMicroQRModuleSampler::SupplementLocationInfo(const KJQ_CodeArea* area)
{
    std::vector<VTRef<KJQSamplerResult>> results;
    if (!image || image->empty())
        return results;
    zxing::qrcode::FinderPatternFinder finder(image, true);
    VTRef<zxing::qrcode::FinderPatternInfo> info = finder.findEx(area, nullptr);
    if (!info || !info->getTopLeft())
        return results;
    VTRef<ResultPoint> pattern = info->getTopLeft();
    const float ms = info->getTopLeft()->getEstimatedModuleSize();
    if (!(ms >= 1.0f))
        return results;
    const int cols = image->cols();
    const int rows = image->rows();

    // Corners top-left, top-right, bottom-left, bottom-right.
    std::vector<VTRef<ResultPoint>> L;
    int left = -1, right = -1, top = -1, bottom = -1;
    const int initSize =
        static_cast<int>(std::max(static_cast<float>(MathUtils::round(3.0f * ms)), 0.2f * std::min(rows, cols)));
    VTRef<zxing::WhiteRectangleDetector> detector = zxing::WhiteRectangleDetector::create(image, initSize, cols / 2,
                                                                                          rows / 2);
    if (detector && detector->detectRectBound(left, right, top, bottom, settings, 0, false)) {
        std::vector<VTRef<ResultPoint>> c = detector->detect(settings, left, right, top, bottom, false);
        if (c.size() == 4 && c[0] && c[1] && c[2] && c[3]) {
            // The bottom-right corner module may be light: complete the
            // parallelogram instead.
            const float x = c[1]->getX() + static_cast<float>(static_cast<int>(c[2]->getX() - c[0]->getX()));
            const float y = c[1]->getY() + static_cast<float>(static_cast<int>(c[2]->getY() - c[0]->getY()));
            L = {c[0], c[2], c[1], MakeRef<ResultPoint>(x, y, true)};
        }
    }
    // Size in modules of the box; -1 when smaller than any symbol.
    auto measure = [ms](const std::vector<VTRef<ResultPoint>>& c) {
        const float a = ((ResultPoint::distance(*c[0], *c[1]) + ResultPoint::distance(*c[2], *c[3])) / ms) * 0.5f + 0.5f;
        const float b = ((ResultPoint::distance(*c[0], *c[2]) + ResultPoint::distance(*c[1], *c[3])) / ms) * 0.5f + 0.5f;
        return dimensionForMeasuredSize(a, b);
    };
    int dimension = L.empty() ? -1 : measure(L);
    // A search starting inside the finder pattern's light separator closes
    // on the finder alone (always so for M1 centred in its image): grow the
    // box from the finder pattern then as well.
    if (dimension < 0) {
        findSymbolBorder(pattern, ms, left, right, top, bottom);
        if (left < 0 || top < 0 || right >= cols || bottom >= rows)
            return results;
        L = {MakeRef<ResultPoint>(left, top), MakeRef<ResultPoint>(right, top), MakeRef<ResultPoint>(left, bottom),
             MakeRef<ResultPoint>(right, bottom)};
        dimension = measure(L);
    }
    if (dimension < 0)
        return results;
    VTRef<VTMatrix> transform = createTransform(L[0], L[1], L[2], L[3], dimension, dimension);
    if (!transform)
        return results;
    const ResultPointList points = {L[0], L[1], L[3], L[2]};
    auto candidate = MakeRef<KJQSamplerResult>(points, transform, ms, right - left + 1, bottom - top + 1, false);
    candidate->setDimension(dimension, 0);
    results.push_back(candidate);
    return results;
}

void KJQMicroQRModuleSampler::BarcodeModuleSampling(std::vector<VTRef<KJQSamplerResult>>& results,
                                                    VTRef<VTMatrix>& greyOut)
{
    for (auto it = results.begin(); it != results.end();) {
        int score = 0;
        VTRef<zxing::BitMatrix> bits;
        if (*it) {
            const int d = (*it)->dimension;
            bits = GridSampling(image, greyOut, d, d, (*it)->transform, score, (*it)->moduleSize >= 5.0f, true, false,
                                0, 0, VTRef<zxing::BitMatrix>(), false);
        }
        if (!bits) {
            it = results.erase(it);
            continue;
        }
        (*it)->setBits(bits);
        (*it)->setConfScore(score);
        ++it;
    }
}

void MicroQRSampling(std::vector<VTRef<KJQSamplerResult>>& results, const VTRef<VTMatrix>& image,
                     const VTRef<VTMatrix>& greyImage, VTRef<VTMatrix>& greyOut, const KJQ_CodeArea* area,
                     const DecodeUnitSettings* settings)
{
    auto sampler = MakeRef<KJQMicroQRModuleSampler>(image, greyImage, settings);
    results = sampler->SupplementLocationInfo(area);
    sampler->BarcodeModuleSampling(results, greyOut);
}

}  // namespace kjq
}  // namespace veltrosan
