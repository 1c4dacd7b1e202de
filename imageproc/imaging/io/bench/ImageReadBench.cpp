// Speed of reading image files into a matrix beside OpenCV's imread of the
// same file. The files are written once, into the temporary folder.
#include <cstdio>
#include <memory>
#include <string>
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/VTImage.h"
#include "falvex/VTImageNode.h"
#include "falvex/VTMatrixDIB.h"

using namespace veltrosan;

namespace {

// A full-HD photo-like frame: smooth gradients with fine noise, so the JPEG
// carries the detail of a real capture.
cv::Mat Frame()
{
    cv::Mat m(1080, 1920, CV_8UC3);
    cv::RNG(11).fill(m, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(m, m, cv::Size(0, 0), 2.5);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            m.at<cv::Vec3b>(y, x) += cv::Vec3b(uchar(x / 15), uchar(y / 9), uchar((x + y) / 24));
    return m;
}

const std::string& FileOf(const char* extension)
{
    static const cv::Mat frame = Frame();
    static std::string paths[6];
    static const char* names[6] = {"jpg", "png", "bmp", "gray.jpg", "bilevel.png", "alpha.png"};
    for (int i = 0; i < 6; ++i)
        if (std::string(extension) == names[i]) {
            if (paths[i].empty()) {
                paths[i] = "/tmp/falvex-read-bench." + std::string(names[i]);
                if (i == 5) {
                    // Colour with an alpha channel, as screenshots and
                    // exported graphics come.
                    cv::Mat alpha;
                    cv::cvtColor(frame, alpha, cv::COLOR_BGR2BGRA);
                    cv::imwrite(paths[i], alpha);
                } else if (i >= 3) {
                    cv::Mat gray;
                    cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);
                    if (i == 4) {
                        // One bit a pixel, as scanned and generated symbols
                        // often come: the picture path and its conversion.
                        cv::threshold(gray, gray, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
                        cv::imwrite(paths[i], gray, {cv::IMWRITE_PNG_BILEVEL, 1});
                    } else {
                        cv::imwrite(paths[i], gray);
                    }
                } else {
                    cv::imwrite(paths[i], frame);
                }
            }
            return paths[i];
        }
    static const std::string none;
    return none;
}

const char* const kFiles[] = {"jpg", "gray.jpg", "png", "bmp", "bilevel.png", "alpha.png"};

// The mode a capture reads with: gray for a gray or two-level file.
int ModeOf(const std::string& kind)
{
    if (kind == "bilevel.png")
        return VTCM_AUTO;
    return kind == "gray.jpg" ? VTCM_GRAY : VTCM_COLOUR;
}

void BM_ReadVTMatrixFromFile(benchmark::State& state)
{
    const char* kind = kFiles[state.range(0)];
    const std::string& path = FileOf(kind);
    const int mode = ModeOf(kind);
    for (auto _ : state) {
        int error = 0;
        std::unique_ptr<VTMatrix> m(ReadVTMatrixFromFile(path.c_str(), error, mode));
        if (error != 0)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(m->data());
    }
    state.SetLabel(kind);
}
BENCHMARK(BM_ReadVTMatrixFromFile)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The decoder alone: the file into a picture, without the DIB and the matrix.
void BM_DecodePicture(benchmark::State& state)
{
    const char* kind = kFiles[state.range(0)];
    const std::string& path = FileOf(kind);
    for (auto _ : state) {
        VTRef<VTImageNode> node;
        if (VTImage_GetImgNode(path.c_str(), node) != 0)
            state.SkipWithError("no node");
        std::unique_ptr<VTImage, void (*)(VTImage*)> picture(node->GetNextPage(), VTImage_Free);
        benchmark::DoNotOptimize(picture.get());
    }
    state.SetLabel(kind);
}
BENCHMARK(BM_DecodePicture)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_OpenCvImread(benchmark::State& state)
{
    const char* kind = kFiles[state.range(0)];
    const std::string& path = FileOf(kind);
    const int flags = ModeOf(kind) == VTCM_COLOUR ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE;
    for (auto _ : state) {
        cv::Mat m = cv::imread(path, flags);
        if (m.empty())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(m.data);
    }
    state.SetLabel(kind);
}
BENCHMARK(BM_OpenCvImread)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
