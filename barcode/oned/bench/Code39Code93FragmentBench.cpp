// Decoding Code 39 and Code 93 width rows with the fragment decoders against
// zbar's width decoder over the same widths: 10,000 rows should cost at most
// three times zbar's.
#include <benchmark/benchmark.h>

#include <zbar.h>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQCode39FragmentDecoder.h"
#include "oned/KJQCode93FragmentDecoder.h"
#include "oned/tests/FragmentRowFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

constexpr int kRows = 10000;

struct WidthRows {
    WidthRows(int zintType, std::initializer_list<const char*> data)
    {
        for (const char* d : data) {
            const std::vector<int> modules = ZintModuleRuns(zintType, d);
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

const WidthRows& Code39Rows()
{
    static const WidthRows rows(8, {"CODE39", "0123456789", "A-B.C D$E/F+G%H", "KJQ 2026"});
    return rows;
}

const WidthRows& Code93Rows()
{
    static const WidthRows rows(25, {"CODE93", "0123456789", "Code 93 %x", "KJQ-2026"});
    return rows;
}

void RunFragmentDecoder(benchmark::State& state, KJQIFragmentDecoder& fragment, std::uint64_t format,
                        const WidthRows& rows)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    std::vector<Segments> work = rows.rows;
    int read = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            const size_t r = static_cast<size_t>(i) % work.size();
            decoder.mBarcodeFormat = format;
            decoder.mUnitPool.clear();
            decoder.mUsedUnitCount = 0;
            PatternFormatInfo f = rows.formats[r];
            const RowOutcome out = DecodeRow(fragment, decoder, work[r], f);
            read += out.assembled && out.complete;
        }
    }
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}

void RunZbar(benchmark::State& state, zbar::zbar_symbol_type_t symbology, const WidthRows& rows)
{
    zbar::zbar_decoder_t* decoder = zbar::zbar_decoder_create();
    zbar::zbar_decoder_set_config(decoder, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_decoder_set_config(decoder, symbology, zbar::ZBAR_CFG_ENABLE, 1);
    int read = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            const std::vector<int>& widths = rows.pixels[static_cast<size_t>(i) % rows.pixels.size()];
            zbar::zbar_decoder_new_scan(decoder);
            for (int w : widths)
                if (zbar::zbar_decode_width(decoder, static_cast<unsigned>(w) * 10u) == symbology)
                    ++read;
            zbar::zbar_decode_width(decoder, 1000u);
        }
    }
    zbar::zbar_decoder_destroy(decoder);
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}

void BM_Code39FragmentDecoder(benchmark::State& state)
{
    RunFragmentDecoder(state, *Code39FragmentDecoder, BF_CODE_39, Code39Rows());
}
BENCHMARK(BM_Code39FragmentDecoder)->Unit(benchmark::kMillisecond);

void BM_Code39ZbarDecodeWidth(benchmark::State& state)
{
    RunZbar(state, zbar::ZBAR_CODE39, Code39Rows());
}
BENCHMARK(BM_Code39ZbarDecodeWidth)->Unit(benchmark::kMillisecond);

void BM_Code93FragmentDecoder(benchmark::State& state)
{
    RunFragmentDecoder(state, *Code93FragmentDecoder, BF_CODE_93, Code93Rows());
}
BENCHMARK(BM_Code93FragmentDecoder)->Unit(benchmark::kMillisecond);

void BM_Code93ZbarDecodeWidth(benchmark::State& state)
{
    RunZbar(state, zbar::ZBAR_CODE93, Code93Rows());
}
BENCHMARK(BM_Code93ZbarDecodeWidth)->Unit(benchmark::kMillisecond);

}  // namespace
