#include "oned/SlideMatches.h"

#include <algorithm>

#include "oned/ShortStableSort.h"

namespace veltrosan {
namespace kjq {

namespace {

// The record every match of pattern's k elements copies.
OnedPattern MatchRecordOf(const OnedPattern& pattern, int k)
{
    OnedPattern m;
    const int copied = std::min(k, OnedPattern::kMaxElements);
    for (int e = 0; e < copied; ++e)
        m.widths[e] = static_cast<std::int8_t>(pattern.refPattern[e]);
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
