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

// The rows are built on the first call and shared from then on, so the fragment decoder and zbar
// are timed on the same widths. Four texts at eight seeds give 32 rows.
const WidthRows& Ean13Rows()
{
    // With false, WidthRows does not work out narrowWidth and wideWidth: EAN-13 elements are one
    // to four modules wide, not just narrow or wide.
    static const WidthRows rows(13, {"4006381333931", "9780201379624", "5901234123457", "8711253001202"}, false);
    return rows;
}

const WidthRows& Code128Rows()
{
    // The second text is split after its last hex escape because such an escape takes in all hex
    // digits that follow it; joined up, 1234567890abc would become part of it.
    static const WidthRows rows(20, {"Hello, world!", "x\x1fy\x7f" "1234567890abc", "00010203040506070809",
                                       "ABC-123/xyz"},
                                  false);
    return rows;
}

// kRows EAN-13 rows decoded by the EAN/UPC fragment decoder; returns the rows
// assembled.
class Ean13Pass {
public:
    Ean13Pass() : mWork(Ean13Rows().rows) {}

    int operator()()
    {
        const WidthRows& rows = Ean13Rows();
        int read = 0;
        for (int i = 0; i < kRows; ++i) {
            // With 32 rows, i = 33 gives row 1. mWork keeps the order of rows.formats, so r picks
            // a matching pair.
            const size_t r = static_cast<size_t>(i) % mWork.size();
            // One decoder serves the whole pass, so the units of the row before are dropped and
            // their count goes back to 0 with them.
            mDecoder.mUnitPool.clear();
            mDecoder.mUsedUnitCount = 0;
            mDecoder.mBarcodeFormat = BF_EAN_13;
            PatternFormatInfo f = rows.formats[r];
            read += DecodeEanUpcRow(*EanUpcFragmentDecoder, mDecoder, mWork[r], f, 6).assembled;
        }
        return read;
    }

private:
    std::vector<Segments> mWork;
    KJQOnedDecoder mDecoder{nullptr, nullptr};
};

void BM_Ean13FragmentDecoder(benchmark::State& state)
{
    Ean13Pass pass;
    int read = 0;
    for (auto _ : state)
        read += pass();
    // kAvgIterations divides the sum by the iterations: three passes that read 10,000 rows show as
    // 10,000, not 30,000.
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Ean13FragmentDecoder)->Unit(benchmark::kMillisecond);

void BM_Code128FragmentDecoder(benchmark::State& state)
{
    // A row counts as read here only if it is both assembled and complete; Ean13Pass asks for
    // assembled alone.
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

// Goal: ratio at most 3.
void BM_Ean13FragmentDecoderVsZbar(benchmark::State& state)
{
    Ean13Pass pass;
    // The pass is handed over by value, so its work rows and decoder are copied before the timing
    // starts.
    onedbench::RunAgainstZbar(state, pass, zbar::ZBAR_EAN13, Ean13Rows());
}
BENCHMARK(BM_Ean13FragmentDecoderVsZbar)->Iterations(30)->Unit(benchmark::kMillisecond);

// Goal: ratio at most 3.
void BM_Code128FragmentDecoderVsZbar(benchmark::State& state)
{
    onedbench::FragmentPass pass(*Code128FragmentDecoder, BF_CODE_128, Code128Rows());
    onedbench::RunAgainstZbar(state, pass, zbar::ZBAR_CODE128, Code128Rows());
}
BENCHMARK(BM_Code128FragmentDecoderVsZbar)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
