#pragma once

// zbar scanning a grey image for the benchmarks' comparisons.
#include <benchmark/benchmark.h>

#include <zbar.h>

#include <opencv2/core.hpp>

namespace onedbench {

// zbar_scan_image on grey once per iteration; only: the one symbology
// enabled, ZBAR_NONE for zbar's defaults (every symbology).
inline void RunZbarScan(benchmark::State& state, const cv::Mat& grey, zbar::zbar_symbol_type_t only)
{
    if (grey.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    if (only != zbar::ZBAR_NONE) {
        zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
        zbar::zbar_image_scanner_set_config(scanner, only, zbar::ZBAR_CFG_ENABLE, 1);
    }
    int found = 0;
    for (auto _ : state) {
        zbar::zbar_image_t* image = zbar::zbar_image_create();
        zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
        zbar::zbar_image_set_size(image, static_cast<unsigned>(grey.cols), static_cast<unsigned>(grey.rows));
        zbar::zbar_image_set_data(image, grey.data, grey.total(), nullptr);
        found = zbar::zbar_scan_image(scanner, image);
        zbar::zbar_image_destroy(image);
        benchmark::DoNotOptimize(found);
    }
    zbar::zbar_image_scanner_destroy(scanner);
    if (found < 1)
        state.SkipWithError("zbar read nothing");
}

}  // namespace onedbench
