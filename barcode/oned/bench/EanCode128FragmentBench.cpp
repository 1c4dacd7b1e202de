// Decoding EAN-13 and Code 128 width rows with the fragment decoders against
// zbar's width decoder over the same widths: 10,000 rows of each should cost
// at most three times zbar's.
#include <benchmark/benchmark.h>

#include <zbar.h>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQCode128FragmentDecoder.h"
#include "oned/tests/EanUpcRowFixtures.h"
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

const WidthRows& Ean13Rows()
{
    static const WidthRows rows(13, {"4006381333931", "9780201379624", "5901234123457", "8711253001202"});
    return rows;
}

const WidthRows& Code128Rows()
{
    static const WidthRows rows(20, {"Hello, world!", "x\x1fy\x7f" "1234567890abc", "00010203040506070809",
                                     "ABC-123/xyz"});
    return rows;
}

void ResetPool(KJQOnedDecoder& decoder)
{
    decoder.mUnitPool.clear();
    decoder.mUsedUnitCount = 0;
}

void BM_Ean13FragmentDecoder(benchmark::State& state)
{
    const WidthRows& rows = Ean13Rows();
    KJQOnedDecoder decoder(nullptr, nullptr);
    std::vector<Segments> work = rows.rows;
    int read = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            const size_t r = static_cast<size_t>(i) % work.size();
            ResetPool(decoder);
            decoder.mBarcodeFormat = BF_EAN_13;
            PatternFormatInfo f = rows.formats[r];
            read += DecodeEanUpcRow(*EanUpcFragmentDecoder, decoder, work[r], f, 6).assembled;
        }
    }
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Ean13FragmentDecoder)->Unit(benchmark::kMillisecond);

void BM_Code128FragmentDecoder(benchmark::State& state)
{
    const WidthRows& rows = Code128Rows();
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODE_128;
    std::vector<Segments> work = rows.rows;
    int read = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            const size_t r = static_cast<size_t>(i) % work.size();
            ResetPool(decoder);
            PatternFormatInfo f = rows.formats[r];
            const RowOutcome out = DecodeRow(*Code128FragmentDecoder, decoder, work[r], f);
            read += out.assembled && out.complete;
        }
    }
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Code128FragmentDecoder)->Unit(benchmark::kMillisecond);

void ZbarRows(benchmark::State& state, const WidthRows& rows, zbar::zbar_symbol_type_t symbology)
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
                if (zbar::zbar_decode_width(decoder, static_cast<unsigned>(w) * 10u) > zbar::ZBAR_PARTIAL)
                    ++read;
            zbar::zbar_decode_width(decoder, 1000u);
        }
    }
    zbar::zbar_decoder_destroy(decoder);
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}

void BM_ZbarDecodeWidthEan13(benchmark::State& state)
{
    ZbarRows(state, Ean13Rows(), zbar::ZBAR_EAN13);
}
BENCHMARK(BM_ZbarDecodeWidthEan13)->Unit(benchmark::kMillisecond);

void BM_ZbarDecodeWidthCode128(benchmark::State& state)
{
    ZbarRows(state, Code128Rows(), zbar::ZBAR_CODE128);
}
BENCHMARK(BM_ZbarDecodeWidthCode128)->Unit(benchmark::kMillisecond);

}  // namespace
