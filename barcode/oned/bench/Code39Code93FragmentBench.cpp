// Decoding Code 39 and Code 93 width rows with the fragment decoders against
// zbar's width decoder over the same widths: 10,000 rows should cost at most
// three times zbar's.
#include "falvex/BarcodeFormats.h"
#include "oned/KJQCode39FragmentDecoder.h"
#include "oned/KJQCode93FragmentDecoder.h"
#include "oned/bench/FragmentBenchRows.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using onedbench::WidthRows;

// The static is built on the first call. Callers pass it as an argument, so that cost falls before
// the helper they call starts running.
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

// Must name the same symbology and rows as the zbar benchmark below, or their times can't be
// compared.
void BM_Code39FragmentDecoder(benchmark::State& state)
{
    onedbench::RunFragmentDecoder(state, *Code39FragmentDecoder, BF_CODE_39, Code39Rows());
}
BENCHMARK(BM_Code39FragmentDecoder)->Unit(benchmark::kMillisecond);

void BM_Code39ZbarDecodeWidth(benchmark::State& state)
{
    onedbench::RunZbarDecodeWidth(state, zbar::ZBAR_CODE39, Code39Rows());
}
BENCHMARK(BM_Code39ZbarDecodeWidth)->Unit(benchmark::kMillisecond);

// As for Code 39, but with a row set of its own, so neither symbology's timing depends on the
// other's data.
void BM_Code93FragmentDecoder(benchmark::State& state)
{
    onedbench::RunFragmentDecoder(state, *Code93FragmentDecoder, BF_CODE_93, Code93Rows());
}
BENCHMARK(BM_Code93FragmentDecoder)->Unit(benchmark::kMillisecond);

void BM_Code93ZbarDecodeWidth(benchmark::State& state)
{
    onedbench::RunZbarDecodeWidth(state, zbar::ZBAR_CODE93, Code93Rows());
}
BENCHMARK(BM_Code93ZbarDecodeWidth)->Unit(benchmark::kMillisecond);

// Goal: ratio at most 3.
void BM_Code39FragmentDecoderVsZbar(benchmark::State& state)
{
    // The pass is built once, ahead of the comparison, and takes the same rows as the zbar side:
    // with different rows the ratio would compare unequal work.
    onedbench::FragmentPass pass(*Code39FragmentDecoder, BF_CODE_39, Code39Rows());
    onedbench::RunAgainstZbar(state, pass, zbar::ZBAR_CODE39, Code39Rows());
}
// A fixed count of 30 iterations replaces the library's own choice, which goes by elapsed time.
BENCHMARK(BM_Code39FragmentDecoderVsZbar)->Iterations(30)->Unit(benchmark::kMillisecond);

// Goal: ratio at most 3.
void BM_Code93FragmentDecoderVsZbar(benchmark::State& state)
{
    // Decoder, format, rows and zbar symbology must all change together when this pair of lines is
    // copied for another code.
    onedbench::FragmentPass pass(*Code93FragmentDecoder, BF_CODE_93, Code93Rows());
    onedbench::RunAgainstZbar(state, pass, zbar::ZBAR_CODE93, Code93Rows());
}
BENCHMARK(BM_Code93FragmentDecoderVsZbar)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
