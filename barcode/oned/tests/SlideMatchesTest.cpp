// A slide's matches come out as the records a stable sort of them by score
// gives, after whatever the list held: at every length about the keys kept
// before they spill into the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "oned/SlideMatches.h"

using namespace veltrosan::kjq;

namespace {

// Records compared field by field; the padding of none is read.
bool SameRecord(const OnedPattern& a, const OnedPattern& b)
{
    return std::memcmp(a.widths, b.widths, sizeof a.widths) == 0 && a.ch == b.ch && a.rawCh == b.rawCh &&
           a.startIdx == b.startIdx && a.endIdx == b.endIdx && a.score == b.score && a.matchScore == b.matchScore &&
           a.elementCount == b.elementCount && a.refPattern == b.refPattern && a.charIdx == b.charIdx &&
           a.value == b.value && a.moduleSize == b.moduleSize && a.charKind == b.charKind;
}

}  // namespace

TEST(SlideMatches, WrittenAsTheStableSortOfTheRecords)
{
    static const int reference[] = {1, 1, 3, 2, 1};
    OnedPattern pattern;
    pattern.refPattern = reference;
    pattern.elementCount = 5;
    pattern.charIdx = 4;
    // A list the slide appends to: left as it is, out of order.
    std::vector<OnedPattern> head(3);
    for (int i = 0; i < 3; ++i)
        head[static_cast<size_t>(i)].score = 10 * i;
    for (int n : {0, 1, 2, 17, 63, 64, 65, 128, 129, 300}) {
        for (int scores : {1, 4, 100}) {
            std::mt19937 random(static_cast<unsigned>(n * 31 + scores));
            std::uniform_int_distribution<int> score(1, scores);
            std::vector<OnedPattern> found = head;
            std::vector<OnedPattern> expected;
            SlideMatches matches(found, pattern, 5);
            for (int i = 0; i < n; ++i) {
                const int place = 2 * i + 1;
                const int matchScore = score(random);
                const int s = matchScore - i % 3;
                matches.Add(place, matchScore, s);
                OnedPattern& m = expected.emplace_back();
                std::copy(reference, reference + 5, m.widths);
                m.elementCount = 5;
                m.refPattern = reference;
                m.charIdx = 4;
                m.startIdx = place;
                m.endIdx = place + 4;
                m.matchScore = matchScore;
                m.score = s;
            }
            EXPECT_EQ(matches.Finish(), n > 0) << "n " << n;
            std::stable_sort(expected.begin(), expected.end(),
                             [](const OnedPattern& a, const OnedPattern& b) { return a.score > b.score; });
            expected.insert(expected.begin(), head.begin(), head.end());
            ASSERT_EQ(found.size(), expected.size()) << "n " << n << " scores " << scores;
            for (size_t i = 0; i < found.size(); ++i)
                EXPECT_TRUE(SameRecord(found[i], expected[i])) << "n " << n << " scores " << scores << " at " << i;
        }
    }
}

TEST(SlideMatches, RecordsCopyTheirPatternsLeadingWidthsOnly)
{
    // Distinct widths, so a copy of the wrong count or from the wrong place shows.
    static const int reference[OnedPattern::kMaxElements] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    OnedPattern pattern;
    pattern.refPattern = reference;
    pattern.charIdx = 2;
    for (int k = 1; k <= OnedPattern::kMaxElements; ++k) {
        pattern.elementCount = k;
        std::vector<OnedPattern> found;
        SlideMatches matches(found, pattern, k);
        matches.Add(3, 50, 40);
        ASSERT_TRUE(matches.Finish()) << "k " << k;
        ASSERT_EQ(found.size(), 1u) << "k " << k;
        OnedPattern expected;
        std::copy(reference, reference + k, expected.widths);
        expected.elementCount = k;
        expected.refPattern = reference;
        expected.charIdx = 2;
        expected.startIdx = 3;
        expected.endIdx = 3 + k - 1;
        expected.matchScore = 50;
        expected.score = 40;
        EXPECT_TRUE(SameRecord(found[0], expected)) << "k " << k;
    }
}
