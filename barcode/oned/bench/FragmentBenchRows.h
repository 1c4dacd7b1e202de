#pragma once

// Width rows of zint symbols for the fragment-decoder benchmarks, and the
// same widths fed to zbar's width decoder for comparison.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <benchmark/benchmark.h>
#include <zbar.h>

#include "oned/tests/FragmentRowFixtures.h"
#include "testsupport/BenchRatio.h"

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

// zbar's width decoder with only one symbology enabled, fed rows of pixel
// widths.
class ZbarWidthPass {
public:
    explicit ZbarWidthPass(zbar::zbar_symbol_type_t symbology) : mDecoder(zbar::zbar_decoder_create())
    {
        zbar::zbar_decoder_set_config(mDecoder, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
        zbar::zbar_decoder_set_config(mDecoder, symbology, zbar::ZBAR_CFG_ENABLE, 1);
    }
    ~ZbarWidthPass() { zbar::zbar_decoder_destroy(mDecoder); }
    ZbarWidthPass(const ZbarWidthPass&) = delete;
    ZbarWidthPass& operator=(const ZbarWidthPass&) = delete;

    // Decodes rowCount rows, taking the rows in turn; returns the symbols read.
    int operator()(const std::vector<std::vector<int>>& pixels, int rowCount)
    {
        int read = 0;
        for (int i = 0; i < rowCount; ++i) {
            const std::vector<int>& widths = pixels[static_cast<size_t>(i) % pixels.size()];
            zbar::zbar_decoder_new_scan(mDecoder);
            for (int w : widths)
                if (zbar::zbar_decode_width(mDecoder, static_cast<unsigned>(w) * 10u) > zbar::ZBAR_PARTIAL)
                    ++read;
            zbar::zbar_decode_width(mDecoder, 1000u);
        }
        return read;
    }

private:
    zbar::zbar_decoder_t* mDecoder;
};

// rowCount rows of pixel widths decoded by zbar's width decoder with only
// symbology enabled.
inline void RunZbarDecodeWidth(benchmark::State& state, zbar::zbar_symbol_type_t symbology,
                               const std::vector<std::vector<int>>& pixels, int rowCount)
{
    ZbarWidthPass pass(symbology);
    int read = 0;
    for (auto _ : state)
        read += pass(pixels, rowCount);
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
class FragmentPass {
public:
    FragmentPass(veltrosan::kjq::KJQIFragmentDecoder& fragment, std::uint64_t format, const WidthRows& rows)
        : mFragment(fragment), mFormat(format), mRows(rows), mWork(rows.rows)
    {
    }

    // Decodes kRows rows; returns the rows read whole.
    int operator()()
    {
        int read = 0;
        for (int i = 0; i < kRows; ++i) {
            const size_t r = static_cast<size_t>(i) % mWork.size();
            mDecoder.mBarcodeFormat = mFormat;
            mDecoder.mUnitPool.clear();
            mDecoder.mUsedUnitCount = 0;
            veltrosan::kjq::PatternFormatInfo guards = mRows.formats[r];
            veltrosan::kjq::PatternFormatInfo characters = mRows.formats[r];
            const onedtest::RowOutcome out = onedtest::DecodeRow(mFragment, mDecoder, mWork[r], guards, &characters);
            read += out.assembled && out.complete;
        }
        return read;
    }

private:
    veltrosan::kjq::KJQIFragmentDecoder& mFragment;
    std::uint64_t mFormat;
    const WidthRows& mRows;
    std::vector<Segments> mWork;
    veltrosan::kjq::KJQOnedDecoder mDecoder{nullptr, nullptr};
};

inline void RunFragmentDecoder(benchmark::State& state, veltrosan::kjq::KJQIFragmentDecoder& fragment,
                               std::uint64_t format, const WidthRows& rows)
{
    FragmentPass pass(fragment, format, rows);
    int read = 0;
    for (auto _ : state)
        read += pass();
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}

// ours (a pass over kRows rows) against zbar's width decoder over the same
// widths, in turn: the ratio of their best times.
template <typename Ours>
void RunAgainstZbar(benchmark::State& state, Ours ours, zbar::zbar_symbol_type_t symbology, const WidthRows& rows)
{
    ZbarWidthPass zbarPass(symbology);
    testsupport::ReportRatio(
        state, [&] { benchmark::DoNotOptimize(ours()); },
        [&] { benchmark::DoNotOptimize(zbarPass(rows.pixels, kRows)); });
}

}  // namespace onedbench
