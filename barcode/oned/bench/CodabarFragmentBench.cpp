// Decoding Codabar width rows with the fragment decoder against zbar's
// width decoder over the same widths: 10,000 rows should cost at most three
// times zbar's.
#include "falvex/BarcodeFormats.h"
#include "oned/KJQCodaBarFragmentDecoder.h"
#include "oned/bench/WidthRowSet.h"
#include "oned/tests/FragmentRowFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;
using onedbench::WidthRowSet;
using onedbench::ZbarDecodeRows;

constexpr int kRows = 10000;

// Built once, on the first call, and shared by both benchmarks, so the fragment decoder and zbar
// work through the same widths.
const WidthRowSet& Rows()
{
    static const WidthRowSet rows(18, {"A40156B", "C0123456789-$:/.+D", "D31415926B", "B2718281828C"}, true);
    return rows;
}

void BM_CodabarFragmentDecoder(benchmark::State& state)
{
    const WidthRowSet& rows = Rows();
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBarcodeFormat = BF_CODABAR;
    // Rows() is const and shared, so the decoder works on its own copy, made once before the timed
    // loop and reused by every iteration.
    std::vector<Segments> work = rows.rows;
    int read = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            const size_t r = static_cast<size_t>(i) % work.size();
            // The decoder lives across rows, so its pool and used count are emptied together
            // before each one; otherwise units would carry over from the row before.
            decoder.mUnitPool.clear();
            decoder.mUsedUnitCount = 0;
            PatternFormatInfo f = rows.formats[r];
            const RowOutcome out = DecodeRow(*CodaBarFragmentDecoder, decoder, work[r], f);
            // Adds 1 only for a row both assembled and complete; averaged over iterations, the
            // counter shows 10000 when every row reads.
            read += out.assembled && out.complete;
        }
    }
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CodabarFragmentDecoder)->Unit(benchmark::kMillisecond);

void BM_ZbarDecodeWidth(benchmark::State& state)
{
    ZbarDecodeRows(state, Rows(), kRows, zbar::ZBAR_CODABAR);
}
BENCHMARK(BM_ZbarDecodeWidth)->Unit(benchmark::kMillisecond);

}  // namespace
