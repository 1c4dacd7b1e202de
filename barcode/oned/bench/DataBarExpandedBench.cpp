// Decoding the characters and element string of 1,000 GS1 DataBar Expanded
// rows from their widths against zbar's width decoder over the same widths:
// ours should cost at most as much as zbar's.
#include <memory>

#include "falvex/BarcodeFormats.h"
#include "oned/bench/FragmentBenchRows.h"
#include "oned/tests/DataBarRowFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

constexpr int kRows = 1000;

// Eight rows of each symbol at 3 pixels a module, ink spread alternating
// between +-0.1 module.
struct ExpandedRows {
    ExpandedRows()
    {
        for (const char* data : {"[01]90012345678908[3103]001750", "[01]98898765432106[3202]012345[15]991231",
                                 "[01]12345678901231[10]ABC123", "[21]abc-123[10]XYZ"}) {
            const std::vector<int> modules = DataBarModuleRuns(31, data);
            for (unsigned seed = 1; seed <= 8; ++seed) {
                const double spread = seed % 2 ? 0.1 : -0.1;
                rows.emplace_back(new DataBarWidthRow(BF_GS1_DATABAR_EXPANDED, modules, 3.0, spread, seed));
                elements.push_back(RowElements(modules));
                pixels.push_back(PixelRow(modules, 3.0, spread, seed));
            }
        }
    }
    std::vector<std::unique_ptr<DataBarWidthRow>> rows;
    std::vector<int> elements;
    std::vector<std::vector<int>> pixels;
};

const ExpandedRows& Rows()
{
    static const ExpandedRows rows;
    return rows;
}

void BM_DataBarExpandedFragmentDecoder(benchmark::State& state)
{
    const ExpandedRows& rows = Rows();
    int read = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            const size_t r = static_cast<size_t>(i) % rows.rows.size();
            DataBarWidthRow& row = *rows.rows[r];
            row.decoder->mUnitPool.clear();
            row.decoder->mUsedUnitCount = 0;
            read += DecodeExpandedRow(row, rows.elements[r]).assembled;
        }
    }
    state.counters["read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DataBarExpandedFragmentDecoder)->Unit(benchmark::kMillisecond);

void BM_ZbarDecodeWidthDataBarExpanded(benchmark::State& state)
{
    onedbench::RunZbarDecodeWidth(state, zbar::ZBAR_DATABAR_EXP, Rows().pixels, kRows);
}
BENCHMARK(BM_ZbarDecodeWidthDataBarExpanded)->Unit(benchmark::kMillisecond);

}  // namespace
