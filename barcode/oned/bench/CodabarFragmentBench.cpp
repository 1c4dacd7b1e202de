// Decoding Codabar width rows with the fragment decoder against zbar's
// width decoder over the same widths: 10,000 rows should cost at most three
// times zbar's.
#include <benchmark/benchmark.h>

#include <zbar.h>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQCodaBarFragmentDecoder.h"
#include "oned/tests/FragmentRowFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

constexpr int kRows = 10000;

struct CodabarRows {
    CodabarRows()
    {
        const char* data[] = {"A40156B", "C0123456789-$:/.+D", "D31415926B", "B2718281828C"};
        for (const char* d : data) {
            const std::vector<int> modules = ZintModuleRuns(18, d);
            for (unsigned seed = 1; seed <= 8; ++seed) {
                pixels.push_back(PixelRow(modules, 3.0, seed % 2 ? 0.1 : -0.1, seed));
                Segments segments = SegmentsOf(pixels.back(), OnedSegmentUnit::PixelTenths);
                PatternFormatInfo f;
                NarrowAndWide(segments, modules, 1, f.narrowWidth, f.wideWidth);
                CompensateInkSpread(segments, modules, 1, f);
                rows.push_back(segments);
                formats.push_back(f);
            }
        }
    }
    std::vector<std::vector<int>> pixels;
    std::vector<Segments> rows;
    std::vector<PatternFormatInfo> formats;
};

const CodabarRows& Rows()
{
    static const CodabarRows rows;
    return rows;
}

void BM_CodabarFragmentDecoder(benchmark::State& state)
{
    const CodabarRows& rows = Rows();
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODABAR;
    std::vector<Segments> work = rows.rows;
    int read = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            const size_t r = static_cast<size_t>(i) % work.size();
            decoder.mUnitPool.clear();
            decoder.mUsedUnitCount = 0;
            PatternFormatInfo f = rows.formats[r];
            const RowOutcome out = DecodeRow(*CodaBarFragmentDecoder, decoder, work[r], f);
            read += out.assembled && out.complete;
        }
    }
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CodabarFragmentDecoder)->Unit(benchmark::kMillisecond);

void BM_ZbarDecodeWidth(benchmark::State& state)
{
    const CodabarRows& rows = Rows();
    zbar::zbar_decoder_t* decoder = zbar::zbar_decoder_create();
    zbar::zbar_decoder_set_config(decoder, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_decoder_set_config(decoder, zbar::ZBAR_CODABAR, zbar::ZBAR_CFG_ENABLE, 1);
    int read = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            const std::vector<int>& widths = rows.pixels[static_cast<size_t>(i) % rows.pixels.size()];
            zbar::zbar_decoder_new_scan(decoder);
            for (int w : widths)
                if (zbar::zbar_decode_width(decoder, static_cast<unsigned>(w) * 10u) == zbar::ZBAR_CODABAR)
                    ++read;
            zbar::zbar_decode_width(decoder, 1000u);
        }
    }
    zbar::zbar_decoder_destroy(decoder);
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ZbarDecodeWidth)->Unit(benchmark::kMillisecond);

}  // namespace
