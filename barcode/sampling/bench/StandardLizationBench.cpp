/*
 * Times the rectification of a slanted QR page against OpenCV's bilinear warp. The page is built
 * once by warping an upright symbol with a known homography, which also yields the symbol's
 * corners on the page. One benchmark hands those corners to the rectifier, the other undoes the
 * homography directly, and both skip if the symbol could not be rendered.
 */
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "BenchImages.h"
#include "sampling/QR_StandardLization.h"

// Goal: rectifying a perspective QR zone of about 1000 x 1000 pixels costs
// at most 1.5 times a bilinear cv::warpPerspective of the same size.

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct Page {
    VTMatrix grey;
    // Maps the upright image to the page; the OpenCV benchmark uses its inverse to go back.
    cv::Mat homography;
    VTPoint_<int> corners[4];  // the symbol's, clockwise from top-left
    bool ok = false;
};

const Page& PerspectivePage()
{
    static const Page page = [] {
        Page p;
        // Version 20 has 97 modules a side, so with 2 margin modules on each side and 10 pixels a
        // module the image is 101 * 10 = 1010 pixels wide.
        const samplingbench::BenchImage image =
            samplingbench::RenderSymbol("qrencode -v 20 -l M -s 10 -m 2", "'RECTIFICATION BENCHMARK'");
        if (image.empty())
            return p;
        const cv::Mat& src = image.grey;
        const float w = static_cast<float>(src.cols);
        const float h = static_cast<float>(src.rows);
        const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        const cv::Point2f to[4] = {{60, 40}, {w - 30, 90}, {w - 80, h - 20}, {20, h - 60}};
        p.homography = cv::getPerspectiveTransform(from, to);
        cv::Mat warped;
        // The slanted page no longer fills the frame; the white border value keeps the uncovered
        // parts light, like the quiet zone.
        cv::warpPerspective(src, warped, p.homography, src.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(255));
        p.grey.SetMat(warped);
        const float margin = 2 * 10.0f;
        const cv::Point2f symbol[4] = {{margin, margin}, {w - margin, margin}, {w - margin, h - margin},
                                       {margin, h - margin}};
        std::vector<cv::Point2f> mapped;
        // The symbol's corners lie 20 pixels inside the upright image, at 20 and 990, and must go
        // through the same homography as the pixels to stay on the symbol. The casts below drop
        // the fractions.
        cv::perspectiveTransform(std::vector<cv::Point2f>(symbol, symbol + 4), mapped, p.homography);
        for (int k = 0; k < 4; ++k)
            p.corners[k] = VTPoint_<int>(static_cast<int>(mapped[k].x), static_cast<int>(mapped[k].y));
        p.ok = true;
        return p;
    }();
    return page;
}

void BM_QRStandardlizedImage(benchmark::State& state)
{
    const Page& page = PerspectivePage();
    if (!page.ok) {
        state.SkipWithError("qrencode failed");
        return;
    }
    // The decode unit's vertex order for QR.
    const int order[4] = {1, 0, 3, 2};
    VTPoint_<int> v[4];
    // The page's corners run clockwise from the top-left, so this order gives top-right, top-left,
    // bottom-left, bottom-right.
    for (int k = 0; k < 4; ++k)
        v[k] = page.corners[order[k]];
    // The page is shared and const, while the call below takes the address of a matrix that is
    // not.
    VTMatrix image = page.grey;
    for (auto _ : state) {
        KJQ_CodeArea area(image.cols(), image.rows());
        area.SetVertices(v);
        area.formatContainer = BarcodeFormatContainer(LBF_QR_CODE);
        area.angle = 0;
        VTMatrix out;
        VTMatrix transform;
        VTPoint_<float> corners[4];
        benchmark::DoNotOptimize(QR_StandardLization().QRStandardlizedImage(&image, area, 1, &out, corners, &transform));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["side"] = image.cols();
}

void BM_OpenCvWarpPerspective(benchmark::State& state)
{
    const Page& page = PerspectivePage();
    if (!page.ok) {
        state.SkipWithError("qrencode failed");
        return;
    }
    // Computed before the loop, but the warp below runs without WARP_INVERSE_MAP, so OpenCV
    // inverts this matrix again inside the timed part.
    const cv::Mat inverse = page.homography.inv();
    for (auto _ : state) {
        // A new output in each iteration includes its allocation in the timing, as the rectifier's
        // loop does with its own new output.
        cv::Mat out;
        cv::warpPerspective(page.grey.GetMat(), out, inverse, page.grey.GetMat().size(), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar(0));
        benchmark::DoNotOptimize(out.data);
    }
}

BENCHMARK(BM_QRStandardlizedImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvWarpPerspective)->Unit(benchmark::kMillisecond);

}  // namespace
