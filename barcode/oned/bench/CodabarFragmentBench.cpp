// Decoding Codabar width rows with the fragment decoder against zbar's width
// decoder over the same widths: 10,000 rows should cost at most three times
// zbar's.
#include "falvex/BarcodeFormats.h"
#include "oned/KJQCodaBarFragmentDecoder.h"
#include "oned/bench/FragmentBenchRows.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using onedbench::WidthRows;

const WidthRows& Rows()
{
    static const WidthRows rows(18, {"A40156B", "C0123456789-$:/.+D", "D31415926B", "B2718281828C"});
    return rows;
}

void BM_CodabarFragmentDecoder(benchmark::State& state)
{
    onedbench::RunFragmentDecoder(state, *CodaBarFragmentDecoder, BF_CODABAR, Rows());
}
BENCHMARK(BM_CodabarFragmentDecoder)->Unit(benchmark::kMillisecond);

void BM_ZbarDecodeWidth(benchmark::State& state)
{
    onedbench::RunZbarDecodeWidth(state, zbar::ZBAR_CODABAR, Rows());
}
BENCHMARK(BM_ZbarDecodeWidth)->Unit(benchmark::kMillisecond);

}  // namespace
