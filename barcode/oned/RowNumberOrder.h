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

// A row's key among the rows of a list: its number over its place, the
// sign bit flipped so that the numbers order as unsigned words.
inline std::uint64_t RowNoKey(int rowNo, std::size_t place)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(rowNo) ^ 0x80000000u) << 32 | place;
}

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
        const std::uint64_t key = RowNoKey(row.rowNo, i);
        std::size_t j = count++;
        for (; j > 0 && keys[j - 1] > key; --j)
            keys[j] = keys[j - 1];
        keys[j] = key;
    }
    for (std::size_t k = 0; k < count; ++k)
        visit(rows[static_cast<std::size_t>(keys[k] & 0xFFFFFFFFu)]);
    return true;
}

// The places in a list of rows of the rows of a list by number made from
// it, VisitByRowNo visiting every row: while both lists stay as they were,
// a walk of the list by number visits the rows as VisitByRowNo would,
// checked a row a step instead of keys sorted anew.
struct RowNoPlaces {
    std::uint8_t at[kMostRowsByKey];
    std::size_t count = 0;

    void Add(std::size_t place) { at[count++] = static_cast<std::uint8_t>(place); }
    // True when byNumber holds rows[at[k]] at every k, by number and one
    // number's rows in list order: the places are then those of every row
    // of rows once, whatever changed since they were recorded.
    bool Order(const std::vector<VTRef<KJQOnedRowDecoder>>& byNumber,
               const std::vector<VTRef<KJQOnedRowDecoder>>& rows) const
    {
        const std::size_t n = rows.size();
        if (count != n || byNumber.size() != n)
            return false;
        std::uint64_t previous = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t place = at[k];
            if (place >= n || byNumber[k].get() != rows[place].get())
                return false;
            const std::uint64_t key = RowNoKey(byNumber[k]->rowNo, place);
            if (k > 0 && key <= previous)
                return false;
            previous = key;
        }
        return true;
    }
};

}  // namespace kjq
}  // namespace veltrosan
