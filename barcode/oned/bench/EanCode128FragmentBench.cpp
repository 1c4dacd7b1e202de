// Decoding EAN-13 and Code 128 width rows with the fragment decoders against
// zbar's width decoder over the same widths: 10,000 rows of each should cost
// at most three times zbar's.
#include "falvex/BarcodeFormats.h"
#include "oned/KJQCode128FragmentDecoder.h"
#include "oned/tests/EanUpcRowFixtures.h"
#include "oned/bench/FragmentBenchRows.h"
#include "oned/tests/FragmentRowFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;
using onedbench::kRows;
using onedbench::WidthRows;

const WidthRows& Ean13Rows()
{
    static const WidthRows rows(13, {"4006381333931", "9780201379624", "5901234123457", "8711253001202"}, false);
    return rows;
}

const WidthRows& Code128Rows()
{
    static const WidthRows rows(20, {"Hello, world!", "x\x1fy\x7f" "1234567890abc", "00010203040506070809",
                                       "ABC-123/xyz"},
                                  false);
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
    onedbench::RunFragmentDecoder(state, *Code128FragmentDecoder, BF_CODE_128, Code128Rows());
}
BENCHMARK(BM_Code128FragmentDecoder)->Unit(benchmark::kMillisecond);

void BM_ZbarDecodeWidthEan13(benchmark::State& state)
{
    onedbench::RunZbarDecodeWidth(state, zbar::ZBAR_EAN13, Ean13Rows());
}
BENCHMARK(BM_ZbarDecodeWidthEan13)->Unit(benchmark::kMillisecond);

void BM_ZbarDecodeWidthCode128(benchmark::State& state)
{
    onedbench::RunZbarDecodeWidth(state, zbar::ZBAR_CODE128, Code128Rows());
}
BENCHMARK(BM_ZbarDecodeWidthCode128)->Unit(benchmark::kMillisecond);

}  // namespace
