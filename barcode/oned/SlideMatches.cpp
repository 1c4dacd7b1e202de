#include "oned/SlideMatches.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "oned/ShortStableSort.h"

namespace veltrosan {
namespace kjq {

namespace {

template <std::size_t Count>
void CopyWidths(std::int8_t* to, const int* from)
{
    for (std::size_t e = 0; e < Count; ++e)
        to[e] = static_cast<std::int8_t>(from[e]);
}

using WidthsCopy = void (*)(std::int8_t*, const int*);

template <std::size_t... Count>
constexpr std::array<WidthsCopy, sizeof...(Count)> WidthsCopies(std::index_sequence<Count...>)
{
    return {&CopyWidths<Count>...};
}

// One copy of a fixed count for each count a record holds: a loop over a
// count known only when it runs tests and branches at every element.
constexpr std::array<WidthsCopy, OnedPattern::kMaxElements + 1> kWidthsCopies =
    WidthsCopies(std::make_index_sequence<OnedPattern::kMaxElements + 1>());

// The record every match of pattern's k elements copies.
OnedPattern MatchRecordOf(const OnedPattern& pattern, int k)
{
    OnedPattern m;
    if (k > 0)
        kWidthsCopies[static_cast<std::size_t>(std::min(k, OnedPattern::kMaxElements))](m.widths, pattern.refPattern);
    m.elementCount = k;
    m.refPattern = pattern.refPattern;
    m.charIdx = pattern.charIdx;
    return m;
}

}  // namespace

void SlideMatches::WriteOrdered()
{
    const auto better = [](const auto& a, const auto& b) { return a.score > b.score; };
    if (spilled_) {
        WriteKept();
        ShortStableSort(found_, base_, better);
    } else {
        shortsort_detail::InsertionSort(kept_, static_cast<std::size_t>(count_), better);
        WriteKept();
    }
}

void SlideMatches::Spill()
{
    WriteKept();
    spilled_ = true;
}

void SlideMatches::WriteKept()
{
    if (count_ == 0)
        return;
    // Read into locals: the records' stores could alias the members.
    const int n = count_;
    const int last = k_ - 1;
    const Kept* const kept = kept_;
    std::vector<OnedPattern>& found = found_;
    const OnedPattern record = MatchRecordOf(pattern_, k_);
    for (int i = 0; i < n; ++i) {
        found.push_back(record);
        OnedPattern& m = found.back();
        m.startIdx = kept[i].place;
        m.endIdx = kept[i].place + last;
        m.matchScore = kept[i].matchScore;
        m.score = kept[i].score;
    }
    count_ = 0;
}

}  // namespace kjq
}  // namespace veltrosan
