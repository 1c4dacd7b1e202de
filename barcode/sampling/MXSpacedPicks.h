#pragma once

#include <cstddef>
#include <vector>

#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

// Row and column boundaries are taken greatest value first, each one
// ruling out those too near it: the walk of the values in descending
// order (ties by index) that skips the entries ruled out. The walk stops
// after a few dozen takes, so where AVX2 runs each next entry is the
// greatest of those still open, found by a scan of the lane maxima of
// blocks of them, and the values are not sorted at all: value and index
// share one 32-bit key (the index counted down below the value), whose
// greatest tells both. Elsewhere, or where the values do not fit a key,
// the values are sorted.
class MXSpacedPicks {
public:
    // Values at least 0, all open.
    explicit MXSpacedPicks(const std::vector<long long>& values);
    MXSpacedPicks(const MXSpacedPicks&) = delete;
    MXSpacedPicks& operator=(const MXSpacedPicks&) = delete;

    // The greatest open value's index, the lowest of equal ones; -1 when
    // none is open.
    int next();

    // Closes the entry at index.
    void close(int index);

    // Closes the entry at and those nearer to it than reach.
    void closeAround(int at, long long reach);

private:
    // Entries a block, whose lane maxima are kept: a close reads its block again.
    static constexpr int kBlock = 32;

    // Keys [from, to) closed and their blocks' lane maxima made again.
    void closeKeys(int from, int to);

    // The storage of the keys and lanes: a thread's picks keep theirs for
    // the next, as a search's values have the sizes of its image.
    struct Room {
        std::vector<int> keys;
    };

    int m_size = 0;
    PerThreadLoan<Room> m_loan;
    // Scanned: the keys, -1 where closed, padded with -1 to whole blocks,
    // and each block's eight lane maxima, both in the room (null when the
    // values are sorted).
    int* m_keys = nullptr;
    int* m_lanes = nullptr;
    std::size_t m_laneCount = 0;
    int m_indexBits = 0;
    // Sorted: the indices by value and the entries closed.
    std::vector<int> m_order;
    std::vector<unsigned char> m_closed;
    std::size_t m_cursor = 0;
};

}  // namespace kjq
}  // namespace veltrosan
