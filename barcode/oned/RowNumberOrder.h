#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "oned/KJQOnedRowDecoder.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// The longest list of rows VisitByRowNo orders.
constexpr std::size_t kMostRowsByKey = 64;

// Visits the rows of rows that pick takes by number, rows of one number in
// list order: the order a stable sort of them by number gives. Each row
// taken is placed as a key, its number over its place in the list, among
// the keys before it: a word compared and moved a step, where a sort of
// the rows moves their references. False, having visited none, for a list
// longer than kMostRowsByKey, which the caller sorts.
template <typename Pick, typename Visit>
bool VisitByRowNo(const std::vector<VTRef<KJQOnedRowDecoder>>& rows, Pick&& pick, Visit&& visit)
{
    const std::size_t n = rows.size();
    if (n > kMostRowsByKey)
        return false;
    std::uint64_t keys[kMostRowsByKey];
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const KJQOnedRowDecoder& row = *rows[i];
        if (!pick(row))
            continue;
        // The sign bit flipped, so that the numbers order as unsigned words.
        const std::uint64_t key =
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(row.rowNo) ^ 0x80000000u) << 32 | i;
        std::size_t j = count++;
        for (; j > 0 && keys[j - 1] > key; --j)
            keys[j] = keys[j - 1];
        keys[j] = key;
    }
    for (std::size_t k = 0; k < count; ++k)
        visit(rows[static_cast<std::size_t>(keys[k] & 0xFFFFFFFFu)]);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
