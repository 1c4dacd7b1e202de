#pragma once

#include <cstddef>
#include <vector>

#include "oned/OnedPattern.h"

namespace veltrosan {
namespace kjq {

// The matches one slide of a reference row finds, kept as their place and
// scores while it slides, then written to the list as records best first.
// Ordering the keys moves a fraction of what ordering the records does, and
// the record they all copy is made once, where the list is written. Equal
// scores stay in the order found, as a stable sort of the records keeps them.
class SlideMatches {
public:
    // Matches of pattern's first k elements, to be appended to found.
    SlideMatches(std::vector<OnedPattern>& found, const OnedPattern& pattern, int k)
        : found_(found), pattern_(pattern), k_(k), base_(found.size())
    {
    }
    SlideMatches(const SlideMatches&) = delete;
    SlideMatches& operator=(const SlideMatches&) = delete;

    // The match at place, as it scored there.
    void Add(int place, int matchScore, int score)
    {
        if (count_ == kKept)
            Spill();
        kept_[count_++] = {score, matchScore, place};
    }

    // Appends the matches best first; true when there are any.
    bool Finish()
    {
        if (count_ > 0 || spilled_)
            WriteOrdered();
        return found_.size() > base_;
    }

private:
    // More than a slide of a row's guards mostly finds; the rest are written
    // in the order found and the records ordered at the end.
    static constexpr int kKept = 64;

    struct Kept {
        int score;
        int matchScore;
        int place;
    };

    void Spill();
    void WriteOrdered();
    void WriteKept();

    std::vector<OnedPattern>& found_;
    const OnedPattern& pattern_;
    const int k_;
    const std::size_t base_;
    int count_ = 0;
    bool spilled_ = false;
    Kept kept_[kKept];  // the first count_ set
};

}  // namespace kjq
}  // namespace veltrosan
