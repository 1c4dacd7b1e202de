#pragma once

// Width rows of zint symbols for the fragment-decoder benchmarks, and the
// same widths fed to zbar's width decoder for comparison.

#include <initializer_list>
#include <vector>

#include <benchmark/benchmark.h>
#include <zbar.h>

#include "oned/tests/FragmentRowFixtures.h"

namespace onedbench {

using onedtest::Segments;

constexpr int kRows = 10000;

// Eight jittered rows of each data text at 3 pixels a module, ink spread
// alternating between +-0.1 module, with the widths the decoders are given
// (narrow and wide ones only for the two-width symbologies).
struct WidthRows {
    WidthRows(int zintType, std::initializer_list<const char*> data, bool twoWidths = true)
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

// rowCount rows of pixel widths decoded by zbar's width decoder with only
// symbology enabled.
inline void RunZbarDecodeWidth(benchmark::State& state, zbar::zbar_symbol_type_t symbology,
                               const std::vector<std::vector<int>>& pixels, int rowCount)
{
    zbar::zbar_decoder_t* decoder = zbar::zbar_decoder_create();
    zbar::zbar_decoder_set_config(decoder, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_decoder_set_config(decoder, symbology, zbar::ZBAR_CFG_ENABLE, 1);
    int read = 0;
    for (auto _ : state) {
        for (int i = 0; i < rowCount; ++i) {
            const std::vector<int>& widths = pixels[static_cast<size_t>(i) % pixels.size()];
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

// kRows rows decoded by zbar's width decoder with only symbology enabled.
inline void RunZbarDecodeWidth(benchmark::State& state, zbar::zbar_symbol_type_t symbology, const WidthRows& rows)
{
    RunZbarDecodeWidth(state, symbology, rows.pixels, kRows);
}

// kRows rows decoded by a fragment decoder as the row decoder runs it: the
// characters with a format info of their own, as each stretch of a row gets
// one (no module measured, none estimated), not with the guards' info that
// their search left estimating each module.
inline void RunFragmentDecoder(benchmark::State& state, veltrosan::kjq::KJQIFragmentDecoder& fragment,
                               std::uint64_t format, const WidthRows& rows)
{
    veltrosan::kjq::KJQOnedDecoder decoder(nullptr, nullptr);
    std::vector<Segments> work = rows.rows;
    int read = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            const size_t r = static_cast<size_t>(i) % work.size();
            decoder.mBarcodeFormat = format;
            decoder.mUnitPool.clear();
            decoder.mUsedUnitCount = 0;
            veltrosan::kjq::PatternFormatInfo guards = rows.formats[r];
            veltrosan::kjq::PatternFormatInfo characters = rows.formats[r];
            const onedtest::RowOutcome out = onedtest::DecodeRow(fragment, decoder, work[r], guards, &characters);
            read += out.assembled && out.complete;
        }
    }
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}

}  // namespace onedbench
