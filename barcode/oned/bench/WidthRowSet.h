#pragma once

// The width rows the fragment-decoder benchmarks decode, and zbar's width
// decoder run over the same pixel widths.

#include <benchmark/benchmark.h>

#include <zbar.h>

#include <initializer_list>
#include <vector>

#include "oned/PatternFormatInfo.h"
#include "oned/tests/FragmentRowFixtures.h"

namespace onedbench {

using onedtest::Segments;

// Eight rows a symbol at 3 px a module, ink spread alternating +-0.1
// modules, each with the format settings a row decoder measures.
struct WidthRowSet {
    WidthRowSet(int zintType, std::initializer_list<const char*> data, bool twoWidths)
    {
        for (const char* d : data) {
            const std::vector<int> modules = onedtest::ZintModuleRuns(zintType, d);
            for (unsigned seed = 1; seed <= 8; ++seed) {
                pixels.push_back(onedtest::PixelRow(modules, 3.0, seed % 2 ? 0.1 : -0.1, seed));
                Segments segments = onedtest::SegmentsOf(pixels.back(), veltrosan::kjq::OnedSegmentUnit::PixelTenths);
                veltrosan::kjq::PatternFormatInfo f;
                if (twoWidths)
                    onedtest::NarrowAndWide(segments, modules, 1, f.narrowWidth, f.wideWidth);
                onedtest::CompensateInkSpread(segments, modules, 1, f);
                rows.push_back(segments);
                formats.push_back(f);
            }
        }
    }
    std::vector<std::vector<int>> pixels;
    std::vector<Segments> rows;
    std::vector<veltrosan::kjq::PatternFormatInfo> formats;
};

// rowCount rows through zbar's width decoder with only symbology enabled.
inline void ZbarDecodeRows(benchmark::State& state, const WidthRowSet& rows, int rowCount,
                           zbar::zbar_symbol_type_t symbology)
{
    zbar::zbar_decoder_t* decoder = zbar::zbar_decoder_create();
    zbar::zbar_decoder_set_config(decoder, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_decoder_set_config(decoder, symbology, zbar::ZBAR_CFG_ENABLE, 1);
    int read = 0;
    for (auto _ : state) {
        for (int i = 0; i < rowCount; ++i) {
            const std::vector<int>& widths = rows.pixels[static_cast<size_t>(i) % rows.pixels.size()];
            zbar::zbar_decoder_new_scan(decoder);
            for (int w : widths)
                if (zbar::zbar_decode_width(decoder, static_cast<unsigned>(w) * 10u) > zbar::ZBAR_PARTIAL)
                    ++read;
            zbar::zbar_decode_width(decoder, 1000u);
        }
    }
    zbar::zbar_decoder_destroy(decoder);
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}

}  // namespace onedbench
