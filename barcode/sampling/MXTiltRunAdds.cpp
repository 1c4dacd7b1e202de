#include "sampling/MXTiltRunAdds.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrosan {
namespace kjq {

namespace {

// The sums of a run over pixel rows [z0, z1) added to the cells of an angle
// at z + offset, and of its mirror at z - offset when it has one; stored
// there instead by the first run to reach them (Store). A cell keeps its
// falling and rising sums side by side, as the tables of sums do: a run
// adds them without sorting them apart. The cells and the tables of sums
// never overlap; told so, the compiler drops the overlap tests it would
// make before every run's loop.
template <bool Store>
void addRunSums(const StepSum* __restrict first, const StepSum* __restrict last, StepSum* __restrict cells,
                StepSum* __restrict mirrorCells, int offset, int z0, int z1)
{
    const auto put = [](int& cell, int sum) { cell = Store ? sum : cell + sum; };
    if (!mirrorCells) {
        for (int z = z0; z < z1; ++z) {
            put(cells[z + offset].fall, last[z].fall - first[z].fall);
            put(cells[z + offset].rise, last[z].rise - first[z].rise);
        }
        return;
    }
    // Two vectors of cells a turn: the loop runs for every run of every band.
#pragma GCC unroll 2
    for (int z = z0; z < z1; ++z) {
        const int fall = last[z].fall - first[z].fall;
        const int rise = last[z].rise - first[z].rise;
        put(cells[z + offset].fall, fall);
        put(cells[z + offset].rise, rise);
        put(mirrorCells[z - offset].fall, fall);
        put(mirrorCells[z - offset].rise, rise);
    }
}

#if KIT_AVX2_TARGET
// addRunSums four rows a vector, the last one to three rows two and one.
template <bool Store>
__attribute__((target("avx2"), always_inline)) inline void addRunSumsAvx2(const StepSum* __restrict first,
                                                                          const StepSum* __restrict last,
                                                                          StepSum* __restrict cells,
                                                                          StepSum* __restrict mirrorCells, int offset,
                                                                          int z0, int z1)
{
    int z = z0;
    for (; z + 4 <= z1; z += 4) {
        const __m256i sums = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(last + z)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + z)));
        __m256i* cell = reinterpret_cast<__m256i*>(cells + z + offset);
        _mm256_storeu_si256(cell, Store ? sums : _mm256_add_epi32(_mm256_loadu_si256(cell), sums));
        if (mirrorCells) {
            __m256i* mirror = reinterpret_cast<__m256i*>(mirrorCells + z - offset);
            _mm256_storeu_si256(mirror, Store ? sums : _mm256_add_epi32(_mm256_loadu_si256(mirror), sums));
        }
    }
    // Runs far off the cells may have none.
    if (z >= z1)
        return;
    // The last one to three rows as two and one: masked stores are slow
    // on some processors, and nearly every run ends in them.
    const auto addRows = [&](auto load, auto store) {
        const __m128i sums = _mm_sub_epi32(load(last + z), load(first + z));
        StepSum* cell = cells + z + offset;
        store(cell, Store ? sums : _mm_add_epi32(load(cell), sums));
        if (mirrorCells) {
            StepSum* mirror = mirrorCells + z - offset;
            store(mirror, Store ? sums : _mm_add_epi32(load(mirror), sums));
        }
    };
    if (z + 2 <= z1) {
        addRows([](const StepSum* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); },
                [](StepSum* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); });
        z += 2;
    }
    if (z < z1)
        addRows([](const StepSum* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); },
                [](StepSum* at, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(at), v); });
}
#endif

// The runs of addLayoutRuns added by the kernel add. Inlined into the
// driver of each kernel: a band adds a few hundred short runs.
template <class Add>
__attribute__((always_inline)) inline void addLayoutRuns(const DiffLayout& layout, const StepSum* sums,
                                                         std::size_t stride, StepSum* acc, std::size_t cellRow,
                                                         int bins, int m, const RowRange* byFirst,
                                                         const RowRange* byLast, Add add)
{
    const auto cell = [&](int k) { return acc + static_cast<std::size_t>(k) * cellRow; };
    // The rows [lo, hi) a run adds; false when it adds none.
    const auto rowsOf = [&](const PieceRun& run, int& lo, int& hi) {
        lo = 0;
        hi = bins;
        if (!byFirst)
            return true;
        lo = std::max(byFirst[run.first].lo, byLast[run.last].lo);
        // Groups are noted whole: their last may end past the last row.
        hi = std::min({byFirst[run.first].hi, byLast[run.last].hi, bins});
        return lo < hi;
    };
    const auto clear = [](StepSum* cells, int from, int to) {
        if (from < to)
            std::memset(static_cast<void*>(cells + from), 0, static_cast<std::size_t>(to - from) * sizeof(StepSum));
    };
    for (int k = 0; k <= m; ++k) {
        const int mirror = 2 * m - k;
        StepSum* const cells = cell(k);
        StepSum* const mirrorCells = mirror == k ? nullptr : cell(mirror);
        const std::vector<PieceRun>& runs = layout.pieceRuns[static_cast<std::size_t>(k)];
        const int level = layout.levelRuns[static_cast<std::size_t>(k)];
        int lo = 0;
        int hi = 0;
        if (level >= 0 && rowsOf(runs[static_cast<std::size_t>(level)], lo, hi)) {
            const PieceRun& run = runs[static_cast<std::size_t>(level)];
            add.template run<true>(sums + static_cast<std::size_t>(run.first) * stride,
                                   sums + static_cast<std::size_t>(run.last) * stride, cells, mirrorCells, 0, lo, hi);
        } else {
            lo = hi = bins;
        }
        for (StepSum* const angle : {cells, mirrorCells}) {
            if (angle) {
                clear(angle, 0, lo);
                clear(angle, hi, bins);
            }
        }
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (static_cast<int>(r) == level || !rowsOf(runs[r], lo, hi))
                continue;
            const StepSum* first = sums + static_cast<std::size_t>(runs[r].first) * stride;
            const StepSum* last = sums + static_cast<std::size_t>(runs[r].last) * stride;
            add.template run<false>(first, last, cells, mirrorCells, runs[r].offset, lo, hi);
        }
    }
}

struct AddRunSums {
    template <bool Store>
    void run(const StepSum* first, const StepSum* last, StepSum* cells, StepSum* mirrorCells, int offset, int z0,
             int z1) const
    {
        addRunSums<Store>(first, last, cells, mirrorCells, offset, z0, z1);
    }
};

#if KIT_AVX2_TARGET
struct AddRunSumsAvx2 {
    template <bool Store>
    __attribute__((target("avx2"))) void run(const StepSum* first, const StepSum* last, StepSum* cells,
                                             StepSum* mirrorCells, int offset, int z0, int z1) const
    {
        addRunSumsAvx2<Store>(first, last, cells, mirrorCells, offset, z0, z1);
    }
};
#endif

}  // namespace

void addLayoutRuns(const DiffLayout& layout, const StepSum* sums, std::size_t stride, StepSum* acc,
                   std::size_t cellRow, int bins, int m, const RowRange* byFirst, const RowRange* byLast)
{
    addLayoutRuns(layout, sums, stride, acc, cellRow, bins, m, byFirst, byLast, AddRunSums());
}

#if KIT_AVX2_TARGET
__attribute__((target("avx2"))) void addLayoutRunsAvx2(const DiffLayout& layout, const StepSum* sums,
                                                       std::size_t stride, StepSum* acc, std::size_t cellRow,
                                                       int bins, int m, const RowRange* byFirst,
                                                       const RowRange* byLast)
{
    addLayoutRuns(layout, sums, stride, acc, cellRow, bins, m, byFirst, byLast, AddRunSumsAvx2());
}
#endif

}  // namespace kjq
}  // namespace veltrosan
