// The direct reader's file decode beside zxing-cpp's reader on the same file,
// shared by the api benchmarks.
#pragma once

#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include <ZXing/ReadBarcode.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "api/BarcodeReaderInner.h"
#include "testsupport/BenchRatio.h"

namespace veltrosan {
namespace kjq {
namespace bench {

// How many symbols zxing-cpp reads in the file, as a grey image.
inline std::size_t ZXingRead(const std::string& path)
{
    const cv::Mat gray = cv::imread(path, cv::IMREAD_GRAYSCALE);
    const ZXing::ImageView view(gray.data, gray.cols, gray.rows, ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.step[0]));
    return ZXing::ReadBarcodes(view, ZXing::DecodeHints().setTryDownscale(false)).size();
}

// Times the decode of page with the template "read" of templates against
// zxing-cpp's, and counts what each reads ("ours_read", "peer_read").
inline void DecodeVsZXingReader(benchmark::State& state, const char* templates, const std::string& page)
{
    BarcodeReaderInner reader;
    if (reader.LoadSettingsFromString(templates, 0, nullptr, 0) != 0) {
        state.SkipWithError("settings");
        return;
    }
    testsupport::ReportRatio(
        state, [&] { benchmark::DoNotOptimize(reader.DecodeFile(page.c_str(), "read")); },
        [&] { benchmark::DoNotOptimize(ZXingRead(page)); });
    tagTextResultArray* results = nullptr;
    reader.GetAllTextResults(&results);
    state.counters["ours_read"] = results ? results->count : 0;
    state.counters["peer_read"] = static_cast<double>(ZXingRead(page));
    BarcodeReaderInner::FreeTextResults(&results);
}

}  // namespace bench
}  // namespace kjq
}  // namespace veltrosan
